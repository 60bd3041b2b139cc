// trainrec pdf: the printed pages of PRINTER.TXT as a PDF.
#include "tools/pdf/pdf.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/outputs/outputs.h"
#include "tools/printout/printout.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// The PDF beside a printout of another name than PRINTER.TXT: its name with .pdf.
fs::path pdf_beside(const fs::path& printout) {
  // replace_extension changes only the last extension: run.old.txt gives run.old.pdf, and a name
  // without one gets .pdf added. A printout that already ends in .pdf gives its own name back,
  // which output_refusal turns down because the input is passed to it.
  if (printout.filename() == "PRINTER.TXT") return printout.parent_path() / "PRINTER.pdf";
  return fs::path(printout).replace_extension(".pdf");
}

}  // namespace

int pdf(const cli::Parsed& p) {
  PageChoice chosen;
  if (std::string wrong = page_choice(p.value("--pages"), p.value("--last"), chosen, p.value("--run"));
      !wrong.empty())
    return p.usage_error(wrong);
  const fs::path input = printout_path(p.word(0).value_or(""));
  if (std::string misnamed = misnamed_printout(input); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  const std::optional<std::string> output = p.value("-o");
  const fs::path target = output ? fs::path(*output) : pdf_beside(input);
  // The name is checked before the printout is scanned, so that a wrong -o fails at once. Standard
  // output has no file to protect.
  if (!is_standard_output(target))
    if (std::string refusal = output_refusal(input.parent_path(), target, {input});
        !refusal.empty())
      return p.fail(refusal);

  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return p.fail(error);
  const SheetRange& range = found.range;
  // range.first counts from 1 and the scan from 0: pages 21 to 30 give first 20 and count 10.
  const auto first = static_cast<std::size_t>(range.first - 1);
  const auto count = static_cast<std::size_t>(range.count);

  // Notes go to standard error, since standard output may be carrying the PDF itself.
  if (!range.note.empty()) std::cerr << "trainrec pdf: " << range.note << "\n";

  if (is_standard_output(target)) {
    // One stream cannot be split into parts as files are, so too many pages are refused before any
    // are made.
    if (count > pdf::MOST_PAGES)
      return p.fail("-: " + pages_text(static_cast<long>(count)) +
                    " do not go into one PDF (at most " + std::to_string(pdf::MOST_PAGES) +
                    "); nothing written (name a file, or choose --pages or --last)");
    // The PDF is held whole until it is finished, so an error in making it leaves standard output
    // empty.
    std::string document;
    if (std::string error =
            one_pdf(found.file, found.scan, first, count, input, range.first, document);
        !error.empty())
      return p.fail(error);
    if (std::string error = write_standard_output(document); !error.empty()) return p.fail(error);
    std::cerr << "trainrec: " << pages_text(static_cast<long>(count))
              << " written to standard output\n";
    return 0;
  }
  // The check above saw only target; the names of the parts can differ from it, so each is checked
  // before anything is removed or written.
  const std::vector<fs::path> names = part_names(target, count);
  for (const fs::path& name : names)
    if (std::string refusal = output_refusal(input.parent_path(), name, {input}); !refusal.empty())
      return p.fail(refusal);
  // What an earlier PDF of the name left beside it, of the whole name or of any
  // of its parts, however many parts this one has.
  remove_leftovers(target.parent_path(),
                   [&](std::string_view name) { return is_part_name(target, name); });
  Outputs out;
  // The parts take their names in the order they are made, so names must hold one for each part
  // that pdf_parts hands over.
  std::size_t next = 0;
  if (std::string error =
          pdf_parts(found.file, 0, found.scan, first, count, input, range.first,
                    [&](const std::string& document) { return out.add(names[next++], document); });
      !error.empty())
    return p.fail(error);
  // Reached only when every part has been added; an earlier return renames none of them.
  if (std::string error = out.commit(); !error.empty()) return p.fail(error);

  std::cout << "trainrec: " << pages_text(static_cast<long>(count)) << " written to ";
  // Three names read "a, b and c": the second follows a comma, the last "and".
  for (std::size_t n = 0; n < names.size(); ++n)
    std::cout << (n == 0 ? "" : n + 1 < names.size() ? ", " : " and ") << names[n].string();
  if (names.size() > 1) std::cout << " (a PDF holds at most " << pdf::MOST_PAGES << " pages)";
  std::cout << "\n";
  return 0;
}

}  // namespace trainrec
