// trainrec pages: the printed pages as plain text, for a terminal without a PDF
// viewer.
#include <iostream>
#include <optional>
#include <string>

#include "tools/text/cp437.h"
#include "tools/trainrec/commands.h"
#include "tools/trainrec/department.h"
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
    if (PageOption o = take_page_option(args, i, chosen, "trainrec pages");
        o != PageOption::NOT_ONE) {
      if (o == PageOption::WRONG) return usage_error("pages", "");
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return usage_error("pages", not_taken(a));
    }
  }
  const std::filesystem::path input = printout_path(where.value_or(""));
  if (std::string misnamed = misnamed_printout(input); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return fail(error);
  const SheetRange& range = found.range;
  if (!range.note.empty()) std::cerr << "trainrec pages: " << range.note << "\n";

  std::string text;
  bool short_read = false;
  if (std::string error = text_pages(found.file, found.scan, static_cast<std::size_t>(range.first - 1),
                                     static_cast<std::size_t>(range.count), range.first, text,
                                     short_read);
      !error.empty())
    return fail(input.string() + ": " + error);
  if (short_read) return fail(input.string() + " changed while it was read");
  return show_text(text);
}

}  // namespace trainrec
