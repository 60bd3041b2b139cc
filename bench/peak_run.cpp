// peak_run: runs a command and tells its wall time in seconds and the peak of its
// memory in MB: its resident memory from the child's own accounting, or with
// --private its private memory (RssAnon), looked at every millisecond while it
// runs. Its standard output goes to the file given as OUTPUT.
// usage: peak_run [--private] OUTPUT COMMAND [ARG]...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// RssAnon of the process in kB, or -1 once it is gone.
long private_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool only_private = argc > 1 && std::strcmp(argv[1], "--private") == 0;
  if (only_private) --argc, ++argv;
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run [--private] OUTPUT COMMAND [ARG]...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (pid < 0) return 1;
  int status = 0;
  rusage usage{};
  long peak_kb = 0;
  if (only_private) {
    const timespec pause{0, 1000000};
    while (waitpid(pid, &status, WNOHANG) == 0) {
      peak_kb = std::max(peak_kb, private_kb(pid));
      nanosleep(&pause, nullptr);
    }
  } else {
    if (wait4(pid, &status, 0, &usage) < 0) return 1;
    peak_kb = usage.ru_maxrss;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.2f %.1f\n", took.count(), static_cast<double>(peak_kb) / 1024);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
