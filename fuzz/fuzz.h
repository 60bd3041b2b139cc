// What the fuzz targets share: the check of a property that must hold for every
// input. A property that does not hold ends the program as a crash would, so the
// fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}

// Printed bytes: lines ended by CR LF, a form feed only as a line of its own or
// at the end of a line it ejects, no other control byte, and at most 80 columns a
// line.
inline void require_printed_lines(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    require(end != std::string_view::npos, "every printed line is ended by CR LF");
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 2);
    if (line.ends_with('\f')) line.remove_suffix(1);
    require(line.size() <= 80, "a printed line has at most 80 columns");
    for (char c : line) {
      const unsigned char b = static_cast<unsigned char>(c);
      require(b >= 32 && b != 127, "no control byte is printed inside a line");
    }
  }
}

}  // namespace fuzz
