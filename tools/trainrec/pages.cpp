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
      if (o == PageOption::WRONG) return usage_error("pages", "");
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return usage_error("pages", not_taken(a));
    }
  }
  const std::filesystem::path input = printout_path(where.value_or(""));
  std::string printed;
  if (std::string error = read_printout(input, printed); !error.empty())
    return fail(input.string() + ": " + error);
  if (printed.empty()) return fail(input.string() + " is empty: nothing has been printed");
  const std::vector<TextSheet> sheets = text_sheets(printed);
  printed = std::string();
  if (sheets.empty()) return fail(input.string() + " holds no printed page");
  const SheetRange range =
      choose_sheets(chosen, static_cast<long>(sheets.size()), input.string());
  if (!range.error.empty()) return fail(range.error);
  if (!range.note.empty()) std::cerr << "trainrec pages: " << range.note << "\n";

  std::string text;
  for (long s = range.first; s < range.first + range.count; ++s) {
    text += "---- page " + std::to_string(s) + " ----\n";
    for (const std::string& line : sheets[static_cast<std::size_t>(s - 1)])
      text += text::cp437_to_utf8(line) + "\n";
  }
  return show_text(text);
}

}  // namespace trainrec
