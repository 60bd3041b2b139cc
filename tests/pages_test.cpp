// trainrec pages: the printed pages as text under a rule naming each page, with
// the page numbers of the PDF, nothing on them that acts on a terminal, and the
// ranges and errors of trainrec pdf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "command.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

std::string numbered_lines(int from, int to, const char* end) {
  std::string s;
  for (int n = from; n <= to; ++n) s += "LINE " + std::to_string(n) + end;
  return s;
}

// Pages of a printout: a title with blank lines, a line printed over, a byte of
// code page 437 and an escape sequence; a page with nothing on it; a page of 70
// lines, which takes two sheets of the PDF; and a page begun after a form feed in
// the middle of a line.
const std::string PRINTED =
    "\r\n     TITLE   \r\n\r\nNAME  ID\r____\r\nM\x9aLLER\x1b[2J\r\n\f\r\n"
    "  \r\n\f\r\n" +
    numbered_lines(1, 70, "\r\n") + "\r\n\f\r\nLAST\fON THE FEED'S LINE";

const std::string SHOWN =
    "---- page 1 ----\n\n     TITLE\n\n____  ID\nM\xc3\x9cLLER [2J\n"
    "---- page 2 ----\n" +
    numbered_lines(1, 66, "\n") + "---- page 3 ----\n" + numbered_lines(67, 70, "\n") +
    "---- page 4 ----\nLAST\n---- page 5 ----\nON THE FEED'S LINE\n";

}  // namespace

TEST(Pages, EachPageUnderItsRuleWithLinesEndingInLf) {
  kit::ScratchDir dir;
  fs::create_directory("dept");
  kit::write_bytes("dept/PRINTER.TXT", PRINTED);
  for (const char* where : {"dept", "dept/PRINTER.TXT"}) {
    command::Result r = command::trainrec(std::string("pages ") + where);
    EXPECT_EQ(r.status, 0) << where;
    EXPECT_EQ(r.output, SHOWN) << where;
  }
  // The PDF has a sheet for each page shown.
  ASSERT_EQ(command::trainrec("pdf dept").status, 0);
  command::Result info = command::run("pdfinfo dept/PRINTER.pdf");
  EXPECT_NE(info.output.find("\nPages:           5\n"), std::string::npos) << info.output;
}

TEST(Pages, RangesAndErrorsAreThoseOfThePdf) {
  kit::ScratchDir dir;
  kit::write_bytes("PRINTER.TXT", PRINTED);
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  const std::string usage =
      "usage: trainrec pages [DIR|FILE] [--pages A-B | --last N | --run N]\n"
      "       trainrec pages [DIR|FILE] --runs\n";
  const Case cases[] = {
      {"--last 1", 0, "---- page 5 ----\nON THE FEED'S LINE\n"},
      {". --pages 3-4", 0,
       "---- page 3 ----\n" + numbered_lines(67, 70, "\n") + "---- page 4 ----\nLAST\n"},
      {"--pages 4", 0, "---- page 4 ----\nLAST\n"},
      {"--pages 5-6", 0, "trainrec pages: page 5 of 5\n---- page 5 ----\nON THE FEED'S LINE\n"},
      {"--pages 6-7", 1, "trainrec pages: pages 6-7 are not within the 5 pages of PRINTER.TXT\n"},
      {"--last 0", 2, "trainrec pages: --last takes a number of pages from 1\n" + usage},
      {"--last -3", 2, "trainrec pages: --last takes a number of pages from 1\n" + usage},
      {"--pages x", 2,
       "trainrec pages: --pages takes A-B, two page numbers from 1 (or one)\n" + usage},
      {"--pages 3-2", 2,
       "trainrec pages: --pages 3-2 runs backwards: A-B from A up to B\n" + usage},
      {"--last 1 --pages 2", 2, "trainrec pages: --pages, --last or --run, once\n" + usage},
      {"gone", 1, "trainrec pages: gone: No such file or directory\n"},
      {"--run 1", 1,
       "trainrec pages: PRINTER.TXT holds no run 1: it holds none (trainrec pages --runs lists "
       "them)\n"},
      {"--run 0", 2,
       "trainrec pages: --run takes the number of a run from 1, as trainrec pages --runs numbers "
       "them\n" +
           usage},
      {"--runs --last 1", 2,
       "trainrec pages: --runs lists the runs: no --pages, --last or --run with it\n" + usage},
      {"--runs", 1,
       "trainrec pages: PRINTER.TXT holds 5 pages and no report run that its headings or "
       "PRINTER.LOG tell\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    command::Result r = command::trainrec("pages " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
  }
  kit::write_bytes("PRINTER.TXT", "\f\r\n  \r\n\f\r\n");
  EXPECT_EQ(command::trainrec("pages").output,
            "trainrec pages: PRINTER.TXT holds no printed page\n");
}
