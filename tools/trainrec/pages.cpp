// trainrec pages: the printed pages as plain text, for a terminal without a PDF
// viewer, and the list of the report runs they are of.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/commands.h"
#include "tools/cli/pager.h"
#include "tools/printout/printout.h"
#include "tools/text/cp437.h"

namespace trainrec {

namespace {

int fail(const std::string& message) {
  std::cerr << "trainrec pages: " << message << "\n";
  return 1;
}

// The width of a text in UTF-8 on a terminal: a character a column.
std::size_t columns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The report runs as a table, a line a run: its number (as --run takes it), its
// pages, when it was printed, its program and its name without the time; "-"
// for what a run found by its headings does not tell.
std::string runs_table(const std::vector<PrintedRun>& runs) {
  struct Row {
    std::string cells[5];
  };
  std::vector<Row> rows{{{"RUN", "PAGES", "PRINTED", "PROGRAM", "REPORT"}}};
  for (std::size_t n = 0; n < runs.size(); ++n) {
    const PrintedRun& run = runs[n];
    const long first = static_cast<long>(run.first) + 1;
    const long last = first + static_cast<long>(run.sheets) - 1;
    PrintedRun named = run;
    named.printed.clear();
    rows.push_back({{std::to_string(n + 1),
                     first == last ? std::to_string(first)
                                   : std::to_string(first) + "-" + std::to_string(last),
                     run.printed.empty() ? "-" : run.printed,
                     run.program.empty() ? "-" : run.program, named.name()}});
  }
  std::size_t width[4] = {};
  for (const Row& row : rows)
    for (int c = 0; c < 4; ++c) width[c] = std::max(width[c], columns(row.cells[c]));
  std::string text;
  for (const Row& row : rows) {
    // The number stands on the right of its column, the rest on the left.
    text += std::string(width[0] - columns(row.cells[0]), ' ') + row.cells[0];
    for (int c = 1; c < 4; ++c)
      text += "  " + row.cells[c] + std::string(width[c] - columns(row.cells[c]), ' ');
    text += "  " + row.cells[4] + "\n";
  }
  return text;
}

// trainrec pages --runs.
int list_runs(const std::filesystem::path& input) {
  const std::string name = input.string();
  PrintoutFile file;
  if (std::string error = file.open(input); !error.empty()) return fail(name + ": " + error);
  if (file.size() == 0) return fail(name + " is empty: nothing has been printed");
  std::vector<PrintedRun> runs;
  std::size_t sheets = 0;
  if (std::string error = printout_runs(file, runs, sheets); !error.empty())
    return fail(name + ": " + error);
  if (sheets == 0) return fail(name + " holds no printed page");
  if (runs.empty())
    return fail(name + " holds " + pages_text(static_cast<long>(sheets)) +
                " and no report run that its headings or PRINTER.LOG tell");
  return show_text(runs_table(runs));
}

}  // namespace

int pages(const Args& args) {
  std::optional<std::string> where;
  PageChoice chosen;
  bool list = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (PageOption o = take_page_option(args, i, chosen, "trainrec pages");
        o != PageOption::NOT_ONE) {
      if (o == PageOption::WRONG) return usage_error("pages", "");
    } else if (a == "--runs") {
      if (list) return usage_error("pages", "--runs once");
      list = true;
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return usage_error("pages", not_taken(a));
    }
  }
  if (list && (chosen.from || chosen.last || chosen.run))
    return usage_error("pages", "--runs lists the runs: no --pages, --last or --run with it");
  const std::filesystem::path input = printout_path(where.value_or(""));
  if (list) return list_runs(input);
  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return fail(error);
  const SheetRange& range = found.range;
  if (!range.note.empty()) std::cerr << "trainrec pages: " << range.note << "\n";

  std::string text;
  bool short_read = false;
  if (std::string error =
          text_pages(found.file, found.scan, static_cast<std::size_t>(range.first - 1),
                     static_cast<std::size_t>(range.count), range.first, text, short_read);
      !error.empty())
    return fail(input.string() + ": " + error);
  if (short_read) return fail(input.string() + " changed while it was read");
  return show_text(text);
}

}  // namespace trainrec
