// trainrec pdf: the printed pages of PRINTER.TXT as a PDF.
#include "tools/pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/trainrec/commands.h"
#include "tools/trainrec/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

const char* const USAGE = "usage: trainrec pdf [DIR] [-o FILE] [--pages A-B | --last N]\n";

int pdf_usage() {
  std::cerr << USAGE;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "trainrec pdf: " << message << "\n";
  return 1;
}

// A page number or count: digits only, 1 or more.
std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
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

// The file for count pages: target itself, or, past what one PDF holds,
// NAME-1.pdf, NAME-2.pdf and so on beside it.
std::vector<fs::path> part_names(const fs::path& target, std::size_t count) {
  if (count <= pdf::MOST_PAGES) return {target};
  std::vector<fs::path> names;
  const std::size_t parts = (count + pdf::MOST_PAGES - 1) / pdf::MOST_PAGES;
  for (std::size_t n = 1; n <= parts; ++n)
    names.push_back(target.parent_path() / (target.stem().string() + "-" + std::to_string(n) +
                                            target.extension().string()));
  return names;
}

}  // namespace

int pdf(const Args& args) {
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
        std::cerr << "trainrec pdf: --pages takes A-B, two page numbers from 1 (or one)\n";
        return 2;
      }
    } else if (a == "--last" && has_value && !from && !last) {
      last = whole_number(args[++i]);
      if (!last) {
        std::cerr << "trainrec pdf: --last takes a number of pages from 1\n";
        return 2;
      }
    } else if (!dir && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      return pdf_usage();
    }
  }
  const fs::path data_dir = dir.value_or(fs::path());
  const fs::path input = data_dir / "PRINTER.TXT";
  const fs::path target = output.value_or(data_dir / "PRINTER.pdf");
  if (std::string refusal = output_refusal(data_dir, target, {input}); !refusal.empty())
    return fail(refusal);

  std::string printed;
  if (std::string error = read_file(input, printed); !error.empty())
    return fail(input.string() + ": " + error);
  if (printed.empty()) return fail(input.string() + " is empty: nothing has been printed");
  const std::vector<pdf::Sheet> sheets = pdf::lay_out(printed);
  printed = std::string();
  if (sheets.empty()) return fail(input.string() + " holds no printed page");

  const long total = static_cast<long>(sheets.size());
  long first = 1, count = total;
  if (from) {
    if (*to < *from || *to > total)
      return fail("pages " + std::to_string(*from) + "-" + std::to_string(*to) +
                  " are not within the " + plural(sheets.size(), "page") + " of " + input.string());
    first = *from;
    count = *to - *from + 1;
  } else if (last) {
    if (*last > total)
      return fail("the last " + std::to_string(*last) + " pages are not within the " +
                  plural(sheets.size(), "page") + " of " + input.string());
    first = total - *last + 1;
    count = *last;
  }

  const std::vector<fs::path> names = part_names(target, static_cast<std::size_t>(count));
  for (const fs::path& name : names)
    if (std::string refusal = output_refusal(data_dir, name, {input}); !refusal.empty())
      return fail(refusal);
  Outputs out;
  std::size_t next = static_cast<std::size_t>(first - 1);
  const std::size_t end = next + static_cast<std::size_t>(count);
  for (const fs::path& name : names) {
    const std::size_t pages = std::min(pdf::MOST_PAGES, end - next);
    std::string document, error;
    if (!pdf::render(sheets, next, pages, document, error)) return fail(error);
    if (error = out.add(name, document); !error.empty()) return fail(error);
    next += pages;
  }
  if (std::string error = out.commit(); !error.empty()) return fail(error);

  std::cout << "trainrec: " << plural(static_cast<std::size_t>(count), "page") << " written to ";
  for (std::size_t n = 0; n < names.size(); ++n)
    std::cout << (n == 0 ? "" : n + 1 < names.size() ? ", " : " and ") << names[n].string();
  if (names.size() > 1) std::cout << " (a PDF holds at most " << pdf::MOST_PAGES << " pages)";
  std::cout << "\n";
  return 0;
}

}  // namespace trainrec
