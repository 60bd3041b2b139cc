// What in a department's files does not fit their layouts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"

namespace trainrec {

// What trainrec check finds in dir, each finding as the line check prints; empty when sound.
std::vector<std::string> check_department(const std::filesystem::path& dir);

// What check finds in the directory dir: its lines (a kind of finding met many
// times is shown a few times, then counted on a line of its own), how many
// problems in all, and how many member records DATA01.DAT holds.
struct CheckReport {
  std::vector<std::string> lines;
  int problems = 0;
  std::size_t members = 0;
};
CheckReport check_report(const std::filesystem::path& dir);

// Why the lookup by ID of the reports (DATA01.IDX searched over the entry count
// of EODCTL.DAT) misses members that DATA01.DAT holds, in words ("the entry count
// in EODCTL.DAT is 0"); the last reason, when the count is right, names them
// ("DATA01.IDX does not list them, or is out of order"). A file not open is
// missing or unreadable.
std::string lookup_failure(const records::RandomFile& idx, const records::RandomFile& eodctl,
                           std::string_view them);

// Why dir cannot be checked ("x: no such directory"), or an empty string.
std::string no_directory(const std::filesystem::path& dir);

// Bytes as they can be shown on any terminal: every byte that is not printable
// ASCII (and the backslash) as \xNN.
std::string shown_bytes(std::string_view bytes);

}  // namespace trainrec
