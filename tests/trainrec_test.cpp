// The trainrec command: the demo department is the same for the same size, is
// never written over by accident, and passes the check, which finds each kind of
// planted fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "command.h"
#include "members.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

using command::read;
using command::Result;

// args is joined into one command line that a shell reads, so a case may quote a word or use
// $(printf ...). The output holds the error lines too, and most tests here compare it whole.
Result run(const std::string& args) { return command::trainrec(args); }

// Replaces bytes of record n (from 1) of a file at byte position from (from 1).
void patch(const char* file, std::size_t length, std::size_t n, int from, std::string_view bytes) {
  // The byte at offset (n - 1) * length + from - 1 is the first replaced: patch("DATA02.DAT", 515,
  // 13, 1, "99999") starts at 12 * 515 = 6180, the first byte of the second member's group. As
  // many bytes go as come, so the file keeps its size and later records stay in place, as long as
  // the new bytes end within the file.
  std::string s = read(file);
  s.replace((n - 1) * length + from - 1, bytes.size(), bytes);
  kit::write_bytes(file, s);
}

// Cuts bytes off the end. The subtraction is unsigned, so bytes must not exceed the size of the
// file.
void truncate_by(const char* file, std::size_t bytes) {
  fs::resize_file(file, fs::file_size(file) - bytes);
}

}  // namespace

// Two departments of the same size must be equal byte for byte, which fails if the demo takes
// anything from the clock or from chance. The second half pins what counts as an existing
// department and what --force does to it.
TEST(Trainrec, DemoIsTheSameForTheSameSizeAndIsKept) {
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo one --members 25").status, 0);
  ASSERT_EQ(run("demo two --members 25").status, 0);
  ASSERT_EQ(run("demo other").status, 0);
  for (const char* name : {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "DATA02.DAT", "DATA03.DAT",
                           "DATA04.DAT", "DATA05.DAT", "EODCTL.DAT"})
    EXPECT_EQ(read(fs::path("one") / name), read(fs::path("two") / name)) << name;
  // A member has one record of 510 bytes in DATA01.DAT and a group of 12 records of 515 bytes in
  // DATA02.DAT. Without --members the demo has 130 members, so DATA02.DAT holds 130 * 12 = 1560
  // records.
  EXPECT_EQ(fs::file_size("one/DATA01.DAT"), 25u * 510);
  EXPECT_EQ(fs::file_size("other/DATA01.DAT"), 130u * 510);
  EXPECT_EQ(fs::file_size("other/DATA02.DAT"), 130u * 12 * 515);

  // An existing department is not written over without --force.
  std::string before = read("one/DATA01.DAT");
  // The size asked for differs from the 25 members there, so a department written over by mistake
  // would show in the comparison below.
  Result again = run("demo one --members 5");
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.output.find("one/DATA00.DAT exists"), std::string::npos) << again.output;
  EXPECT_EQ(read("one/DATA01.DAT"), before);
  // A single department file, here the seventh in the list above, is enough for the demo to refuse
  // the directory.
  fs::remove_all("two");
  fs::create_directory("two");
  kit::write_bytes("two/DATA05.DAT", "keep");
  EXPECT_NE(run("demo two").status, 0);
  EXPECT_EQ(read("two/DATA05.DAT"), "keep");
  // Going from 25 members to 5 also shows that the files are replaced: written over in place,
  // DATA01.DAT would keep the tail of its old 12750 bytes.
  EXPECT_EQ(run("demo one --members 5 --force").status, 0);
  EXPECT_EQ(fs::file_size("one/DATA01.DAT"), 5u * 510);

  // Status 2 stands for a command line that is wrong, as against 1 for work that could not be
  // done. Tests further down rely on the same split.
  EXPECT_EQ(run("demo").status, 2);
  EXPECT_EQ(run("demo x --members many").status, 2);
  EXPECT_EQ(run("demo x --members 32768").status, 2);  // beyond the 16-bit entry count
  EXPECT_EQ(run("nothing").status, 2);
}

// Plants one fault at a time in a fresh department of 12 members and looks for the line with which
// check reports it. The sound department comes first, to show that check does not complain without
// cause.
TEST(Trainrec, CheckPassesTheDemoAndFindsPlantedFaults) {
  // plant works on the files in the current directory. found is a part of the expected output, or
  // null when check must pass.
  struct Case {
    const char* fault;
    std::function<void()> plant;
    const char* found;
  };
  // The figures follow from the 12 members: 12 * 510 = 6120 bytes and "xyz" make 6123, and 144
  // activity records less 5 leave 139, which is 11 whole groups and 7 records. Field positions
  // count from 1: the activity values are 3 bytes wide from byte 8, so the tenth is at 8 + 3 * 9 =
  // 35, and the rates are 7 bytes wide from byte 6, so the seventh is at 6 + 7 * 6 = 48. A planted
  // value must be as wide as its field, or it leaves old bytes or runs into the next one.
  const Case cases[] = {
      {"nothing", [] {}, nullptr},
      {"a missing file", [] { fs::remove("DATA03.DAT"); }, "DATA03.DAT: missing or unreadable"},
      {"a broken record length", [] { kit::write_bytes("DATA01.DAT", read("DATA01.DAT") + "xyz"); },
       "DATA01.DAT: 6123 bytes is not a whole number of 510-byte records"},
      {"an index out of order",
       [] {
         // Swaps the first two 13-byte entries. The first is saved beforehand because the first
         // replace writes over it; afterwards ID 100 stands second, behind a greater one, and so
         // entry 2 is the one reported.
         std::string s = read("DATA01.IDX");
         std::string first = s.substr(0, 13);
         s.replace(0, 13, s.substr(13, 13));
         s.replace(13, 13, first);
         kit::write_bytes("DATA01.IDX", s);
       },
       "DATA01.IDX entry 2: the ID \"  100\" comes after"},
      {"an index record number out of range", [] { patch("DATA01.IDX", 13, 3, 6, "    99"); },
       "DATA01.IDX entry 3: record number \"    99\" is beyond DATA01.DAT, which holds 12"},
      {"a wrong entry count", [] { kit::write_bytes("EODCTL.DAT", kit::control_record(11)); },
       "EODCTL.DAT record 1: the entry count is 11 but DATA01.IDX holds 12 entries"},
      {"a group cut short", [] { truncate_by("DATA02.DAT", 515 * 5); },
       "DATA02.DAT: the last group (member at record 12) has only 7 of its 12 records"},
      {"a group of another member", [] { patch("DATA02.DAT", 515, 13, 1, "99999"); },
       "DATA02.DAT record 13: the group of the member at DATA01.DAT record 2 carries the ID "
       "\"99999\""},
      {"too few achievement records", [] { truncate_by("DATA03.DAT", 220); },
       "DATA03.DAT: 11 records, but DATA01.DAT holds 12"},
      {"too few rate records", [] { truncate_by("DATA05.DAT", 400); },
       "DATA05.DAT: 10 records, but DATA01.DAT holds 12"},
      {"a ZIP code that is no number", [] { patch("DATA01.DAT", 510, 2, 75, "12A45"); },
       "DATA01.DAT record 2: ZIP code \"12A45\" is not a number"},
      {"a telephone part that is no number", [] { patch("DATA01.DAT", 510, 4, 83, "5-5"); },
       "DATA01.DAT record 4: telephone exchange \"5-5\" is not a number"},
      {"a team number that is no number", [] { patch("DATA01.DAT", 510, 5, 230, "X1"); },
       "DATA01.DAT record 5: team number \"X1\" is not a number"},
      {"a team number beyond 15", [] { patch("DATA01.DAT", 510, 5, 230, "17"); },
       "DATA01.DAT record 5: team number \"17\" is not 1 to 15"},
      {"an ID that is no number", [] { patch("DATA01.DAT", 510, 6, 1, "  1O7"); },
       "DATA01.DAT record 6: ID \"  1O7\" is not a number"},
      {"an activity value that is no number", [] { patch("DATA02.DAT", 515, 2, 8 + 3 * 9, "1X3"); },
       "DATA02.DAT record 2: value 10 \"1X3\" is not a number"},
      {"a rate that is no number", [] { patch("DATA05.DAT", 200, 3, 6 + 7 * 6, " 10.2.5"); },
       "DATA05.DAT record 3: rate \" 10.2.5\" is not a number"},
  };
  // Each case gets a directory of its own, so that one fault cannot hide or cause the message of
  // another.
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    // The department goes into the current directory itself, since the plants name its files
    // without a path and check is then run without a directory.
    ASSERT_EQ(run("demo . --members 12").status, 0);
    c.plant();
    Result r = run("check");
    if (!c.found) {
      EXPECT_EQ(r.status, 0) << r.output;
      EXPECT_NE(r.output.find("12 members, every file fits its layout"), std::string::npos);
      // The sound case has to leave here: found is null, and find must not be given a null
      // pointer.
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.fault << "\n" << r.output;
    EXPECT_NE(r.output.find(c.found), std::string::npos) << c.fault << "\n" << r.output;
  }
}

// Ties the general help to the help of the single commands: a name listed in one must be answered
// by the other.
TEST(Trainrec, HelpTellsEachCommand) {
  Result all = run("--help");
  EXPECT_EQ(all.status, 0);
  for (const char* command : {"demo", "run", "check", "pdf", "pages", "print", "members"}) {
    // The line break and two spaces before the name and the space after it match an entry of the
    // list, not the same word inside a sentence or a longer name.
    EXPECT_NE(all.output.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    Result one = run(std::string(command) + " --help");
    EXPECT_EQ(one.status, 0) << command;
    // rfind with position 0 can match at the very start alone, so this tests that the help begins
    // with the usage of the command asked for.
    EXPECT_EQ(one.output.rfind(std::string("usage: trainrec ") + command, 0), 0u) << one.output;
    EXPECT_GT(std::count(one.output.begin(), one.output.end(), '\n'), 2) << one.output;
  }
  EXPECT_EQ(run("demo --help").output, run("help demo").output);
  // Asking for help does not make an unknown command a success.
  EXPECT_EQ(run("unknown --help").status, 2);
}

// Links under department names must be replaced as links, with what they point to left alone, and
// a write that fails midway must not cost the department that was there.
TEST(Trainrec, DemoReplacesLinksAndSaysWhyAWriteFailed) {
  kit::ScratchDir dir;
  fs::create_directory("outside");
  kit::write_bytes("outside/kept.txt", "not a department file");
  fs::create_directory("dept");
  // A link's target is read from the directory the link is in, hence the "../" although outside
  // and dept stand side by side.
  fs::create_symlink("../outside/kept.txt", "dept/DATA01.DAT");
  // This link points to nothing, so a test for existence that follows links would call the name
  // free. The demo has to look at the link itself.
  fs::create_symlink("../outside/nowhere", "dept/DATA02.DAT");
  EXPECT_EQ(run("demo dept --members 3").status, 1);  // links count as files that exist
  ASSERT_EQ(run("demo dept --members 3 --force").status, 0);
  // Had the new records been written through the links, kept.txt would now hold them and
  // outside/nowhere would have been created.
  EXPECT_EQ(read("outside/kept.txt"), "not a department file");
  EXPECT_FALSE(fs::exists("outside/nowhere"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("dept/DATA01.DAT")));
  EXPECT_EQ(fs::file_size("dept/DATA01.DAT"), 3u * 510);
  EXPECT_EQ(fs::file_size("dept/DATA02.DAT"), 3u * 12 * 515);

  // A disk that takes no more (here a limit on the file size): the reason is told,
  // and the department written before stays whole, with nothing left beside it.
  const std::string before = read("dept/DATA02.DAT");
  // A write beyond the file size limit raises SIGXFSZ, which ends a process by default. Ignored in
  // the shell, it stays ignored in trainrec, and the write fails with "File too large" instead.
  // DATA01.DAT for 12 members is 6120 bytes and fits; DATA02.DAT needs 12 * 12 * 515 = 74160 and
  // does not. The parentheses keep trap and limit inside a subshell.
  Result r = command::run("(trap '' XFSZ; ulimit -f 16; " + command::trainrec_path() +
                          " demo dept --members 12 --force)");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("trainrec demo: cannot write dept/DATA02.DAT: File too large"),
            std::string::npos)
      << r.output;
  // DATA01.DAT is checked as well as the file that failed: its new version fitted the limit, so it
  // would have 12 records by now if files were put in place one by one as they were written.
  EXPECT_EQ(read("dept/DATA02.DAT"), before);
  EXPECT_EQ(fs::file_size("dept/DATA01.DAT"), 3u * 510);
  // Eight department files and REPORTS.LCK make nine; a temporary left by the failed write would
  // be a tenth.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator("dept")) files += entry.exists();
  EXPECT_EQ(files, 9u);  // and the suite's lock, which --force takes
  EXPECT_TRUE(fs::exists("dept/REPORTS.LCK"));
}

// A damaged field can hold bytes that a terminal would act on, so check must print them in a
// readable form. The second half covers a directory argument that is missing or is a file.
TEST(Trainrec, CheckShowsBytesThatAreNoTextAndTellsOfAMissingDirectory) {
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo . --members 3").status, 0);
  // Escape, "[8m" and a backslash are five bytes, exactly the ZIP field that starts at byte 75.
  // The backslash comes out as \x5C, so that one in the data cannot be taken for the start of an
  // escaped byte.
  patch("DATA01.DAT", 510, 2, 75, "\x1b[8m\\");
  Result r = run("check");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("DATA01.DAT record 2: ZIP code \"\\x1B[8m\\x5C\" is not a number"),
            std::string::npos)
      << r.output;
  // The raw escape byte must not appear anywhere in the output, not just be missing from the
  // expected line.
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos);

  r = run("check no/such/dir");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "trainrec: no/such/dir: no such directory\n");
  r = run("check DATA01.DAT");
  EXPECT_EQ(r.output, "trainrec: DATA01.DAT: not a directory\n");
}

// One name that cannot be replaced must stop the whole replacement before anything is changed. The
// cases put the obstacle at different files, so files earlier and later in the order are at stake.
TEST(Trainrec, DemoForceReplacesTheWholeDepartmentOrNothing) {
  // plant changes the department in dept, and message is the whole output expected, not a part of
  // it.
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string message;
  };
  // The second name in the last case lies outside dept, so it can be noticed by the link count of
  // the file and not by looking through the directory.
  const Case cases[] = {
      {"a directory at one name",
       [] {
         fs::remove("dept/DATA02.DAT");
         fs::create_directory("dept/DATA02.DAT");
       },
       "trainrec demo: dept/DATA02.DAT is a directory; nothing written\n"},
      {"a pipe at one name",
       [] {
         // A pipe blocks whoever opens it until the other end is opened too, so the demo has to
         // recognise it without opening it.
         fs::remove("dept/DATA03.DAT");
         ASSERT_EQ(mkfifo("dept/DATA03.DAT", 0644), 0);
       },
       "trainrec demo: dept/DATA03.DAT is a named pipe; nothing written\n"},
      {"a file with a second name",
       [] { fs::create_hard_link("dept/DATA05.DAT", "other-department-DATA05.DAT"); },
       "trainrec demo: dept/DATA05.DAT has 2 names (hard links), so it is also another file; "
       "nothing "
       "written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir dir;
    ASSERT_EQ(run("demo dept --members 4").status, 0);
    c.plant();
    // The contents are read for regular files alone, since reading the planted pipe would hang the
    // test. Names are part of the map, so a lock or a temporary added to dept also makes the
    // comparison below fail.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator("dept"))
      before[e.path().string()] = e.is_regular_file() ? read(e.path()) : "(not a file)";
    // Nine members instead of four: any file of the new department that got through would differ
    // from the old one.
    Result r = run("demo dept --members 9 --force");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.message);
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator("dept"))
      after[e.path().string()] = e.is_regular_file() ? read(e.path()) : "(not a file)";
    EXPECT_EQ(after, before);
  }

  // The kit itself looks at every name before its first rename.
  kit::ScratchDir dir;
  // The obstacle is at DATA05.DAT, behind most of the other files, and DATA01.DAT is the witness:
  // if renames began before the names had been looked at, it would already hold the two members of
  // d.
  ASSERT_EQ(run("demo dept --members 4").status, 0);
  const std::string first = read("dept/DATA01.DAT");
  fs::remove("dept/DATA05.DAT");
  fs::create_directory("dept/DATA05.DAT");
  kit::Department d;
  d.members.resize(2);
  // EXPECT_THROW checks the type alone, so the inner handler compares the message first and then
  // throws the same exception again for the macro to see.
  EXPECT_THROW(
      {
        try {
          kit::write_department("dept", d);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "cannot write dept/DATA05.DAT: Is a directory");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(read("dept/DATA01.DAT"), first);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator("dept")) files += entry.exists();
  // Seven files and the directory in the place of DATA05.DAT. The kit leaves no temporaries behind
  // and, unlike the demo with --force, no REPORTS.LCK.
  EXPECT_EQ(files, 8u);
}

// A department in use by a run of the suite is not replaced; it is read as ever.
TEST(Trainrec, DemoForceRefusesADirectoryInUseWhichIsReadAsEver) {
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo dept --members 4").status, 0);
  kit::write_bytes("dept/PRINTER.TXT", "ONE\r\n\f\r\n");
  const std::string before = read("dept/DATA01.DAT");
  // O_CREAT is needed because a demo written without --force leaves no lock file. O_CLOEXEC keeps
  // the descriptor, and with it the lock, from passing to the commands started below.
  const int lock = ::open("dept/REPORTS.LCK", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  // The lock belongs to this open of the file, so trainrec's own open of REPORTS.LCK meets it as
  // that of another process would.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // as a run holds it
  Result r = run("demo dept --members 9 --force");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "trainrec demo: dept: reports are in use in this directory (another run holds "
            "REPORTS.LCK); nothing written\n");
  EXPECT_EQ(read("dept/DATA01.DAT"), before);
  // Export, pdf and members must succeed while the lock is still held: reading does not ask for
  // it.
  EXPECT_EQ(run("export dept -o out.sqlite").status, 0);
  EXPECT_EQ(run("pdf dept -o out.pdf").status, 0);
  EXPECT_EQ(run("members dept").status, 0);
  ::close(lock);
  // The lock file is still there but nobody holds it any more. What counts as in use is the lock,
  // not the presence of the file.
  EXPECT_EQ(run("demo dept --members 9 --force").status, 0);
  EXPECT_EQ(fs::file_size("dept/DATA01.DAT"), 9u * 510);
}

// DATA01.DAT is what tells a department from any other directory. Without it run must end with a
// hint instead of starting a menu that has nothing to work on.
TEST(Trainrec, RunTellsOfADirectoryWithoutADepartmentAndStartsNothing) {
  kit::ScratchDir dir;
  fs::create_directory("empty");
  Result r = run("run empty");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "trainrec run: empty holds no department (no DATA01.DAT); the menu is not started. "
            "trainrec demo empty writes a made-up one\n");
}

// Covers the search text, the order and layout of the list, and the case in which a word is tried
// as an ID number. The expected outputs are whole, so a change in column width or wording shows
// here.
TEST(Trainrec, MembersFindsIdNumbersByAPartOfTheName) {
  kit::ScratchDir dir;
  kit::Department d;
  // An empty status is shown as "listed", and "D" as "deleted".
  auto add = [&](int id, std::string name, std::string shift, std::string status = "") {
    d.members.push_back(
        test_members::member(id, std::move(name), std::move(status)).shift(std::move(shift)));
  };
  // Record order is not ID order; a name with a code page 437 letter and a control byte.
  add(300, "QUINN, GEORGE Z.", "A");
  add(20, "ADAMS, MARY", "B", "D");
  add(1000, "MCQUINN, RUTH", "C");
  // Byte 0x9A is Ü in code page 437, and the list shows it in UTF-8 as the two bytes C3 9C. The
  // escape byte is shown as a space, so that "[2J" remains as harmless text and does not clear the
  // screen.
  add(7, "M\x9aLLER,\x1b[2J ANN", "A");
  fs::create_directory("dept");
  kit::write_department("dept", d);

  const std::string header = "ID NO  NAME                  SHIFT  STATUS\n";
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  // Rows come out by ID, not in the order added above. The name column is padded by characters,
  // not bytes: "MÜLLER, [2J ANN" has 15 and gets 7 spaces, "QUINN, GEORGE Z." has 16 and gets 6.
  // Leading zeros do not matter in an ID, so 0020 finds member 20, and the raw byte \232 (octal
  // for 0x9A) finds the same name as a UTF-8 Ü in either case.
  const Case cases[] = {
      {"dept quinn", 0,
       header + "  300  QUINN, GEORGE Z.      A      listed\n"
                " 1000  MCQUINN, RUTH         C      listed\n"},
      {"dept", 0,
       header + "    7  M\xc3\x9cLLER, [2J ANN       A      listed\n"
                "   20  ADAMS, MARY           B      deleted\n"
                "  300  QUINN, GEORGE Z.      A      listed\n"
                " 1000  MCQUINN, RUTH         C      listed\n"},
      {"dept \"n, g\"", 0, header + "  300  QUINN, GEORGE Z.      A      listed\n"},
      {"dept ada", 0, header + "   20  ADAMS, MARY           B      deleted\n"},
      {"dept SMITH", 1, "trainrec members: no member's name holds \"SMITH\"\n"},
      // An ID number finds its member as the web view's search does; a deleted one too.
      {"dept 300", 0, header + "  300  QUINN, GEORGE Z.      A      listed\n"},
      {"dept 0020", 0, header + "   20  ADAMS, MARY           B      deleted\n"},
      {"dept 301", 1,
       "trainrec members: no member's name holds \"301\", and no member has ID number 301\n"},
      {"nowhere SMITH", 1, "trainrec members: nowhere: no such directory\n"},
      {"dept a b", 2, ""},
      // As the name is shown, in any case: Ü is byte 0x9A of code page 437.
      {"dept \xc3\x9c", 0, header + "    7  M\xc3\x9cLLER, [2J ANN       A      listed\n"},
      {"dept m\xc3\xbcller", 0, header + "    7  M\xc3\x9cLLER, [2J ANN       A      listed\n"},
      {"dept \"$(printf '\\232')\"", 0,
       header + "    7  M\xc3\x9cLLER, [2J ANN       A      listed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run("members " + c.args);
    EXPECT_EQ(r.status, c.status);
    // For the row with a word too many the status alone is compared; the text of that error is
    // pinned in TheCommandLineSaysWhatIsWrong.
    if (c.status != 2) {
      EXPECT_EQ(r.output, c.output);
    }
  }
  // In the department's directory, a single word is a part of a name.
  fs::current_path("dept");
  // A plain u does not match Ü: the search ignores case but not the marks on a letter.
  EXPECT_EQ(run("members Muller").output, "trainrec members: no member's name holds \"Muller\"\n");
  EXPECT_EQ(run("members mcq").output, header + " 1000  MCQUINN, RUTH         C      listed\n");
}

// Department files named in another case are told, with the commands that rename
// them, by every command that reads a department; nothing is written, and the
// demo is neither offered nor written beside them.
TEST(Trainrec, DepartmentFilesInAnotherCaseAreToldWithTheirRenames) {
  // The order matters: the expected lists below are built in it, and trainrec must report the
  // files in the same one.
  const std::vector<std::string> names = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "DATA02.DAT",
                                          "DATA03.DAT", "DATA04.DAT", "DATA05.DAT", "EODCTL.DAT"};
  struct Spelling {
    const char* what;
    std::function<std::string(const std::string&)> spell;  // "" keeps the name
  };
  const Spelling spellings[] = {
      {"lower case",
       [](const std::string& n) {
         std::string s = n;
         // tolower is defined for the values of unsigned char and EOF, so a plain char, which may
         // be negative, is converted first.
         for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return s;
       }},
      {"mixed case",
       [](const std::string& n) {  // Data01.Idx, EodcTL.Dat
         std::string s = n;
         // The names are all ten characters long, so index 9 is the last letter. DATA01.IDX
         // becomes Data01.idx: the digits, the dot and index 0 are left as they are.
         for (std::size_t i : {1, 2, 3, 7, 8, 9})
           s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
         return s;
       }},
      {"one file only", [](const std::string& n) { return n == "DATA03.DAT" ? "data03.dat" : ""; }},
  };
  // The second string is what the command adds after the list common to all of them. x.sqlite is
  // not created anywhere in this test, so the import row also shows that the names of the
  // department are looked at before the file to import is missed.
  const std::pair<const char*, const char*> commands[] = {
      {"check d", ""},
      {"members d", ""},
      {"members d SMITH", ""},
      {"export d -o out.sqlite", "trainrec export: nothing written\n"},
      {"export d --csv out", "trainrec export: nothing written\n"},
      {"export d --ics out.ics", "trainrec export: nothing written\n"},
      {"run d", "trainrec run: the menu is not started\n"},
      {"demo d", "trainrec demo: d holds a department already; nothing written\n"},
      {"demo d --force", "trainrec demo: d holds a department already; nothing written\n"},
      {"import x.sqlite d", "trainrec import: nothing written\n"},
  };
  for (const Spelling& s : spellings) {
    kit::ScratchDir dir;
    ASSERT_EQ(run("demo d --members 4").status, 0);
    // told collects the complaints and moves the commands, because the output gives all the
    // complaints first and then all the renames.
    std::string told, moves;
    for (const std::string& name : names) {
      const std::string spelled = s.spell(name);
      if (spelled.empty()) continue;
      fs::rename(fs::path("d") / name, fs::path("d") / spelled);
      told += "trainrec: d/" + spelled + ": the suite needs the name " + name + "\n";
      moves += "mv d/" + spelled + " d/" + name + "\n";
    }
    const std::string expected =
        told + "trainrec: to give them the names the suite opens:\n" + moves;
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator("d")) before[e.path().string()] = read(e.path());
    // The commands share one department, since none of them may change it; a command that did
    // would be caught right after its own run by the comparison with before.
    for (const auto& [words, after] : commands) {
      SCOPED_TRACE(std::string(s.what) + ": " + words);
      Result r = run(words);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output, expected + after);
      std::map<std::string, std::string> now;
      for (const auto& e : fs::directory_iterator("d")) now[e.path().string()] = read(e.path());
      EXPECT_EQ(now, before);
      EXPECT_FALSE(fs::exists("out.sqlite") || fs::exists("out"));
    }
    // The renames given make the department whole again.
    ASSERT_EQ(command::run(moves).status, 0);
    EXPECT_EQ(run("check d").status, 0);
  }

  // A file by the needed name beside one in another case: the two are told, no rename.
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo d --members 4").status, 0);
  // With both names taken, an mv line would destroy DATA05.DAT, so the message leaves the choice
  // to the user.
  fs::copy_file("d/DATA05.DAT", "d/data05.dat");
  Result r = run("check d");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "trainrec: d/data05.dat: the suite needs the name DATA05.DAT, which another "
            "file has: one of the two is not this department's\n");
}

// The printout in another case of letters is told with its rename by the
// commands that print into it or show it (a run would begin a new PRINTER.TXT
// beside it), alone or after the department files; the others pass it by.
TEST(Trainrec, APrintoutInAnotherCaseIsToldWithItsRename) {
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo d --members 4").status, 0);
  kit::write_bytes("d/printer.txt", "ONE\r\n\f\r\n");
  // told, moves and move are kept apart because a department file in another case puts its own
  // lines between them further down.
  const std::string told = "trainrec: d/printer.txt: the suite needs the name PRINTER.TXT\n";
  const std::string moves = "trainrec: to give them the names the suite opens:\n";
  const std::string move = "mv d/printer.txt d/PRINTER.TXT\n";
  // The row with d/PRINTER.TXT names a file that is not there under that spelling, and still gets
  // the rename instead of a plain "no such file". In the print row the printer "nowhere" is not
  // mentioned in the output: the printout is looked at first.
  const std::pair<const char*, const char*> commands[] = {
      {"check d", ""}, {"run d", "trainrec run: the menu is not started\n"},
      {"pdf d", ""},   {"pdf d/PRINTER.TXT -o x.pdf", ""},
      {"pages d", ""}, {"print d -d nowhere", ""},
  };
  for (const auto& [words, after] : commands) {
    SCOPED_TRACE(words);
    Result r = run(words);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, told + moves + move + after);
  }
  // members does not use the printout, so its spelling is no reason to refuse.
  EXPECT_EQ(run("members d").status, 0);
  // An empty d/PRINTER.TXT made beside d/printer.txt would block the rename that was just advised.
  EXPECT_FALSE(fs::exists("d/PRINTER.pdf") || fs::exists("x.pdf") || fs::exists("d/PRINTER.TXT"));

  // With a department file in another case: one list, the printout last.
  fs::rename("d/DATA01.DAT", "d/data01.dat");
  Result r = run("check d");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "trainrec: d/data01.dat: the suite needs the name DATA01.DAT\n" + told +
                          moves + "mv d/data01.dat d/DATA01.DAT\n" + move);
  // Both renames go through one shell line; move is the very text trainrec printed.
  ASSERT_EQ(command::run("mv d/data01.dat d/DATA01.DAT; " + move).status, 0);
  EXPECT_EQ(run("check d").status, 0);
  // After the rename the old printout is read in full: the form feed closes page 1, and nothing
  // after it counts as a second page.
  EXPECT_EQ(run("pages d").output, "---- page 1 ----\nONE\n");
}

// A command line that is wrong says what is wrong, and shows the usage of that
// command only.
TEST(Trainrec, TheCommandLineSaysWhatIsWrong) {
  kit::ScratchDir dir;
  ASSERT_EQ(run("demo demo --members 3").status, 0);
  // Three pages, so that a range such as 2-9 can run past the end.
  kit::write_bytes("demo/PRINTER.TXT", "ONE\r\n\f\r\nTWO\r\n\f\r\nTHREE\r\n\f\r\n");
  // These usages begin with "usage: ", seven characters that the last loop of this test cuts off
  // before it searches the general usage.
  const std::string pdf =
      "usage: trainrec pdf [DIR|FILE] [-o FILE|-] [--pages A-B | --last N | --run N]\n";
  const std::string pages =
      "usage: trainrec pages [DIR|FILE] [--pages A-B | --last N | --run N]\n"
      "       trainrec pages [DIR|FILE] --runs\n";
  const std::string members = "usage: trainrec members [DIR] [TEXT]\n";
  const std::string exports =
      "usage: trainrec export [DIR] (-o FILE.sqlite|- | --csv OUTDIR [--bom]) [--force] "
      "[--damaged]\n"
      "                       [--private]\n"
      "       trainrec export [DIR] --ics FILE|- [--force] [--damaged]\n"
      "       trainrec export --schema\n";
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  // A word that is no command gets a suggestion or a pointer to --help and no usage, because there
  // is no command whose usage would fit. A range that starts within the printout is cut to it and
  // succeeds: 2-9 of 3 pages shows 2 and 3 and says so. What members makes of its words depends on
  // which of them are directories, so those rows need demo to exist and smith and nowhere not to.
  const Case cases[] = {
      {"member", 2, "trainrec: no command 'member' (did you mean 'members'?)\n"},
      {"chek demo", 2, "trainrec: no command 'chek' (did you mean 'check'?)\n"},
      {"exp", 2, "trainrec: no command 'exp' (did you mean 'export'?)\n"},
      {"frobnicate", 2, "trainrec: no command 'frobnicate' (trainrec --help lists them)\n"},
      {"member --help", 2, "trainrec: no command 'member' (did you mean 'members'?)\n"},
      {"--version", 0, "trainrec 1.0\n"},
      {"export demo", 2,
       "trainrec export: an output is needed: -o FILE.sqlite, -o -, --csv DIR or --ics FILE\n" +
           exports},
      {"export demo --ics a.ics --csv b", 2,
       "trainrec export: -o, --csv or --ics, once\n" + exports},
      {"export demo -o x.csv", 2,
       "trainrec export: -o x.csv would be an SQLite database, not CSV: --csv DIR writes one CSV "
       "file a table into DIR\n" +
           exports},
      {"export demo -o", 2, "trainrec export: -o needs a FILE\n" + exports},
      {"export demo -o ''", 2, "trainrec export: -o needs a FILE\n" + exports},
      {"export demo --csv ''", 2, "trainrec export: --csv needs a DIR\n" + exports},
      {"export demo --csv -", 2,
       "trainrec export: --csv takes a directory, not standard output\n" + exports},
      {"export demo --schema", 2, "trainrec export: --schema goes alone\n" + exports},
      {"export demo -x", 2, "trainrec export: no option -x\n" + exports},
      {"pdf demo extra", 2, "trainrec pdf: 'extra' is one word too many\n" + pdf},
      {"pdf demo -o", 2, "trainrec pdf: -o needs a FILE, or - for standard output\n" + pdf},
      {"pdf demo -o ''", 2, "trainrec pdf: -o needs a FILE, or - for standard output\n" + pdf},
      {"pdf demo -o a.pdf -o b.pdf", 2, "trainrec pdf: -o once\n" + pdf},
      {"pages demo --pages 3-2", 2,
       "trainrec pages: --pages 3-2 runs backwards: A-B from A up to B\n" + pages},
      {"pages demo --pages 0", 2,
       "trainrec pages: --pages takes A-B, two page numbers from 1 (or one)\n" + pages},
      {"pages demo --last", 2, "trainrec pages: --last needs N\n" + pages},
      {"pages demo --pages 2-9", 0,
       "trainrec pages: pages 2-3 of 3\n---- page 2 ----\nTWO\n---- page 3 ----\nTHREE\n"},
      {"members smith demo", 2,
       "trainrec members: smith is no directory but demo is: the directory comes first "
       "(trainrec members demo smith)\n" +
           members},
      {"members smith", 1,
       "trainrec members: no directory smith, and the current directory holds no department (no "
       "DATA01.DAT) to find \"smith\" in\n"},
      {"members nowhere smith", 1, "trainrec members: nowhere: no such directory\n"},
      {"members demo a b", 2, "trainrec members: 'b' is one word too many\n" + members},
      {"run demo more", 2,
       "trainrec run: 'more' is one word too many\nusage: trainrec run [DIR]\n"},
      {"check -v", 2, "trainrec check: no option -v\nusage: trainrec check [DIR]\n"},
      {"demo", 2,
       "trainrec demo: DIR is needed: the directory to write\n"
       "usage: trainrec demo DIR [--members N] [--force]\n"},
      {"demo x --members 32768", 2,
       "trainrec demo: --members takes a number from 0 to 32767\n"
       "usage: trainrec demo DIR [--members N] [--force]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
  }
  // Each command's usage stands once: the general usage is theirs, line by line.
  Result all = run("");
  EXPECT_EQ(all.status, 2);
  // The rest of a usage of several lines is searched for as one piece, so its further lines must
  // stand in the general usage with the same breaks and indentation.
  for (const std::string& usage : {pdf, pages, members, exports})
    EXPECT_NE(all.output.find(usage.substr(7)), std::string::npos) << usage;
}

// Every command reads its command line with the one parser: an option it does not
// take, an option given twice and an option without its value are told alike,
// with the command's name and its usage, status 2, and nothing is done.
TEST(Trainrec, EveryCommandSaysAWrongCommandLineAlike) {
  struct Row {
    const char* command;
    std::vector<std::string> valued;  // its options that take a value
    std::vector<std::string> switches;
  };
  // An option that takes a value is tried without it, and a switch is tried twice. An option put
  // in the wrong list fails its check.
  const Row rows[] = {
      {"demo", {"--members"}, {"--force"}},
      {"run", {}, {}},
      {"check", {}, {}},
      {"pdf", {"-o", "--pages", "--last"}, {}},
      {"pages", {"--pages", "--last"}, {}},
      {"print",
       {"--pages", "--last", "-d", "--copies", "--sides", "--media", "--timeout"},
       {"--yes"}},
      {"members", {}, {}},
      {"export", {"-o", "--csv", "--ics"}, {"--bom", "--force", "--damaged", "--private"}},
      {"serve", {"--port", "--host", "--as-of"}, {"--private"}},
  };
  kit::ScratchDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    const std::string name = row.command;
    const std::string usage = run(name + " --help").output;
    // Cuts the help down to its first line without "usage: " and puts the prefix back. For "usage:
    // trainrec run [DIR]" the line break is at index 25, so 25 + 1 - 7 = 19 characters are taken,
    // the break among them.
    const std::string usage_lines = "usage: " + usage.substr(7, usage.find('\n') + 1 - 7);
    // The usage of a command may stand on more lines than one: all of them follow.
    auto wrong = [&](const std::string& args, const std::string& what) {
      // Takes the output apart at the first line break: the complaint must match exactly, and the
      // first line of the usage must follow at once. For demo this also shows that a wrong option
      // is told before the missing DIR.
      SCOPED_TRACE(args);
      const Result r = run(name + " " + args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
                "trainrec " + name + ": " + what + "\n");
      EXPECT_EQ(r.output.substr(r.output.find('\n') + 1, usage_lines.size()), usage_lines);
    };
    wrong("--frobnicate", "no option --frobnicate");
    for (const std::string& option : row.valued) {
      const Result r = run(name + " " + option);
      EXPECT_EQ(r.status, 2) << option;
      // What follows "needs" differs from option to option (a FILE, N, seconds), so the beginning
      // alone is compared.
      EXPECT_TRUE(r.output.starts_with("trainrec " + name + ": " + option + " needs ")) << r.output;
    }
    for (const std::string& option : row.switches) wrong(option + " " + option, option + " once");
  }
  // An output, a department or a temporary made by any of the wrong command lines would still be
  // lying here.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

// members warns when the lookup by ID of the reports would not find members it
// lists; export --damaged tells a table left empty by an empty file.
TEST(Trainrec, MembersAndExportTellWhatTheReportsWouldMiss) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string warning;  // after "...cannot find "
  };
  // The demo numbers its members from 100 in steps of 7, so four members have these IDs.
  const std::string all = "any of the members listed here (100, 107, 114, 121): ";
  // An entry count of 2 hides what lies behind the second index entry, here 114 and 121, although
  // the index itself is sound. An empty warning means that nothing may be said at all.
  const Case cases[] = {
      {"a sound department", [] {}, ""},
      {"an entry count of 0", [] { kit::write_bytes("EODCTL.DAT", kit::control_record(0)); },
       all + "the entry count in EODCTL.DAT is 0"},
      {"a negative entry count", [] { kit::write_bytes("EODCTL.DAT", kit::control_record(-3)); },
       all + "the entry count in EODCTL.DAT is -3"},
      {"an entry count too small", [] { kit::write_bytes("EODCTL.DAT", kit::control_record(2)); },
       "2 of the members listed here (114, 121): the entry count in EODCTL.DAT is 2 but "
       "DATA01.IDX holds 4 entries"},
      {"no control record", [] { kit::write_bytes("EODCTL.DAT", ""); },
       all + "EODCTL.DAT is missing or holds no record"},
      {"no index", [] { fs::remove("DATA01.IDX"); }, all + "DATA01.IDX is missing or unreadable"},
      {"an index reversed",
       [] {
         const std::string idx = read("DATA01.IDX");
         std::string reversed;
         // e runs from 4 down to 1 and takes entry e - 1, as an unsigned counter could not go
         // below 0 to end the loop. The new index reads 121, 114, 107, 100, and 121 is the one ID
         // missing from the expected warning.
         for (std::size_t e = idx.size() / 13; e > 0; --e) reversed += idx.substr((e - 1) * 13, 13);
         kit::write_bytes("DATA01.IDX", reversed);
       },
       "3 of the members listed here (100, 107, 114): DATA01.IDX does not list them, or is out "
       "of order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir dir;
    ASSERT_EQ(run("demo . --members 4").status, 0);
    c.plant();
    // The two streams go to files of their own, so that the warning can be compared whole and the
    // list is known to be free of it.
    Result r = command::run(command::trainrec_path() + " members 2>warned >listed", false);
    // The warning is no failure: members still does what it was asked.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read("warned"), c.warning.empty()
                                  ? ""
                                  : "trainrec members: the reports that ask for an ID "
                                    "number cannot find " +
                                        c.warning + " (trainrec check tells more)\n");
    const std::string listed = read("listed");
    // The heading and four members: a fault in the index or the count must not shorten the list
    // itself.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5) << listed;
  }

  kit::ScratchDir dir;
  ASSERT_EQ(run("demo . --members 4").status, 0);
  // An empty file is no broken record, so without this line on the error output the empty table
  // could pass for a true result.
  kit::write_bytes("DATA00.DAT", "");
  Result r =
      command::run(command::trainrec_path() + " export -o out.sqlite --damaged 2>told", false);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read("told"), "trainrec export: the table parameters is empty: DATA00.DAT is empty\n");
}

// What print can tell without asking for a printer: the command line and the
// printout; no print service is asked (none is set up for these).
TEST(Trainrec, PrintTellsWhatIsWrongBeforeAnyPrinterIsAsked) {
  kit::ScratchDir dir;
  // The directory holds a printout and no department files, which is enough for print.
  fs::create_directory("d");
  kit::write_bytes("d/PRINTER.TXT", "\r\n  TITLE\r\n\f\r\n");
  kit::write_bytes("empty.TXT", "");
  // Starts and ends like a PDF but lacks the table of objects a reader needs. It is therefore
  // taken for a PDF when page options are judged, and refused as unreadable when it is to be
  // printed.
  kit::write_bytes("run.pdf", "%PDF-1.4\n1 0 obj << /Type /Page >> endobj\n%%EOF\n");
  const std::string usage =
      "usage: trainrec print [DIR|FILE] [--pages A-B | --last N | --run N] [-d PRINTER|URI]\n"
      "                      [--copies N] [--sides one|two] [--media NAME]\n"
      "                      [--timeout S] [--yes]\n";
  struct Case {
    std::string args;
    int status;
    std::string output;
  };
  // Status 2 is for the command line and 1 for a file that is missing, empty, unreadable or too
  // short. A count too big for 32 bits, 9999999999, is refused with the same words as 0 and does
  // not wrap to a smaller number. A single page is read as a range, so --pages 2 is told as 2-2.
  const Case cases[] = {
      {"d e", 2, "trainrec print: 'e' is one word too many\n" + usage},
      {"d -d", 2, "trainrec print: -d needs a PRINTER or a printer's URI\n" + usage},
      {"d -d \"\"", 2, "trainrec print: -d needs a PRINTER or a printer's URI\n" + usage},
      {"d -d A -d B", 2, "trainrec print: -d once\n" + usage},
      {"d --yes --yes", 2, "trainrec print: --yes once\n" + usage},
      {"d --copies 0", 2, "trainrec print: --copies needs a number of copies, 1 or more\n" + usage},
      {"d --copies", 2, "trainrec print: --copies needs a number of copies, 1 or more\n" + usage},
      {"d --copies 9999999999", 2,
       "trainrec print: --copies needs a number of copies, 1 or more\n" + usage},
      {"d --copies 2 --copies 2", 2, "trainrec print: --copies once\n" + usage},
      {"d --sides both", 2, "trainrec print: --sides is one or two\n" + usage},
      {"d --sides one --sides two", 2, "trainrec print: --sides once\n" + usage},
      {"d --media plain", 2,
       "trainrec print: --media plain: not the name of a medium (A4, Letter, "
       "iso_a4_210x297mm)\n" +
           usage},
      {"d --media", 2,
       "trainrec print: --media needs the name of a medium (A4, Letter, iso_a4_210x297mm)\n" +
           usage},
      {"d --media A4 --media A4", 2, "trainrec print: --media once\n" + usage},
      {"d --timeout 0", 2,
       "trainrec print: --timeout needs seconds, 1 or more (at most a day)\n" + usage},
      {"d --timeout 1 --timeout 1", 2, "trainrec print: --timeout once\n" + usage},
      {"d --colour", 2, "trainrec print: no option --colour\n" + usage},
      {"run.pdf --pages 1", 2,
       "trainrec print: run.pdf is a PDF: --pages, --last and --run choose pages of a "
       "printout\n"},
      {"nowhere", 1, "trainrec print: nowhere: No such file or directory\n"},
      {"run.pdf", 1, "trainrec print: run.pdf: not a PDF that can be read\n"},
      {"empty.TXT", 1, "trainrec print: empty.TXT is empty: nothing has been printed\n"},
      {"d --pages 2", 1, "trainrec print: pages 2-2 are not within the 1 page of d/PRINTER.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run("print " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
  }
}
