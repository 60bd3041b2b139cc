// The department files named in another case of letters, told as the commands
// tell them, and a path as it may be typed to a shell.
#pragma once

#include <filesystem>
#include <string>

namespace trainrec {

// A path as it may be typed to a shell.
std::string for_shell(const std::string& path);

// The files of dir named in another case of letters (records::misnamed_files),
// which the suite does not open: a line for each on what the suite needs, then
// the mv commands that rename them. Empty when there is none.
std::string misnamed_department_files(const std::filesystem::path& dir);

}  // namespace trainrec
