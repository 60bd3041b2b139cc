// Running a real command from a test: trainrec from the bin directory the test
// program is in, and tools such as pdftotext from PATH.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace command {

// trainrec is built next to the test program.
inline std::string trainrec_path() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "trainrec").string();
}

struct Result {
  int status = -1;  // the exit status; -1 when the command did not exit
  std::string output;
};

// Runs a shell command line; its output is what it writes to stdout, and to
// stderr too unless stderr is told where else to go.
inline Result run(const std::string& line, bool with_stderr = true) {
  Result r;
  FILE* p = popen((line + (with_stderr ? " 2>&1" : "")).c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline Result trainrec(const std::string& args) { return run(trainrec_path() + " " + args); }

inline std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace command
