// What in a department's files does not fit their layouts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trainrec {

// What trainrec check finds in dir, each finding as the line check prints; empty when sound.
std::vector<std::string> check_department(const std::filesystem::path& dir);

}  // namespace trainrec
