// trainrec pdf: the printed pages of PRINTER.TXT as a PDF.
#include "tools/pdf.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/trainrec/commands.h"
#include "tools/trainrec/outputs.h"
#include "tools/trainrec/printout.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

const char* const USAGE = "usage: trainrec pdf [DIR|FILE] [-o FILE] [--pages A-B | --last N]\n";

int pdf_usage() {
  std::cerr << USAGE;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "trainrec pdf: " << message << "\n";
  return 1;
}

std::string plural(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// The PDF beside a printout of another name than PRINTER.TXT: its name with .pdf.
fs::path pdf_beside(const fs::path& printout) {
  if (printout.filename() == "PRINTER.TXT") return printout.parent_path() / "PRINTER.pdf";
  return fs::path(printout).replace_extension(".pdf");
}

}  // namespace

int pdf(const Args& args) {
  std::optional<std::string> where;
  std::optional<fs::path> output;
  PageChoice chosen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (PageOption o = take_page_option(args, i, chosen, "trainrec pdf");
        o != PageOption::NOT_ONE) {
      if (o == PageOption::WRONG) return 2;
    } else if (a == "-o" && i + 1 < args.size() && !output) {
      output = args[++i];
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return pdf_usage();
    }
  }
  const fs::path input = printout_path(where.value_or(""));
  const fs::path target = output.value_or(pdf_beside(input));
  if (std::string refusal = output_refusal(input.parent_path(), target, {input}); !refusal.empty())
    return fail(refusal);

  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return fail(error);
  const SheetRange& range = found.range;
  const auto first = static_cast<std::size_t>(range.first - 1);
  const auto count = static_cast<std::size_t>(range.count);

  const std::vector<fs::path> names = part_names(target, count);
  for (const fs::path& name : names)
    if (std::string refusal = output_refusal(input.parent_path(), name, {input}); !refusal.empty())
      return fail(refusal);
  Outputs out;
  std::size_t next = 0;
  if (std::string error =
          pdf_parts(found.file, 0, found.scan, first, count, input, range.first,
                    [&](const std::string& document) { return out.add(names[next++], document); });
      !error.empty())
    return fail(error);
  if (std::string error = out.commit(); !error.empty()) return fail(error);

  std::cout << "trainrec: " << plural(count, "page") << " written to ";
  for (std::size_t n = 0; n < names.size(); ++n)
    std::cout << (n == 0 ? "" : n + 1 < names.size() ? ", " : " and ") << names[n].string();
  if (names.size() > 1) std::cout << " (a PDF holds at most " << pdf::MOST_PAGES << " pages)";
  std::cout << "\n";
  return 0;
}

}  // namespace trainrec
