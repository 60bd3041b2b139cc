// What trainrec writes: never under the name of a department file or a file of
// the suite in any directory, never over anything but a plain file of one name,
// to standard output for "-", and nothing left behind when a writer is stopped
// by a signal or leaves something beside its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "leftovers.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

const char* const DEPARTMENT[] = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "DATA02.DAT",
                                  "DATA03.DAT", "DATA04.DAT", "DATA05.DAT", "EODCTL.DAT"};
const char* const SUITE[] = {"PRINTER.TXT",  "PRINTER.LOG",  "HDRREC.DAT", "SORTPARM.DAT",
                             "REPORTS.LCK",  "WORKDETL.DAT", "TEMPDETL.DAT", "DATA01.RDX",
                             "IMPORT.JNL",   "IMPORT.BAK"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every entry under the current directory: its kind and, for a file, its bytes.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    const fs::file_status s = e.symlink_status();
    std::string& entry = all[e.path().string()];
    if (fs::is_symlink(s))
      entry = "-> " + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(s))
      entry = std::to_string(fs::hard_link_count(e.path())) + " " + command::read(e.path());
    else
      entry = std::to_string(static_cast<int>(s.type()));
  }
  return all;
}

void make_socket(const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Department a with a printout, department b beside it, and in "odd" things that
// are not plain files of one name, made here.
void make_places() {
  ASSERT_EQ(command::trainrec("demo a --members 3").status, 0);
  ASSERT_EQ(command::trainrec("demo b --members 3").status, 0);
  kit::write_bytes("a/PRINTER.TXT", "ONE\r\n\f\r\nTWO\r\n\f\r\n");
  for (const char* name : SUITE) kit::write_bytes(fs::path("b") / name, "suite file of b");
  fs::create_directory("odd");
  ASSERT_EQ(::mknod("odd/char", S_IFCHR | 0600, ::makedev(1, 3)), 0);
  ASSERT_EQ(::mknod("odd/block", S_IFBLK | 0600, ::makedev(240, 0)), 0);
  ASSERT_EQ(::mkfifo("odd/fifo", 0600), 0);
  make_socket("odd/socket");
  fs::create_symlink("char", "odd/link-to-char");
  fs::create_symlink("fifo", "odd/link-to-fifo");
  fs::create_directory("odd/dir");
  kit::write_bytes("odd/dir/keep", "kept");
  fs::create_directory_symlink("dir", "odd/link-to-dir");
  kit::write_bytes("odd/twice", "a file of two names");
  fs::create_hard_link("odd/twice", "odd/twice-2");
  fs::create_symlink("twice", "odd/link-to-twice");
}

TEST(TrainrecOutputs, EveryWriterRefusesWhatIsNotAPlainFileOfItsOwn) {
  kit::ScratchDir scratch;
  make_places();
  struct Case {
    std::string target;
    std::string why;  // after the target's name
  };
  std::vector<Case> cases;
  for (const char* name : DEPARTMENT)
    for (const std::string& spelled :
         {std::string(name), lower(name), std::string(name) + ".", std::string(name) + " ",
          lower(name) + ". ", std::string(name) + "\t", std::string(name) + ".\t\r\n",
          std::string(name) + "\xc2\xa0", std::string(name) + " \xe3\x80\x80."})
      cases.push_back({"b/" + spelled, ": the name of a department file"});
  for (const char* name : SUITE)
    for (const std::string& spelled :
         {std::string(name), lower(name), std::string(name) + ".", std::string(name) + " "})
      cases.push_back({"b/" + spelled, ": the name of a file the suite writes"});
  // Not in any department: the names alone are refused.
  cases.push_back({"odd/Data01.Dat", ": the name of a department file"});
  cases.push_back({"odd/printer.txt..", ": the name of a file the suite writes"});
  for (const char* spelled : {"b/trainrec.toml", "odd/TRAINREC.TOML."})
    cases.push_back({spelled, ": the name of trainrec's settings file"});
  cases.push_back({"odd/Printer.Log ", ": the name of a file the suite writes"});
  const Case odd[] = {
      {"odd/char", " is a character device"},
      {"odd/block", " is a block device"},
      {"odd/fifo", " is a named pipe"},
      {"odd/socket", " is a socket"},
      {"odd/link-to-char", " is a link to a character device"},
      {"odd/link-to-fifo", " is a link to a named pipe"},
      {"odd/link-to-dir", " is a link to a directory"},
      {"odd/twice", " has 2 names (hard links), so it is also another file"},
      {"odd/link-to-twice",
       " is a link to a file that has 2 names (hard links), so it is also "
       "another file"},
  };
  cases.insert(cases.end(), std::begin(odd), std::end(odd));

  struct Writer {
    std::string words;  // the target follows
    std::string says;   // what the refusal begins with
  };
  const Writer writers[] = {{"pdf a -o", "trainrec pdf: "},
                            {"export a --force -o", "trainrec export: "},
                            {"export a --force --csv", "trainrec export: "},
                            {"export a --force --ics", "trainrec export: "}};
  const auto before = snapshot();
  for (const Writer& w : writers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(w.words + " '" + c.target + "'");
      command::Result r = command::trainrec(w.words + " '" + c.target + "'");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output, w.says + c.target + c.why + "; nothing written\n");
    }
    // A directory that is no export's: refused by each in its own words.
    command::Result r = command::trainrec(w.words + " odd/dir");
    EXPECT_EQ(r.status, 1) << w.words;
    EXPECT_NE(r.output.find("odd/dir "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; nothing written\n"), std::string::npos) << r.output;
  }
  // An export never replaces the directory it runs in, nor one that holds it.
  for (const char* here : {".", "..", "./"}) {
    command::Result r = command::trainrec(std::string("export a --force --csv ") + here);
    EXPECT_EQ(r.status, 1) << here;
    EXPECT_EQ(r.output, std::string("trainrec export: ") + here +
                            (here == std::string("..") ? " holds" : " is") +
                            " the current directory, which is not replaced; nothing written\n");
  }
  EXPECT_EQ(snapshot(), before);
}

TEST(TrainrecOutputs, AMinusWritesTheWholePdfOrDatabaseIntoAPipe) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo a --members 7").status, 0);
  kit::write_bytes("a/PRINTER.TXT", "ONE\r\n\f\r\nTWO\r\n\f\r\nTHREE\r\n\f\r\n");
  const auto before = snapshot();
  const std::string trainrec = command::trainrec_path();
  command::Result r =
      command::run(trainrec + " pdf a -o - --pages 2-3 | cat > ../piped.pdf", false);
  EXPECT_EQ(r.status, 0);
  r = command::run(trainrec + " export a -o - | cat > ../piped.sqlite", false);
  EXPECT_EQ(r.status, 0);
  // The database alone: whole pages, no line of what was done after them.
  const std::string piped = command::read("../piped.sqlite");
  EXPECT_EQ(piped.size() % 512, 0u);
  EXPECT_EQ(piped.find("records exported to"), std::string::npos);
  EXPECT_EQ(snapshot(), before);  // nothing beside the department

  r = command::run("pdfinfo ../piped.pdf | grep '^Pages:'");
  EXPECT_EQ(r.output, "Pages:           2\n");
  r = command::run("pdftotext ../piped.pdf - | tr -s '\\n\\f' ' '");
  EXPECT_EQ(r.output, "TWO THREE ");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2("../piped.sqlite", &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM members", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 7);
  sqlite3_finalize(count);
  sqlite3_close(db);
  fs::remove("../piped.pdf");
  fs::remove("../piped.sqlite");
}

// Starts trainrec with words in the current directory, its output to log, and
// sends it signal as soon as something is made in dir: how it ended (the status
// of waitpid), or -1 when nothing was made there before it ended.
int stopped_while_writing(const std::vector<std::string>& words, const char* dir, int signal) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(watch, dir, IN_CREATE);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int log = ::open("log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(log, 1);
    ::dup2(log, 2);
    std::vector<char*> argv;
    const std::string path = command::trainrec_path();
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  alignas(inotify_event) char events[4096];
  bool made = false;
  while (!made) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) break;
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (e->len > 0 && e->name[0] == '.') made = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  if (made) ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(watch);
  return made ? status : -1;
}

}  // namespace

// Every writer stopped by a signal it can catch, while its output is half made:
// it ends by that signal, and nothing of it is left.
TEST(TrainrecOutputs, AWriterStoppedByASignalLeavesNothing) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo a --members 4000").status, 0);
  // Pages of letters that do not compress much, so that the PDF takes a while to write.
  std::string printed;
  uint32_t dice = 1;
  for (int page = 0; page < 3000; ++page) {
    for (int l = 0; l < 60; ++l) {
      for (int c = 0; c < 80; ++c) {
        dice = dice * 1103515245u + 12345u;
        printed += static_cast<char>('A' + (dice >> 16) % 26);
      }
      printed += "\r\n";
    }
    printed += "\f\r\n";
  }
  kit::write_bytes("a/PRINTER.TXT", printed);
  fs::create_directory("out");
  const std::vector<std::string> writers[] = {{"pdf", "a", "-o", "out/x.pdf"},
                                              {"export", "a", "-o", "out/x.sqlite"},
                                              {"export", "a", "--csv", "out/csv"}};
  for (const auto& words : writers) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(words[0] + " " + words[3] + " on signal " + std::to_string(signal));
      // A writer that was done before the signal reached it shows nothing: again.
      int status = 0;
      for (int attempt = 0; attempt < 5 && WIFEXITED(status); ++attempt) {
        fs::remove_all(words[3]);
        status = stopped_while_writing(words, "out", signal);
        ASSERT_NE(status, -1) << "nothing was made";
      }
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << "status " << status << ": " << command::read("log");
      EXPECT_TRUE(fs::is_empty("out")) << fs::begin(fs::directory_iterator("out"))->path();
    }
  }
}

// Beside every writer's output, the names a person might use stay, and so do a
// live writer's temporary and one too young to tell from a writer that has not
// yet locked it; a gone writer's, a day old, goes: of the output's own name and,
// for a PDF, of any part of a split one (x-1.pdf, ...). Another name's stays.
TEST(TrainrecOutputs, TheNextWriterRemovesOnlyWhatAGoneOneLeft) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo a --members 3").status, 0);
  kit::write_bytes("a/PRINTER.TXT", "ONE\r\n\f\r\n");
  struct Writer {
    std::string words;  // the output follows
    std::string output;
    std::vector<leftovers::Planted> table;
  };
  std::vector<Writer> writers = {
      {"pdf a -o", "x.pdf", leftovers::beside(".x.pdf")},
      {"export a -o", "x.sqlite", leftovers::beside(".x.sqlite")},
      {"export a --csv", "csvout", leftovers::beside(".csvout", true)},
  };
  for (const char* part : {".x-1.pdf.trainrec-Gone02", ".x-12.pdf.trainrec-Gone03"})
    writers[0].table.push_back({part, leftovers::Kind::FILE, false, 2, true});
  for (const char* other : {".x-01.pdf.trainrec-Gone04", ".x-1.pdf.backup",
                            ".xy.pdf.trainrec-Gone05", "x.pdf.trainrec-Gone06"})
    writers[0].table.push_back({other, leftovers::Kind::FILE, false, 2, false});
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.words);
    const fs::path dir = "out-" + w.output;
    fs::create_directory(dir);
    auto live = leftovers::plant(dir, w.table);
    command::Result r = command::trainrec(w.words + " " + (dir / w.output).string());
    EXPECT_EQ(r.status, 0) << r.output;
    leftovers::expect_swept(dir, w.table);
    EXPECT_TRUE(fs::exists(dir / w.output));
  }
}
