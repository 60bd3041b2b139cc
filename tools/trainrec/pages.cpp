// trainrec pages: the printed pages as plain text, for a terminal without a PDF
// viewer.
#include <iostream>
#include <optional>
#include <string>

#include "tools/cli/command.h"
#include "tools/cli/pager.h"
#include "tools/cli/misnamed.h"
#include "tools/printout/printout.h"
#include "tools/text/cp437.h"

namespace trainrec {

int pages(const cli::Parsed& p) {
  PageChoice chosen;
  if (std::string wrong = page_choice(p.value("--pages"), p.value("--last"), chosen);
      !wrong.empty())
    return p.usage_error(wrong);
  const std::filesystem::path input = printout_path(p.word(0).value_or(""));
  if (std::string misnamed = misnamed_printout(input); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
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
