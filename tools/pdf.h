// The printed pages of PRINTER.TXT as a PDF: what the printer would put on each
// sheet of paper, set in Courier on US Letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

constexpr int COLUMNS = 80;            // across a sheet at the full type size
constexpr int LINES_PER_SHEET = 66;    // down a sheet
constexpr float TYPE_SIZE = 10.0f;     // points; Courier advances 0.6 of it a character
constexpr float LEADING = 11.0f;       // points from one line to the next
constexpr float SHEET_WIDTH = 612.0f;  // US Letter, portrait
constexpr float SHEET_HEIGHT = 792.0f;
constexpr std::size_t MOST_PAGES = 32767;  // in one document: libharu counts them in 16 bits

// One printed line: what the printer puts on it in its first pass and in each
// pass after a carriage return without a line feed, which prints over the same
// line from its first column. Blanks at the right end are left off; a pass that
// holds only blanks is left out, so a blank line has no pass.
struct Line {
  std::vector<std::string> passes;
};

// One sheet of the PDF. A printed page longer than a sheet goes on over further
// sheets; every sheet of it has its type size.
struct Sheet {
  std::vector<Line> lines;  // at most LINES_PER_SHEET
  float type_size = TYPE_SIZE;
};

// Walks the bytes sent to the printer as a printer takes them: CR LF or LF ends a
// line, a carriage return alone sends the next characters over the line from
// column 1, and a form feed ends a page, the line end right after it belonging to
// the form feed's own line. Every other byte is page.put(byte); page.end_page()
// comes at every form feed and at the end.
template <typename Page>
void walk_printout(std::string_view printed, Page& page) {
  const std::size_t n = printed.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = printed[i];
    if (c == '\n' || (c == '\r' && i + 1 < n && printed[i + 1] == '\n')) {
      if (c == '\r') ++i;
      page.end_line();
    } else if (c == '\r') {
      page.return_carriage();
    } else if (c == '\f') {
      page.end_page();
      if (i + 1 < n && printed[i + 1] == '\n')
        ++i;
      else if (i + 2 < n && printed[i + 1] == '\r' && printed[i + 2] == '\n')
        i += 2;
    } else {
      page.put(static_cast<unsigned char>(c));
    }
  }
  page.end_page();
}

// The sheets that the bytes sent to the printer fill (walk_printout). A form feed ends a page,
// and the line end right after it belongs to the form feed's own line; a page
// without a visible character is left out. CR LF or LF ends a line; other
// control bytes are dropped and bytes beyond ASCII are taken by win_ansi. A page
// whose longest line passes COLUMNS is set in the size that fits that line across.
// The lines hold WinAnsiEncoding bytes.
std::vector<Sheet> lay_out(std::string_view printed);

// The WinAnsiEncoding byte (the encoding of the standard Courier) that shows the
// code page 437 character of a printed byte: the character itself where the
// encoding has it (0x9A is "\u00dc"), a plain mark for box drawing ("+", "-", "|",
// "=", "#") and "?" for the rest (Greek letters, mathematical signs).
char win_ansi(unsigned char byte);

// The PDF of count sheets from sheets[first]; false, with the reason in error,
// when it cannot be made.
bool render(const std::vector<Sheet>& sheets, std::size_t first, std::size_t count,
            std::string& document, std::string& error);

// An entry of the PDF's outline: a title (UTF-8) and the index in sheets of the
// sheet it leads to.
struct Bookmark {
  std::size_t sheet = 0;
  std::string title;
};
// What a PDF tells of itself besides its pages: the document's title and the
// outline, in sheet order (UTF-8 texts).
struct About {
  std::string title;
  std::vector<Bookmark> outline;
};

// render with a title and an outline. Of the outline, the entries of the sheets
// rendered are kept, and the one the first of them belongs to when it begins
// before them, which then leads to that first sheet.
bool render(const std::vector<Sheet>& sheets, std::size_t first, std::size_t count,
            const About& about, std::string& document, std::string& error);

}  // namespace pdf
