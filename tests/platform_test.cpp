// The real platform pieces that run without a terminal: the key decoding, the
// terminal's key sequences, the names that may be started, the printer file, the
// end by a signal and the refusals of the starter.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/keys.h"
#include "platform/programs.h"
#include "platform/real.h"
#include "platform/signals.h"
#include "platform/write.h"
#include "tools/kit/kit.h"
// Last: term.h defines macros named like common words.
#include <term.h>

namespace {

using namespace std::string_literals;

std::string shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

constexpr std::size_t ALL = static_cast<std::size_t>(-1);  // every byte given

TEST(KeyDecoding, SequencesAgainstKeys) {
  struct Case {
    std::string bytes;
    bool more;  // more bytes may follow
    std::size_t used;
    std::string key;
  } cases[] = {
      // Plain keys, control keys as the function keys they share a code with.
      {"Y", true, 1, "Y"},
      {"y", true, 1, "y"},
      {"0", true, 1, "0"},
      {" ", true, 1, " "},
      {"YN", true, 1, "Y"},
      {"\x01", true, 1, "\x01"},  // Ctrl+A acts as F1
      {"\x03", true, 1, "\x03"},  // Ctrl+C is a key, not an interrupt
      {"\x17", true, 1, "\x17"},
      {"\x7f", true, 1, "\x08"},
      {"\x08", true, 1, "\x08"},  // Backspace either way
      {"\r", true, 1, "\r"},
      {"\n", true, 1, "\r"},
      {"\0"s, true, 1, "\0\x03"s},  // Ctrl+@ is an extended key
      // Function keys and extended keys as the common terminals send them.
      {"\x1bOP", true, 3, "\x01"},
      {"\x1bOQ", true, 3, "\x02"},
      {"\x1b[11~", true, 5, "\x01"},
      {"\x1b[[A", true, 4, "\x01"},
      {"\x1b[15~", true, 5, "\x06"},
      {"\x1b[17~", true, 5, "\x0e"},
      {"\x1b[21~", true, 5, "\x15"},
      {"\x1b[A", true, 3, "\0H"s},
      {"\x1bOA", true, 3, "\0H"s},
      {"\x1b[B", true, 3, "\0P"s},
      {"\x1b[D", true, 3, "\0K"s},
      {"\x1b[C", true, 3, "\0M"s},
      {"\x1b[1~", true, 4, "\0G"s},
      {"\x1b[H", true, 3, "\0G"s},
      {"\x1b[4~", true, 4, "\0O"s},
      {"\x1b[5~", true, 4, "\0I"s},
      {"\x1b[6~", true, 4, "\0Q"s},
      {"\x1b[2~", true, 4, "\0R"s},
      {"\x1b[3~", true, 4, "\0S"s},
      {"\x1b[Z", true, 3, "\0\x0f"s},
      {"\x1bOM", true, 3, "\r"},
      {"\x1bOP1", true, 3, "\x01"},  // the next key is left for the next call
      // A sequence begun: more is awaited, or it was the Esc key or a broken one.
      {"\x1b", true, 0, ""},
      {"\x1b", false, 1, "\x1b"},
      {"\x1b[", true, 0, ""},
      {"\x1b[", false, 2, ""},
      {"\x1bO", true, 0, ""},
      {"\x1bO", false, 2, ""},
      {"\x1b[1", true, 0, ""},
      {"\x1b[1;", false, 4, ""},
      {"\x1b[1\r", true, 3, ""},  // a byte that cannot go on ends a broken sequence
      // Mouse reports, both kinds, dropped whole; the key after them stands.
      {"\x1b[<0;12;3M", true, ALL, ""},
      {"\x1b[<0;12;3M1", true, 10, ""},
      {"\x1b[<0;12;3", true, 0, ""},
      {"\x1b[M !!", true, 6, ""},
      {"\x1b[M !", true, 0, ""},
      {"\x1b[M !", false, 5, ""},
      {"\x1b[M017", true, 6, ""},
      // Terminal answers: device attributes, cursor position, a colour, a status string.
      {"\x1b[?1;2c", true, 7, ""},
      {"\x1b[12;40R", true, 8, ""},
      {"\x1b]11;rgb:0000/0000/0000\x07", true, ALL, ""},
      {"\x1b]11;rgb:ffff\x1b\\", true, 15, ""},
      {"\x1b]11;rgb", true, 0, ""},
      {"\x1bP1$r0m\x1b\\", true, 9, ""},
      // Alt with a key, and keys the table does not know.
      {"\x1b"
       "1",
       true, 2, ""},
      {"\x1bY", true, 2, ""},
      {"\x1b\r", true, 2, ""},
      {"\x1b\xc3\xa9", true, 3, ""},
      {"\x1b\xc3", true, 0, ""},
      {"\x1b\x1b[A", true, 4, ""},
      {"\x1b\x1bOP", true, 4, ""},
      {"\x1b\x1b", false, 2, ""},
      {"\x1b\x1b", true, 0, ""},
      {"\x1b[1;5A", true, 6, ""},
      {"\x1b[23~", true, 5, ""},
      // Characters beyond ASCII, whole; a stray byte alone.
      {"\xc3\xa9", true, 2, ""},
      {"\xc3", true, 0, ""},
      {"\xc3", false, 1, ""},
      {"\xe2\x82\xac"
       "1",
       true, 3, ""},
      {"\x80", true, 1, ""},
      {"\xff", true, 1, ""},
      // A sequence that never ends is cut.
      {"\x1b[" + std::string(100, '1'), true, 64, ""},
      {std::string(100, '\x1b'), true, 64, ""},
      {"", true, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    platform::DecodedKey d =
        platform::decode_key(c.bytes, platform::common_key_sequences(), c.more);
    EXPECT_EQ(d.used, c.used == ALL ? c.bytes.size() : c.used)
        << shown(c.bytes) << (c.more ? " (more)" : "");
    EXPECT_EQ(d.key, c.key) << shown(c.bytes) << (c.more ? " (more)" : "");
  }
}

TEST(KeyDecoding, AnyBytesAreTakenInStepsThatEndWhereTheyShould) {
  // Bytes from the pieces of sequences, in any order: each step takes at least one
  // byte once no more can follow and never more than there are; a step that could
  // wait for more takes as much as one that cannot; and a key that begins with ESC
  // is the Esc key alone or a sequence of the table, never a byte of a dropped one.
  const std::string alphabet = "\x1b[O<;M1AP~\x07\\\r\xc3\xa9Y"s;
  std::mt19937 random(13);
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    for (int i = 0, len = 1 + static_cast<int>(random() % 24); i < len; ++i)
      bytes += alphabet[random() % alphabet.size()];
    std::string_view rest = bytes;
    while (!rest.empty()) {
      platform::DecodedKey more =
          platform::decode_key(rest, platform::common_key_sequences(), true);
      platform::DecodedKey d = platform::decode_key(rest, platform::common_key_sequences(), false);
      ASSERT_GE(d.used, 1u) << shown(bytes);
      ASSERT_LE(d.used, rest.size()) << shown(bytes);
      ASSERT_LE(more.used, rest.size()) << shown(bytes);
      if (more.used != 0) {
        EXPECT_EQ(more.used, d.used) << shown(bytes);
      }
      if (rest[0] == '\x1b' && !d.key.empty() && d.key != "\x1b") {
        const std::string_view taken = rest.substr(0, d.used);
        bool in_table = false;
        for (const platform::KeySequence& s : platform::common_key_sequences())
          in_table = in_table || (s.bytes == taken && s.key == d.key);
        EXPECT_TRUE(in_table) << shown(bytes);
      }
      rest.remove_prefix(d.used);
    }
  }
}

// The key sequences of a terminal description: its own first, then the common ones.
TEST(KeyDecoding, TheTerminalsDescriptionNamesItsKeys) {
  struct Case {
    const char* term;
    std::string bytes;
    std::string key;
  } cases[] = {
      {"xterm", "\x1bOP", "\x01"},     {"xterm", "\x1b[15~", "\x06"},
      {"xterm", "\x1bOA", "\0H"s},     {"xterm", "\x1b[A", "\0H"s},  // the other cursor mode
      {"xterm", "\x1b[23~", "\0\0"s},   // F11: a key of no meaning, as before
      {"xterm", "\x1b[1;2D", "\0\0"s},  // Shift+Left
      {"linux", "\x1b[[A", "\x01"},    {"linux", "\x1b[[E", "\x06"},
      {"linux", "\x1b[1~", "\0G"s},    {"screen", "\x1bOP", "\x01"},
  };
  for (const Case& c : cases) {
    int ends[2];  // the terminal's output, which nothing here writes: a pipe of our own
    ASSERT_EQ(pipe(ends), 0);
    int error = 0;
    ASSERT_EQ(setupterm(c.term, ends[1], &error), OK) << c.term;
    platform::KeyTable table = platform::terminal_key_sequences();
    del_curterm(cur_term);
    close(ends[0]);
    close(ends[1]);
    platform::DecodedKey d = platform::decode_key(c.bytes, table, true);
    EXPECT_EQ(d.used, c.bytes.size()) << c.term << " " << shown(c.bytes);
    EXPECT_EQ(d.key, c.key) << c.term << " " << shown(c.bytes);
    // A mouse report is never a key, whatever the description says.
    EXPECT_EQ(platform::decode_key("\x1b[M !!", table, true).key, "") << c.term;
  }
}

TEST(SuiteProgram, OnlyTheSuiteNamesMayBeStarted) {
  for (const char* name :
       {"HRMENU", "MAINSEL", "SORTER", "RPT01", "RPT09", "RPT10", "RPT15", "RPT19", "RPT26"})
    EXPECT_TRUE(platform::is_suite_program(name)) << name;
  for (const char* name : {"", "hrmenu", "RPT00", "RPT16", "RPT18", "RPT27", "RPT1", "RPT011",
                           "RPTA1", "sh", "../HRMENU", "/bin/sh", "HRMENU "})
    EXPECT_FALSE(platform::is_suite_program(name)) << name;
}

// A fresh directory made current for one test.
class InTempDir : public ::testing::Test {
 protected:
  static std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  kit::ScratchDir dir;
};

// Every byte through short and interrupted writes; a failed write gives its error
// number, and a write that takes nothing is a full disk, never tried again. The
// stand-in for write(2) answers as each case says, then takes whatever it is given.
TEST(WriteAll, ShortAndInterruptedWritesGoOnAFailureOrANothingEnds) {
  static std::vector<ssize_t> answers;
  static std::string written;
  static int calls;
  auto write_call = [](int, const void* bytes, std::size_t size) -> ssize_t {
    ++calls;
    ssize_t n = static_cast<ssize_t>(size);
    if (!answers.empty()) {
      n = answers.front();
      answers.erase(answers.begin());
    }
    if (n < 0) {
      errno = static_cast<int>(-n);
      return -1;
    }
    n = std::min(n, static_cast<ssize_t>(size));
    written.append(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
    return n;
  };
  struct Case {
    std::string_view bytes;
    std::vector<ssize_t> answers;
    int result;
    std::string_view written;
    int calls;
  };
  const Case cases[] = {
      {"ABCDEFGH", {}, 0, "ABCDEFGH", 1},
      {"ABCDEFGH", {3, 1, 2}, 0, "ABCDEFGH", 4},
      {"ABCDEFGH", {-EINTR, 5, -EINTR}, 0, "ABCDEFGH", 4},
      {"ABCDEFGH", {5, -EIO}, EIO, "ABCDE", 2},
      {"ABCDEFGH", {3, 0}, ENOSPC, "ABC", 2},
      {"", {-EIO}, 0, "", 0},
  };
  for (const Case& c : cases) {
    answers = c.answers;
    written.clear();
    calls = 0;
    EXPECT_EQ(platform::write_all(7, c.bytes, write_call), c.result)
        << ::testing::PrintToString(c.answers);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(calls, c.calls);
  }
}

using FilePrinterTest = InTempDir;

TEST_F(FilePrinterTest, AppendsTheExactBytesAtEachFlush) {
  { std::ofstream("PRINTER.TXT", std::ios::binary) << "OLD\r\n"; }
  {
    platform::FilePrinter printer;
    EXPECT_TRUE(printer.write("LINE 1\r\n"));
    EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\n");  // held until a flush
    EXPECT_TRUE(printer.flush());
    EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\nLINE 1\r\n");
    EXPECT_TRUE(printer.flush());  // nothing held: nothing more
    EXPECT_TRUE(printer.write("\f\r\n"s + "A\0B\x8e"s));
  }  // and at the end
  EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\nLINE 1\r\n\f\r\nA\0B\x8e"s);
  platform::FilePrinter second;  // the next program goes on after the first
  EXPECT_TRUE(second.write("END\r\n"));
  EXPECT_TRUE(second.flush());
  EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\nLINE 1\r\n\f\r\nA\0B\x8e"s + "END\r\n");
}

TEST_F(FilePrinterTest, AFullBufferGoesOutInOneWrite) {
  static int writes = 0;
  writes = 0;
  platform::FilePrinter printer([](int fd, const void* p, std::size_t n) {
    ++writes;
    return ::write(fd, p, n);
  });
  const std::string line = std::string(78, 'X') + "\r\n";
  const std::size_t fit = platform::FilePrinter::BUFFER_SIZE / line.size();
  for (std::size_t i = 0; i < fit; ++i) ASSERT_TRUE(printer.write(line));
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(printer.write(line));  // does not fit: what is held goes out
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(contents("PRINTER.TXT").size(), fit * line.size());
  const std::string big(platform::FilePrinter::BUFFER_SIZE + 1, 'B');  // larger than the buffer
  EXPECT_TRUE(printer.write(big));
  EXPECT_EQ(writes, 3);  // the line held, then the big item straight through
  std::string all;
  for (std::size_t i = 0; i <= fit; ++i) all += line;
  EXPECT_EQ(contents("PRINTER.TXT"), all + big);
}

TEST_F(FilePrinterTest, AShortWriteIsContinued) {
  static int calls = 0;
  calls = 0;
  platform::FilePrinter printer([](int fd, const void* p, std::size_t n) -> ssize_t {
    if (++calls % 3 == 0) {
      errno = EINTR;  // a signal before anything was written
      return -1;
    }
    return ::write(fd, p, std::min<std::size_t>(n, 7));
  });
  std::string report;
  for (int i = 0; i < 100; ++i) report += "LINE " + std::to_string(i) + "\r\n";
  EXPECT_TRUE(printer.write(report));
  EXPECT_TRUE(printer.flush());
  EXPECT_EQ(contents("PRINTER.TXT"), report);
  EXPECT_GT(calls, 100);
}

TEST_F(FilePrinterTest, AFailedWriteDropsTheRestUntilTheNextFlush) {
  static bool full = false;
  full = false;
  platform::FilePrinter printer([](int fd, const void* p, std::size_t n) -> ssize_t {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, p, n);
  });
  EXPECT_TRUE(printer.write("FIRST\r\n"));
  EXPECT_TRUE(printer.flush());
  full = true;
  EXPECT_TRUE(printer.write("LOST\r\n"));  // held: the failure comes with the flush
  EXPECT_FALSE(printer.flush());
  EXPECT_TRUE(printer.write(std::string(platform::FilePrinter::BUFFER_SIZE, 'L')));
  EXPECT_FALSE(printer.write("X"));  // the full buffer could not go out
  full = false;
  EXPECT_FALSE(printer.write("DROPPED\r\n"));  // the rest of this run would have a hole
  EXPECT_FALSE(printer.flush());               // told once more
  EXPECT_TRUE(printer.write("AGAIN\r\n"));     // then tried afresh
  EXPECT_TRUE(printer.flush());
  EXPECT_EQ(contents("PRINTER.TXT"), "FIRST\r\nAGAIN\r\n");
}

TEST_F(FilePrinterTest, TheFileIsNotHandedToTheNextProgram) {
  platform::FilePrinter printer;
  ASSERT_TRUE(printer.write("X"));
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target != dir.path() / "PRINTER.TXT") continue;
    ++found;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK);
  }
  EXPECT_EQ(found, 1);
}

// Nothing under the name PRINTER.TXT but a plain file of one name is written: not
// through a link, not into a pipe or a directory; and nothing waits.
TEST_F(FilePrinterTest, OnlyAPlainFileOfOneNameIsWritten) {
  struct Case {
    const char* what;
    void (*make)();
  } cases[] = {
      {"a directory", [] { mkdir("PRINTER.TXT", 0755); }},
      {"a link to another file", [] { symlink("OTHER.DAT", "PRINTER.TXT"); }},
      {"a link to nowhere", [] { symlink("NEW.DAT", "PRINTER.TXT"); }},
      {"a second name of another file", [] { link("OTHER.DAT", "PRINTER.TXT"); }},
      {"a pipe without a reader", [] { mkfifo("PRINTER.TXT", 0644); }},
  };
  for (const Case& c : cases) {
    { std::ofstream("OTHER.DAT", std::ios::binary) << "DATA"; }
    c.make();
    {
      platform::FilePrinter printer;
      EXPECT_FALSE(printer.write("LINE\r\n")) << c.what;
      EXPECT_FALSE(printer.flush()) << c.what;
      EXPECT_FALSE(printer.write("LINE\r\n")) << c.what;  // tried again after the flush
    }
    EXPECT_EQ(contents("OTHER.DAT"), "DATA") << c.what;
    EXPECT_FALSE(std::filesystem::exists("NEW.DAT")) << c.what;
    std::filesystem::remove_all("PRINTER.TXT");
    std::filesystem::remove("OTHER.DAT");
  }
}

// The end by a signal, in a child process: the bytes held are in the file, the
// child ended by the signal itself. A signal that comes while the printer is at
// work waits until it is done.
TEST_F(FilePrinterTest, ASignalWritesWhatIsHeldAndEndsByTheSignal) {
  struct Case {
    int sig;
    bool while_held;
  } cases[] = {
      {SIGTERM, false}, {SIGHUP, false},  {SIGINT, false},  {SIGUSR1, false},
      {SIGUSR2, false}, {SIGALRM, false}, {SIGPIPE, false}, {SIGTERM, true},
      {SIGUSR1, true},  {SIGSEGV, false}, {SIGBUS, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("PRINTER.TXT");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::catch_ending_signals();
      platform::FilePrinter printer;
      printer.write("HELD\r\n");
      if (c.while_held) {
        platform::SignalHold hold;
        raise(c.sig);
        printer.write("AFTER\r\n");
      } else {
        raise(c.sig);
      }
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(c.sig);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), c.sig);
    }
    EXPECT_EQ(contents("PRINTER.TXT"), c.while_held ? "HELD\r\nAFTER\r\n" : "HELD\r\n")
        << strsignal(c.sig);
  }
}

// A handler installed later for SIGBUS that hands other faults on to the one it
// replaced: the process still ends by SIGBUS, with the printer's bytes written.
TEST_F(FilePrinterTest, ALaterHandlerCanHandOnToTheEndingOne) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::catch_ending_signals();
    static struct sigaction previous {};
    struct sigaction sa {};
    sa.sa_sigaction = [](int sig, siginfo_t* info, void* context) {
      if (previous.sa_flags & SA_SIGINFO)
        previous.sa_sigaction(sig, info, context);
      else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        previous.sa_handler(sig);
    };
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &previous);
    platform::FilePrinter printer;
    printer.write("HELD\r\n");
    raise(SIGBUS);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGBUS);
  EXPECT_EQ(contents("PRINTER.TXT"), "HELD\r\n");
}

TEST(ExecStarter, RefusesNamesOutsideTheSuiteWithoutTouchingTheTerminal) {
  platform::CursesTerminal terminal;  // never begun: a start attempt would use it
  platform::FilePrinter printer;
  platform::ExecStarter starter(terminal, printer);
  for (const char* name : {"sh", "/bin/sh", "../bin/HRMENU", "RPT16", "suite_tests", ""})
    EXPECT_FALSE(starter.start(name)) << name;
}

}  // namespace
