// Printed bytes written as text in a test: every "\n" is a line end (CR LF), and
// a last line without "\n" is left open. A "|" at the end of a line only shows
// where the line's trailing blanks end; a line "{FF}" is a form feed line.
#pragma once

#include <string>
#include <string_view>

inline std::string printed_text(std::string_view text) {
  std::string bytes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (line == "{FF}") line = "\f";
    if (line.ends_with('|')) line.remove_suffix(1);
    bytes += line;
    if (end == std::string_view::npos) break;
    bytes += "\r\n";
    start = end + 1;
  }
  return bytes;
}
