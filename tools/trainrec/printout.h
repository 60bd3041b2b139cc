// PRINTER.TXT as the commands that show it read it: where it is, its bytes, and
// its pages numbered as the PDF numbers its sheets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pdf.h"

namespace trainrec {

// The printout a command is pointed at: DIR/PRINTER.TXT for a directory (the
// current one when arg is empty), arg itself for anything else.
std::filesystem::path printout_path(const std::string& arg);

// Reads the whole of a regular file into bytes; the system's reason when it
// cannot ("not a regular file" for a pipe, which is never waited on).
std::string read_printout(const std::filesystem::path& file, std::string& bytes);

// The lines of one sheet as a reader sees them: a line printed over (after a
// carriage return alone) shows its last character in each column, control bytes
// are blanks, blanks at the right end are left off. Bytes above 127 are kept.
using TextSheet = std::vector<std::string>;

// The sheets of the printed bytes as the PDF has them: a form feed ends a page
// and the line end right after it is its own; a page that shows nothing is left
// out, its blank lines at the end too, and a page longer than a sheet goes on
// over further sheets.
std::vector<TextSheet> text_sheets(std::string_view printed);

// The report runs of a printout, for the outline of its PDF: a run begins on a
// sheet whose first line is a report's title line (ending in "PAGE" and a
// number) where the page number is not above that of the title line before (the
// numbering starts again), or the title or its date differs from it. Each is named by its title and the
// date printed on the title line or, when that has none, on the line after it
// ("TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"), in UTF-8.
std::vector<pdf::Bookmark> report_runs(const std::vector<TextSheet>& sheets);

// The PDF's title: the printout's directory (made absolute) and its pages,
// first to last counted from 1.
std::string printout_title(const std::filesystem::path& printout, long first, long last);

// The pages chosen on the command line: --pages A-B (from and to) or --last N.
struct PageChoice {
  std::optional<long> from, to, last;
};

// The sheets that --pages A-B (from and to) or --last N choose of total sheets:
// first (from 1) and count; or, in error, why they cannot be chosen from the
// printout named name.
// A range that runs past the last sheet ends there, with a note saying so
// ("pages 340-343 of 343").
struct SheetRange {
  long first = 1, count = 0;
  std::string error, note;
};
SheetRange choose_sheets(const PageChoice& choice, long total, const std::string& name);

// A page number or count of the command line: digits only, 1 or more; none else.
std::optional<long> whole_number(std::string_view text);

// What take_page_option made of args[i].
enum class PageOption { NOT_ONE, TAKEN, WRONG };
// Takes args[i] and the value after it when it is --pages or --last (given once,
// and not both), moving i onto the value; a value that is no page number or count
// is WRONG, said on stderr in the name of command ("trainrec pdf").
PageOption take_page_option(const std::vector<std::string>& args, std::size_t& i,
                            PageChoice& choice, std::string_view command);

}  // namespace trainrec
