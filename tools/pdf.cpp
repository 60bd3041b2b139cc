// trainrec pdf: the printed pages of PRINTER.TXT as a PDF, made with libharu.
#include "tools/pdf.h"

#include <fcntl.h>
#include <hpdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;

namespace pdf {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char FF = '\f';

// The lines of one printed page as they come in.
class PageBuilder {
 public:
  void put(char c) {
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

  // Puts the page on sheets, unless nothing shows on it.
  void end_page(std::vector<Sheet>& sheets) {
    if (line_begun()) end_line();
    if (ink_) {
      while (lines_.back().passes.empty()) lines_.pop_back();
      std::size_t widest = 0;
      for (const Line& line : lines_)
        for (const std::string& pass : line.passes) widest = std::max(widest, pass.size());
      float size = widest > COLUMNS ? TYPE_SIZE * COLUMNS / static_cast<float>(widest) : TYPE_SIZE;
      for (std::size_t from = 0; from < lines_.size(); from += LINES_PER_SHEET) {
        Sheet& sheet = sheets.emplace_back();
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
  std::vector<Line> lines_;
  std::vector<std::string> passes_;  // of the line begun
  bool ink_ = false;
};

}  // namespace

std::vector<Sheet> lay_out(std::string_view printed) {
  std::vector<Sheet> sheets;
  PageBuilder page;
  const std::size_t n = printed.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = printed[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      page.put(c);
    } else if (byte >= 0x80) {
      page.put('?');
    } else if (c == LF || (c == CR && i + 1 < n && printed[i + 1] == LF)) {
      if (c == CR) ++i;
      page.end_line();
    } else if (c == CR) {
      page.return_carriage();
    } else if (c == FF) {
      page.end_page(sheets);
      // The form feed is a line of its own: its line end starts no line.
      if (i + 1 < n && printed[i + 1] == LF) {
        ++i;
      } else if (i + 2 < n && printed[i + 1] == CR && printed[i + 2] == LF) {
        i += 2;
      }
    }
  }
  page.end_page(sheets);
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

}  // namespace

bool render(const std::vector<Sheet>& sheets, std::size_t first, std::size_t count,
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
  for (std::size_t s = first; s < first + count && error.empty(); ++s)
    draw(HPDF_AddPage(doc), font, sheets[s]);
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

// ---------------------------------------------------------------------------
// The command

namespace {

const char* const USAGE = "usage: trainrec pdf [DIR] [-o FILE] [--pages A-B | --last N]\n";

int usage() {
  std::cerr << USAGE;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "trainrec pdf: " << message << "\n";
  return 1;
}

std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string plural(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// Reads the whole of a regular file; the error text when it cannot.
std::string read_file(const fs::path& file, std::string& bytes) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe does not hold us
  if (fd < 0) return std::strerror(errno);
  std::string error;
  struct stat st {};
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

// Writes the bytes to a new file beside target and renames it into place, so
// that target is either the whole document or as it was, and a link standing at
// target is replaced, not followed. The error text when it fails.
std::string write_in_place(const fs::path& target, std::string_view bytes) {
  fs::path dir = target.parent_path();
  std::string temp =
      ((dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".XXXXXX"))
          .string();
  int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  mode_t mask = umask(0);
  umask(mask);
  int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  while (!error && !bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!error && fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace

int command(const std::vector<std::string>& args) {
  std::optional<fs::path> dir, output;
  std::optional<long> from, to, last;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "-o" && has_value && !output) {
      output = args[++i];
    } else if (a == "--pages" && has_value && !from && !last) {
      const std::string& range = args[++i];
      std::size_t dash = range.find('-');
      from = whole_number(std::string_view(range).substr(0, dash));
      to =
          dash == std::string::npos ? from : whole_number(std::string_view(range).substr(dash + 1));
      if (!from || !to) {
        std::cerr << "trainrec pdf: --pages takes A-B, two page numbers (or one)\n";
        return 2;
      }
    } else if (a == "--last" && has_value && !from && !last) {
      last = whole_number(args[++i]);
      if (!last) {
        std::cerr << "trainrec pdf: --last takes a number of pages\n";
        return 2;
      }
    } else if (!dir && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      return usage();
    }
  }
  const fs::path input = dir.value_or(fs::path()) / "PRINTER.TXT";
  const fs::path target = output.value_or(dir.value_or(fs::path()) / "PRINTER.pdf");

  std::string printed;
  if (std::string error = read_file(input, printed); !error.empty())
    return fail(input.string() + ": " + error);
  if (printed.empty()) return fail(input.string() + " is empty: nothing has been printed");
  const std::vector<Sheet> sheets = lay_out(printed);
  printed = std::string();
  if (sheets.empty()) return fail(input.string() + " holds no printed page");

  const long total = static_cast<long>(sheets.size());
  long first = 1, count = total;
  if (from) {
    if (*from < 1 || *to < *from || *to > total)
      return fail("pages " + std::to_string(*from) + "-" + std::to_string(*to) +
                  " are not within the " + plural(sheets.size(), "page") + " of " + input.string());
    first = *from;
    count = *to - *from + 1;
  } else if (last) {
    if (*last < 1 || *last > total)
      return fail("the last " + std::to_string(*last) + " pages are not within the " +
                  plural(sheets.size(), "page") + " of " + input.string());
    first = total - *last + 1;
    count = *last;
  }

  std::string document, error;
  if (!render(sheets, static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count),
              document, error))
    return fail(error);
  error = write_in_place(target, document);
  if (!error.empty()) return fail("cannot write " + target.string() + ": " + error);
  std::cout << "trainrec: " << plural(static_cast<std::size_t>(count), "page") << " written to "
            << target.string() << "\n";
  return 0;
}

}  // namespace pdf
