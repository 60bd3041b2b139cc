// trainrec pages: the printed pages as plain text, for a terminal without a PDF
// viewer.
#include <iostream>
#include <optional>
#include <string>

#include "tools/text/cp437.h"
#include "tools/trainrec/commands.h"
#include "tools/trainrec/pager.h"
#include "tools/trainrec/printout.h"

namespace trainrec {

namespace {

const char* const USAGE = "usage: trainrec pages [DIR|FILE] [--pages A-B | --last N]\n";

int fail(const std::string& message) {
  std::cerr << "trainrec pages: " << message << "\n";
  return 1;
}

}  // namespace

int pages(const Args& args) {
  std::optional<std::string> where;
  PageChoice chosen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (PageOption o = take_page_option(args, i, chosen, "trainrec pages"); o != PageOption::NOT_ONE) {
      if (o == PageOption::WRONG) return 2;
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      std::cerr << USAGE;
      return 2;
    }
  }
  const std::filesystem::path input = printout_path(where.value_or(""));
  PrintoutFile file;
  if (std::string error = file.open(input); !error.empty())
    return fail(input.string() + ": " + error);
  if (file.size() == 0) return fail(input.string() + " is empty: nothing has been printed");
  PrintoutScan scan;
  if (std::string error = scan_printout(file, 0, sheets_wanted(chosen), scan); !error.empty())
    return fail(input.string() + ": " + error);
  if (scan.sheets == 0) return fail(input.string() + " holds no printed page");
  const SheetRange range = choose_sheets(chosen, static_cast<long>(scan.sheets), input.string());
  if (!range.error.empty()) return fail(range.error);

  const auto count = static_cast<std::size_t>(range.count);
  SheetReader<TextLayout> reader(file, 0, scan, static_cast<std::size_t>(range.first - 1), count);
  std::vector<TextSheet> sheets;
  if (std::string error = reader.next(count, sheets); !error.empty())
    return fail(input.string() + ": " + error);
  if (sheets.size() != count) return fail(input.string() + " changed while it was read");
  std::string text;
  for (std::size_t s = 0; s < count; ++s) {
    text += "---- page " + std::to_string(range.first + static_cast<long>(s)) + " ----\n";
    for (const std::string& line : sheets[s]) text += text::cp437_to_utf8(line) + "\n";
  }
  show_text(text);
  return 0;
}

}  // namespace trainrec
