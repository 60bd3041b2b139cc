// The department files named in another case of letters, told as the commands
// tell them, and a path as it may be typed to a shell.
#pragma once

#include <filesystem>
#include <string>

namespace trainrec {

// A path as it may be typed to a shell.
std::string for_shell(const std::string& path);

// The files of dir named in another case of letters (records::misnamed_files),
// which the suite does not open (the department files and the journal of an
// import cut short, IMPORT.JNL): a line for each on what the suite needs, then
// the mv commands that rename them. Empty when there is none. With printout, the
// printout PRINTER.TXT is told too: the suite would begin a new one beside
// printer.txt.
std::string misnamed_department_files(const std::filesystem::path& dir, bool printout = false);

// The same lines for the printout alone, when printout names a PRINTER.TXT that
// is not there and its directory holds one in another case.
std::string misnamed_printout(const std::filesystem::path& printout);

}  // namespace trainrec
