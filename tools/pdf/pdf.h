// The printed pages of PRINTER.TXT as a PDF: what the printer would put on each
// sheet of paper, set in Courier on US Letter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
// comes at every form feed and at finish(). The bytes may come in pieces of any
// size: a walk of the pieces is the walk of the whole. A page that has
// page_begins(offset) hears, after each form feed, the offset (counted over the
// bytes fed, from start) where the next page begins, that is the byte after the
// form feed; a walk begun there with after_form_feed set walks that page as the
// whole walk does. A page that has skip(bytes, i) may take bytes itself where no
// carriage return or form feed before them waits to be settled: it takes them as
// the walk would, and the walk goes on at the index skip gives.
template <typename Page>
class PrintoutWalk {
 public:
  explicit PrintoutWalk(Page& page, std::uint64_t start = 0, bool after_form_feed = false)
      : page_(page), offset_(start), after_(after_form_feed ? After::FEED : After::NOTHING) {}

  void feed(std::string_view bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (requires { page_.skip(bytes, i); }) {
        if (after_ == After::NOTHING && (i = page_.skip(bytes, i)) == n) break;
      }
      const char c = bytes[i];
      if (after_ != After::NOTHING && settle(c)) continue;
      if (c == '\n') {
        page_.end_line();
      } else if (c == '\r') {
        after_ = After::CR;
      } else if (c == '\f') {
        page_.end_page();
        after_ = After::FEED;
        if constexpr (requires { page_.page_begins(offset_); }) page_.page_begins(offset_ + i + 1);
      } else {
        page_.put(static_cast<unsigned char>(c));
      }
    }
    offset_ += n;
  }

  void finish() {
    if (after_ == After::CR || after_ == After::FEED_CR) page_.return_carriage();
    after_ = After::NOTHING;
    page_.end_page();
  }

 private:
  // What the byte before asks of this one: a carriage return ends the line when a
  // line feed follows and goes back to column 1 otherwise; a form feed takes a
  // line end that follows. True when c is taken so.
  bool settle(char c) {
    const After before = after_;
    after_ = After::NOTHING;
    if (before == After::FEED && c == '\r') {
      after_ = After::FEED_CR;
      return true;
    }
    if (c == '\n') {
      if (before == After::CR) page_.end_line();
      return true;
    }
    if (before != After::FEED) page_.return_carriage();
    return false;
  }

  enum class After { NOTHING, CR, FEED, FEED_CR };
  Page& page_;
  std::uint64_t offset_;
  After after_;
};

template <typename Page>
void walk_printout(std::string_view printed, Page& page) {
  PrintoutWalk<Page> walk(page);
  walk.feed(printed);
  walk.finish();
}

// The lines of the page being read, kept for the sheets wanted only, and handed
// out as sheets when the page ends: a page without a visible character is left
// out, and so are its blank lines at the end; a page longer than a sheet goes on
// over further sheets. Sheets are numbered over the whole printout from 0; the
// page read next begins at sheet next_sheet, and the sheets wanted are those from
// first to before end.
template <typename Line>
class PageLines {
 public:
  PageLines(std::size_t next_sheet, std::size_t first, std::size_t end)
      : sheet_(next_sheet), first_(first), end_(end) {}

  // The line begun shows something.
  void ink() { ink_end_ = line_ + 1; }
  // Whether the line begun falls on a sheet wanted.
  bool wanted() const {
    const std::size_t s = sheet_ + line_ / LINES_PER_SHEET;
    return s >= first_ && s < end_;
  }
  void end_line(Line&& line) {
    if (wanted()) {
      if (lines_.empty()) kept_from_ = line_;
      lines_.push_back(std::move(line));
    }
    ++line_;
  }
  // Ends the page: sheet(number, lines) for each sheet wanted.
  template <typename Sheet>
  void end_page(Sheet&& sheet) {
    if (ink_end_ > 0) {
      const std::size_t kept_end = std::min(kept_from_ + lines_.size(), ink_end_);
      for (std::size_t from = kept_from_; from < kept_end;) {
        const std::size_t to = std::min(kept_end, (from / LINES_PER_SHEET + 1) * LINES_PER_SHEET);
        sheet(sheet_ + from / LINES_PER_SHEET,
              std::vector<Line>(std::make_move_iterator(lines_.begin() + (from - kept_from_)),
                                std::make_move_iterator(lines_.begin() + (to - kept_from_))));
        from = to;
      }
      sheet_ += (ink_end_ - 1) / LINES_PER_SHEET + 1;
    }
    lines_.clear();
    line_ = kept_from_ = ink_end_ = 0;
  }
  // The number of the next sheet, and whether every sheet wanted has ended.
  std::size_t next_sheet() const { return sheet_; }
  bool done() const { return sheet_ >= end_; }

 private:
  std::size_t sheet_, first_, end_;
  std::vector<Line> lines_;  // from line kept_from_ of the page
  std::size_t line_ = 0;     // of the page, from 0: the line begun
  std::size_t kept_from_ = 0;
  std::size_t ink_end_ = 0;  // past the last line that shows something
};

// Sheets as a walk lays them out (walk_printout): the PDF's lines, kept for the
// sheets from first to before end, numbered from next_sheet. A form feed ends a
// page; control bytes are dropped and bytes beyond ASCII are taken by win_ansi. A
// page whose longest line passes COLUMNS is set in the size that fits that line
// across, on every sheet of it. The lines hold WinAnsiEncoding bytes.
class SheetLayout {
 public:
  explicit SheetLayout(std::size_t next_sheet = 0, std::size_t first = 0,
                       std::size_t end = static_cast<std::size_t>(-1))
      : lines_(next_sheet, first, end) {}

  void put(unsigned char byte);
  void return_carriage() {
    if (!passes_.empty() && !passes_.back().empty()) passes_.emplace_back();
  }
  void end_line();
  void end_page();

  std::vector<Sheet> sheets;  // laid out so far
  const PageLines<Line>& page() const { return lines_; }

 private:
  PageLines<Line> lines_;
  std::vector<std::string> passes_;  // of the line begun
  std::size_t widest_ = 0;           // of the page's lines so far
};

// The sheets that the bytes sent to the printer fill, as SheetLayout lays them out.
std::vector<Sheet> lay_out(std::string_view printed);

// The WinAnsiEncoding byte (the encoding of the standard Courier) that shows the
// code page 437 character of a printed byte: the character itself where the
// encoding has it (0x9A is "\u00dc"), a plain mark for box drawing ("+", "-", "|",
// "=", "#") and "?" for the rest (Greek letters, mathematical signs).
char win_ansi(unsigned char byte);

// An entry of the PDF's outline: a title (UTF-8), the index in sheets of the
// sheet it leads to, and its level: 0 at the top, 1 under the entry of level 0
// before it.
struct Bookmark {
  std::size_t sheet = 0;
  std::string title;
  int level = 0;
  bool operator==(const Bookmark&) const = default;
};
// What a PDF tells of itself besides its pages: the document's title and the
// outline, in sheet order (UTF-8 texts).
struct About {
  std::string title;
  std::vector<Bookmark> outline;
};

// Of the outline, the entries of the sheets
// rendered are kept, and those the first of them belongs to when they begin
// before it (the entry of level 0 and the one of level 1 under it), which then
// lead to that first sheet.
// The PDF of the sheets, the first of them being sheet number first of the
// printout (as the outline counts them), with the title and the outline; false,
// with the reason in error, when it cannot be made.
bool render(const std::vector<Sheet>& sheets, std::size_t first, const About& about,
            std::string& document, std::string& error);

}  // namespace pdf
