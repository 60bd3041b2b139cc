// PRINTER.TXT for the commands that show it.
#include "tools/printout/printout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <iostream>

#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace trainrec {

fs::path printout_path(const std::string& arg) {
  std::error_code ec;
  if (arg.empty()) return "PRINTER.TXT";
  if (fs::is_directory(arg, ec)) return fs::path(arg) / "PRINTER.TXT";
  return arg;
}

fs::path run_log_path(const fs::path& printout) {
  const std::string extension = printout.extension().string();
  const bool small =
      std::any_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return fs::path(printout).replace_extension(small ? ".log" : ".LOG");
}

namespace {

// A regular file opened for reading, and its size; -1 when it cannot be.
int open_regular(const fs::path& file, std::uint64_t& size, struct stat& st, std::string& error) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe does not hold us
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
  } else {
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
  }
  ::close(fd);
  return -1;
}

std::string read_at(int fd, std::uint64_t size, std::uint64_t offset, std::string& buffer,
                    std::string_view& got) {
  got = {};
  if (offset >= size) return {};
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
  for (;;) {
    ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "cut short while it was read";
    got = std::string_view(buffer.data(), static_cast<std::size_t>(n));
    return {};
  }
}

}  // namespace

PrintoutFile::~PrintoutFile() {
  if (fd_ >= 0) ::close(fd_);
  if (log_fd_ >= 0) ::close(log_fd_);
}

std::string PrintoutFile::open(const fs::path& file) {
  struct stat st {};
  std::string error;
  log_fd_ = open_regular(run_log_path(file), log_size_, st, error);
  if (log_fd_ < 0) log_size_ = 0;
  fd_ = open_regular(file, size_, st, error);
  if (fd_ < 0) return error;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return {};
}

std::string PrintoutFile::read(std::uint64_t offset, std::string& buffer,
                               std::string_view& got) const {
  return read_at(fd_, size_, offset, buffer, got);
}

std::string PrintoutFile::read_log(std::uint64_t offset, std::string& buffer,
                                   std::string_view& got) const {
  return read_at(log_fd_, log_size_, offset, buffer, got);
}

void TextLine::put(std::string_view bytes) {
  if (column_ == text_.size()) {
    const std::size_t from = text_.size();
    text_.append(bytes);
    unsigned char* p = reinterpret_cast<unsigned char*>(text_.data()) + from;
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = p[i] < 0x20 || p[i] == 0x7f ? ' ' : p[i];
    column_ = text_.size();
    return;
  }
  for (char c : bytes) put(static_cast<unsigned char>(c));
}

std::string TextLine::take() {
  std::string line;
  take(line);
  return line;
}

void TextLine::take(std::string& line) {
  text_.erase(text_.find_last_not_of(' ') + 1);
  line.swap(text_);
  text_.clear();
  column_ = 0;
}

std::vector<TextSheet> text_sheets(std::string_view printed) {
  TextLayout layout;
  pdf::walk_printout(printed, layout);
  return std::move(layout.sheets);
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// A report's title line: what stands before "PAGE" and the page number at its end.
bool title_line(const std::string& line, std::string& head, long& page) {
  if (line.size() < 5 || !digit(line.back())) return false;
  std::size_t digits = line.size();
  while (digits > 0 && digit(line[digits - 1])) --digits;
  if (digits == line.size() || line.size() - digits > 9) return false;
  std::size_t word = line.find_last_not_of(' ', digits - 1);
  if (word == std::string::npos || word < 3 || line.compare(word - 3, 4, "PAGE") != 0) return false;
  head = line.substr(0, word - 3);
  page = std::stol(line.substr(digits));
  return true;
}

// Where a date as the reports print it (03-15-85) stands in text.
std::size_t find_date(const std::string& text) {
  for (std::size_t i = 0; i + 8 <= text.size(); ++i)
    if (digit(text[i]) && digit(text[i + 1]) && text[i + 2] == '-' && digit(text[i + 3]) &&
        digit(text[i + 4]) && text[i + 5] == '-' && digit(text[i + 6]) && digit(text[i + 7]))
      return i;
  return std::string::npos;
}

// Text of a printed line without its margins, gaps cut to at most `most` blanks
// (with two, the gap between the words of "M A S T E R  R E C O R D" stays).
std::string tidy(const std::string& text, std::size_t most = 2) {
  std::string out;
  std::size_t blanks = 0;
  for (char c : text) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    if (!out.empty()) out.append(std::min(blanks, most), ' ');
    blanks = 0;
    out += c;
  }
  return out;
}

// The first item of a heading line: its text up to a gap of three blanks or more,
// with one blank between its words ("TEAM  1 - HAZMAT TEAM      ** = INACTIVE" is
// "TEAM 1 - HAZMAT TEAM").
std::string first_item(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  const std::size_t gap = line.find("   ", start);
  return tidy(line.substr(start, gap == std::string::npos ? gap : gap - start), 1);
}

// Text without its margins.
std::string trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return std::string(text.substr(from, text.find_last_not_of(' ') + 1 - from));
}

// The title of a title line's text before "PAGE" (head), without the date, and
// the date printed on it or, when it has none, on the line after it.
void title_date(const std::string& raw, const std::vector<std::string>& head, std::string& title,
                std::string& date) {
  title = raw;
  date.clear();
  if (std::size_t d = find_date(title); d != std::string::npos) {
    date = title.substr(d, 8);
    title.erase(d);
    title = tidy(title);
    if (title.ends_with(" DATE")) title.erase(title.size() - 5);
  } else if (head.size() > 1 && find_date(head[1]) != std::string::npos) {
    date = tidy(head[1]);
  }
  title = tidy(title);
}

// The part of its run that a sheet names in its heading, by the report's title;
// empty for none. rates is set when the sheet prints amounts under its hours (a
// line under "LEVEL I" that is not "LEVEL II").
std::string part_named(const std::string& title, const std::vector<std::string>& head,
                       bool& rates) {
  rates = false;
  auto starts = [](const std::string& line, std::string_view with) {
    const std::size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && std::string_view(line).substr(at).starts_with(with);
  };
  if (title.find("ACTIVITY BY ") != std::string::npos) {
    for (std::size_t i = 1; i + 1 < head.size(); ++i)
      if (starts(head[i], "LEVEL I ") && !starts(head[i], "LEVEL II")) {
        rates = !starts(head[i + 1], "LEVEL II");
        break;
      }
  }
  if (title == "M A S T E R  R E C O R D") {
    for (const std::string& line : head)
      if (starts(line, "ID NO.") && line.size() > 19) return trimmed(line.substr(19, 20));
    return {};
  }
  // The member's name stands above the categories' codes, which stand above their
  // numbers (" 1        2 ..."); a blank name leaves the codes in its place.
  auto member = [&](std::size_t at) {
    if (head.size() <= at || (head.size() > at + 1 && starts(head[at + 1], "1 ")))
      return std::string();
    return trimmed(head[at]);
  };
  if (title == "MONTHLY ACTIVITY BY INDIVIDUAL")
    return head.size() > 1 && starts(head[1], "FOR MONTH OF") ? member(2) : std::string();
  if (title == "ANNUAL ACTIVITY BY INDIVIDUAL") return member(1);
  if (title == "SPECIAL TEAM ASSIGNMENTS") {
    for (const std::string& line : head)
      if (starts(line, "TEAM ")) return first_item(line);
    return {};
  }
  if (title == "CHECK LIST - MCS EVALUATION") {
    for (const std::string& line : head)
      if (line.find("MCS EVALUATION FOR") != std::string::npos) return tidy(line, 1);
    return {};
  }
  for (std::size_t i = 1; i < head.size(); ++i)
    if (starts(head[i], "SHIFT - ")) return first_item(head[i]);
  return {};
}

}  // namespace

std::size_t RunOutline::head_size(const std::string& first_line) {
  std::string raw;
  long page = 0;
  if (!title_line(first_line, raw, page)) return 1;
  // The reports of activity name the member on line 3 and show amounts as soon as
  // line 7.
  return raw.find("ACTIVITY BY ") != std::string::npos ? 7 : 4;
}

void RunOutline::sheet(std::size_t number, const std::vector<std::string>& head,
                       std::vector<pdf::Bookmark>& begun) {
  std::string raw;  // the title line before "PAGE"
  long page = 0;
  if (head.empty() || !title_line(head[0], raw, page)) return;
  // The pages of a run repeat their title line: it is read once.
  const std::string& next_line = head.size() > 1 ? head[1] : raw;
  if (raw != raw_title_ || (date_below_ && next_line != raw_date_line_)) {
    raw_title_ = raw;
    raw_date_line_ = next_line;
    std::string title, date;
    title_date(raw, head, title, date);
    date_below_ = find_date(raw) == std::string::npos;
    shift_.clear();
    // The seniority and hire back lists by shift name the shift in the title.
    if (std::size_t shift = title.find(" - SHIFT "); shift != std::string::npos) {
      shift_ = "SHIFT " + trimmed(std::string_view(title).substr(shift + 9));
      title.erase(shift);
    }
    title_ = title;
    const std::string dated = date.empty() ? "" : "  " + date;
    names_[0] = text::cp437_to_utf8(title + dated);
    names_[1] = text::cp437_to_utf8(title + " W/ RATES" + dated);
  }
  bool rates = false;
  std::string part = part_named(title_, head, rates);
  if (!shift_.empty()) part = shift_;
  const std::string& name = names_[rates ? 1 : 0];
  const bool again = page <= last_page_;
  last_page_ = page;
  const bool had = parts_.contains(part);
  if (!in_run_ || name != run_ || (again && (part.empty() || had))) {
    begun.push_back({number, name, 0});
    in_run_ = true;
    run_ = name;
    part_.clear();
    parts_.clear();
  }
  if (!part.empty() && part != part_) {
    begun.push_back({number, text::cp437_to_utf8(part), 1});
    part_ = part;
    parts_.insert(part);
  }
}

namespace {

// The head of a sheet as RunOutline takes it.
std::vector<std::string> head_of(const TextSheet& sheet) {
  std::vector<std::string> head;
  for (const std::string& line : sheet) {
    if (!head.empty() && head.size() == RunOutline::head_size(head[0])) break;
    if (!line.empty()) head.push_back(line);
  }
  return head;
}

}  // namespace

std::vector<pdf::Bookmark> report_runs(const std::vector<TextSheet>& sheets) {
  RunOutline outline;
  std::vector<pdf::Bookmark> entries;
  for (std::size_t s = 0; s < sheets.size(); ++s) outline.sheet(s, head_of(sheets[s]), entries);
  return entries;
}

std::string PrintedRun::name() const {
  if (program.empty()) return title;
  std::string name = title;
  if (!what_for.empty()) name += " - " + what_for;
  if (!date.empty()) name += "  " + date;
  if (!printed.empty()) name += "  (printed " + printed + ")";
  return name;
}

std::string program_title(std::string_view program) {
  static constexpr std::pair<std::string_view, std::string_view> TITLES[] = {
      {"RPT01", "NAME AND ADDRESS LIST"},
      {"RPT02", "NAME AND ADDRESS LIST BY SHIFT"},
      {"RPT03", "SELECTED INFORMATION LIST"},
      {"RPT04", "SENIORITY LIST"},
      {"RPT05", "SENIORITY LIST BY SHIFT"},
      {"RPT06", "HIRE BACK LIST"},
      {"RPT07", "CHECK LIST - MANUAL"},
      {"RPT08", "CHECK LIST - MCS EVALUATION"},
      {"RPT09", "CHECK LIST - EXPIRATION DATES"},
      {"RPT10", "CHECK LIST - EMS EXPIRATION DATES"},
      {"RPT11", "E.M.S. CALL LIST"},
      {"RPT12", "MASTER RECORD"},
      {"RPT13", "SPECIAL TEAM ASSIGNMENTS"},
      {"RPT14", "TRAINING HOUR SUMMARY BY SHIFT"},
      {"RPT15", "TRAINING HOUR SUMMARY"},
      {"RPT19", "MONTHLY ACTIVITY BY INDIVIDUAL"},
      {"RPT20", "MONTHLY ACTIVITY BY INDIVIDUAL W/ RATES"},
      {"RPT21", "MONTHLY ACTIVITY BY LEVEL AND CATEGORY"},
      {"RPT22", "MONTHLY ACTIVITY BY LEVEL AND CATEGORY W/ RATES"},
      {"RPT23", "ANNUAL ACTIVITY BY INDIVIDUAL"},
      {"RPT24", "ANNUAL ACTIVITY BY INDIVIDUAL W/ RATES"},
      {"RPT25", "ANNUAL ACTIVITY BY LEVEL AND CATEGORY"},
      {"RPT26", "ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES"},
  };
  for (const auto& [name, title] : TITLES)
    if (name == program) return std::string(title);
  return text::cp437_to_utf8(program);
}

PrintedRun logged_run(const platform::LoggedRun& line, std::size_t first) {
  static constexpr std::string_view MONTHS[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  const platform::RunNote& note = line.note;
  const platform::RunFor& w = note.what;
  std::string what;  // in code page 437, as the log holds it
  auto part = [&](std::string_view text) {
    if (!what.empty()) what += " - ";
    what += text;
  };
  if (!w.month.empty()) {
    int month = 0;
    std::from_chars(w.month.data(), w.month.data() + w.month.size(), month);
    if (month >= 1 && month <= 12)
      part(MONTHS[month - 1]);
    else
      part("MONTH " + w.month);
  }
  if (!w.from.empty() || !w.to.empty()) part(w.from + " TO " + w.to);
  if (!w.evaluation.empty()) part(w.evaluation);
  if (w.all_members) part("ALL MEMBERS");
  if (!w.member_id.empty() || !w.member_name.empty())
    part(w.member_id + (w.member_id.empty() || w.member_name.empty() ? "" : " ") + w.member_name);
  PrintedRun run;
  run.first = first;
  run.program = text::cp437_to_utf8(note.program);
  run.title = program_title(note.program);
  run.what_for = text::cp437_to_utf8(what);
  run.date = text::cp437_to_utf8(note.date);
  run.printed = text::cp437_to_utf8(std::string_view(line.printed).substr(0, 16));
  return run;
}

namespace {

// An entry of the outline as a pass keeps it. A run of the log is named only once
// it is kept to the end of the pass: most are left behind on the way.
struct Entry {
  pdf::Bookmark mark;
  std::optional<platform::LoggedRun> logged{};  // a run of the log, mark named by it
};

// The outline entries a scan keeps: those of the sheets wanted, and those begun
// before the first of them that it belongs to.
class KeptOutline {
 public:
  void add(Entry&& entry, std::size_t first, std::size_t end) {
    if (entry.mark.sheet < end) after_.push_back(std::move(entry));
    fold(first);
  }
  // Entries before first are left behind, but for the run and the part it is in.
  void fold(std::size_t first) {
    while (!after_.empty() && after_.front().mark.sheet < first) {
      if (after_.front().mark.level == 0) {
        run_ = std::move(after_.front());
        part_.reset();
      } else {
        part_ = std::move(after_.front());
      }
      after_.pop_front();
    }
  }
  std::vector<pdf::Bookmark> take(std::size_t first) {
    fold(first);
    std::vector<pdf::Bookmark> entries;
    auto named = [&](Entry& e) {
      if (e.logged) e.mark.title = logged_run(*e.logged, e.mark.sheet).name();
      entries.push_back(std::move(e.mark));
    };
    if (run_) named(*run_);
    if (part_) named(*part_);
    for (Entry& e : after_) named(e);
    return entries;
  }

 private:
  std::optional<Entry> run_, part_;
  std::deque<Entry> after_;
};

// The lines of a printout's run log read one at a time from a byte of the log on,
// as runs; a line that is not a run's (cut short, of something else) is passed
// over, and so is a line that does not end (the log cut in the middle of one) and
// one too long to be a run's.
class LogLines {
 public:
  LogLines(const PrintoutFile& file, std::uint64_t from) : file_(file), read_(from), at_(from) {}

  // The next run into run (where_only: only where it begins, as
  // platform::parse_run_line reads it), and where its line begins in the log;
  // false at the end of the log, or when it cannot be read (error says why).
  bool next(platform::LoggedRun& run, std::uint64_t& line_at, std::string& error,
            bool where_only = false) {
    for (;;) {
      const std::size_t end = text_.find('\n', used_);
      if (end == std::string::npos) {
        if (!fill(error)) return false;
        continue;
      }
      const std::string_view line = std::string_view(text_).substr(used_, end - used_);
      line_at = at_;
      at_ += line.size() + 1;
      used_ = end + 1;
      if (!skipping_ && platform::parse_run_line(line, run, where_only)) return true;
      skipping_ = false;
    }
  }

 private:
  static constexpr std::size_t LONGEST = 4096;

  // More of the log after what is left of the text; false at its end.
  bool fill(std::string& error) {
    text_.erase(0, used_);
    used_ = 0;
    if (text_.size() > LONGEST) {  // no line of a run: passed over to its end
      at_ += text_.size();
      text_.clear();
      skipping_ = true;
    }
    std::string_view got;
    if (error = file_.read_log(read_, buffer_, got); !error.empty() || got.empty()) return false;
    read_ += got.size();
    text_ += got;
    return true;
  }

  const PrintoutFile& file_;
  std::uint64_t read_;  // of the log: the next byte to read
  std::uint64_t at_;    // of the log: where the text left begins
  std::string text_;
  std::size_t used_ = 0;
  bool skipping_ = false;  // the rest of a line too long
  std::string buffer_ = std::string(PIECE, '\0');
};

// Whether the bytes of the printout at a run's point are the run's first bytes.
bool first_bytes_fit(const PrintoutFile& file, const platform::LoggedRun& run) {
  if (run.checked == 0 || run.at + run.checked > file.size()) return false;
  std::string bytes(run.checked, '\0');
  std::string_view got;
  return file.read(run.at, bytes, got).empty() && got.size() == run.checked &&
         platform::run_check(got) == run.check;
}

// Where in the run log the lines to take begin, when it fits the printout: from
// the last line that notes a run no later in the printout than the line before
// it, every line of bytes the printout holds, and the first and the last of them
// of runs whose first bytes stand where they say (a printout cut, replaced or
// begun anew has other bytes there, or fewer). Nothing when the log does not fit,
// holds no run or cannot be read. A pass passes over a line between them whose
// run's first bytes are not there.
std::optional<std::uint64_t> log_start(const PrintoutFile& file) {
  LogLines lines(file, 0);
  platform::LoggedRun run, first, last;
  std::uint64_t line_at = 0, start = 0;
  bool any = false, within = true;
  std::string error;
  while (lines.next(run, line_at, error, true)) {
    if (!any || run.at <= last.at) {
      start = line_at;
      within = true;
      first = run;
    }
    any = true;
    last = run;
    within = within && run.at + run.checked <= file.size();
  }
  if (!error.empty() || !any || !within || !first_bytes_fit(file, first) ||
      !first_bytes_fit(file, last))
    return std::nullopt;
  return start;
}

// What a byte is to the count of lines: one that shows, one that ends a line or a
// page or sends the carriage back, or neither (a blank, another control byte).
enum class Kind : unsigned char { NONE, INK, CONTROL };
constexpr auto BYTE_KIND = [] {
  std::array<Kind, 256> kind{};
  for (int b = '!'; b < 256; ++b) kind[b] = b == 0x7f ? Kind::NONE : Kind::INK;
  kind['\n'] = kind['\r'] = kind['\f'] = Kind::CONTROL;
  return kind;
}();

// The bytes are read eight at a time, a word of them being an std::uint64_t.
std::uint64_t word_at(std::string_view bytes, std::size_t i) {
  std::uint64_t word;
  std::memcpy(&word, bytes.data() + i, sizeof word);
  return word;
}
constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;

// The first line end, carriage return or form feed from i on, or the end. A word
// with none of them has no byte below 14 (other control bytes are rare and
// looked at one by one).
std::size_t next_control(std::string_view bytes, std::size_t i) {
  const std::size_t n = bytes.size();
  while (i + 8 <= n) {
    const std::uint64_t word = word_at(bytes, i);
    const std::uint64_t low = (word - EACH_BYTE * 14) & ~word & EACH_BYTE * 0x80;
    if (low == 0) {
      i += 8;
      continue;
    }
    // The first byte marked is below 14 (a mark after it may be false).
    if constexpr (std::endian::native == std::endian::little)
      i += static_cast<std::size_t>(std::countr_zero(low)) / 8;
    if (BYTE_KIND[static_cast<unsigned char>(bytes[i])] == Kind::CONTROL) return i;
    ++i;
  }
  while (i < n && BYTE_KIND[static_cast<unsigned char>(bytes[i])] != Kind::CONTROL) ++i;
  return i;
}

// Past the words of eight blanks from i on.
std::size_t past_blanks(std::string_view bytes, std::size_t i) {
  while (i + 8 <= bytes.size() && word_at(bytes, i) == EACH_BYTE * ' ') i += 8;
  return i;
}

// Where a page begins: its offset and the number of its first sheet.
struct PageStart {
  std::uint64_t at = 0;
  std::size_t sheet = 0;
};

// A walk's page (pdf::walk_printout) that counts the sheets as SheetLayout lays
// them out, without keeping their lines: it keeps only the head of each sheet for
// the outline and the runs, and where the page of the first sheet wanted begins.
// A run the log notes (run_noted) begins at the first character printed after the
// point of the walk where it is noted. With SKIPS it passes over the rest of a
// line once the line shows something and is not read for a head, where the plain
// walk takes each byte.
template <bool SKIPS>
class SheetCounter {
 public:
  SheetCounter(std::uint64_t from, const SheetsWanted& wanted)
      : wanted_(wanted), page_at_(from), first_(wanted.last ? 0 : wanted.first), start_{from, 0} {
    begin_line();
  }

  void put(unsigned char byte) {
    if (byte > ' ' && byte != 0x7f) inked();
    if (heading_) text_.put(byte);
  }
  // A run of the log begins with the next character printed.
  void run_noted(platform::LoggedRun&& line) {
    noted_ = std::move(line);
    run_noted_ = true;
  }
  // Past the bytes before the next form feed or carriage return alone, taken as
  // the walk takes them: of a line only whether it shows something counts, and
  // its text when it is read for a head. bench/printout.sh, pdf --last 1 on 1 GB
  // of report 19's pages: 2.44 s taking each byte, 0.98 s so.
  std::size_t skip(std::string_view bytes, std::size_t i) requires SKIPS {
    const std::size_t n = bytes.size();
    for (;;) {
      i = past_line(bytes, i);
      if (i < n && bytes[i] == '\n') {
        end_line();
        ++i;
      } else if (i + 1 < n && bytes[i] == '\r' && bytes[i + 1] == '\n') {
        end_line();
        i += 2;
      } else {
        return i;
      }
    }
  }
  void return_carriage() {
    if (heading_) text_.return_carriage();
  }
  void end_line() {
    if (heading_) take_head_line();
    ++line_;
    begin_line();
  }
  void end_page() {
    if (heading_ && text_.begun()) take_head_line();
    end_head();
    if (ink_end_ > 0) {
      const PageStart page{page_at_, sheets_};
      sheets_ += (ink_end_ - 1) / pdf::LINES_PER_SHEET + 1;
      if (wanted_.last) {
        later_.push_back(page);
        first_ = sheets_ > *wanted_.last ? sheets_ - *wanted_.last : 0;
        while (!later_.empty() && later_.front().sheet <= first_) {
          start_ = later_.front();
          later_.pop_front();
        }
        outline_.fold(first_);
      } else if (page.sheet <= first_) {
        start_ = page;
      }
    }
    line_ = ink_end_ = 0;
    head_sheet_ = 0;
    begin_line();
  }
  void page_begins(std::uint64_t offset) { page_at_ = offset; }

  PrintoutScan result() {
    PrintoutScan scan;
    scan.sheets = sheets_;
    scan.outline = outline_.take(first_);
    scan.page_at = start_.at;
    scan.page_sheet = start_.sheet;
    if (!stopped_) run_begins({});  // the last run ends with the printout
    return scan;
  }
  // run_found asked for no more runs.
  bool stopped() const { return stopped_; }

 private:
  // The line begun shows something; a run noted begins on its sheet.
  void inked() {
    ink_end_ = line_ + 1;
    if (run_noted_) begin_logged_run();
  }
  void begin_logged_run() {
    run_noted_ = false;
    const std::size_t sheet = sheets_ + line_ / pdf::LINES_PER_SHEET;
    const platform::RunFor& w = noted_.note.what;
    in_log_ = true;
    one_thing_ = !w.member_id.empty() || !w.member_name.empty() || !w.evaluation.empty();
    heading_named_ = false;
    runs_.restart();
    if (wanted_.run_found) run_begins(logged_run(noted_, sheet));
    if (wanted_.outline) outline_.add({{sheet, {}, 0}, std::move(noted_)}, first_, wanted_.end);
  }
  void add(const pdf::Bookmark& entry) {
    if (wanted_.outline) outline_.add({entry}, first_, wanted_.end);
  }
  // A run begins (none: the printout has ended): the run before it ends, and is
  // found unless it has no sheet of its own.
  void run_begins(std::optional<PrintedRun> run) {
    if (!wanted_.run_found || stopped_) return;
    const std::size_t end = run ? run->first : sheets_;
    if (open_run_ && end > open_run_->first) {
      open_run_->sheets = end - open_run_->first;
      stopped_ = !wanted_.run_found(std::move(*open_run_));
    }
    open_run_ = std::move(run);
  }
  // An entry the headings begin. Within a run of the log the run's own title is
  // not one, and a further title is a part of the run.
  void heading_entry(pdf::Bookmark& entry) {
    if (!in_log_) {
      if (entry.level == 0 && wanted_.run_found)
        run_begins(PrintedRun{entry.sheet, 0, {}, entry.title, {}, {}, {}});
      add(entry);
      return;
    }
    if (entry.level == 0) {
      const bool own = !heading_named_ || entry.title == heading_name_;
      heading_named_ = true;
      heading_name_ = entry.title;
      if (own) return;
      entry.level = 1;
    }
    if (!one_thing_) add(entry);
  }

  // A line begins: on a sheet whose head is still short it is read as text.
  void begin_line() {
    const std::size_t sheet = line_ / pdf::LINES_PER_SHEET;
    if (sheet != head_sheet_) {
      end_head();
      head_sheet_ = sheet;
    }
    heading_ =
        (wanted_.outline || wanted_.run_found) && (head_.empty() || head_.size() < head_size_);
  }
  // Past the bytes of the line begun before the next line end, carriage return or
  // form feed.
  std::size_t past_line(std::string_view bytes, std::size_t i) requires SKIPS {
    const std::size_t n = bytes.size();
    if (heading_) {
      const std::size_t end = next_control(bytes, i);
      for (std::size_t b = i; b < end && (ink_end_ != line_ + 1 || run_noted_); ++b)
        if (BYTE_KIND[static_cast<unsigned char>(bytes[b])] == Kind::INK) inked();
      text_.put(bytes.substr(i, end - i));
      return end;
    }
    // A run noted waits for a character of its own, which may stand on a line
    // that shows something already.
    if (ink_end_ != line_ + 1 || run_noted_) {
      i = past_blanks(bytes, i);
      for (; i < n && BYTE_KIND[static_cast<unsigned char>(bytes[i])] != Kind::INK; ++i)
        if (BYTE_KIND[static_cast<unsigned char>(bytes[i])] == Kind::CONTROL) return i;
      if (i == n) return n;
      inked();
    }
    return next_control(bytes, i);
  }

  // The line begun to the head unless it is blank; the strings of the lines are
  // used again and again.
  void take_head_line() {
    std::string line;
    if (!spare_.empty()) {
      line = std::move(spare_.back());
      spare_.pop_back();
    }
    text_.take(line);
    if (line.empty()) {
      spare_.push_back(std::move(line));
      return;
    }
    head_.push_back(std::move(line));
    if (head_.size() == 1) head_size_ = RunOutline::head_size(head_[0]);
  }
  void end_head() {
    if (!head_.empty()) {
      begun_.clear();
      runs_.sheet(sheets_ + head_sheet_, head_, begun_);
      for (pdf::Bookmark& entry : begun_) heading_entry(entry);
    }
    for (std::string& line : head_) spare_.push_back(std::move(line));
    head_.clear();
  }

  SheetsWanted wanted_;
  std::uint64_t page_at_;  // where the page being read began
  std::size_t first_;      // the first sheet wanted, or as far as is known yet
  std::size_t sheets_ = 0;
  std::size_t line_ = 0;         // of the page: the line begun
  std::size_t ink_end_ = 0;      // past the last line of the page that shows something
  PageStart start_;              // of the page that holds the first sheet wanted
  std::deque<PageStart> later_;  // pages after it that may hold it yet (--last)

  bool heading_ = false;        // the line begun goes to the head
  std::size_t head_size_ = 0;   // that the head takes, once its first line is read
  std::size_t head_sheet_ = 0;  // of the page: the sheet whose head is read
  TextLine text_;
  std::vector<std::string> head_, spare_;
  RunOutline runs_;
  std::vector<pdf::Bookmark> begun_;
  KeptOutline outline_;

  bool run_noted_ = false;  // noted_ waits for its first character
  platform::LoggedRun noted_;
  bool in_log_ = false;                 // the sheets are of a run of the log
  bool one_thing_ = false;              // that run is for one member or one evaluation
  bool heading_named_ = false;          // the run's own title has come
  std::string heading_name_;            // the title its headings last named
  std::optional<PrintedRun> open_run_;  // whose sheets are not known yet
  bool stopped_ = false;
};

// A pass with the runs of the log from where it fits the printout on; by their
// headings alone where it does not.
template <bool SKIPS>
std::string scan(const PrintoutFile& file, std::uint64_t from, const SheetsWanted& wanted,
                 PrintoutScan& scan) {
  SheetCounter<SKIPS> counter(from, wanted);
  pdf::PrintoutWalk<SheetCounter<SKIPS>> walk(counter, from);
  std::optional<LogLines> log;
  if ((wanted.outline || wanted.run_found) && file.log_size() > 0)
    if (std::optional<std::uint64_t> log_from = log_start(file)) log.emplace(file, *log_from);
  platform::LoggedRun next;
  bool noted = false;  // next is the next run of the log
  auto advance = [&] {
    std::uint64_t line_at = 0;
    std::string error;  // the rest of a log that cannot be read notes nothing
    noted = false;
    while (log && !noted && log->next(next, line_at, error)) noted = next.at >= from;
  };
  advance();
  std::string buffer(PIECE, '\0');
  for (std::uint64_t at = from; !counter.stopped();) {
    std::string_view got;
    if (std::string error = file.read(at, buffer, got); !error.empty()) return error;
    if (got.empty()) break;
    std::string_view rest = got;
    std::uint64_t rest_at = at;
    while (noted && next.at < at + got.size()) {
      const auto before = static_cast<std::size_t>(next.at - rest_at);
      walk.feed(rest.substr(0, before));
      rest.remove_prefix(before);
      rest_at = next.at;
      const bool fits = rest.size() >= next.checked
                            ? platform::run_check(rest.substr(0, next.checked)) == next.check
                            : first_bytes_fit(file, next);
      if (fits) counter.run_noted(std::move(next));
      advance();
    }
    walk.feed(rest);
    at += got.size();
  }
  if (!counter.stopped()) walk.finish();
  scan = counter.result();
  return {};
}

}  // namespace

std::string scan_printout(const PrintoutFile& file, std::uint64_t from, const SheetsWanted& wanted,
                          PrintoutScan& result) {
  return scan<true>(file, from, wanted, result);
}

std::string scan_printout_plain(const PrintoutFile& file, std::uint64_t from,
                                const SheetsWanted& wanted, PrintoutScan& result) {
  return scan<false>(file, from, wanted, result);
}

std::string printout_runs(const PrintoutFile& file, std::vector<PrintedRun>& runs,
                          std::size_t& sheets) {
  runs.clear();
  SheetsWanted wanted;
  wanted.outline = false;
  wanted.run_found = [&](PrintedRun&& run) {
    runs.push_back(std::move(run));
    return true;
  };
  PrintoutScan found;
  if (std::string error = scan_printout(file, 0, wanted, found); !error.empty()) return error;
  sheets = found.sheets;
  return {};
}

std::string pdf_parts(const PrintoutFile& file, std::uint64_t from, const PrintoutScan& scan,
                      std::size_t first, std::size_t count, const fs::path& printout,
                      long shown_first, const std::function<std::string(const std::string&)>& part,
                      std::size_t most) {
  SheetReader<pdf::SheetLayout> reader(file, from, scan, first, count);
  pdf::About about{{}, scan.outline};
  std::vector<pdf::Sheet> sheets;
  most = std::clamp<std::size_t>(most, 1, pdf::MOST_PAGES);
  for (std::size_t done = 0; done < count;) {
    const std::size_t these = std::min(most, count - done);
    if (std::string error = reader.next(these, sheets); !error.empty()) return error;
    if (sheets.size() != these) return "the printout changed while it was read";
    const long shown = shown_first + static_cast<long>(done);
    about.title = printout_title(printout, shown, shown + static_cast<long>(these) - 1);
    std::string document, error;
    if (!pdf::render(sheets, first + done, about, document, error)) return error;
    sheets = {};
    if (error = part(document); !error.empty()) return error;
    done += these;
  }
  return {};
}

std::string pages_text(long n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

std::string text_pages(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                       std::size_t count, long shown_first,
                       const std::function<std::string(std::string_view)>& out, bool& short_read) {
  // A few sheets at a time, so that a long run holds no more than they need.
  constexpr std::size_t SHEETS_AT_ONCE = 64;
  SheetReader<TextLayout> reader(file, 0, scan, first, count);
  std::vector<TextSheet> sheets;
  std::string text;
  std::size_t done = 0;
  while (done < count) {
    if (std::string error = reader.next(std::min(SHEETS_AT_ONCE, count - done), sheets);
        !error.empty())
      return error;
    if (sheets.empty()) break;
    text.clear();
    for (const TextSheet& sheet : sheets) {
      text += "---- page " + std::to_string(shown_first + static_cast<long>(done++)) + " ----\n";
      for (const std::string& line : sheet) text += text::cp437_to_utf8(line) + "\n";
    }
    if (std::string error = out(text); !error.empty()) return error;
  }
  short_read = done != count;
  return {};
}

std::string text_pages(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                       std::size_t count, long shown_first, std::string& text, bool& short_read) {
  return text_pages(
      file, scan, first, count, shown_first,
      [&](std::string_view part) {
        text += part;
        return std::string();
      },
      short_read);
}

std::string one_pdf(const PrintoutFile& file, const PrintoutScan& scan, std::size_t first,
                    std::size_t count, const fs::path& printout, long shown_first,
                    std::string& document) {
  if (count > pdf::MOST_PAGES)
    return std::to_string(count) + " pages are more than one PDF holds (" +
           std::to_string(pdf::MOST_PAGES) + ")";
  return pdf_parts(file, 0, scan, first, count, printout, shown_first,
                   [&](const std::string& made) {
                     document = made;
                     return std::string();
                   });
}

std::vector<fs::path> part_names(const fs::path& target, std::size_t count) {
  if (count <= pdf::MOST_PAGES) return {target};
  std::vector<fs::path> names;
  const std::size_t parts = (count + pdf::MOST_PAGES - 1) / pdf::MOST_PAGES;
  for (std::size_t n = 1; n <= parts; ++n)
    names.push_back(target.parent_path() / (target.stem().string() + "-" + std::to_string(n) +
                                            target.extension().string()));
  return names;
}

bool is_part_name(const fs::path& target, std::string_view name) {
  if (name == target.filename().string()) return true;
  const std::string stem = target.stem().string() + "-", ending = target.extension().string();
  if (name.size() <= stem.size() + ending.size() || !name.starts_with(stem) ||
      !name.ends_with(ending))
    return false;
  const std::string_view number =
      name.substr(stem.size(), name.size() - stem.size() - ending.size());
  return number[0] != '0' && number.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string printout_title(const fs::path& printout, long first, long last) {
  std::error_code ec;
  fs::path dir = fs::absolute(printout, ec).parent_path().lexically_normal();
  std::string name = dir.string();
  if (name.size() > 1 && name.ends_with('/')) name.pop_back();
  return (first == last ? "Printed page " + std::to_string(first)
                        : "Printed pages " + std::to_string(first) + "-" + std::to_string(last)) +
         " of " + name;
}

std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::string page_choice(const std::optional<std::string>& pages,
                        const std::optional<std::string>& last, PageChoice& choice,
                        const std::optional<std::string>& run) {
  if (run) {
    choice.run = whole_number(*run);
    return choice.run ? ""
                      : "--run takes the number of a run from 1, as trainrec pages --runs "
                        "numbers them";
  }
  if (last) {
    choice.last = whole_number(*last);
    return choice.last ? "" : "--last takes a number of pages from 1";
  }
  if (!pages) return {};
  const std::string_view value = *pages;
  const std::size_t dash = value.find('-');
  choice.from = whole_number(value.substr(0, dash));
  choice.to = dash == std::string::npos ? choice.from : whole_number(value.substr(dash + 1));
  if (!choice.from || !choice.to) return "--pages takes A-B, two page numbers from 1 (or one)";
  if (*choice.to < *choice.from) return "--pages " + *pages + " runs backwards: A-B from A up to B";
  return {};
}

SheetsWanted sheets_wanted(const PageChoice& choice) {
  SheetsWanted wanted;
  if (choice.last) wanted.last = static_cast<std::size_t>(*choice.last);
  if (choice.from) {
    wanted.first = static_cast<std::size_t>(*choice.from - 1);
    wanted.end = static_cast<std::size_t>(*choice.to);
  }
  return wanted;
}

std::string choose_pages(const fs::path& printout, const PageChoice& choice, ChosenPages& chosen) {
  const std::string name = printout.string();
  if (std::string error = chosen.file.open(printout); !error.empty()) return name + ": " + error;
  if (chosen.file.size() == 0) return name + " is empty: nothing has been printed";
  PageChoice pages = choice;
  if (choice.run) {
    // The runs up to the one chosen, and no further.
    std::optional<PrintedRun> run;
    long runs = 0;
    SheetsWanted wanted;
    wanted.outline = false;
    wanted.run_found = [&](PrintedRun&& found) {
      if (++runs == *choice.run) run = std::move(found);
      return !run;
    };
    PrintoutScan scan;
    if (std::string error = scan_printout(chosen.file, 0, wanted, scan); !error.empty())
      return name + ": " + error;
    if (!run && scan.sheets == 0) return name + " holds no printed page";
    if (!run)
      return name + " holds no run " + std::to_string(*choice.run) + ": it holds " +
             (runs == 0   ? std::string("none")
              : runs == 1 ? std::string("1 run")
                          : std::to_string(runs) + " runs") +
             " (trainrec pages --runs lists them)";
    pages = {
        static_cast<long>(run->first + 1), static_cast<long>(run->first + run->sheets), {}, {}};
  }
  if (std::string error = scan_printout(chosen.file, 0, sheets_wanted(pages), chosen.scan);
      !error.empty())
    return name + ": " + error;
  if (chosen.scan.sheets == 0) return name + " holds no printed page";
  chosen.range = choose_sheets(pages, static_cast<long>(chosen.scan.sheets), name);
  if (choice.run && chosen.range.error.empty() && !chosen.range.note.empty())
    chosen.range.error = name + " changed while it was read";
  return chosen.range.error;
}

SheetRange choose_sheets(const PageChoice& choice, long total, const std::string& name) {
  const auto& [from, to, last, run] = choice;
  SheetRange range{1, total, {}, {}};
  if (from) {
    if (*from > total) {
      range.error = "pages " + std::to_string(*from) + "-" + std::to_string(*to) +
                    " are not within the " + pages_text(total) + " of " + name;
    } else if (*to > total) {
      range.note =
          (*from == total ? "page " + std::to_string(total)
                          : "pages " + std::to_string(*from) + "-" + std::to_string(total)) +
          " of " + std::to_string(total);
    }
    range.first = *from;
    range.count = std::min(*to, total) - *from + 1;
  } else if (last) {
    if (*last > total)
      range.note = "pages 1-" + std::to_string(total) + " of " + std::to_string(total);
    range.count = std::min(*last, total);
    range.first = total - range.count + 1;
  }
  return range;
}

}  // namespace trainrec
