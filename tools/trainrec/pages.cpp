// trainrec pages: the printed pages as plain text, for a terminal without a PDF
// viewer, and the list of the report runs they are of.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/pager.h"
#include "tools/printout/printout.h"
#include "tools/text/cp437.h"

namespace trainrec {

namespace {

// The width of a text in UTF-8 on a terminal: a character a column.
std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The report runs as a table, a line a run: its number (as --run takes it), its
// pages, when it was printed, its program and its name without the time; "-"
// for what a run found by its headings does not tell. The rows are kept as one
// text each until the widths of the columns are known.
class RunsTable {
 public:
  RunsTable() { add({"RUN", "PAGES", "PRINTED", "PROGRAM", "REPORT"}); }
  void add(const PrintedRun& run) {
    const long first = static_cast<long>(run.first) + 1;
    const long last = first + static_cast<long>(run.sheets) - 1;
    PrintedRun named = run;
    named.printed.clear();
    add({std::to_string(rows_.size()),
         first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last),
         run.printed.empty() ? "-" : run.printed, run.program.empty() ? "-" : run.program,
         named.name()});
  }
  std::size_t runs() const { return rows_.size() - 1; }
  std::string text() const {
    std::string text;
    for (const std::string& row : rows_) {
      std::size_t from = 0;
      for (std::size_t c = 0; c < CELLS; ++c) {
        const std::size_t end = row.find('\0', from);
        const std::string_view cell = std::string_view(row).substr(from, end - from);
        const std::string pad(c + 1 < CELLS ? width_[c] - columns(cell) : 0, ' ');
        // The number stands on the right of its column, the rest on the left.
        text += c == 0 ? pad + std::string(cell) : "  " + std::string(cell) + pad;
        from = end + 1;
      }
      text.erase(text.find_last_not_of(' ') + 1);
      text += '\n';
    }
    return text;
  }

 private:
  static constexpr std::size_t CELLS = 5;
  void add(const std::string (&cells)[CELLS]) {
    std::string row;
    for (std::size_t c = 0; c < CELLS; ++c) {
      width_[c] = std::max(width_[c], columns(cells[c]));
      row += cells[c] + (c + 1 < CELLS ? std::string(1, '\0') : "");
    }
    rows_.push_back(std::move(row));
  }
  std::vector<std::string> rows_;
  std::size_t width_[CELLS] = {};
};

// trainrec pages --runs.
int list_runs(const cli::Parsed& p, const std::filesystem::path& input) {
  const std::string name = input.string();
  PrintoutFile file;
  if (std::string error = file.open(input); !error.empty()) return p.fail(name + ": " + error);
  if (file.size() == 0) return p.fail(name + " is empty: nothing has been printed");
  RunsTable table;
  SheetsWanted wanted;
  wanted.outline = false;
  wanted.run_found = [&](PrintedRun&& run) {
    table.add(run);
    return true;
  };
  PrintoutScan scan;
  if (std::string error = scan_printout(file, 0, wanted, scan); !error.empty())
    return p.fail(name + ": " + error);
  if (scan.sheets == 0) return p.fail(name + " holds no printed page");
  if (table.runs() == 0)
    return p.fail(name + " holds " + pages_text(static_cast<long>(scan.sheets)) +
                  " and no report run that its headings or PRINTER.LOG tell");
  return show_text(table.text());
}

}  // namespace

int pages(const cli::Parsed& p) {
  PageChoice chosen;
  if (std::string wrong =
          page_choice(p.value("--pages"), p.value("--last"), chosen, p.value("--run"));
      !wrong.empty())
    return p.usage_error(wrong);
  const bool list = p.has("--runs");
  if (list && (chosen.from || chosen.last || chosen.run))
    return p.usage_error("--runs lists the runs: no --pages, --last or --run with it");
  const std::filesystem::path input = printout_path(p.word(0).value_or(""));
  if (std::string misnamed = misnamed_printout(input); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  if (list) return list_runs(p, input);
  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return p.fail(error);
  const SheetRange& range = found.range;
  if (!range.note.empty()) std::cerr << "trainrec pages: " << range.note << "\n";

  std::string text;
  bool short_read = false;
  if (std::string error =
          text_pages(found.file, found.scan, static_cast<std::size_t>(range.first - 1),
                     static_cast<std::size_t>(range.count), range.first, text, short_read);
      !error.empty())
    return p.fail(input.string() + ": " + error);
  if (short_read) return p.fail(input.string() + " changed while it was read");
  return show_text(text);
}

}  // namespace trainrec
