// private_peak: runs a command and tells its wall time in seconds and the peak of
// its private memory (RssAnon) in MB, looked at every millisecond while it runs
// (its standard output goes to the file given as the first argument).
// usage: private_peak OUTPUT COMMAND [ARG]...
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
  if (argc < 3) {
    std::fprintf(stderr, "usage: private_peak OUTPUT COMMAND [ARG]...\n");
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
  long peak = 0;
  int status = 0;
  const timespec pause{0, 1000000};
  while (waitpid(pid, &status, WNOHANG) == 0) {
    peak = std::max(peak, private_kb(pid));
    nanosleep(&pause, nullptr);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.2f %.1f\n", took.count(), static_cast<double>(peak) / 1024);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
