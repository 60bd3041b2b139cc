// The printed pages of PRINTER.TXT as a PDF, made with libharu.
#include "tools/pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/text/cp437.h"

namespace pdf {

namespace {

// The lines of one printed page as they come in, put on sheets as it ends.
class PageBuilder {
 public:
  explicit PageBuilder(std::vector<Sheet>& sheets) : sheets_(sheets) {}

  // Control bytes are dropped; bytes beyond ASCII are taken by win_ansi.
  void put(unsigned char byte) {
    if (byte < 0x20 || byte == 0x7f) return;
    put_char(byte >= 0x80 ? win_ansi(byte) : static_cast<char>(byte));
  }
  void put_char(char c) {
    if (passes_.empty()) passes_.emplace_back();
    passes_.back() += c;
    if (c != ' ') ink_ = true;
  }
  // A carriage return alone: the next characters go over the line from column 1.
  void return_carriage() {
    if (!passes_.empty() && !passes_.back().empty()) passes_.emplace_back();
  }
  void end_line() {
    Line line;
    for (std::string& pass : passes_) {
      std::size_t end = pass.find_last_not_of(' ');
      if (end == std::string::npos) continue;
      pass.resize(end + 1);
      line.passes.push_back(std::move(pass));
    }
    passes_.clear();
    lines_.push_back(std::move(line));
  }
  bool line_begun() const { return !passes_.empty(); }

  // Puts the page on the sheets, unless nothing shows on it.
  void end_page() {
    if (line_begun()) end_line();
    if (ink_) {
      while (lines_.back().passes.empty()) lines_.pop_back();
      std::size_t widest = 0;
      for (const Line& line : lines_)
        for (const std::string& pass : line.passes) widest = std::max(widest, pass.size());
      float size = widest > COLUMNS ? TYPE_SIZE * COLUMNS / static_cast<float>(widest) : TYPE_SIZE;
      for (std::size_t from = 0; from < lines_.size(); from += LINES_PER_SHEET) {
        Sheet& sheet = sheets_.emplace_back();
        sheet.type_size = size;
        std::size_t to = std::min(lines_.size(), from + LINES_PER_SHEET);
        sheet.lines.assign(std::make_move_iterator(lines_.begin() + from),
                           std::make_move_iterator(lines_.begin() + to));
      }
    }
    lines_.clear();
    ink_ = false;
  }

 private:
  std::vector<Sheet>& sheets_;
  std::vector<Line> lines_;
  std::vector<std::string> passes_;  // of the line begun
  bool ink_ = false;
};

// The characters of WinAnsiEncoding at bytes 0x80 to 0x9F; from 0xA0 up its
// bytes are the Unicode characters of the same number.
constexpr char32_t WIN_ANSI_80_TO_9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char win_ansi(unsigned char byte) {
  const char32_t c = text::cp437_char(byte);
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (WIN_ANSI_80_TO_9F[i] == c) return static_cast<char>(0x80 + i);
  // Box drawing keeps its shape in the plain marks a typewriter would use.
  if (c == 0x2500) return '-';
  if (c == 0x2550) return '=';
  if (c == 0x2502 || c == 0x2551) return '|';
  if (c > 0x2500 && c < 0x2580) return '+';
  if ((c >= 0x2580 && c < 0x25A0) || c == 0x25A0) return '#';
  return '?';
}

std::vector<Sheet> lay_out(std::string_view printed) {
  std::vector<Sheet> sheets;
  PageBuilder page(sheets);
  walk_printout(printed, page);
  return sheets;
}

namespace {

// libharu reports its errors here; the first one is kept.
void on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* first = static_cast<std::string*>(user);
  if (first->empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "libharu error 0x%04X (detail %u)",
                  static_cast<unsigned>(error), static_cast<unsigned>(detail));
    *first = text;
  }
}

// The 80 columns are centred across the sheet and the 66 lines down it; a line's
// baseline sits this far above the bottom of its slot.
constexpr float LEFT = (SHEET_WIDTH - COLUMNS * 0.6f * TYPE_SIZE) / 2;
constexpr float TOP = SHEET_HEIGHT - (SHEET_HEIGHT - LINES_PER_SHEET * LEADING) / 2;
constexpr float BASELINE_RISE = 2.5f;

void draw(HPDF_Page page, HPDF_Font font, const Sheet& sheet) {
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, sheet.type_size);
  HPDF_Page_SetTextLeading(page, LEADING);
  // One line above the first, so that each line is reached by a move to the next.
  HPDF_Page_MoveTextPos(page, LEFT, TOP + BASELINE_RISE);
  for (const Line& line : sheet.lines) {
    if (line.passes.empty()) {
      HPDF_Page_MoveToNextLine(page);
      continue;
    }
    HPDF_Page_ShowTextNextLine(page, line.passes[0].c_str());
    for (std::size_t p = 1; p < line.passes.size(); ++p) {
      HPDF_Page_MoveTextPos(page, 0, 0);  // back to the start of the line
      HPDF_Page_ShowText(page, line.passes[p].c_str());
    }
  }
  HPDF_Page_EndText(page);
}

// The title and the outline; pages holds the pages made, of the sheets from
// first on. The UTF-8 encoder writes them as UTF-16, which every reader shows.
void describe(HPDF_Doc doc, const std::vector<HPDF_Page>& pages, std::size_t first,
              const About& about) {
  if (about.title.empty() && about.outline.empty()) return;
  HPDF_UseUTFEncodings(doc);
  HPDF_Encoder utf8 = HPDF_GetEncoder(doc, "UTF-8");
  if (!about.title.empty()) {
    HPDF_SetCurrentEncoder(doc, "UTF-8");
    HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, about.title.c_str());
  }
  // An entry begun before the first sheet leads to it, unless one begins there.
  std::vector<std::pair<const std::string*, std::size_t>> entries;  // title, page
  for (const Bookmark& b : about.outline) {
    if (b.sheet >= first + pages.size()) break;
    const std::size_t page = b.sheet < first ? 0 : b.sheet - first;
    if (!entries.empty() && entries.back().second == page)
      entries.back().first = &b.title;
    else
      entries.emplace_back(&b.title, page);
  }
  for (const auto& [title, page] : entries) {
    HPDF_Outline entry = HPDF_CreateOutline(doc, nullptr, title->c_str(), utf8);
    HPDF_Outline_SetDestination(entry, HPDF_Page_CreateDestination(pages[page]));
  }
  if (!entries.empty()) HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE);
}

}  // namespace

bool render(const std::vector<Sheet>& sheets, std::size_t first, std::size_t count,
            std::string& document, std::string& error) {
  return render(sheets, first, count, About{}, document, error);
}

bool render(const std::vector<Sheet>& sheets, std::size_t first, std::size_t count,
            const About& about, std::string& document, std::string& error) {
  error.clear();
  HPDF_Doc doc = HPDF_New(on_error, &error);
  if (!doc) {
    error = "libharu could not start a document";
    return false;
  }
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  // In this encoding ' and ` are the typewriter's straight marks, as on the
  // printer; the standard encoding would curl them.
  HPDF_Font font = HPDF_GetFont(doc, "Courier", "WinAnsiEncoding");
  std::vector<HPDF_Page> pages;
  for (std::size_t s = first; s < first + count && error.empty(); ++s) {
    pages.push_back(HPDF_AddPage(doc));
    draw(pages.back(), font, sheets[s]);
  }
  if (error.empty()) describe(doc, pages, first, about);
  if (error.empty()) HPDF_SaveToStream(doc);
  if (error.empty()) {
    document.resize(HPDF_GetStreamSize(doc));
    std::size_t got = 0;
    while (got < document.size() && error.empty()) {
      HPDF_UINT32 size = static_cast<HPDF_UINT32>(document.size() - got);
      HPDF_STATUS status =
          HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(document.data() + got), &size);
      got += size;
      if (status == HPDF_STREAM_EOF || size == 0) break;
    }
    document.resize(got);
  }
  HPDF_Free(doc);
  return error.empty();
}

}  // namespace pdf
