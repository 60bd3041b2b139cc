// The pager for the listings of trainrec.
#include "tools/cli/pager.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/write.h"

namespace trainrec {

namespace {

// The signal that ended the pager, or 0: its shell's own, or the pager's, which
// the shell tells as a status of 128 and the signal's number.
int ended_by(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) < 128 + NSIG)
    return WEXITSTATUS(status) - 128;
  return 0;
}

// "SIGKILL", or "signal 40" for one without a name.
std::string signal_name(int number) {
  const char* abbreviation = ::sigabbrev_np(number);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(number);
}

}  // namespace

int show_text(std::string_view text) {
  const char* chosen = std::getenv("PAGER");
  const std::string pager = chosen ? chosen : "less";
  if (!::isatty(STDOUT_FILENO) || pager.empty() || pager == "cat") {
    platform::write_all(STDOUT_FILENO, text);
    return 0;
  }
  // less quits at once on a text shorter than the screen and leaves it there.
  if (!std::getenv("LESS")) ::setenv("LESS", "FRX", 1);

  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    platform::write_all(STDOUT_FILENO, text);
    return 0;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(pager.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (error != 0) {
    ::close(pipe_ends[1]);
    platform::write_all(STDOUT_FILENO, text);
    return 0;
  }
  // A pager left before the end closes the pipe: the rest is not wanted. Keys
  // such as Ctrl+C are the pager's while it runs, so they do not end this
  // process under it and give the terminal back with the pager still on it.
  struct sigaction ignore {
  }, old_pipe{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  platform::write_all(pipe_ends[1], text);
  ::close(pipe_ends[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  // The shell's status for a program it cannot find (127) or run (126): the
  // pager never started, and the text goes to the terminal itself.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126)) {
    std::cerr << "trainrec: the pager \"" << pager << "\" cannot be started; the text follows\n";
    platform::write_all(STDOUT_FILENO, text);
    return 0;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  const int by = ended_by(status);
  std::cerr << "trainrec: the pager \"" << pager << "\" "
            << (by ? "was ended by " + signal_name(by)
                   : "failed with status " + std::to_string(WEXITSTATUS(status)))
            << "; the text may not all have been shown\n";
  return 1;
}

}  // namespace trainrec
