// Every trainrec command that reads a department over every kind of bad file: each
// file it reads in turn missing, a link or a hard link to DATA01.DAT, a named pipe,
// a directory, or cut short (PRINTER.LOG among them, which the commands that show
// the printout read). The command must end by itself (never wait on a pipe),
// with status 0 or a status of its own and a line saying why, and leave every
// department file as it was.
//
// A new command is one row of COMMANDS: its words and the files it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "platform/run_log.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> DEPARTMENT_FILES = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX",
                                                   "DATA02.DAT", "DATA03.DAT", "DATA04.DAT",
                                                   "DATA05.DAT", "EODCTL.DAT"};

struct CommandRow {
  std::string words;  // after "trainrec"; the department is the directory d
  std::vector<std::string> reads;
  bool output_to_file = false;  // standard output to out.bytes, stderr kept
  bool serves = false;          // a server: asked for its pages, then stopped with SIGTERM
};

// A server's row runs under this script: started, asked for each page over
// loopback (the status line of each answer is the output), then stopped with
// SIGTERM; the status is the server's.
const char* const SERVED = R"SH(
"$@" >serve.log 2>&1 & p=$!
for i in $(seq 200); do grep -q serving serve.log && break; sleep 0.05; done
port=$(sed -n 's/.*:\([0-9]*\)\/ .*/\1/p' serve.log)
for u in / /members /members/100 /expirations /hours /teams /printed /printed/1.txt \
         /members.csv /department.sqlite; do
  exec 3<>/dev/tcp/127.0.0.1/"$port" || break
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$u" "$port" >&3
  head -c 12 <&3; cat <&3 >/dev/null; echo " $u"
done
kill -TERM $p; wait $p
)SH";

const std::vector<CommandRow> COMMANDS = {
    {"check d", DEPARTMENT_FILES},
    {"pdf d -o out.pdf", {"PRINTER.TXT", "PRINTER.LOG"}},
    {"pdf d -o -", {"PRINTER.TXT", "PRINTER.LOG"}, true},
    {"pages d", {"PRINTER.TXT", "PRINTER.LOG"}},
    {"pages d --runs", {"PRINTER.LOG"}},
    {"print d -d ipp://127.0.0.1:9/ipp/print",  // no printer listens there
     {"PRINTER.TXT", "PRINTER.LOG"}},
    {"members d", DEPARTMENT_FILES},
    {"members d SMITH", DEPARTMENT_FILES},
    {"export d -o out.sqlite --force", DEPARTMENT_FILES},
    {"export d --csv out-csv --force", DEPARTMENT_FILES},
    {"export d -o out.sqlite --force --damaged", DEPARTMENT_FILES},
    {"export d -o - --damaged", DEPARTMENT_FILES, true},
    {"export d --ics out.ics --force", DEPARTMENT_FILES},
    {"export d --ics - --damaged", DEPARTMENT_FILES, true},
    // An export of the clean department into the bad one: refused as another
    // department's, or (--force) compared with what the bad files hold.
    {"import clean.sqlite d", DEPARTMENT_FILES},
    {"import clean-csv d --force --dry-run", DEPARTMENT_FILES},
    {"serve d --port 0 --as-of 031585",
     [] {
       std::vector<std::string> all = DEPARTMENT_FILES;
       all.push_back("PRINTER.TXT");
       all.push_back("PRINTER.LOG");
       return all;
     }(),
     false, true},
};

enum class Bad { MISSING, LINK, HARD_LINK, PIPE, DIRECTORY, CUT_SHORT };
const std::map<Bad, const char*> BAD_NAMES = {
    {Bad::MISSING, "missing"},
    {Bad::LINK, "a link to DATA01.DAT"},
    {Bad::HARD_LINK, "a hard link to DATA01.DAT"},
    {Bad::PIPE, "a named pipe"},
    {Bad::DIRECTORY, "a directory"},
    {Bad::CUT_SHORT, "cut short"},
};

void make_bad(const fs::path& file, Bad bad) {
  const fs::path data01 = file.parent_path() / "DATA01.DAT";
  if (bad == Bad::CUT_SHORT) {
    const auto size = fs::file_size(file);
    fs::resize_file(file, size > 7 ? size - 7 : 0);
    return;
  }
  fs::remove(file);
  switch (bad) {
    case Bad::LINK:
      fs::create_symlink("DATA01.DAT", file);
      break;
    case Bad::HARD_LINK:
      fs::create_hard_link(data01, file);
      break;
    case Bad::PIPE:
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      break;
    case Bad::DIRECTORY:
      fs::create_directory(file);
      break;
    default:
      break;
  }
}

std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : DEPARTMENT_FILES) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(dir / name, ec)))
      files[name] = command::read(dir / name);
  }
  return files;
}

TEST(TrainrecBadFiles, EveryCommandEndsAndSaysWhyWithoutChangingTheDepartment) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo clean --members 12").status, 0);
  ASSERT_EQ(command::trainrec("export clean -o clean.sqlite").status, 0);
  ASSERT_EQ(command::trainrec("export clean --csv clean-csv").status, 0);
  kit::write_bytes("served.sh", SERVED);
  const std::string printed = "\r\n  TITLE\r\n\f\r\n\r\n  NEXT PAGE\r\n\f\r\n";
  kit::write_bytes("clean/PRINTER.TXT", printed);
  // A run noted at the second page.
  char start[platform::RUN_LINE_START];
  const std::size_t length = platform::format_run_start(
      start, 14, 18, platform::run_check(std::string_view(printed).substr(14)));
  kit::write_bytes(
      "clean/PRINTER.LOG",
      std::string(start, length) + platform::run_line_fields({"RPT01", "03-15-85", {}}, 0));

  for (const CommandRow& row : COMMANDS) {
    for (const std::string& file : row.reads) {
      for (const auto& [bad, bad_name] : BAD_NAMES) {
        if (file == "DATA01.DAT" && (bad == Bad::LINK || bad == Bad::HARD_LINK)) continue;
        SCOPED_TRACE(row.words + " with " + file + " " + bad_name);
        fs::remove_all("d");
        fs::copy("clean", "d", fs::copy_options::recursive);
        make_bad(fs::path("d") / file, bad);
        const auto before = contents("d");

        // timeout ends a command that waits for ever: status 124.
        const std::string line = "timeout 20 " + std::string(row.serves ? "bash served.sh " : "") +
                                 command::trainrec_path() + " " + row.words;
        command::Result r = row.output_to_file ? command::run(line + " 2>&1 >out.bytes", false)
                                               : command::run(line);
        if (row.serves) {
          EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 10) << r.output;
          EXPECT_EQ(r.output.find("HTTP/1.1 500"), std::string::npos) << r.output;
        }
        EXPECT_NE(r.status, 124) << "waited for ever";
        EXPECT_TRUE(r.status >= 0 && r.status <= 2) << "status " << r.status << "\n" << r.output;
        if (r.status != 0) {
          EXPECT_FALSE(r.output.empty()) << "failed without a word";
        }
        EXPECT_EQ(contents("d"), before);
        fs::remove_all("out-csv");
        fs::remove("out.sqlite");
        fs::remove("out.pdf");
        fs::remove("out.ics");
        fs::remove("out.bytes");
        EXPECT_FALSE(fs::exists("d/IMPORT.JNL"));
      }
    }
  }
}

}  // namespace
