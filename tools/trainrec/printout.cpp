// PRINTER.TXT for the commands that show it.
#include "tools/trainrec/printout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace trainrec {

// An empty argument means PRINTER.TXT in the current directory, and a directory means the file of
// that name inside it. A path that does not exist comes back unchanged, so the error shows up when
// read_printout opens it.
fs::path printout_path(const std::string& arg) {
  std::error_code ec;
  if (arg.empty()) return "PRINTER.TXT";
  if (fs::is_directory(arg, ec)) return fs::path(arg) / "PRINTER.TXT";
  return arg;
}

// Returns an empty string on success, otherwise the error text. The content is appended to bytes,
// which is not cleared first, and after a failed read it holds what had arrived by then.
std::string read_printout(const fs::path& file, std::string& bytes) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe does not hold us
  if (fd < 0) return std::strerror(errno);
  std::string error;
  struct stat st {};
  // Checked on the open descriptor, so the answer is about the very file that is read. The size
  // only reserves room; the loop below reads until end of file.
  if (fstat(fd, &st) != 0)
    error = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    error = "not a regular file";
  else
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  while (error.empty()) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::strerror(errno);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return error;
}

namespace {

// The page being read: its lines, and the line begun with the column it is at.
class TextPage {
 public:
  // Keeps a reference, so sheets must outlive the page. Nothing reaches it before end_page.
  explicit TextPage(std::vector<TextSheet>& sheets) : sheets_(sheets) {}

  // Control bytes are blanks; bytes beyond ASCII stay as they are.
  void put(unsigned char byte) {
    const char c = byte < 0x20 || byte == 0x7f ? ' ' : static_cast<char>(byte);
    // column_ never exceeds the line's length: it grows by one per byte and otherwise goes back to
    // 0. After a carriage return the text is overprinted: a blank leaves the character below it,
    // any other byte replaces it, so "AB", return, " C" gives "AC".
    if (column_ == line_.size())
      line_ += c;
    else if (c != ' ')
      line_[column_] = c;
    ++column_;
    if (c != ' ') ink_ = true;
  }
  void return_carriage() { column_ = 0; }
  void end_line() {
    // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line_.erase(line_.find_last_not_of(' ') + 1);
    lines_.push_back(std::move(line_));
    line_.clear();
    column_ = 0;
  }
  void end_page() {
    if (!line_.empty()) end_line();
    // A page without ink gives no sheet. With ink there is at least one line that is not empty,
    // which is what stops the loop below that drops trailing empty lines.
    if (ink_) {
      while (lines_.back().empty()) lines_.pop_back();
      // A page longer than a sheet is split: LINES_PER_SHEET + 1 lines make two sheets, the second
      // with one line.
      for (std::size_t from = 0; from < lines_.size(); from += pdf::LINES_PER_SHEET) {
        std::size_t to = std::min(lines_.size(), from + pdf::LINES_PER_SHEET);
        sheets_.emplace_back(std::make_move_iterator(lines_.begin() + from),
                             std::make_move_iterator(lines_.begin() + to));
      }
    }
    lines_.clear();
    line_.clear();
    column_ = 0;
    ink_ = false;
  }

 private:
  std::vector<TextSheet>& sheets_;
  std::vector<std::string> lines_;
  std::string line_;
  std::size_t column_ = 0;
  bool ink_ = false;
};

}  // namespace

std::vector<TextSheet> text_sheets(std::string_view printed) {
  std::vector<TextSheet> sheets;
  TextPage page(sheets);
  pdf::walk_printout(printed, page);
  return sheets;
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// A report's title line: what stands before "PAGE" and the page number at its end.
bool title_line(const std::string& line, std::string& head, long& page) {
  std::size_t digits = line.size();
  while (digits > 0 && digit(line[digits - 1])) --digits;
  // At most nine digits, so std::stol fits a 32-bit long and cannot throw.
  if (digits == line.size() || line.size() - digits > 9) return false;
  std::size_t word = line.find_last_not_of(' ', digits - 1);
  if (word == std::string::npos || word < 3 || line.compare(word - 3, 4, "PAGE") != 0) return false;
  head = line.substr(0, word - 3);
  page = std::stol(line.substr(digits));
  return true;
}

// Where a date as the reports print it (03-15-85) stands in text.
std::size_t find_date(const std::string& text) {
  // Only the shape is tested, so 99-99-99 passes too. Adding 8 to i, rather than subtracting it
  // from the size, keeps short texts from wrapping around.
  for (std::size_t i = 0; i + 8 <= text.size(); ++i)
    if (digit(text[i]) && digit(text[i + 1]) && text[i + 2] == '-' && digit(text[i + 3]) &&
        digit(text[i + 4]) && text[i + 5] == '-' && digit(text[i + 6]) && digit(text[i + 7]))
      return i;
  return std::string::npos;
}

// Text of a printed line without its margins, longer gaps cut to two blanks (the
// gap between the words of "M A S T E R  R E C O R D" stays).
std::string tidy(const std::string& text) {
  std::string out;
  std::size_t blanks = 0;
  for (char c : text) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    // Blanks are written only when a further character follows, which drops the right margin; the
    // empty check drops the left one. "  A     B " becomes "A  B".
    if (!out.empty()) out.append(std::min<std::size_t>(blanks, 2), ' ');
    blanks = 0;
    out += c;
  }
  return out;
}

}  // namespace

// One bookmark per run of a report, at the sheet where it begins. Sheets whose first printed line
// is no title are skipped and so stay with the run before them.
std::vector<pdf::Bookmark> report_runs(const std::vector<TextSheet>& sheets) {
  std::vector<pdf::Bookmark> runs;
  long last_page = 0;
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const TextSheet& lines = sheets[s];
    std::size_t at = 0;
    while (at < lines.size() && lines[at].empty()) ++at;
    std::string head;
    long page = 0;
    if (at == lines.size() || !title_line(lines[at], head, page)) continue;
    std::string date;
    if (std::size_t d = find_date(head); d != std::string::npos) {
      date = head.substr(d, 8);
      head.erase(d);
      // Tidied before the test so that blanks between DATE and the date do not hide the word; the
      // blank left after the cut goes in the second tidy below.
      head = tidy(head);
      if (head.ends_with(" DATE")) head.erase(head.size() - 5);
    } else {
      // With no date in the title line, the next printed line serves if it contains one, and then
      // all of it goes into the title.
      std::size_t next = at + 1;
      while (next < lines.size() && lines[next].empty()) ++next;
      if (next < lines.size() && find_date(lines[next]) != std::string::npos)
        date = tidy(lines[next]);
    }
    std::string title = text::cp437_to_utf8(tidy(head) + (date.empty() ? "" : "  " + date));
    // The same title starts a new run when its page number does not rise: pages 1, 2, 3, 1, 2 give
    // two bookmarks.
    if (runs.empty() || title != runs.back().title || page <= last_page) runs.push_back({s, title});
    last_page = page;
  }
  return runs;
}

std::string printout_title(const fs::path& printout, long first, long last) {
  std::error_code ec;
  // Made absolute first, since a bare file name has no parent directory to show. Normalizing
  // "/a/./PRINTER.TXT" can leave a trailing slash, removed below except for the root.
  fs::path dir = fs::absolute(printout, ec).parent_path().lexically_normal();
  std::string name = dir.string();
  if (name.size() > 1 && name.ends_with('/')) name.pop_back();
  return (first == last ? "Printed page " + std::to_string(first)
                        : "Printed pages " + std::to_string(first) + "-" + std::to_string(last)) +
         " of " + name;
}

std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  // Digits only, because from_chars alone would accept a minus sign. Zero and values too large for
  // long are refused as well.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// On TAKEN, i stands on the option's value, so the caller's usual step moves past it. Errors are
// already printed when WRONG is returned.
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
  // "5" means 5 to 5. "5-" and "-5" fail on their empty half, and "3-7-9" fails because "7-9" is
  // not all digits.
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

// With neither option set the range is all sheets. When error is set, first and count are not a
// usable range: count is then zero or less.
SheetRange choose_sheets(const PageChoice& choice, long total, const std::string& name) {
  const auto& [from, to, last] = choice;
  auto pages = [](long n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); };
  SheetRange range{1, total, {}, {}};
  if (from) {
    if (*from > total) {
      range.error = "pages " + std::to_string(*from) + "-" + std::to_string(*to) +
                    " are not within the " + pages(total) + " of " + name;
    } else if (*to > total) {
      range.note = (*from == total ? "page " + std::to_string(total)
                                   : "pages " + std::to_string(*from) + "-" + std::to_string(total)) +
                   " of " + std::to_string(total);
    }
    range.first = *from;
    // For 8-12 of 10 pages: first 8, count 3, and the note says "pages 8-10 of 10".
    range.count = std::min(*to, total) - *from + 1;
  } else if (last) {
    if (*last > total) range.note = "pages 1-" + std::to_string(total) + " of " +
                                    std::to_string(total);
    // The last 3 of 10 pages give count 3 and first 8; asking for more than there are gives all of
    // them, with a note.
    range.count = std::min(*last, total);
    range.first = total - range.count + 1;
  }
  return range;
}

}  // namespace trainrec
