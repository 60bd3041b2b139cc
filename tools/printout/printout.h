// PRINTER.TXT as the commands that show it read it: where it is, its bytes, its
// pages numbered as the PDF numbers its sheets, and its report runs as the log
// beside it (PRINTER.LOG) notes them.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_log.h"
#include "tools/pdf/pdf.h"

namespace trainrec {

// The printout a command is pointed at: DIR/PRINTER.TXT for a directory (the
// current one when arg is empty), arg itself for anything else.
std::filesystem::path printout_path(const std::string& arg);

// The log of the report runs beside a printout: PRINTER.LOG beside PRINTER.TXT,
// and beside a printout of another name its name with .LOG in place of its
// extension (.log when the extension is in small letters: march.txt, march.log).
std::filesystem::path run_log_path(const std::filesystem::path& printout);

// A printout open for reading, as long as it was when opened: what is printed
// after is not read, so that every pass over it reads the same bytes. Its run log
// is opened with it, first, so that every line of the log read is of bytes that
// the printout as opened holds.
class PrintoutFile {
 public:
  PrintoutFile() = default;
  PrintoutFile(const PrintoutFile&) = delete;
  PrintoutFile& operator=(const PrintoutFile&) = delete;
  ~PrintoutFile();

  // Opens a regular file, and its run log when there is one that is a regular
  // file; the system's reason when the printout cannot be opened ("not a
  // regular file" for a pipe, which is never waited on).
  std::string open(const std::filesystem::path& file);
  std::uint64_t size() const { return size_; }
  // Which file it is: the same device and inode are the same file.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Up to buffer.size() bytes from offset (none at the end); the system's reason
  // when they cannot be read.
  std::string read(std::uint64_t offset, std::string& buffer, std::string_view& got) const;
  // The run log as read: its size (0 when there is none) and its bytes, as read.
  std::uint64_t log_size() const { return log_size_; }
  std::string read_log(std::uint64_t offset, std::string& buffer, std::string_view& got) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int log_fd_ = -1;
  std::uint64_t log_size_ = 0;
};

// The pieces a printout is read in: large enough that a pass goes at the speed of
// the disk, small enough to keep memory low.
inline constexpr std::size_t PIECE = 1 << 16;

// The lines of one sheet as a reader sees them: a line printed over (after a
// carriage return alone) shows its last character in each column, control bytes
// are blanks, blanks at the right end are left off. Bytes above 127 are kept.
using TextSheet = std::vector<std::string>;

// A printed line as a reader sees it, built as the bytes come.
class TextLine {
 public:
  // Control bytes are blanks; bytes beyond ASCII stay as they are.
  void put(unsigned char byte) {
    const char c = byte < 0x20 || byte == 0x7f ? ' ' : static_cast<char>(byte);
    if (column_ == text_.size())
      text_ += c;
    else if (c != ' ')
      text_[column_] = c;
    ++column_;
  }
  void put(std::string_view bytes);  // each byte as put(byte)
  void return_carriage() { column_ = 0; }
  bool begun() const { return !text_.empty(); }
  // The line without its blanks at the right end; a new line begins.
  std::string take();
  void take(std::string& line);  // into line, whose room the next line takes

 private:
  std::string text_;
  std::size_t column_ = 0;
};

// Sheets of text as a walk lays them out (pdf::walk_printout), the sheets of the
// PDF line for line: kept for the sheets from first to before end, numbered from
// next_sheet.
class TextLayout {
 public:
  explicit TextLayout(std::size_t next_sheet = 0, std::size_t first = 0,
                      std::size_t end = static_cast<std::size_t>(-1))
      : lines_(next_sheet, first, end) {}
  void put(unsigned char byte) {
    if (byte > ' ' && byte != 0x7f) lines_.ink();
    line_.put(byte);
  }
  void return_carriage() { line_.return_carriage(); }
  void end_line() { lines_.end_line(line_.take()); }
  void end_page() {
    if (line_.begun()) end_line();
    lines_.end_page([&](std::size_t, TextSheet&& lines) { sheets.push_back(std::move(lines)); });
  }

  std::vector<TextSheet> sheets;  // laid out so far
  const pdf::PageLines<std::string>& page() const { return lines_; }

 private:
  pdf::PageLines<std::string> lines_;
  TextLine line_;
};

// The sheets of the printed bytes as the PDF has them.
std::vector<TextSheet> text_sheets(std::string_view printed);

// The outline of a printout: an entry (level 0) for each report run, and under it
// one (level 1) for each part of the run that names itself in its heading: a
// shift, a team, a member, an evaluation. A run begins on a sheet whose first line
// is a report's title line (ending in "PAGE" and a number) where the title or its
// date differs from the title line before, or where the page number is not above
// that of the title line before (the numbering starts again) and the sheet begins
// no part that the run has not had yet. A run is named by its title and the date
// printed on the title line or, when that has none, on the line after it
// ("TRAINING HOUR SUMMARY  03-01-85 TO 03-31-85"); a run that prints amounts
// under its hours is named as its menu names it ("... W/ RATES"). Texts in UTF-8.
class RunOutline {
 public:
  // The lines of a sheet that name it, its head: its first lines that are not
  // blank, as many as head_size gives for the first of them.
  static std::size_t head_size(const std::string& first_line);
  // A sheet in order, by its number and its head; the entries it begins.
  void sheet(std::size_t number, const std::vector<std::string>& head,
             std::vector<pdf::Bookmark>& begun);
  // A run begins with the next sheet, whatever its heading says: the next sheet
  // with a title line begins an entry (level 0).
  void restart() {
    in_run_ = false;
    last_page_ = 0;
  }

 private:
  // The title line as last read and the line after it, and what they gave: the
  // title, the shift it names, the name of the run without amounts and with.
  std::string raw_title_, raw_date_line_;
  bool date_below_ = false;
  std::string title_, shift_;
  std::string names_[2];
  bool in_run_ = false;
  std::string run_;              // the name of the run
  std::string part_;             // of the part the last sheet was in
  std::set<std::string> parts_;  // that the run has had
  long last_page_ = 0;
};

// The outline of the sheets of a printout (RunOutline).
std::vector<pdf::Bookmark> report_runs(const std::vector<TextSheet>& sheets);

// A report run of a printout: its sheets and what is known of it. A run the log
// beside the printout notes has its program, what it was for and when it was
// printed; a run printed before the log began (or in a printout whose log does
// not fit it) is found by its headings, as RunOutline finds it, and has its title
// only. Texts in UTF-8.
struct PrintedRun {
  std::size_t first = 0, sheets = 0;  // its sheets, the first counted from 0
  std::string program;                // "RPT12"; empty for a run found by its headings
  std::string title;                  // "MASTER RECORD"; of a run found by its headings, its name
  std::string what_for;  // "107 SMITH, JOHN", "MARCH", "ALL MEMBERS"; empty when nothing
  std::string date;      // the report date it printed, "03-15-85"
  std::string printed;   // when it was printed, local time: "2026-12-25 08:14"
  // Its entry in the outline: "MASTER RECORD - 107 SMITH, JOHN  03-15-85  (printed
  // 2026-12-25 08:14)"; a run found by its headings, its title.
  std::string name() const;
  bool operator==(const PrintedRun&) const = default;
};

// The title of a program's runs, as its pages print it ("MASTER RECORD" for
// RPT12), named as the menu names them where two print the same ("NAME AND
// ADDRESS LIST BY SHIFT", "... W/ RATES"); an unknown program's name itself.
std::string program_title(std::string_view program);

// A run as the log notes it, its sheets from first.
PrintedRun logged_run(const platform::LoggedRun& line, std::size_t first);

// Which sheets of a printout (counted from 0) a scan is for: the last `last` of
// them, or those from first to before end.
struct SheetsWanted {
  std::optional<std::size_t> last;
  std::size_t first = 0;
  std::size_t end = static_cast<std::size_t>(-1);
  bool outline = true;  // false: the sheets are only counted
  // The report runs of the whole printout too, in order: each is handed to
  // run_found as soon as its sheets are known (the run after it has begun, or the
  // printout has ended); false from it ends the pass there, its count of sheets
  // short.
  std::function<bool(PrintedRun&&)> run_found{};
};

// What one pass over a printout, or over its bytes from a point on taken as a
// printout of their own, finds. Only the sheets wanted are kept track of, so that
// the pass holds no more than they need.
//
// The outline has an entry (level 0) for each report run and under it (level 1)
// the parts of the run that name themselves in their headings. The runs the log
// beside the printout notes are taken from it: a run begins on the sheet of the
// first character it printed, whatever its headings, and a further title among
// its headings (report 15's listings) is a part of it; a run for one member or one
// evaluation has no parts, its name says what it was for. Before the log began,
// and in the whole printout when the log does not fit it (a line of bytes the
// printout does not hold: a printout cut, replaced or begun anew), the runs are
// found by their headings (RunOutline). The log begins anew where a line notes a
// run no later in the printout than the line before it; what is before is left.
struct PrintoutScan {
  std::size_t sheets = 0;  // that the bytes fill, all of them
  // The outline entries of the sheets wanted, and those the first of them belongs
  // to (a run and its part), in order.
  std::vector<pdf::Bookmark> outline;
  // Where the page that holds the first sheet wanted begins, and the number of
  // its first sheet.
  std::uint64_t page_at = 0;
  std::size_t page_sheet = 0;
};
std::string scan_printout(const PrintoutFile& file, std::uint64_t from, const SheetsWanted& wanted,
                          PrintoutScan& scan);
// scan_printout taking every byte, the plain twin of its pass over the lines.
std::string scan_printout_plain(const PrintoutFile& file, std::uint64_t from,
                                const SheetsWanted& wanted, PrintoutScan& scan);

// The report runs of a printout, in order, and its count of sheets: one pass
// over it (scan_printout), holding no sheet. The system's reason when it cannot
// be read.
std::string printout_runs(const PrintoutFile& file, std::vector<PrintedRun>& runs,
                          std::size_t& sheets);

// The sheets from first, count of them, of a printout scanned from a byte from on,
// laid out by Layout (pdf::SheetLayout or TextLayout) a few at a time: the pass
// begins at the page that holds the first and ends after the last.
template <typename Layout>
class SheetReader {
 public:
  using Sheet = typename decltype(Layout::sheets)::value_type;
  SheetReader(const PrintoutFile& file, std::uint64_t from, const PrintoutScan& scan,
              std::size_t first, std::size_t count)
      : file_(file),
        layout_(scan.page_sheet, first, first + count),
        walk_(layout_, scan.page_at, scan.page_at != from),
        at_(scan.page_at) {}

  // The next sheets, up to most of them, into sheets; the system's reason when
  // the printout cannot be read.
  std::string next(std::size_t most, std::vector<Sheet>& sheets) {
    while (layout_.sheets.size() < most && !layout_.page().done() && !ended_) {
      std::string_view got;
      if (std::string error = file_.read(at_, buffer_, got); !error.empty()) return error;
      if (got.empty()) {
        walk_.finish();
        ended_ = true;
      }
      walk_.feed(got);
      at_ += got.size();
    }
    const std::size_t n = std::min(most, layout_.sheets.size());
    sheets.assign(std::make_move_iterator(layout_.sheets.begin()),
                  std::make_move_iterator(layout_.sheets.begin() + static_cast<long>(n)));
    layout_.sheets.erase(layout_.sheets.begin(), layout_.sheets.begin() + static_cast<long>(n));
    return {};
  }

 private:
  const PrintoutFile& file_;
  Layout layout_;
  pdf::PrintoutWalk<Layout> walk_;
  std::uint64_t at_;
  bool ended_ = false;
  std::string buffer_ = std::string(PIECE, '\0');
};

// The PDFs of count sheets from first (counted from 0) of a printout scanned
// from the byte from on: a document for each `most` of them (pdf::MOST_PAGES
// unless told), handed in order to part, whose error stops the making. Each has
// the outline of the scan and a title naming the printout and its pages, sheet
// first being page shown_first. The error of the first that fails, or an empty
// string.
std::string pdf_parts(const PrintoutFile& file, std::uint64_t from, const PrintoutScan& scan,
                      std::size_t first, std::size_t count, const std::filesystem::path& printout,
                      long shown_first, const std::function<std::string(const std::string&)>& part,
                      std::size_t most = pdf::MOST_PAGES);

// "1 page", "12 pages".
std::string pages_text(long n);

// The text of the sheets from first, count of them, of a printout scanned from
// its start, as trainrec pages shows them: each under "---- page N ----" (N from
// shown_first), code page 437 as UTF-8, lines ended by LF. The system's reason
// when the printout cannot be read; short is set when it holds fewer sheets than
// the scan found (it changed).
std::string text_pages(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                       std::size_t count, long shown_first, std::string& text, bool& short_read);
// The same text handed to out a few pages at a time; out's error stops it.
std::string text_pages(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                       std::size_t count, long shown_first,
                       const std::function<std::string(std::string_view)>& out, bool& short_read);

// pdf_parts of a printout scanned from its start, for pages that one PDF holds
// (at most pdf::MOST_PAGES; more are an error), into document.
std::string one_pdf(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                    std::size_t count, const std::filesystem::path& printout, long shown_first,
                    std::string& document);

// The files for count pages of a PDF named target: target itself, or, past what
// one PDF holds, NAME-1.pdf, NAME-2.pdf and so on beside it.
std::vector<std::filesystem::path> part_names(const std::filesystem::path& target,
                                              std::size_t count);
// Whether name (a file name without its directory) is one that part_names gives
// target for some count.
bool is_part_name(const std::filesystem::path& target, std::string_view name);

// The PDF's title: the printout's directory (made absolute) and its pages,
// first to last counted from 1.
std::string printout_title(const std::filesystem::path& printout, long first, long last);

// The pages chosen on the command line: --pages A-B (from and to), --last N or
// --run N (the pages of the report run numbered N, from 1, as printout_runs and
// trainrec pages --runs number them).
struct PageChoice {
  std::optional<long> from, to, last, run;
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

// The sheets a scan is for when pages are chosen so.
SheetsWanted sheets_wanted(const PageChoice& choice);

// The pages chosen of a printout, found as trainrec pdf and pages find them: the
// printout open, one pass over it (two for --run: its runs, then its pages), and
// the sheets chosen (range.first from 1).
struct ChosenPages {
  PrintoutFile file;
  PrintoutScan scan;
  SheetRange range;
};
// Opens the printout and finds the pages chosen; what is wrong when it cannot
// ("PRINTER.TXT is empty: nothing has been printed", "PRINTER.TXT holds no run
// 9: ..."), or an empty string.
std::string choose_pages(const std::filesystem::path& printout, const PageChoice& choice,
                         ChosenPages& chosen);

// A page number or count of the command line: digits only, 1 or more; none else.
std::optional<long> whole_number(std::string_view text);

// The pages that --pages A-B, --last N or --run N choose (at most one of them
// given): what is wrong with the value, or an empty string.
std::string page_choice(const std::optional<std::string>& pages,
                        const std::optional<std::string>& last, PageChoice& choice,
                        const std::optional<std::string>& run = std::nullopt);

}  // namespace trainrec
