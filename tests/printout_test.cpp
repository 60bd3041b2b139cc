// PRINTER.TXT read in passes: a walk of the bytes in pieces is the walk of the
// whole; the pass that counts the sheets, with its skips and without, finds what
// laying out the whole printout finds; the sheets read from where a pass found
// them are the sheets of the whole; and on a printout of 1 GB, pdf and pages
// --last 1 hold no more than a few sheets.
#include "tools/printout/printout.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "platform/run_log.h"
#include "tools/kit/kit.h"
#include "tools/pdf/pdf.h"

namespace {

using trainrec::TextSheet;

// Printouts that reach every turn of the walk: line ends of both kinds, a
// carriage return alone, form feeds with and without their line end, printing
// over, control bytes, bytes above 127, a page longer than two sheets, a page
// whose first sheet is blank, and title lines of report runs and their parts.
std::vector<std::string> printouts() {
  std::string long_page, blank_first;
  for (int n = 1; n <= 140; ++n) long_page += "  LINE " + std::to_string(n) + "\r\n";
  for (int n = 1; n <= 70; ++n) blank_first += n == 68 ? "INK\r\n" : "   \r\n";
  const std::string title = "     NAME AND ADDRESS LIST          03-15-85  PAGE    ";
  return {
      "",
      "\f\f\r\n\f\n",
      "ONE\r\nTWO\nTHREE\rOVER\r\n\fFOUR\f\r\nFIVE\f\rSIX\f\r\r\nSEVEN\r",
      "A\x01"
      "B\x1b\x7f C\tD\r\nM\x9aLLER\r____\r\n\f\r\n  \r\n\f\r\n",
      long_page + "\f\r\n" + blank_first + "\f\r\nLAST\r\n",
      "\r\n" + title + "1\r\n SHIFT - A\r\nADAMS\r\n\f\r\n\r\n" + title +
          "2\r\n SHIFT - A\r\n\f\r\n" + title + "1\r\n SHIFT - B\r\n\f\r\n" + title +
          "1\r\n SHIFT - A\r\n\f\r\n",
  };
}

// Bytes put together at random from pieces that matter to the walk, for the
// cases no one thought of.
std::string random_printout(std::uint64_t& state) {
  const char* const pieces[] = {"A",    " ",    "\r",       "\n",     "\f",        "\r\n",
                                "\x01", "\x9a", "        ", "\f\r\n", "PAGE    1", "X  PAGE  2"};
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    bytes += pieces[(state >> 33) % std::size(pieces)];
    if ((state >> 20) % 40 == 0) bytes += std::string(70, '\n');  // onto a further sheet
  }
  return bytes;
}

std::vector<std::string> all_printouts() {
  std::vector<std::string> all = printouts();
  std::uint64_t state = 7;
  for (int n = 0; n < 60; ++n) all.push_back(random_printout(state));
  return all;
}

std::string shown(const std::vector<TextSheet>& sheets) {
  std::string s;
  for (const TextSheet& sheet : sheets) {
    s += "----\n";
    for (const std::string& line : sheet) s += line + "\n";
  }
  return s;
}

std::string shown(const std::vector<pdf::Sheet>& sheets) {
  std::string s;
  for (const pdf::Sheet& sheet : sheets) {
    s += "---- " + std::to_string(sheet.type_size) + "\n";
    for (const pdf::Line& line : sheet.lines) {
      for (const std::string& pass : line.passes) s += pass + "|";
      s += "\n";
    }
  }
  return s;
}

std::string shown(const std::vector<pdf::Bookmark>& outline) {
  std::string s;
  for (const pdf::Bookmark& b : outline)
    s += std::to_string(b.level) + " " + std::to_string(b.sheet) + " " + b.title + "\n";
  return s;
}

}  // namespace

TEST(PrintoutPasses, AWalkInPiecesIsTheWalkOfTheWhole) {
  for (const std::string& bytes : all_printouts()) {
    SCOPED_TRACE(bytes);
    const std::string whole_pdf = shown(pdf::lay_out(bytes));
    const std::string whole_text = shown(trainrec::text_sheets(bytes));
    for (std::size_t piece : {1, 2, 3, 7}) {
      pdf::SheetLayout layout;
      trainrec::TextLayout text;
      pdf::PrintoutWalk walk(layout);
      pdf::PrintoutWalk text_walk(text);
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        walk.feed(std::string_view(bytes).substr(at, piece));
        text_walk.feed(std::string_view(bytes).substr(at, piece));
      }
      walk.finish();
      text_walk.finish();
      EXPECT_EQ(shown(layout.sheets), whole_pdf) << piece;
      EXPECT_EQ(shown(text.sheets), whole_text) << piece;
    }
  }
}

// For every printout and every choice of sheets: the pass with its skips and the
// plain one find the same; the outline is that of the whole printout, cut to the
// sheets chosen; and the sheets read from where the pass found the first are
// those of the whole, in the PDF and as text.
TEST(PrintoutPasses, APassFindsTheSheetsAndOutlineOfTheWhole) {
  for (const std::string& bytes : all_printouts()) {
    SCOPED_TRACE(bytes);
    kit::ScratchDir dir;
    kit::write_bytes("PRINTER.TXT", bytes);
    trainrec::PrintoutFile file;
    ASSERT_EQ(file.open("PRINTER.TXT"), "");
    const std::vector<pdf::Sheet> sheets = pdf::lay_out(bytes);
    const std::vector<TextSheet> texts = trainrec::text_sheets(bytes);
    const std::vector<pdf::Bookmark> outline = trainrec::report_runs(texts);
    const std::size_t total = sheets.size();
    ASSERT_EQ(texts.size(), total);

    std::vector<trainrec::SheetsWanted> choices = {{}};
    for (std::size_t last = 1; last <= total; last += 2) choices.emplace_back().last = last;
    for (std::size_t first = 0; first < total; first += 2)
      choices.push_back({std::nullopt, first, std::min(total, first + 2)});
    for (const trainrec::SheetsWanted& wanted : choices) {
      const std::size_t first = wanted.last ? total - *wanted.last : wanted.first;
      const std::size_t end = wanted.last ? total : std::min(total, wanted.end);
      SCOPED_TRACE(std::to_string(first) + " to " + std::to_string(end));
      trainrec::PrintoutScan fast, plain;
      ASSERT_EQ(trainrec::scan_printout(file, 0, wanted, fast), "");
      ASSERT_EQ(trainrec::scan_printout_plain(file, 0, wanted, plain), "");
      EXPECT_EQ(fast.sheets, total);
      EXPECT_EQ(plain.sheets, total);
      EXPECT_EQ(fast.page_at, plain.page_at);
      EXPECT_EQ(fast.page_sheet, plain.page_sheet);
      EXPECT_EQ(shown(fast.outline), shown(plain.outline));
      trainrec::SheetsWanted counted = wanted;
      counted.outline = false;
      trainrec::PrintoutScan count;
      ASSERT_EQ(trainrec::scan_printout(file, 0, counted, count), "");
      EXPECT_EQ(count.sheets, total);
      EXPECT_EQ(count.page_at, fast.page_at);

      // The outline: the entries of the sheets chosen, and the run and the part
      // the first of them is in.
      std::vector<pdf::Bookmark> kept;
      for (std::size_t e = 0; e < outline.size(); ++e) {
        const pdf::Bookmark& b = outline[e];
        bool before_first_still_open = b.sheet < first;
        for (std::size_t later = e + 1; later < outline.size() && outline[later].sheet < first;
             ++later)
          if (outline[later].level <= b.level) before_first_still_open = false;
        if ((b.sheet >= first && b.sheet < end) || before_first_still_open) kept.push_back(b);
      }
      EXPECT_EQ(shown(fast.outline), shown(kept));

      trainrec::SheetReader<pdf::SheetLayout> reader(file, 0, fast, first, end - first);
      trainrec::SheetReader<trainrec::TextLayout> text_reader(file, 0, fast, first, end - first);
      std::vector<pdf::Sheet> got;
      std::vector<TextSheet> got_text;
      ASSERT_EQ(reader.next(end - first, got), "");
      ASSERT_EQ(text_reader.next(end - first, got_text), "");
      EXPECT_EQ(shown(got),
                shown(std::vector<pdf::Sheet>(sheets.begin() + first, sheets.begin() + end)));
      EXPECT_EQ(shown(got_text),
                shown(std::vector<TextSheet>(texts.begin() + first, texts.begin() + end)));
    }
  }
}

namespace {

// The peak of a process's resident memory so far, in kB (VmHWM); 0 once it has
// ended.
long peak_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs trainrec with args in the current directory, its output to out.txt; its
// exit status and the peak of its resident memory in kB, as the process itself
// counts it (not what it shared with this one before it started), read while it
// runs. The address sanitizer's store of freed memory is kept small, so that the
// figure is the program's own.
std::pair<int, long> trainrec_peak(const std::vector<std::string>& args) {
  const std::string path = command::trainrec_path();
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options =
      std::string(asan ? asan : "") + (asan ? ":" : "") + "quarantine_size_mb=8";
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen("out.txt", "w", stdout)) _exit(127);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  long peak = 0;
  // The child's memory is its own once it has started trainrec: its path in
  // /proc/PID/exe says so.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    std::error_code ec;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string() == path)
      peak = std::max(peak, peak_kb(pid));
    usleep(1000);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, peak};
}

}  // namespace

// A printout of 1 GB, one page over and over: the last page is found without
// holding the printout or its sheets.
TEST(PrintoutPasses, TheLastPageOfAGigabyteHoldsLittleMemory) {
  kit::ScratchDir dir;
  const std::string page = "\r\n     TRAINING LOG          03-15-85  PAGE    1\r\n\r\n" +
                           std::string(40, '-') + "\r\n" + std::string(1000, 'X') + "\r\n\f\r\n";
  std::string block;
  while (block.size() < (4u << 20)) block += page;
  const std::size_t pages_in_block = block.size() / page.size();
  {
    std::ofstream out("PRINTER.TXT", std::ios::binary);
    for (int n = 0; n < 256; ++n)
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    ASSERT_TRUE(out.good());
  }
  const std::size_t pages = 256 * pages_in_block;
  constexpr long MOST_KB = 100 * 1024;  // the printout itself is 1 GB

  auto [status, peak] = trainrec_peak({"pages", "--last", "1"});
  EXPECT_EQ(status, 0);
  EXPECT_GT(peak, 0);  // it was seen running
  EXPECT_LT(peak, MOST_KB) << "kB";
  EXPECT_EQ(command::read("out.txt"),
            "---- page " + std::to_string(pages) +
                " ----\n\n     TRAINING LOG          03-15-85  PAGE    1\n\n" +
                std::string(40, '-') + "\n" + std::string(1000, 'X') + "\n");

  std::tie(status, peak) = trainrec_peak({"pdf", "--last", "1", "-o", "last.pdf"});
  EXPECT_EQ(status, 0);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, MOST_KB) << "kB";
  EXPECT_EQ(command::read("out.txt"), "trainrec: 1 page written to last.pdf\n");
  command::Result info = command::run("pdfinfo last.pdf");
  EXPECT_NE(info.output.find("\nPages:           1\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Printed page " + std::to_string(pages) + " of "), std::string::npos)
      << info.output;
}

// The runs of a printout and their parts, sheet by sheet: a part named in the
// title (the lists by shift), a part named again that begins a run again,
// report 20 told from report 19 by the amounts under its hours, and a member
// without a name.
TEST(PrintoutPasses, RunsAndTheirParts) {
  const std::string seniority = "   SENIORITY LIST - SHIFT ";
  const std::string date = "   DATE 03-15-85  PAGE   ";
  const std::string monthly = "  MONTHLY ACTIVITY BY INDIVIDUAL   DATE 03-15-85  PAGE   ";
  const std::vector<TextSheet> sheets = {
      {seniority + "A    " + date + "1", "NAME"},
      {seniority + "A    " + date + "2", "NAME"},
      {seniority + "B    " + date + "1", "NAME"},
      {seniority + "A    " + date + "1", "NAME"},
      {monthly + "1", "", "  FOR MONTH OF JULY", " ADAMS, JOHN", "  FIRE", "  1        2", "",
       "   LEVEL I   0.0", "", "", "   LEVEL II  0.0"},
      {monthly + "1", "", "  FOR MONTH OF JULY", " ADAMS, JOHN", "  FIRE", "  1        2", "",
       "   LEVEL I   0.0", "             0.00", "", "   LEVEL II  0.0"},
      {monthly + "2", "", "  FOR MONTH OF JULY", " BAKER, ANN", "  FIRE", "  1        2", "",
       "   LEVEL I   0.0", "             0.00", "", "   LEVEL II  0.0"},
      // A member without a name: no part, the codes are not taken for one.
      {monthly + "3", "", "  FOR MONTH OF JULY", "", "  FIRE", "  1        2", "",
       "   LEVEL I   0.0", "             0.00", "", "   LEVEL II  0.0"},
  };
  EXPECT_EQ(shown(trainrec::report_runs(sheets)),
            "0 0 SENIORITY LIST  03-15-85\n"
            "1 0 SHIFT A\n"
            "1 2 SHIFT B\n"
            "0 3 SENIORITY LIST  03-15-85\n"
            "1 3 SHIFT A\n"
            "0 4 MONTHLY ACTIVITY BY INDIVIDUAL  03-15-85\n"
            "1 4 ADAMS, JOHN\n"
            "0 5 MONTHLY ACTIVITY BY INDIVIDUAL W/ RATES  03-15-85\n"
            "1 5 ADAMS, JOHN\n"
            "1 6 BAKER, ANN\n");
}

namespace {

// A line of a log beside a printout: the run that begins at `at` in bytes, its
// first bytes checked as the printer checks them.
std::string log_line(const std::string& bytes, std::size_t at, const platform::RunNote& note) {
  const std::size_t checked = std::min(platform::RUN_CHECKED, bytes.size() - at);
  char start[platform::RUN_LINE_START];
  const std::size_t length = platform::format_run_start(
      start, at, checked, platform::run_check(std::string_view(bytes).substr(at, checked)));
  return std::string(start, length) + platform::run_line_fields(note, 0);
}

// The runs a scan found, a line each: program (or "-"), first sheet, sheets and
// name without the time printed.
std::string shown(const std::vector<trainrec::PrintedRun>& runs) {
  std::string s;
  for (trainrec::PrintedRun run : runs) {
    run.printed.clear();
    s += (run.program.empty() ? "-" : run.program) + " " + std::to_string(run.first) + " " +
         std::to_string(run.sheets) + " " + run.name() + "\n";
  }
  return s;
}

std::string runs_of(const std::string& printout) {
  trainrec::PrintoutFile file;
  EXPECT_EQ(file.open(printout), "");
  std::vector<trainrec::PrintedRun> runs;
  std::size_t sheets = 0;
  EXPECT_EQ(trainrec::printout_runs(file, runs, sheets), "");
  return shown(runs);
}

}  // namespace

// With a log of runs at random points of every printout: the pass with its skips
// and the plain one find the same; the outline of a choice of sheets is that of
// the whole, cut to them; each run of the log begins on the sheet of the first
// character printed from its point on (before the next run's), a run with no
// sheet of its own is none; and the sheets are counted as without the log.
TEST(PrintoutPasses, WithALogThePassesFindTheRunsItNotes) {
  std::uint64_t state = 11;
  for (const std::string& bytes : all_printouts()) {
    SCOPED_TRACE(bytes);
    kit::ScratchDir dir;
    kit::write_bytes("PRINTER.TXT", bytes);
    std::vector<std::size_t> points;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      if ((state >> 33) % 97 == 0) points.push_back(at);
    }
    std::string log;
    for (std::size_t n = 0; n < points.size(); ++n)
      log += log_line(bytes, points[n], {"RPT0" + std::to_string(n % 10), "03-15-85", {}});
    kit::write_bytes("PRINTER.LOG", log);
    trainrec::PrintoutFile file;
    ASSERT_EQ(file.open("PRINTER.TXT"), "");
    const std::size_t total = trainrec::text_sheets(bytes).size();

    // Where each run begins, from the sheets of the bytes up to its first character.
    std::vector<std::size_t> firsts;
    for (std::size_t n = 0; n < points.size(); ++n) {
      const std::size_t end = n + 1 < points.size() ? points[n + 1] : bytes.size();
      std::size_t ink = points[n];
      while (ink < end && (static_cast<unsigned char>(bytes[ink]) <= ' ' || bytes[ink] == 0x7f))
        ++ink;
      if (ink == end) continue;
      const std::size_t sheet = trainrec::text_sheets(bytes.substr(0, ink + 1)).size() - 1;
      if (!firsts.empty() && firsts.back() == sheet) firsts.pop_back();
      firsts.push_back(sheet);
    }

    std::vector<trainrec::PrintedRun> runs, plain_runs;
    auto found_in = [](std::vector<trainrec::PrintedRun>& list) {
      return [&list](trainrec::PrintedRun&& run) {
        list.push_back(std::move(run));
        return true;
      };
    };
    trainrec::SheetsWanted everything;
    everything.run_found = found_in(runs);
    trainrec::PrintoutScan whole, plain_whole;
    ASSERT_EQ(trainrec::scan_printout(file, 0, everything, whole), "");
    everything.run_found = found_in(plain_runs);
    ASSERT_EQ(trainrec::scan_printout_plain(file, 0, everything, plain_whole), "");
    EXPECT_EQ(whole.sheets, total);
    EXPECT_EQ(shown(whole.outline), shown(plain_whole.outline));
    EXPECT_EQ(shown(runs), shown(plain_runs));
    std::vector<std::size_t> logged;
    std::size_t next = runs.empty() ? 0 : runs[0].first;
    for (const trainrec::PrintedRun& run : runs) {
      EXPECT_EQ(run.first, next);  // the runs follow one another to the end
      next = run.first + run.sheets;
      if (!run.program.empty()) logged.push_back(run.first);
    }
    if (!runs.empty()) {
      EXPECT_EQ(next, total);
    }
    EXPECT_EQ(logged, firsts);

    for (std::size_t first = 0; first < total; first += 3) {
      const std::size_t end = std::min(total, first + 3);
      SCOPED_TRACE(std::to_string(first) + " to " + std::to_string(end));
      trainrec::PrintoutScan part, plain_part;
      ASSERT_EQ(trainrec::scan_printout(file, 0, {std::nullopt, first, end}, part), "");
      ASSERT_EQ(trainrec::scan_printout_plain(file, 0, {std::nullopt, first, end}, plain_part), "");
      std::vector<pdf::Bookmark> kept;
      const std::vector<pdf::Bookmark>& outline = whole.outline;
      for (std::size_t e = 0; e < outline.size(); ++e) {
        const pdf::Bookmark& b = outline[e];
        bool open = b.sheet < first;
        for (std::size_t later = e + 1; later < outline.size() && outline[later].sheet < first;
             ++later)
          if (outline[later].level <= b.level) open = false;
        if ((b.sheet >= first && b.sheet < end) || open) kept.push_back(b);
      }
      EXPECT_EQ(shown(part.outline), shown(kept));
      EXPECT_EQ(shown(plain_part.outline), shown(kept));
    }
  }
}

// Two runs of the same title, the second's pages numbered on from the first's,
// which the headings alone take for one: the log tells them apart where it fits
// the printout. A log of bytes the printout does not hold (the printout cut, or
// replaced by other pages) is left, and the headings read the whole; a log that
// begins anew (the printout begun anew) is read from there, and a log begun after
// the first run leaves that run to its headings. A line of something else, a
// line cut short at the end, and a line between others whose run's first bytes
// are not where it says, are passed over.
TEST(PrintoutPasses, TheLogIsTakenWhereItFitsThePrintout) {
  const std::string title = "      NAME AND ADDRESS LIST          03-15-85  PAGE    ";
  const std::string first = "\r\n" + title + "1\r\nADAMS\r\n\f\r\n";
  const std::string second = "\r\n" + title + "2\r\nBAKER\r\n\f\r\n";
  const std::string printout = first + second;
  const platform::RunNote one{"RPT01", "03-15-85", {}};
  const platform::RunNote two{"RPT02", "03-15-85", {}};
  const std::string both = log_line(printout, 0, one) + log_line(printout, first.size(), two);
  const std::string headings = "- 0 2 NAME AND ADDRESS LIST  03-15-85\n";
  const std::string logged =
      "RPT01 0 1 NAME AND ADDRESS LIST  03-15-85\n"
      "RPT02 1 1 NAME AND ADDRESS LIST BY SHIFT  03-15-85\n";
  std::string other = printout;
  other[first.size() + 3] = '\x01';  // the second run's first bytes are another's
  const struct Case {
    const char* what;
    std::string printout;
    std::optional<std::string> log;
    std::string runs;
  } cases[] = {
      {"no log", printout, std::nullopt, headings},
      {"the log", printout, both, logged},
      {"the printout cut", first, both, "- 0 1 NAME AND ADDRESS LIST  03-15-85\n"},
      {"the printout replaced", other, both, headings},
      {"begun anew", printout, log_line(printout, first.size(), two) + log_line(printout, 0, one),
       "RPT01 0 2 NAME AND ADDRESS LIST  03-15-85\n"},
      {"begun after the first run", printout, log_line(printout, first.size(), two),
       "- 0 1 NAME AND ADDRESS LIST  03-15-85\n"
       "RPT02 1 1 NAME AND ADDRESS LIST BY SHIFT  03-15-85\n"},
      {"a line of something else, a line cut short", printout,
       "not a line of a run\n" + both + "at=70\tcheck=32:0000", logged},
      {"a line between of a run whose first bytes are not there", printout,
       log_line(printout, 0, one) + "at=5\tcheck=32:00000000\tprogram=RPT03\n" +
           log_line(printout, first.size(), two),
       logged},
      {"no run at all", printout, "\n\n", headings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir dir;
    kit::write_bytes("PRINTER.TXT", c.printout);
    if (c.log) kit::write_bytes("PRINTER.LOG", *c.log);
    EXPECT_EQ(runs_of("PRINTER.TXT"), c.runs);
  }

  // A printout of another name has its log of its name.
  kit::ScratchDir dir;
  kit::write_bytes("march.txt", printout);
  kit::write_bytes("march.log", both);
  kit::write_bytes("PRINTER.LOG", "");
  EXPECT_EQ(runs_of("march.txt"), logged);
  EXPECT_EQ(trainrec::run_log_path("dept/PRINTER.TXT"), "dept/PRINTER.LOG");
  EXPECT_EQ(trainrec::run_log_path("OLD"), "OLD.LOG");
}

// What a run of the log is named by: its program's title, what it was for (the
// month by its name, the range, the evaluation, all members or one), its date and
// when it was printed.
TEST(PrintoutPasses, ARunOfTheLogIsNamedByWhatItWasFor) {
  const struct {
    platform::RunNote note;
    std::string name;
  } cases[] = {
      {{"RPT01", "03-15-85", {}}, "NAME AND ADDRESS LIST  03-15-85"},
      {{"RPT12", "03-15-85", {.member_id = "107", .member_name = "M\x9aLLER, ANN"}},
       "MASTER RECORD - 107 M\xc3\x9cLLER, ANN  03-15-85"},
      {{"RPT12", "--", {.all_members = true}}, "MASTER RECORD - ALL MEMBERS  --"},
      {{"RPT20", "03-15-85", {.month = "07", .all_members = true}},
       "MONTHLY ACTIVITY BY INDIVIDUAL W/ RATES - JULY - ALL MEMBERS  03-15-85"},
      {{"RPT09", "03-15-85", {.from = "03-15-85", .to = "06-15-85"}},
       "CHECK LIST - EXPIRATION DATES - 03-15-85 TO 06-15-85  03-15-85"},
      {{"RPT08", "03-15-85", {.evaluation = "ENG"}}, "CHECK LIST - MCS EVALUATION - ENG  03-15-85"},
      {{"RPT21", "03-15-85", {.month = "13"}},
       "MONTHLY ACTIVITY BY LEVEL AND CATEGORY - MONTH 13  03-15-85"},
      {{"RPT99", "", {}}, "RPT99"},
  };
  for (const auto& [note, name] : cases) {
    const platform::LoggedRun line{.printed = "2026-12-25 08:14:03", .note = note};
    EXPECT_EQ(trainrec::logged_run(line, 0).name(), name + "  (printed 2026-12-25 08:14)");
  }
}
