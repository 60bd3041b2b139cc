// trainrec pdf: every printed page of PRINTER.TXT on a Letter sheet of its own, each
// character in the line and column the printer put it, as poppler reads the PDF back;
// the page ranges; the errors that leave no file behind.
#include "tools/pdf/pdf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "harness.h"
#include "members.h"
#include "platform/real.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using Page = std::vector<std::string>;  // lines, blanks at the right left off

// A word as pdftotext -bbox finds it, placed on the printer's grid: 80 columns of
// the sheet's advance from 66 pt, 66 lines of 11 pt from 33 pt below the top.
struct Word {
  int line = 0, column = 0;  // from 1
  double advance = 0;        // points a character
  std::string text;
};

// One sheet as read back. The words keep their exact place and advance, which text cannot show:
// where two words share a column, text holds the later one.
struct PdfPage {
  double width = 0, height = 0;
  std::vector<Word> words;
  Page text;  // the words on the grid, without blank lines at the end
};

std::string unescape(std::string s) {
  // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and undoing "&amp;" first
  // would turn it into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities)
    for (std::size_t at; (at = s.find(entity)) != std::string::npos;)
      s.replace(at, strlen(entity), c);
  return s;
}

// UTF-8 text cut into its characters.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) {
    // Bytes of the form 10xxxxxx continue a character and join the one before: C3 9C becomes one
    // entry, not two. Such a byte at the very start has nothing to join and gets an entry of its
    // own.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !out.empty())
      out.back() += c;
    else
      out.emplace_back(1, c);
  }
  return out;
}

// Turns a PDF back into lines and columns. The output of pdftotext is read row by row: a page row
// opens a page and a word row adds a word to the page opened last. Afterwards the words of a page
// are laid on a grid of characters, from which its text is made.
std::vector<PdfPage> read_pdf(const std::string& file) {
  command::Result r = command::run("pdftotext -bbox " + file + " -", false);
  EXPECT_EQ(r.status, 0) << "pdftotext (poppler-utils, which make installs) on " << file;
  std::vector<PdfPage> pages;
  std::size_t at = 0;
  while (at < r.output.size()) {
    std::size_t end = r.output.find('\n', at);
    std::string row = r.output.substr(at, end - at);
    // A last row without a line end leaves end at npos; at must then go to the size, or the loop
    // would not stop.
    at = end == std::string::npos ? r.output.size() : end + 1;
    double x0, y0, x1, y1;
    // The format below takes at most 511 bytes, which leaves room for the closing null, and stops
    // at the "<" of the closing tag; a "<" in the printed text arrives as an entity.
    char text[512];
    // The count of converted values tells the rows apart. For a page row x0 and y0 hold its width
    // and height.
    if (std::sscanf(row.c_str(), " <page width=\"%lf\" height=\"%lf\">", &x0, &y0) == 2) {
      pages.push_back({x0, y0, {}, {}});
    } else if (std::sscanf(row.c_str(),
                           " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]",
                           &x0, &y0, &x1, &y1, text) == 5) {
      Word w;
      w.text = unescape(text);
      // The box is divided by characters, not bytes, so that a word with a two-byte letter gets
      // the right advance: four characters over 24 points give 6.
      w.advance = (x1 - x0) / static_cast<double>(characters(w.text).size());
      // Counted in the word's own advance, because a page with long lines is set smaller. At 6
      // points a word starting at 96 is in column (96 - 66) / 6 + 1 = 6; rounding takes up the
      // small errors of the printed decimals.
      w.column = static_cast<int>(std::lround((x0 - 66) / w.advance)) + 1;
      w.line = static_cast<int>(std::floor((y1 - 33) / 11)) + 1;
      pages.back().words.push_back(w);
    }
  }
  for (PdfPage& p : pages) {
    std::vector<std::vector<std::string>> grid;  // a character a column
    for (const Word& w : p.words) {
      // The grid grows just as far as the lowest word, so blank lines between words become empty
      // lines and none follow the last word.
      if (grid.size() < static_cast<std::size_t>(w.line)) grid.resize(w.line);
      std::vector<std::string>& line = grid[w.line - 1];
      const std::vector<std::string> word = characters(w.text);
      std::size_t end = w.column - 1 + word.size();
      // Columns not covered by a word are filled with blanks. A word of 5 characters in column 6
      // ends at 10, so a line still empty gets 10 places, the first 5 blank.
      if (line.size() < end) line.resize(end, " ");
      std::copy(word.begin(), word.end(), line.begin() + (w.column - 1));
    }
    for (const std::vector<std::string>& line : grid) {
      p.text.emplace_back();
      for (const std::string& c : line) p.text.back() += c;
    }
  }
  return pages;
}

// Makes one string of the pages with a rule before each, so that a single comparison covers page
// breaks, lines and columns. The overload below writes expected pages in the same form; the two
// must stay alike.
std::string texts(const std::vector<PdfPage>& pages) {
  std::string s;
  for (const PdfPage& p : pages) {
    s += "---- page\n";
    for (const std::string& line : p.text) s += line + "\n";
  }
  return s;
}

std::string texts(const std::vector<Page>& pages) {
  std::string s;
  for (const Page& p : pages) {
    s += "---- page\n";
    for (const std::string& line : p) s += line + "\n";
  }
  return s;
}

int pdfinfo_pages(const std::string& file) {
  command::Result r = command::run("pdfinfo " + file);
  // Without a "Pages:" row the result is -1, which no expected count equals. The 6 skips the
  // label, and atoi passes over the blanks after it.
  std::size_t at = r.output.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + 6);
}

// Both ends are included: 67 to 70 gives four lines.
Page numbered_lines(int from, int to) {
  Page p;
  for (int n = from; n <= to; ++n) p.push_back("LINE " + std::to_string(n));
  return p;
}

// Ends the lines in CR LF but adds no form feed; the caller puts "\f\r\n" where a page is to end.
std::string printed(const Page& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// Every file under the current directory with its bytes, links as their target.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> files;
  // The iterator does not enter linked directories, so a link to a folder is one entry. The link
  // test has to come first, since is_regular_file looks at the target of a link.
  for (const auto& e : fs::recursive_directory_iterator("."))
    files[e.path().string()] = e.is_symlink()        ? "-> " + fs::read_symlink(e.path()).string()
                               : e.is_regular_file() ? command::read(e.path())
                                                     : "(folder)";
  return files;
}

// The objects of a PDF as libharu writes them, in the clear, by number.
std::map<int, std::string> pdf_objects(const std::string& pdf) {
  std::map<int, std::string> objects;
  // Each round finds " 0 obj", goes back to the start of that row for the number and takes the
  // text up to "endobj". In "12 0 obj" the match begins at the blank after 12, and its 6
  // characters are skipped to reach the content.
  for (std::size_t at = 0; (at = pdf.find(" 0 obj", at)) != std::string::npos;) {
    std::size_t number = pdf.rfind('\n', at) + 1;
    std::size_t end = pdf.find("endobj", at);
    objects[std::atoi(pdf.c_str() + number)] = pdf.substr(at + 6, end - at - 6);
    at = end;
  }
  return objects;
}

// The object a key of a dictionary refers to ("/Next 12 0 R"), or 0.
int reference(const std::string& object, const std::string& key) {
  // The blank after the key keeps a longer key with the same beginning from matching. In "/Next 12
  // 0 R" atoi reads 12 and stops at the next blank. The result 0 can mean "none" because PDF gives
  // no object in use that number.
  std::size_t at = object.find(key + " ");
  return at == std::string::npos ? 0 : std::atoi(object.c_str() + at + key.size() + 1);
}

// A string of the form <FEFF...>: UTF-16 in hexadecimal, as UTF-8 (no surrogates).
std::string utf16_text(const std::string& object, const std::string& key) {
  std::size_t at = object.find(key + " <FEFF");
  if (at == std::string::npos) return "(none)";
  std::string text;
  // The 6 skips " <FEFF", the byte order mark included; from there four hexadecimal digits make
  // one character until the closing ">".
  for (at += key.size() + 6; object[at] != '>'; at += 4) {
    const unsigned u = std::stoul(object.substr(at, 4), nullptr, 16);
    if (u < 0x80) {
      text += static_cast<char>(u);
    } else if (u < 0x800) {
      // Two bytes carry 5 and 6 bits: 00DC gives C3 (C0 with 3) and 9C (80 with 1C), the UTF-8
      // form of U+00DC.
      text += static_cast<char>(0xc0 | u >> 6);
      text += static_cast<char>(0x80 | (u & 0x3f));
    } else {
      text += static_cast<char>(0xe0 | u >> 12);
      text += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (u & 0x3f));
    }
  }
  return text;
}

using Outline = std::vector<std::pair<int, std::string>>;  // page (from 1), title

// The outline of a PDF: its entries in order, each with the page it leads to; an
// entry under another follows it, its title indented by two blanks.
Outline read_outline(const std::string& file) {
  std::map<int, std::string> objects = pdf_objects(command::read(file));
  std::map<int, int> page_of;  // page object: page number
  std::function<void(int)> walk = [&](int node) {
    const std::string& o = objects[node];
    if (o.find("/Type /Pages") == std::string::npos) {
      page_of[node] = static_cast<int>(page_of.size()) + 1;
      return;
    }
    std::size_t kids = o.find("/Kids [");
    for (std::size_t at = kids + 7; o[at + 1] != ']';) {
      char* end = nullptr;
      walk(static_cast<int>(std::strtol(o.c_str() + at, &end, 10)));
      at = static_cast<std::size_t>(end - o.c_str()) + 4;  // past " 0 R"
    }
  };
  int catalog = 0;
  for (const auto& [number, o] : objects)
    if (o.find("/Type /Catalog") != std::string::npos) catalog = number;
  walk(reference(objects[catalog], "/Pages"));
  Outline entries;
  std::function<void(int, const std::string&)> list = [&](int parent, const std::string& indent) {
    for (int e = reference(objects[parent], "/First"); e; e = reference(objects[e], "/Next")) {
      const int destination = reference(objects[e], "/Dest");
      entries.emplace_back(page_of[std::atoi(objects[destination].c_str() + 2)],
                           indent + utf16_text(objects[e], "/Title"));
      list(e, indent + "  ");
    }
  };
  list(reference(objects[catalog], "/Outlines"), "");
  return entries;
}

std::string pdf_title(const std::string& file) {
  command::Result r = command::run("pdfinfo " + file);
  std::size_t at = r.output.find("Title:");
  if (at == std::string::npos) return "(none)";
  // The label is followed by blanks that align the column; they are skipped, and the title runs to
  // the end of the row.
  at = r.output.find_first_not_of(' ', at + 6);
  return r.output.substr(at, r.output.find('\n', at) - at);
}

}  // namespace

TEST(Pdf, EachPrintedPageIsALetterSheetAsPrinted) {
  std::string ninety;  // 90 columns, the last one printed
  // Nine groups of ten characters, such as "123456781 ", make 90. The blank at the end then
  // becomes an X, because a trailing blank would be left off and column 90 would go untested.
  for (int tens = 1; tens <= 9; ++tens) ninety += "12345678" + std::to_string(tens) + " ";
  ninety.back() = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Page> pages;
    // 80 columns over 480 points give 6 points a character; a line of 90 needs 480 / 90, about
    // 5.33.
    double advance = 6;  // of the first sheet
  };
  // The literal with control bytes is cut after \x01 and \x7f, since a hexadecimal escape would
  // swallow the B or C that follows. It also has the suffix s, because it holds a null byte at
  // which an ordinary string would end.
  const Case cases[] = {
      {"one page with blank lines and columns",
       "\r\n     TITLE  LINE                  03-15-85\r\n\r\nA   B\r\n\f\r\n",
       {{"", "     TITLE  LINE                  03-15-85", "", "A   B"}}},
      {"pages as a report prints them: the feed's line end starts no line",
       "\r\nPAGE 1\r\n\f\r\n\r\nPAGE 2\r\nEND\r\n\f\r\nON\fTHE FEED'S LINE",
       {{"", "PAGE 1"}, {"", "PAGE 2", "END"}, {"ON"}, {"THE FEED'S LINE"}}},
      {"pages with nothing on them are left out",
       "\f\r\nONE\r\n\f\r\n\f\r\n\f\r\n   \r\n\r\n\f\r\nTWO\r\n\f\r\n\r\n",
       {{"ONE"}, {"TWO"}}},
      {"a page of 70 lines goes on over a second sheet",
       printed(numbered_lines(1, 70)) + "\f\r\n",
       {numbered_lines(1, 66), numbered_lines(67, 70)}},
      {"blank lines after a full sheet take no further sheet",
       printed(numbered_lines(1, 66)) + "\r\n\r\n  \r\n\f\r\n",
       {numbered_lines(1, 66)}},
      {"a line of 90 characters sets its page smaller, and only its page",
       ninety + "\r\nSHORT\r\n\f\r\nNEXT\r\n",
       {{ninety, "SHORT"}, {"NEXT"}},
       480.0 / 90},
      {"a lone CR goes back to column 1 and keeps what is there; LF alone ends a line",
       "HELLO\r      WORLD\r\nONE\nTWO\r\n\rTHREE\r\r\n",
       {{"HELLO WORLD", "ONE", "TWO", "THREE"}}},
      {"control bytes are dropped; bytes above 127 are code page 437, box drawing as marks",
       "A\x01"
       "B\x1b\x7f"
       "C\tD\0E\r\n"
       "M\x9aLLER \x9b\xe1 CAF\x82 \x84\xa4\x9f\xab\r\n"
       "\xda\xc4\xc2\xbf \xc9\xcd\xbb \xb3\xba \xb0\xdb\xdc \xe0\xe3\xf2\r\n"s,
       {{"ABCDE", "M\u00dcLLER \u00a2\u00df CAF\u00e9 \u00e4\u00f1\u0192\u00bd",
         "+-++ +=+ || ### ???"}}},
      {"characters a PDF string or poppler escapes",
       "(A) \\B <&> \"Q\" 'S' `G`\r\nLAST",
       {{"(A) \\B <&> \"Q\" 'S' `G`", "LAST"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that no PDF of the case before can be read by mistake.
    kit::ScratchDir dir;
    kit::write_bytes("PRINTER.TXT", c.bytes);
    command::Result r = command::trainrec("pdf");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "trainrec: " + std::to_string(c.pages.size()) +
                            (c.pages.size() == 1 ? " page" : " pages") +
                            " written to PRINTER.pdf\n");
    EXPECT_EQ(pdfinfo_pages("PRINTER.pdf"), static_cast<int>(c.pages.size()));
    std::vector<PdfPage> pages = read_pdf("PRINTER.pdf");
    EXPECT_EQ(texts(pages), texts(c.pages));
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // A Letter sheet is 8.5 by 11 inches, at 72 points an inch 612 by 792.
      EXPECT_EQ(pages[p].width, 612);
      EXPECT_EQ(pages[p].height, 792);
      // From the second sheet on the advance must be 6 again, which shows that a long line makes
      // its own page smaller and no other.
      for (const Word& w : pages[p].words)
        EXPECT_NEAR(w.advance, p == 0 ? c.advance : 6, 0.001) << w.text;
    }
  }
}

TEST(Pdf, TheFontIsTheStandardCourierNotEmbedded) {
  kit::ScratchDir dir;
  kit::write_bytes("PRINTER.TXT", "TEXT\r\n");
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  command::Result fonts = command::run("pdffonts PRINTER.pdf");
  ASSERT_EQ(fonts.status, 0) << fonts.output;
  // name, type, encoding, emb, sub, uni, object: one font, Courier, not embedded.
  std::size_t row = fonts.output.find("\nCourier ");
  // The search text starts with a line end and closes with a blank, so the font's name must be
  // exactly Courier: neither a subset prefix nor a suffix such as -Bold would match.
  ASSERT_NE(row, std::string::npos) << fonts.output;
  std::string line = fonts.output.substr(row + 1);
  EXPECT_NE(line.find(" Type 1 "), std::string::npos) << line;
  EXPECT_NE(line.find(" no "), std::string::npos) << line;
  // The text from this row on has its first line end as its last character, so no second font row
  // follows.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one font only:\n" << fonts.output;
}

TEST(Pdf, PrintingOverALineKeepsWhatIsThere) {
  // An underline over a word: both are on the sheet in the same columns.
  std::vector<pdf::Sheet> sheets = pdf::lay_out("NAME  ID\r____  __\r        \rX\r\n");
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].lines.size(), 1u);
  // A lone CR starts a new pass over the same line. The passes are kept apart instead of being
  // merged, and the third, all blanks, leaves none behind.
  EXPECT_EQ(sheets[0].lines[0].passes, (std::vector<std::string>{"NAME  ID", "____  __", "X"}));

  kit::ScratchDir dir;
  kit::write_bytes("PRINTER.TXT", "\r\nNAME  ID\r____  __\r\n");
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  std::vector<PdfPage> pages = read_pdf("PRINTER.pdf");
  ASSERT_EQ(pages.size(), 1u);
  // The word and its underline have the same line and column, so a plain map would lose one of
  // them, as would the page's text. Entries of equal key keep the order of insertion, so the
  // comparison also expects NAME before its underline.
  std::multimap<std::pair<int, int>, std::string> at;
  for (const Word& w : pages[0].words) at.insert({{w.line, w.column}, w.text});
  EXPECT_EQ(at, (std::multimap<std::pair<int, int>, std::string>{
                    {{2, 1}, "NAME"}, {{2, 1}, "____"}, {{2, 7}, "ID"}, {{2, 7}, "__"}}));
}

TEST(Pdf, PagesAndLastCountTheSheetsOfTheWholePdf) {
  kit::ScratchDir dir;
  // Sheets: 1 FIRST, 2 and 3 the 70 lines, 4 THIRD, 5 FOURTH.
  kit::write_bytes("PRINTER.TXT", "FIRST\r\n\f\r\n" + printed(numbered_lines(1, 70)) +
                                      "\f\r\nTHIRD\r\n\f\r\nFOURTH\r\n\f\r\n");
  struct Case {
    const char* args;
    std::vector<Page> pages;
  };
  const Case cases[] = {
      {"--pages 3-4", {numbered_lines(67, 70), {"THIRD"}}},
      {"--pages 1-1", {{"FIRST"}}},
      {"--pages 5", {{"FOURTH"}}},
      {"--pages 1-5",
       {{"FIRST"}, numbered_lines(1, 66), numbered_lines(67, 70), {"THIRD"}, {"FOURTH"}}},
      {"--last 2", {{"THIRD"}, {"FOURTH"}}},
      {"--last 5",
       {{"FIRST"}, numbered_lines(1, 66), numbered_lines(67, 70), {"THIRD"}, {"FOURTH"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    command::Result r = command::trainrec(std::string("pdf . -o part.pdf ") + c.args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "trainrec: " + std::to_string(c.pages.size()) +
                            (c.pages.size() == 1 ? " page" : " pages") + " written to part.pdf\n");
    EXPECT_EQ(texts(read_pdf("part.pdf")), texts(c.pages));
  }
  // A range past the last page ends there, and says so.
  const std::pair<const char*, const char*> past[] = {{"--pages 4-9", "pages 4-5 of 5"},
                                                      {"--pages 5-6", "page 5 of 5"},
                                                      {"--last 9", "pages 1-5 of 5"}};
  for (const auto& [args, note] : past) {
    command::Result r = command::trainrec(std::string("pdf . -o part.pdf ") + args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
              "trainrec pdf: " + std::string(note) + "\n");
  }
  EXPECT_FALSE(fs::exists("PRINTER.pdf"));
}

TEST(Pdf, ErrorsSayWhyAndLeaveEveryFileAsItWas) {
  const std::string usage =
      "usage: trainrec pdf [DIR|FILE] [-o FILE|-] [--pages A-B | --last N | --run N]\n";
  const std::string three = "ONE\r\n\f\r\nTWO\r\n\f\r\nTHREE\r\n\f\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> printer;  // PRINTER.TXT
    std::string args;
    int status;
    std::string message;
  };
  std::vector<Case> cases = {
      {"no PRINTER.TXT", std::nullopt, "", 1,
       "trainrec pdf: PRINTER.TXT: No such file or directory\n"},
      {"no PRINTER.TXT in DIR", three, "sub", 1,
       "trainrec pdf: sub/PRINTER.TXT: No such file or directory\n"},
      {"an empty PRINTER.TXT", "", "", 1,
       "trainrec pdf: PRINTER.TXT is empty: nothing has been printed\n"},
      {"only paper advanced", "\f\r\n\f\r\n\r\n", "", 1,
       "trainrec pdf: PRINTER.TXT holds no printed page\n"},
      {"an output folder that is not there", three, "-o gone/out.pdf", 1,
       "trainrec pdf: cannot write gone/out.pdf: No such file or directory\n"},
      {"an output that is a folder", three, "-o sub", 1,
       "trainrec pdf: sub is a directory; nothing written\n"},
      {"an output inside a file", three, "-o PRINTER.TXT/out.pdf", 1,
       "trainrec pdf: cannot write PRINTER.TXT/out.pdf: Not a directory\n"},
      {"a range beyond the end", three, "--pages 4-5", 1,
       "trainrec pdf: pages 4-5 are not within the 3 pages of PRINTER.TXT\n"},
      {"a range backwards", three, "--pages 3-2", 2,
       "trainrec pdf: --pages 3-2 runs backwards: A-B from A up to B\n" + usage},
      {"a range and last pages at once", three, "--pages 1-2 --last 1", 2,
       "trainrec pdf: --pages, --last or --run, once\n" + usage},
  };
  // Page numbers and counts are whole numbers from 1, or the command is misused.
  const std::string pages_usage =
      "trainrec pdf: --pages takes A-B, two page numbers from 1 (or one)\n" + usage;
  const std::string last_usage = "trainrec pdf: --last takes a number of pages from 1\n" + usage;
  for (const char* range :
       {"1-x", "0-2", "0", "-3", "2--3", "+1", "1.5", "1-", "-", " 2", "99999999999999999999"})
    cases.push_back({range, three, "--pages '" + std::string(range) + "'", 2, pages_usage});
  for (const char* count : {"0", "-3", "x", "2.0", "1e3", "99999999999999999999"})
    cases.push_back({count, three, "--last '" + std::string(count) + "'", 2, last_usage});
  // An empty value is no value.
  cases.push_back(
      {"no range", three, "--pages ''", 2, "trainrec pdf: --pages needs A-B\n" + usage});
  cases.push_back({"no count", three, "--last ''", 2, "trainrec pdf: --last needs N\n" + usage});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir dir;
    fs::create_directory("sub");
    kit::write_bytes("sub/keep", "kept");
    kit::write_bytes("PRINTER.pdf", "an earlier PDF");
    if (c.printer) kit::write_bytes("PRINTER.TXT", *c.printer);
    std::map<std::string, std::string> before = snapshot();
    command::Result r = command::trainrec("pdf " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.message);
    EXPECT_EQ(snapshot(), before);
  }

  // A pipe in the place of PRINTER.TXT is not waited on.
  kit::ScratchDir dir;
  ASSERT_EQ(mkfifo("PRINTER.TXT", 0644), 0);
  command::Result r = command::trainrec("pdf");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "trainrec pdf: PRINTER.TXT: not a regular file\n");
  EXPECT_FALSE(fs::exists("PRINTER.pdf"));
}

TEST(Pdf, ReplacesALinkAtTheOutputInsteadOfWritingThroughIt) {
  kit::ScratchDir dir;
  kit::write_bytes("PRINTER.TXT", "TEXT\r\n");
  kit::write_bytes("other", "not to be written");
  fs::create_symlink("other", "PRINTER.pdf");
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  // The link itself gives way to the new file, so the file it pointed to keeps its bytes.
  EXPECT_EQ(command::read("other"), "not to be written");
  EXPECT_FALSE(fs::is_symlink("PRINTER.pdf"));
  EXPECT_EQ(command::read("PRINTER.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(fs::status("PRINTER.pdf").permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST(Pdf, ReportOnTheDemoDepartmentPageByPage) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo .").status, 0);
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig rig;
  // Y prints the list once more and N returns to the menu.
  rig.type("YN");  // twice, so that a run begins after a form feed
  ASSERT_EQ(rig.run(programs::rpt01), "HRMENU");
  const std::string& bytes = rig.printer.bytes();
  kit::write_bytes("PRINTER.TXT", bytes);

  // The printed pages: form feed lines part them; the lines end in CR LF.
  std::vector<Page> pages(1);
  for (std::size_t at = 0, end; at < bytes.size(); at = end + 2) {
    end = bytes.find("\r\n", at);
    std::string line = bytes.substr(at, end - at);
    if (line == "\f") {
      pages.emplace_back();
      continue;
    }
    // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    pages.back().push_back(line);
  }
  // Blank lines at a page's end and pages with nothing on them are taken out, as the PDF shows
  // neither. The form feed that closes the printout has opened one such empty page at the back.
  for (Page& p : pages)
    while (!p.empty() && p.back().empty()) p.pop_back();
  std::erase_if(pages, [](const Page& p) { return p.empty(); });
  // Makes sure there are several pages to compare before the PDF is made.
  ASSERT_GE(pages.size(), 6u);

  ASSERT_EQ(command::trainrec("pdf").status, 0);
  EXPECT_EQ(pdfinfo_pages("PRINTER.pdf"), static_cast<int>(pages.size()));
  EXPECT_EQ(texts(read_pdf("PRINTER.pdf")), texts(pages));
}

TEST(Pdf, NeverWritesOverTheDepartmentTheSuitesFilesOrItsInput) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo dept --members 3").status, 0);
  for (const char* file : {"PRINTER.TXT", "HDRREC.DAT", "WORKDETL.DAT"})
    kit::write_bytes(fs::path("dept") / file, "ONE\r\n\f\r\n");
  fs::create_directories("elsewhere/sub");
  fs::create_hard_link("dept/DATA01.DAT", "elsewhere/master");
  fs::create_directory_symlink("../dept", "elsewhere/dept");
  fs::create_symlink("../dept/PRINTER.TXT", "elsewhere/printout");
  struct Case {
    std::string output;
    std::string why;  // the message after the output's name
  };
  std::vector<Case> cases;
  for (const char* file : {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "DATA02.DAT", "DATA03.DAT",
                           "DATA04.DAT", "DATA05.DAT", "EODCTL.DAT"})
    cases.push_back({std::string("dept/") + file, "the name of a department file"});
  for (const char* file : {"PRINTER.TXT", "HDRREC.DAT", "WORKDETL.DAT", "TEMPDETL.DAT",
                           "SORTPARM.DAT", "REPORTS.LCK", "printer.txt"})
    cases.push_back({std::string("dept/") + file, "the name of a file the suite writes"});
  cases.push_back({"elsewhere/dept/DATA02.DAT", "the name of a department file"});
  cases.push_back({"elsewhere/sub/../../dept/DATA04.DAT", "the name of a department file"});
  // The names are refused in any directory, where another department may stand.
  cases.push_back({"elsewhere/DATA01.DAT", "the name of a department file"});
  cases.push_back({"elsewhere/master", "the same file as dept/DATA01.DAT"});
  cases.push_back({"elsewhere/printout", "the same file as dept/PRINTER.TXT"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::map<std::string, std::string> before = snapshot();
    command::Result r = command::trainrec("pdf dept -o " + c.output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "trainrec pdf: " + c.output + ": " + c.why + "; nothing written\n");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST(Pdf, APrintoutPastWhatOnePdfHoldsGoesIntoSeveral) {
  kit::ScratchDir dir;
  std::string pages;
  for (std::size_t n = 1; n <= pdf::MOST_PAGES + 1; ++n)
    pages += "PAGE " + std::to_string(n) + "\r\n\f\r\n";
  kit::write_bytes("PRINTER.TXT", pages);
  const std::string most = std::to_string(pdf::MOST_PAGES);

  // A directory in the place of the second part: neither is written.
  fs::create_directory("all-2.pdf");
  command::Result r = command::trainrec("pdf -o all.pdf");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "trainrec pdf: all-2.pdf is a directory; nothing written\n");
  EXPECT_FALSE(fs::exists("all-1.pdf"));
  fs::remove("all-2.pdf");

  r = command::trainrec("pdf -o all.pdf");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "trainrec: " + std::to_string(pdf::MOST_PAGES + 1) +
                          " pages written to all-1.pdf and all-2.pdf (a PDF holds at most " + most +
                          " pages)\n");
  EXPECT_EQ(pdfinfo_pages("all-1.pdf"), static_cast<int>(pdf::MOST_PAGES));
  EXPECT_EQ(texts(read_pdf("all-2.pdf")),
            texts(std::vector<Page>{{"PAGE " + std::to_string(pdf::MOST_PAGES + 1)}}));
  EXPECT_FALSE(fs::exists("all.pdf"));

  r = command::trainrec("pdf --last " + most);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "trainrec: " + most + " pages written to PRINTER.pdf\n");
}

TEST(Pdf, BytesAboveAsciiReachThePrinterAsTheyAreAndThePdfAsCodePage437) {
  kit::ScratchDir dir;
  kit::Department d;
  d.members = {test_members::member(7, "M\x9aLLER, J\xe1RG \x9b").address("", "K\x94LN", 0, "")};
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig rig;
  rig.type("N");
  ASSERT_EQ(rig.run(programs::rpt01), "HRMENU");
  const std::string& bytes = rig.printer.bytes();
  EXPECT_NE(bytes.find("        M\x9aLLER, J\xe1RG \x9b      "), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("K\x94LN"), std::string::npos) << bytes;

  kit::write_bytes("PRINTER.TXT", bytes);
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  command::Result text = command::run("pdftotext PRINTER.pdf -", false);
  EXPECT_NE(text.output.find("M\u00dcLLER, J\u00dfRG \u00a2"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("K\u00f6LN"), std::string::npos) << text.output;
}

// Three report runs: a list of two pages, the same list printed again (its pages
// numbered from 1 again) on a page of 70 lines, which takes two sheets, and a
// summary whose date stands on the line under its title; before them a page
// without a title, after them the paper advanced.
TEST(Pdf, TheOutlineHasAnEntryForEachReportRun) {
  // The heading stops before its page number, which is added below. That number matters: a heading
  // with page 1 begins a run, one with page 2 continues it.
  const std::string list =
      "                    NAME AND ADDRESS LIST                  03-15-85  PAGE    ";
  const std::string printout =
      printed({"NOTES"}) + "\f\r\n" +                                          // sheet 1
      printed({"", list + "1", "ADAMS"}) + "\f\r\n" +                          // 2
      printed({"", list + "2", "BAKER"}) + "\f\r\n" +                          // 3
      printed({"", list + "1"}) + printed(numbered_lines(3, 70)) + "\f\r\n" +  // 4, 5
      printed({"", "          TRAINING HOUR SUMMARY                PAGE   1",
               "                  02-01-88 TO 02-29-88", "", "ADAMS"}) +  // 6
      "\f\r\n\f\r\n";
  kit::ScratchDir dir;
  fs::create_directory("dept");
  kit::write_bytes("dept/PRINTER.TXT", printout);
  const std::string here = fs::current_path().string();

  // A path to the printout as well as its directory.
  command::Result r = command::trainrec("pdf dept/PRINTER.TXT");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "trainrec: 6 pages written to dept/PRINTER.pdf\n");
  // Sheet 3 has the title with page 2 and sheet 5 has no title, so neither gets an entry. Sheet 4
  // repeats the title of sheet 2 but starts at page 1 again, which makes it a run of its own. An
  // entry is the title, two blanks and the date, which for the summary comes from the line below.
  EXPECT_EQ(read_outline("dept/PRINTER.pdf"),
            (Outline{{2, "NAME AND ADDRESS LIST  03-15-85"},
                     {4, "NAME AND ADDRESS LIST  03-15-85"},
                     {6, "TRAINING HOUR SUMMARY  02-01-88 TO 02-29-88"}}));
  EXPECT_EQ(pdf_title("dept/PRINTER.pdf"), "Printed pages 1-6 of " + here + "/dept");

  // Part of it: the run that began before the first page leads to it.
  ASSERT_EQ(command::trainrec("pdf dept -o part.pdf --pages 5-6").status, 0);
  // Sheet 5 is the second half of the page begun on sheet 4, so the list's entry leads to page 1
  // of this PDF and the summary, on sheet 6, to page 2.
  EXPECT_EQ(read_outline("part.pdf"),
            (Outline{{1, "NAME AND ADDRESS LIST  03-15-85"},
                     {2, "TRAINING HOUR SUMMARY  02-01-88 TO 02-29-88"}}));
  // The title keeps the numbers of the whole printout, although the pages of this PDF count from
  // 1.
  EXPECT_EQ(pdf_title("part.pdf"), "Printed pages 5-6 of " + here + "/dept");

  // A printout of another name gets a PDF of its name; one without a title line
  // no outline.
  kit::write_bytes("dept/old.txt", printed({"NOTES"}));
  r = command::trainrec("pdf dept/old.txt");
  EXPECT_EQ(r.output, "trainrec: 1 page written to dept/old.pdf\n");
  EXPECT_EQ(read_outline("dept/old.pdf"), Outline{});
  EXPECT_EQ(pdf_title("dept/old.pdf"), "Printed page 1 of " + here + "/dept");
}

// A printout of the reports whose runs have parts: report 2 by shift, report 8's
// evaluations, report 12 and report 20 listing every member, report 13 by team.
// Each run is an entry named by its title and date, and each part an entry under
// it named by the heading line that names it; report 20 is told from report 19 by
// the amounts it prints.
TEST(Pdf, TheOutlineNamesThePartsOfEachRun) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo . --members 6").status, 0);
  struct Run {
    void (*program)(framework::Console&);
    const char* keys;
    bool sorts;
  };
  const Run runs[] = {
      {programs::rpt02, "N", true},         {programs::rpt08, "12{F1}", false},
      {programs::rpt12, "YN{F1}", false},   {programs::rpt13, "N", true},
      {programs::rpt20, "07YN{F1}", false}, {programs::rpt19, "07N100{ENTER}N{F1}", false}};
  std::string printout;
  for (const Run& run : runs) {
    kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
    if (run.sorts) {
      Rig first, sorter;
      ASSERT_EQ(first.run(run.program), "SORTER");
      sorter.run(programs::sorter);
    }
    Rig rig;
    rig.type(run.keys);
    try {
      rig.run(run.program);
    } catch (const platform::KeysExhausted&) {
    }
    printout += rig.printer.bytes();
  }
  kit::write_bytes("PRINTER.TXT", printout);
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  EXPECT_EQ(read_outline("PRINTER.pdf"),
            (Outline{
                {1, "NAME AND ADDRESS LIST  03-15-85"},
                {1, "  SHIFT - A"},
                {2, "  SHIFT - B"},
                {3, "  SHIFT - C"},
                {4, "CHECK LIST - MCS EVALUATION  03-15-85"},
                {4, "  THE MCS EVALUATION FOR ENG IS NOT A 'Y':"},
                {5, "  THE MCS EVALUATION FOR TRK IS NOT A 'Y':"},
                {6, "M A S T E R  R E C O R D  03-15-85"},
                {6, "  DAVIS, THOMAS G."},
                {7, "  HAYES, ROBERT X."},
                {8, "  DAVIS, PAUL G."},
                {9, "  FISHER, DANIEL K."},
                {10, "  FISHER, MARY H."},
                {11, "  OLSEN, JAMES J."},
                {12, "SPECIAL TEAM ASSIGNMENTS  03-15-85"},
                {12, "  TEAM 5 - TRENCH RESCUE"},
                {13, "  TEAM 6 - ARSON SQUAD"},
                {14, "  TEAM 10 - WILDLAND"},
                {15, "  TEAM 11 - WATER RESCUE"},
                {16, "MONTHLY ACTIVITY BY INDIVIDUAL W/ RATES  03-15-85"},
                {16, "  DAVIS, THOMAS G."},
                {17, "  HAYES, ROBERT X."},
                {18, "  DAVIS, PAUL G."},
                {19, "  FISHER, DANIEL K."},
                {20, "  FISHER, MARY H."},
                {21, "  OLSEN, JAMES J."},
                {22, "MONTHLY ACTIVITY BY INDIVIDUAL  03-15-85"},
                {22, "  DAVIS, THOMAS G."},
            }));
  // Part of it: the run and the member its first page is in lead to that page.
  ASSERT_EQ(command::trainrec("pdf -o part.pdf --pages 10-13").status, 0);
  EXPECT_EQ(read_outline("part.pdf"), (Outline{{1, "M A S T E R  R E C O R D  03-15-85"},
                                               {1, "  FISHER, MARY H."},
                                               {2, "  OLSEN, JAMES J."},
                                               {3, "SPECIAL TEAM ASSIGNMENTS  03-15-85"},
                                               {3, "  TEAM 5 - TRENCH RESCUE"},
                                               {4, "  TEAM 6 - ARSON SQUAD"}}));
}

namespace {

// A program of the suite run in-process over printer: the program it started,
// "(waits)" when it asked for a key the script does not have.
std::string run_over(platform::Printer& printer, const programs::Program& program,
                     std::string_view keys) {
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keyboard;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keyboard, printer, starter, program.name};
  type_keys(keyboard, keys);
  try {
    program.run(con);
  } catch (const framework::ProgramEnded& ended) {
    return ended.next;
  } catch (const platform::KeysExhausted&) {
    return "(waits)";
  }
  return "(returned)";
}

// A report as the menu starts it on 03/15/85, through SORTER and back for one
// that sorts, typed keys until it leaves for the menu. Each program has a printer
// of its own on PRINTER.TXT and PRINTER.LOG, as the real ones have, or, with
// memory, a printer that adds its bytes to it.
void print_report(std::string_view name, std::string_view keys, std::string* memory = nullptr) {
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  auto run = [&](std::string_view program, std::string_view typed) {
    if (!memory) {
      platform::FilePrinter printer;
      return run_over(printer, *programs::find_program(program), typed);
    }
    platform::MemoryPrinter printer;
    std::string next = run_over(printer, *programs::find_program(program), typed);
    *memory += printer.bytes();
    return next;
  };
  std::string next = run(name, keys);
  if (next == "SORTER") {
    ASSERT_EQ(run("SORTER", ""), name);
    next = run(name, keys);
  }
  EXPECT_EQ(next, "HRMENU") << name;
}

// Whether text holds a time as runs are printed, "2026-12-25 08:14", at at.
bool time_at(std::string_view text, std::size_t at) {
  constexpr std::string_view FORM = "dddd-dd-dd dd:dd";
  if (at + FORM.size() > text.size()) return false;
  for (std::size_t i = 0; i < FORM.size(); ++i)
    if (FORM[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[at + i]))
                       : text[at + i] != FORM[i])
      return false;
  return true;
}

// Every time in text as TIME and blanks to its width.
std::string untimed(std::string text) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (time_at(text, at)) text.replace(at, 16, "TIME            ");
  return text;
}

// The time each run was printed, which must end every run's title, as TIME.
Outline untimed(Outline outline) {
  for (auto& [page, title] : outline) {
    if (title[0] == ' ') continue;
    const std::size_t at = title.size() - 28;  // "  (printed 2026-12-25 08:14)"
    EXPECT_TRUE(title.size() > 28 && title.substr(at, 11) == "  (printed " &&
                time_at(title, at + 11) && title.back() == ')')
        << title;
    if (title.size() > 28) title.replace(at, 28, "  TIME");
  }
  return outline;
}

}  // namespace

// Reports printed one after the other as the suite prints them, on the real
// printer: reports 1 and 2, whose pages bear the same title, 4 and 5 likewise,
// 14 and 15, whose runs print several titles, report 12 for one member and for
// all, the second printed twice by "Y". Each run is one entry named by its
// program's title, what it was for, its date and when it was printed, with its
// parts under it; PRINTER.TXT holds the bytes the reports print. The same
// printout without its log is read by its headings, as a printout of before the
// log.
TEST(Pdf, TheOutlineHasEachRunTheLogNotes) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo . --members 6").status, 0);
  const std::pair<const char*, const char*> reports[] = {
      {"RPT01", "N"},   {"RPT02", "N"},   {"RPT04", "N"},           {"RPT05", "N"},
      {"RPT14", "03N"}, {"RPT15", "03N"}, {"RPT12", "N107\rN\x01"}, {"RPT12", "YYN\x01"}};
  for (const auto& [name, keys] : reports) print_report(name, keys);
  {
    kit::ScratchDir elsewhere;
    ASSERT_EQ(command::trainrec("demo . --members 6").status, 0);
    std::string printed;
    for (const auto& [name, keys] : reports) print_report(name, keys, &printed);
    EXPECT_EQ(command::read(dir.path() / "PRINTER.TXT"), printed);
  }
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  const Outline everyone = {{0, "  DAVIS, THOMAS G."}, {1, "  HAYES, ROBERT X."},
                            {2, "  DAVIS, PAUL G."},   {3, "  FISHER, DANIEL K."},
                            {4, "  FISHER, MARY H."},  {5, "  OLSEN, JAMES J."}};
  Outline expected = {
      {1, "NAME AND ADDRESS LIST  03-15-85  TIME"},
      {2, "NAME AND ADDRESS LIST BY SHIFT  03-15-85  TIME"},
      {2, "  SHIFT - A"},
      {3, "  SHIFT - B"},
      {4, "  SHIFT - C"},
      {5, "SENIORITY LIST  03-15-85  TIME"},
      {6, "SENIORITY LIST BY SHIFT  03-15-85  TIME"},
      {6, "  SHIFT A"},
      {7, "  SHIFT B"},
      {8, "  SHIFT C"},
      {9, "TRAINING HOUR SUMMARY BY SHIFT - MARCH  03-15-85  TIME"},
      {9, "  SHIFT - A"},
      {10, "  SHIFT - B"},
      {11, "  SHIFT - C"},
      {12, "  TRAINING HOUR SHIFT SUMMARY  03-01-85 TO 03-31-85"},
      {13, "TRAINING HOUR SUMMARY - MARCH  03-15-85  TIME"},
      {14, "  TRAINING HOUR SUMMARY  Y-T-D AS OF 03-31-85"},
      {15, "  TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"},
      {16, "  MONTHLY TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"},
      {17, "MASTER RECORD - 107 HAYES, ROBERT X.  03-15-85  TIME"},
  };
  for (int first : {18, 24}) {
    expected.push_back({first, "MASTER RECORD - ALL MEMBERS  03-15-85  TIME"});
    for (const auto& [sheet, name] : everyone) expected.push_back({first + sheet, name});
  }
  EXPECT_EQ(untimed(read_outline("PRINTER.pdf")), expected);

  // pages lists the same runs, with the pages each takes.
  command::Result r = command::trainrec("pages --runs");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      untimed(r.output),
      "RUN  PAGES  PRINTED           PROGRAM  REPORT\n"
      "  1  1      TIME              RPT01    NAME AND ADDRESS LIST  03-15-85\n"
      "  2  2-4    TIME              RPT02    NAME AND ADDRESS LIST BY SHIFT  03-15-85\n"
      "  3  5      TIME              RPT04    SENIORITY LIST  03-15-85\n"
      "  4  6-8    TIME              RPT05    SENIORITY LIST BY SHIFT  03-15-85\n"
      "  5  9-12   TIME              RPT14    TRAINING HOUR SUMMARY BY SHIFT - MARCH  03-15-85\n"
      "  6  13-16  TIME              RPT15    TRAINING HOUR SUMMARY - MARCH  03-15-85\n"
      "  7  17     TIME              RPT12    MASTER RECORD - 107 HAYES, ROBERT X.  03-15-85\n"
      "  8  18-23  TIME              RPT12    MASTER RECORD - ALL MEMBERS  03-15-85\n"
      "  9  24-29  TIME              RPT12    MASTER RECORD - ALL MEMBERS  03-15-85\n");
  // One of them on its own: the PDF of its pages, and their text.
  ASSERT_EQ(command::trainrec("pdf -o run.pdf --run 5").status, 0);
  EXPECT_EQ(untimed(read_outline("run.pdf")),
            (Outline{{1, "TRAINING HOUR SUMMARY BY SHIFT - MARCH  03-15-85  TIME"},
                     {1, "  SHIFT - A"},
                     {2, "  SHIFT - B"},
                     {3, "  SHIFT - C"},
                     {4, "  TRAINING HOUR SHIFT SUMMARY  03-01-85 TO 03-31-85"}}));
  EXPECT_EQ(command::trainrec("pages --run 5").output,
            command::trainrec("pages --pages 9-12").output);

  // Without the log, the same pages are read by their headings alone: runs of
  // the same title one after the other are one, a run of several titles
  // several, and report 12 for one member is the first member of the next run.
  fs::remove("PRINTER.LOG");
  ASSERT_EQ(command::trainrec("pdf").status, 0);
  EXPECT_EQ(read_outline("PRINTER.pdf"),
            (Outline{{1, "NAME AND ADDRESS LIST  03-15-85"},
                     {2, "  SHIFT - A"},
                     {3, "  SHIFT - B"},
                     {4, "  SHIFT - C"},
                     {5, "SENIORITY LIST  03-15-85"},
                     {6, "  SHIFT A"},
                     {7, "  SHIFT B"},
                     {8, "  SHIFT C"},
                     {9, "TRAINING HOUR SUMMARY BY SHIFT  03-01-85 TO 03-31-85"},
                     {9, "  SHIFT - A"},
                     {10, "  SHIFT - B"},
                     {11, "  SHIFT - C"},
                     {12, "TRAINING HOUR SHIFT SUMMARY  03-01-85 TO 03-31-85"},
                     {13, "TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"},
                     {14, "TRAINING HOUR SUMMARY  Y-T-D AS OF 03-31-85"},
                     {15, "TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"},
                     {16, "MONTHLY TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"},
                     {17, "M A S T E R  R E C O R D  03-15-85"},
                     {17, "  HAYES, ROBERT X."},
                     {18, "  DAVIS, THOMAS G."},
                     {19, "  HAYES, ROBERT X."},
                     {20, "  DAVIS, PAUL G."},
                     {21, "  FISHER, DANIEL K."},
                     {22, "  FISHER, MARY H."},
                     {23, "  OLSEN, JAMES J."},
                     {24, "M A S T E R  R E C O R D  03-15-85"},
                     {24, "  DAVIS, THOMAS G."},
                     {25, "  HAYES, ROBERT X."},
                     {26, "  DAVIS, PAUL G."},
                     {27, "  FISHER, DANIEL K."},
                     {28, "  FISHER, MARY H."},
                     {29, "  OLSEN, JAMES J."}}));
  EXPECT_EQ(command::trainrec("pages --runs").output,
            "RUN  PAGES  PRINTED  PROGRAM  REPORT\n"
            "  1  1-4    -        -        NAME AND ADDRESS LIST  03-15-85\n"
            "  2  5-8    -        -        SENIORITY LIST  03-15-85\n"
            "  3  9-11   -        -        TRAINING HOUR SUMMARY BY SHIFT  03-01-85 TO 03-31-85\n"
            "  4  12     -        -        TRAINING HOUR SHIFT SUMMARY  03-01-85 TO 03-31-85\n"
            "  5  13     -        -        TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85\n"
            "  6  14     -        -        TRAINING HOUR SUMMARY  Y-T-D AS OF 03-31-85\n"
            "  7  15     -        -        TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85\n"
            "  8  16     -        -        MONTHLY TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85\n"
            "  9  17-23  -        -        M A S T E R  R E C O R D  03-15-85\n"
            " 10  24-29  -        -        M A S T E R  R E C O R D  03-15-85\n");
}

// What each report tells the printer its runs are for, as its entry screen asked
// it, once a run: report 8 an evaluation, 9 a range of dates, the reports of a
// month their month, those that list all members or one that or the member.
TEST(ReportRuns, EachReportNotesWhatItsRunsAreFor) {
  kit::ScratchDir dir;
  ASSERT_EQ(command::trainrec("demo . --members 6").status, 0);
  const platform::RunFor member107{.member_id = "107", .member_name = "HAYES, ROBERT X."};
  const struct Case {
    const char* program;
    const char* keys;         // until the report leaves for the menu
    const char* sorted_keys;  // of a report that sorts, once SORTER is done
    std::vector<platform::RunFor> runs;
  } cases[] = {
      {"RPT08", "12\x01", "", {{.evaluation = "ENG"}, {.evaluation = "TRK"}}},
      {"RPT09",
       "031585061585Y",
       "YN\x01",
       {{.from = "03-15-85", .to = "06-15-85"}, {.from = "03-15-85", .to = "06-15-85"}}},
      {"RPT19",
       "07N107\rN\x01",
       "",
       {{.month = "07", .member_id = "107", .member_name = "HAYES, ROBERT X."}}},
      {"RPT20", "07YN\x01", "", {{.month = "07", .all_members = true}}},
      {"RPT22", "07N\x01", "", {{.month = "07"}}},
      {"RPT23", "N107\rN\x01", "", {member107}},
      {"RPT24", "YN\x01", "", {{.all_members = true}}},
      {"RPT26", "N", "", {{}}},
  };
  for (const Case& c : cases) {
    kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
    platform::MemoryPrinter printer;
    std::string next = run_over(printer, *programs::find_program(c.program), c.keys);
    if (next == "SORTER") {
      platform::MemoryPrinter none;
      ASSERT_EQ(run_over(none, *programs::find_program("SORTER"), ""), c.program);
      next = run_over(printer, *programs::find_program(c.program), c.sorted_keys);
    }
    EXPECT_EQ(next, "HRMENU") << c.program;
    // As the log notes them: the names without the blanks that fill their field.
    std::string noted, expected;
    for (const auto& run : printer.runs) noted += platform::run_line_fields(run.note, 0);
    for (const platform::RunFor& what : c.runs)
      expected += platform::run_line_fields({c.program, "03-15-85", what}, 0);
    EXPECT_EQ(noted, expected) << c.program;
  }
}
