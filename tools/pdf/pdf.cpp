// The printed pages of PRINTER.TXT as a PDF, made with libharu.
#include "tools/pdf/pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/text/cp437.h"

namespace pdf {

namespace {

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

// Control bytes are dropped; bytes beyond ASCII are taken by win_ansi.
void SheetLayout::put(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7f) return;
  const char c = byte >= 0x80 ? win_ansi(byte) : static_cast<char>(byte);
  if (passes_.empty()) passes_.emplace_back();
  passes_.back() += c;
  if (c != ' ') lines_.ink();
}

void SheetLayout::end_line() {
  Line line;
  for (std::string& pass : passes_) {
    std::size_t end = pass.find_last_not_of(' ');
    if (end == std::string::npos) continue;
    pass.resize(end + 1);
    widest_ = std::max(widest_, pass.size());
    line.passes.push_back(std::move(pass));
  }
  passes_.clear();
  lines_.end_line(std::move(line));
}

void SheetLayout::end_page() {
  if (!passes_.empty()) end_line();
  const float size =
      widest_ > COLUMNS ? TYPE_SIZE * COLUMNS / static_cast<float>(widest_) : TYPE_SIZE;
  lines_.end_page([&](std::size_t, std::vector<Line>&& lines) {
    sheets.push_back(Sheet{std::move(lines), size});
  });
  widest_ = 0;
}

std::vector<Sheet> lay_out(std::string_view printed) {
  SheetLayout layout;
  walk_printout(printed, layout);
  return std::move(layout.sheets);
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
  // Entries begun before the first sheet lead to it, unless one of their level
  // begins there.
  struct Entry {
    const Bookmark* mark;
    std::size_t page;
  };
  std::vector<Entry> entries;
  for (const Bookmark& b : about.outline) {
    if (b.sheet >= first + pages.size()) break;
    const std::size_t page = b.sheet < first ? 0 : b.sheet - first;
    while (!entries.empty() && entries.back().page == 0 && page == 0 &&
           entries.back().mark->level >= b.level)
      entries.pop_back();
    entries.push_back({&b, page});
  }
  HPDF_Outline run = nullptr;
  for (const auto& [mark, page] : entries) {
    HPDF_Outline parent = mark->level > 0 ? run : nullptr;
    HPDF_Outline entry = HPDF_CreateOutline(doc, parent, mark->title.c_str(), utf8);
    HPDF_Outline_SetDestination(entry, HPDF_Page_CreateDestination(pages[page]));
    if (mark->level == 0) run = entry;
  }
  if (!entries.empty()) HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE);
}

}  // namespace

bool render(const std::vector<Sheet>& sheets, std::size_t first, const About& about,
            std::string& document, std::string& error) {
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
  for (std::size_t s = 0; s < sheets.size() && error.empty(); ++s) {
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
