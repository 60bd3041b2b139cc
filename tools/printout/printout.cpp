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

PrintoutFile::~PrintoutFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PrintoutFile::open(const fs::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe does not hold us
  if (fd_ < 0) return std::strerror(errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  size_ = static_cast<std::uint64_t>(st.st_size);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return {};
}

std::string PrintoutFile::read(std::uint64_t offset, std::string& buffer,
                               std::string_view& got) const {
  got = {};
  if (offset >= size_) return {};
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset));
  for (;;) {
    ssize_t n = ::pread(fd_, buffer.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "cut short while it was read";
    got = std::string_view(buffer.data(), static_cast<std::size_t>(n));
    return {};
  }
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

namespace {

// The outline entries a scan keeps: those of the sheets wanted, and those begun
// before the first of them that it belongs to.
class KeptOutline {
 public:
  void add(const pdf::Bookmark& entry, std::size_t first, std::size_t end) {
    if (entry.sheet < end) after_.push_back(entry);
    fold(first);
  }
  // Entries before first are left behind, but for the run and the part it is in.
  void fold(std::size_t first) {
    while (!after_.empty() && after_.front().sheet < first) {
      if (after_.front().level == 0) {
        run_ = after_.front();
        part_.reset();
      } else {
        part_ = after_.front();
      }
      after_.pop_front();
    }
  }
  std::vector<pdf::Bookmark> take(std::size_t first) {
    fold(first);
    std::vector<pdf::Bookmark> entries;
    if (run_) entries.push_back(*run_);
    if (part_) entries.push_back(*part_);
    entries.insert(entries.end(), after_.begin(), after_.end());
    return entries;
  }

 private:
  std::optional<pdf::Bookmark> run_, part_;
  std::deque<pdf::Bookmark> after_;
};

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
// the outline, and where the page of the first sheet wanted begins. With SKIPS it
// passes over the rest of a line once the line shows something and is not read
// for a head, where the plain walk takes each byte.
template <bool SKIPS>
class SheetCounter {
 public:
  SheetCounter(std::uint64_t from, const SheetsWanted& wanted)
      : wanted_(wanted), page_at_(from), first_(wanted.last ? 0 : wanted.first), start_{from, 0} {
    begin_line();
  }

  void put(unsigned char byte) {
    if (byte > ' ' && byte != 0x7f) ink_end_ = line_ + 1;
    if (heading_) text_.put(byte);
  }
  // Past the bytes before the next form feed or carriage return alone, taken as
  // the walk takes them: of a line only whether it shows something counts, and
  // its text when it is read for a head. The pass over 1 GB of report 19's pages:
  // 2.75 s taking each byte, 0.9 s so.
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
    return scan;
  }

 private:
  // A line begins: on a sheet whose head is still short it is read as text.
  void begin_line() {
    const std::size_t sheet = line_ / pdf::LINES_PER_SHEET;
    if (sheet != head_sheet_) {
      end_head();
      head_sheet_ = sheet;
    }
    heading_ = wanted_.outline && (head_.empty() || head_.size() < head_size_);
  }
  // Past the bytes of the line begun before the next line end, carriage return or
  // form feed.
  std::size_t past_line(std::string_view bytes, std::size_t i) requires SKIPS {
    const std::size_t n = bytes.size();
    if (heading_) {
      const std::size_t end = next_control(bytes, i);
      for (std::size_t b = i; b < end && ink_end_ != line_ + 1; ++b)
        if (BYTE_KIND[static_cast<unsigned char>(bytes[b])] == Kind::INK) ink_end_ = line_ + 1;
      text_.put(bytes.substr(i, end - i));
      return end;
    }
    if (ink_end_ != line_ + 1) {
      i = past_blanks(bytes, i);
      for (; i < n && BYTE_KIND[static_cast<unsigned char>(bytes[i])] != Kind::INK; ++i)
        if (BYTE_KIND[static_cast<unsigned char>(bytes[i])] == Kind::CONTROL) return i;
      if (i == n) return n;
      ink_end_ = line_ + 1;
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
      for (const pdf::Bookmark& entry : begun_) outline_.add(entry, first_, wanted_.end);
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
};

template <bool SKIPS>
std::string scan(const PrintoutFile& file, std::uint64_t from, const SheetsWanted& wanted,
                 PrintoutScan& scan) {
  SheetCounter<SKIPS> counter(from, wanted);
  pdf::PrintoutWalk<SheetCounter<SKIPS>> walk(counter, from);
  std::string buffer(PIECE, '\0');
  for (std::uint64_t at = from;;) {
    std::string_view got;
    if (std::string error = file.read(at, buffer, got); !error.empty()) return error;
    if (got.empty()) break;
    walk.feed(got);
    at += got.size();
  }
  walk.finish();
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

std::string pdf_parts(const PrintoutFile& file, std::uint64_t from, const PrintoutScan& scan,
                      std::size_t first, std::size_t count, const fs::path& printout,
                      long shown_first,
                      const std::function<std::string(const std::string&)>& part) {
  SheetReader<pdf::SheetLayout> reader(file, from, scan, first, count);
  pdf::About about{{}, scan.outline};
  std::vector<pdf::Sheet> sheets;
  for (std::size_t done = 0; done < count;) {
    const std::size_t most = std::min(pdf::MOST_PAGES, count - done);
    if (std::string error = reader.next(most, sheets); !error.empty()) return error;
    if (sheets.size() != most) return "the printout changed while it was read";
    const long shown = shown_first + static_cast<long>(done);
    about.title = printout_title(printout, shown, shown + static_cast<long>(most) - 1);
    std::string document, error;
    if (!pdf::render(sheets, first + done, about, document, error)) return error;
    sheets = {};
    if (error = part(document); !error.empty()) return error;
    done += most;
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

PageOption take_page_option(const std::vector<std::string>& args, std::size_t& i,
                            PageChoice& choice, std::string_view command) {
  const std::string& a = args[i];
  if (a != "--pages" && a != "--last") return PageOption::NOT_ONE;
  if (choice.from || choice.last) {
    std::cerr << command << ": --pages or --last, once\n";
    return PageOption::WRONG;
  }
  if (i + 1 >= args.size()) {
    std::cerr << command << ": " << a << (a == "--last" ? " needs N" : " needs A-B") << "\n";
    return PageOption::WRONG;
  }
  const std::string& value = args[++i];
  if (a == "--last") {
    choice.last = whole_number(value);
    if (choice.last) return PageOption::TAKEN;
    std::cerr << command << ": --last takes a number of pages from 1\n";
    return PageOption::WRONG;
  }
  const std::size_t dash = value.find('-');
  choice.from = whole_number(std::string_view(value).substr(0, dash));
  choice.to = dash == std::string::npos ? choice.from
                                        : whole_number(std::string_view(value).substr(dash + 1));
  if (!choice.from || !choice.to) {
    std::cerr << command << ": --pages takes A-B, two page numbers from 1 (or one)\n";
    return PageOption::WRONG;
  }
  if (*choice.to < *choice.from) {
    std::cerr << command << ": --pages " << value << " runs backwards: A-B from A up to B\n";
    return PageOption::WRONG;
  }
  return PageOption::TAKEN;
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
  if (std::string error = scan_printout(chosen.file, 0, sheets_wanted(choice), chosen.scan);
      !error.empty())
    return name + ": " + error;
  if (chosen.scan.sheets == 0) return name + " holds no printed page";
  chosen.range = choose_sheets(choice, static_cast<long>(chosen.scan.sheets), name);
  return chosen.range.error;
}

SheetRange choose_sheets(const PageChoice& choice, long total, const std::string& name) {
  const auto& [from, to, last] = choice;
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
