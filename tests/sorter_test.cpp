// The hand-off to the sort utility: the request's bytes, the phase test, work
// files made afresh, and SORTER itself with every request it must refuse.
#include "outside/sorter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "harness.h"
#include "leftovers.h"
#include "outside/sort.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

using namespace records;
using programs::sort_order;
using programs::sorted_records;
namespace fs = std::filesystem;

namespace {

// Checks both sides of the hand-off between a report and SORTER. On the report's side a work file
// is written, a request naming it is left and SORTER is started; on return the request and the
// order of the records decide whether to print. On SORTER's side the request is checked, the file
// is sorted under a temporary name and renamed, and the named report is started. The two sides
// share only files, so tests that touch them begin with a scratch directory and often end by
// comparing its contents. A failure shows a message, waits for a key and leads to the menu.
std::string request_bytes(std::string_view program, char kind, std::string_view file,
                          float length) {
  return sort_request_record({.program = std::string(program),
                              .kind = kind,
                              .file = std::string(file),
                              .record_length = length});
}

// Every file of the directory with its bytes (links as "-> target").
std::map<std::string, std::string> snapshot(const kit::ScratchDir& dir) {
  // The map orders the names, so two snapshots compare equal whatever order the directory was read
  // in.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    // Links are tested first because the test for a regular file follows them, and a link would
    // pass for its target. Pipes and directories are noted but not opened, since reading a pipe
    // without a writer would block.
    if (e.is_symlink())
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      files[name] = dir.read(name);
    else
      files[name] = "(special)";
  }
  return files;
}

}  // namespace

// The layout is 10 bytes of program name, 1 of kind, 14 of file name, 4 of length and 21 blanks,
// 50 in all. Both sides depend on these places, so a shift of one byte would break the hand-off.
TEST(SortRequest, RecordBytes) {
  std::string r = request_bytes("RPT05", '2', "WORKDETL.DAT", 40);
  ASSERT_EQ(r.size(), 50u);
  EXPECT_EQ(r.substr(0, 25), "RPT05     2WORKDETL.DAT  ");
  // 40 in the single-precision format: 00 00 20 86.
  EXPECT_EQ(r.substr(25, 4), std::string("\x00\x00\x20\x86", 4));
  EXPECT_EQ(r.substr(29), std::string(21, ' '));

  // Reading the record back must drop the padding, so that names compare equal to the unpadded
  // ones. An empty problem means that the request is accepted.
  CheckedRequest back = check_sort_request(r);
  EXPECT_EQ(back.problem, "");
  EXPECT_EQ(back.request.program, "RPT05");
  EXPECT_EQ(back.request.kind, '2');
  EXPECT_EQ(back.request.file, "WORKDETL.DAT");
  EXPECT_EQ(back.request.record_length, 40.0f);
}

// RPT02 over its key file DATA01.RDX of 33-byte keys. Printing is only for its
// own request of this run over keys SORTER finished sorting; anything else
// begins anew, with the work files and a temporary SORTER left gone. Each case
// is tried as SORTER hands the request on (held open by the process) and as a
// report started from the menu finds it on disk, left by an earlier run: then it
// never prints.
TEST(SortRequest, PhaseTest) {
  const std::string own = request_bytes("RPT02", '1', "DATA01.RDX", 33);
  const std::string a(33, 'a'), b(33, 'b');
  struct Case {
    const char* what;
    std::optional<std::string> request;  // SORTPARM.DAT
    std::optional<std::string> keys;     // DATA01.RDX
    bool printing;                       // when the request is of this run
  };
  const Case cases[] = {
      {"no request", std::nullopt, a + b, false},
      {"an empty request", "", a + b, false},
      {"our own request over sorted keys", own, a + b, true},
      {"equal keys side by side", own, a + a + b, true},
      {"one key", own, a, true},
      {"no keys at all", own, "", true},
      {"another report of the same kind and file", request_bytes("RPT14", '1', "DATA01.RDX", 33),
       a + b, false},
      {"our name with another kind", request_bytes("RPT02", '2', "DATA01.RDX", 33), a + b, false},
      {"a name that only begins like ours", request_bytes("RPT021", '1', "DATA01.RDX", 33), a + b,
       false},
      {"cut short before the kind", std::string("RPT02     "), a + b, false},
      {"a sort cut short: keys out of order", own, a + b + a, false},
      {"keys out of order only in their last byte", own, b + b.substr(0, 32) + "a", false},
      {"a part key at the end", own, a + b + "c", false},
      {"no key file", own, std::nullopt, false},
  };
  for (const Case& c : cases)
    for (bool this_run : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (this_run ? ", this run" : ", an earlier run"));
      kit::ScratchDir dir;
      int handed = -1;
      if (c.request) {
        kit::write_bytes("SORTPARM.DAT", *c.request);
        if (this_run) handed = open("SORTPARM.DAT", O_RDONLY | O_CLOEXEC);
      }
      if (c.keys) kit::write_bytes("DATA01.RDX", *c.keys);
      // SORTER stopped before its rename, a day ago.
      kit::write_bytes("DATA01.RDX.SORTING.trainrec-q7Xz2A", a + b);
      leftovers::age("DATA01.RDX.SORTING.trainrec-q7Xz2A", 2);
      Rig rig;
      const bool printing = c.printing && this_run;
      EXPECT_EQ(sorted_records_ready(rig.con, "RPT02", '1', WorkFile::DATA01_RDX, 33), printing);
      EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
      if (handed >= 0) {
        EXPECT_EQ(fcntl(handed, F_GETFD), -1) << "the descriptor handed on is closed";
      }
      if (!printing) {
        EXPECT_EQ(snapshot(dir).size(), 0u);
      } else {
        EXPECT_EQ(dir.read("DATA01.RDX"), *c.keys);
      }
    }
}

TEST(SortRequest, OnePairOutOfOrderAnywhereIsFound) {
  const std::size_t count = 1000;
  std::string sorted;
  // Seven digits from 1000000 up keep text order and numeric order the same, and blanks fill each
  // record to 40 bytes.
  for (std::size_t i = 0; i < count; ++i) {
    std::string r = std::to_string(1000000 + i);
    r.resize(40, ' ');
    sorted += r;
  }
  kit::ScratchDir dir;
  kit::write_bytes("WORKDETL.DAT", sorted);
  EXPECT_TRUE(work_file_sorted(WorkFile::WORKDETL_DAT, 40));
  // Swaps record number at, counted from 1, with its neighbour: records 1 and 2, 500 and 501, 999
  // and 1000. The first and last pairs would catch a comparison that starts late or stops early.
  for (std::size_t at : {std::size_t{1}, count / 2, count - 1}) {
    std::string swapped = sorted;
    std::swap_ranges(swapped.begin() + (at - 1) * 40, swapped.begin() + at * 40,
                     swapped.begin() + at * 40);
    kit::write_bytes("WORKDETL.DAT", swapped);
    EXPECT_FALSE(work_file_sorted(WorkFile::WORKDETL_DAT, 40))
        << "records " << at << ", " << at + 1;
  }
  // The name has to be free before a link can take it. The link's target is the same sorted
  // content that passed above, so only its being a link can make the answer false.
  fs::remove("WORKDETL.DAT");
  kit::write_bytes("SORTED.DAT", sorted);
  fs::create_symlink("SORTED.DAT", "WORKDETL.DAT");
  EXPECT_FALSE(work_file_sorted(WorkFile::WORKDETL_DAT, 40)) << "a link";
}

TEST(SortRequest, APipeUnderTheRequestsNameIsNoRequestAndDoesNotBlock) {
  kit::ScratchDir dir;
  // Opening a pipe for reading waits until a writer comes, and none does here. A plain open would
  // hang the test instead of failing it.
  ASSERT_EQ(mkfifo("SORTPARM.DAT", 0644), 0);
  Rig rig;
  EXPECT_FALSE(sorted_records_ready(rig.con, "RPT02", '1', WorkFile::DATA01_RDX, 33));
  EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
}

TEST(WorkFile, MadeAfreshNeverThroughALink) {
  kit::ScratchDir dir;
  kit::write_bytes("DATA01.DAT", "department");
  // The old content is longer than the new, so a file that was not cut would keep a tail of X.
  kit::write_bytes("WORKDETL.DAT", std::string(500, 'X'));  // a longer file from before
  Rig rig;
  {
    WorkFileWriter w(rig.con, WorkFile::WORKDETL_DAT);
    w.append("B");
    w.append("A");
    w.finish();
  }
  // B stays before A: the writer keeps the order of the appends and leaves sorting to SORTER.
  EXPECT_EQ(dir.read("WORKDETL.DAT"), "BA");

  // Writing through this link would overwrite the member file. The link itself must be replaced by
  // a new regular file, and DATA01.DAT keeps its text.
  fs::create_symlink("DATA01.DAT", "DATA01.RDX");
  {
    WorkFileWriter w(rig.con, WorkFile::DATA01_RDX);
    w.append("key");
    w.finish();
  }
  EXPECT_FALSE(fs::is_symlink("DATA01.RDX"));
  EXPECT_EQ(dir.read("DATA01.RDX"), "key");
  EXPECT_EQ(dir.read("DATA01.DAT"), "department");

  delete_work_file(WorkFile::DATA01_RDX);
  EXPECT_FALSE(dir.exists("DATA01.RDX"));
}

TEST(WorkFile, OneThatCannotBeMadeIsShownAndLeavesForTheMenu) {
  kit::ScratchDir dir;
  fs::create_directory("WORKDETL.DAT");  // a name that cannot be replaced
  Rig rig;
  // The one key answers the message; that none is left afterwards proves that the message waited.
  rig.type("X");
  EXPECT_EQ(rig.run([&](framework::Console& con) {
    WorkFileWriter w(con, WorkFile::WORKDETL_DAT);
    w.append("never");
    w.finish();
    // Must not be reached. If the program went on after the failed work file, the run would return
    // SORTER instead of HRMENU.
    framework::start_program(con, "SORTER");
  }),
            "HRMENU");
  EXPECT_EQ(rig.last_message(), "WORK FILE WORKDETL.DAT CANNOT BE WRITTEN - PRESS ANY KEY");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(WorkFile, AFullDiskIsShownAndTheHalfWrittenFileRemoved) {
  kit::ScratchDir dir;
  // Writes past a file size limit fail as they do on a full disk.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 1000;
  // By default this signal ends the process when the limit is passed. Ignored, it lets the write
  // fail with an error the writer can see.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Rig rig;
  rig.type("X");
  std::string next = rig.run([&](framework::Console& con) {
    WorkFileWriter w(con, WorkFile::TEMPDETL_DAT);
    // This is 100,000 bytes against a limit of 1,000, enough to fail even when the appends are
    // gathered in a buffer first.
    for (int i = 0; i < 1000; ++i) w.append(std::string(100, 'x'));
    w.finish();
  });
  // Limit and signal apply to the whole process, so they are put back before anything is checked;
  // later tests would otherwise fail on their own files.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(next, "HRMENU");
  EXPECT_EQ(rig.last_message(), "WORK FILE TEMPDETL.DAT CANNOT BE WRITTEN - PRESS ANY KEY");
  EXPECT_FALSE(dir.exists("TEMPDETL.DAT"));
}

TEST(WorkFile, HandingToTheSorterWritesTheRequestAndStartsIt) {
  kit::ScratchDir dir;
  Rig rig;
  EXPECT_EQ(rig.run([&](framework::Console& con) {
    WorkFileWriter w(con, WorkFile::DATA01_RDX);
    w.append(std::string(11, 'k'));
    // The file has to be finished before the hand-over, because SORTER reads it from disk and
    // needs whole records of the length given in the request.
    w.finish();
    hand_to_sorter(con, WorkFile::DATA01_RDX, "RPT04", '1', 11);
  }),
            "SORTER");
  EXPECT_EQ(dir.read("SORTPARM.DAT"), request_bytes("RPT04", '1', "DATA01.RDX", 11));
  EXPECT_TRUE(dir.exists("DATA01.RDX"));
}

TEST(WorkFile, AMissingSorterLeavesNoRequestBehind) {
  kit::ScratchDir dir;
  Rig rig;
  rig.starter.missing = {"SORTER"};
  rig.type("X");
  EXPECT_EQ(rig.run([&](framework::Console& con) {
    // This second work file is not named in the request. It shows that the clean-up after a failed
    // start covers the other work files as well.
    WorkFileWriter other(con, WorkFile::TESTDATE_DAT);
    other.finish();
    WorkFileWriter w(con, WorkFile::DATA01_RDX);
    w.append(std::string(11, 'k'));
    w.finish();
    hand_to_sorter(con, WorkFile::DATA01_RDX, "RPT04", '1', 11);
  }),
            "HRMENU");
  EXPECT_EQ(rig.last_message(), "PROGRAM SORTER NOT FOUND - PRESS ANY KEY");
  // None of the report's work files is left.
  EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
  // With no SORTER to come, a request left here could be taken by a later run for a sort that
  // never happened.
  EXPECT_FALSE(dir.exists("DATA01.RDX"));
  EXPECT_FALSE(dir.exists("TESTDATE.DAT"));
}

TEST(Sorter, ByteOrderKeepsEqualRecordsInTheirOrder) {
  struct Case {
    std::string bytes;
    std::size_t length;
    std::string sorted;
  };
  const Case cases[] = {
      {"", 3, ""},
      {"b1a2a1", 2, "a1a2b1"},
      // Equal keys keep the file's order; the whole record is the key.
      {"x3x1x2x1", 2, "x1x1x2x3"},
      // A blank sorts before digits and letters; seniority "  2" < " 10" < "10 ".
      {"10 "
       " 10"
       "  2",
       3,
       "  2"
       " 10"
       "10 "},
      // Bytes above 127 come after the plain ones.
      {"\xe9"
       "a"
       "za",
       2,
       "za"
       "\xe9"
       "a"},
      // Records longer than the sixteen bytes held for quick compares.
      {std::string(20, 'a') + "2" + std::string(20, 'a') + "1", 21,
       std::string(20, 'a') + "1" + std::string(20, 'a') + "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sorted_records(c.bytes, c.length), c.sorted) << c.bytes;
    EXPECT_EQ(programs::sort_order_plain(c.bytes, c.length), sort_order(c.bytes, c.length))
        << c.bytes;
  }

  // Stability over many equal sixteen-byte heads: the record number at the end.
  std::string many, expected;
  for (int i = 0; i < 500; ++i) {
    std::string r = std::string(16, (i % 2) ? 'B' : 'A') + std::to_string(1000 + i);
    many += r;
  }
  for (int odd = 0; odd < 2; ++odd)
    for (int i = odd; i < 500; i += 2)
      expected += std::string(16, odd ? 'B' : 'A') + std::to_string(1000 + i);
  EXPECT_EQ(sorted_records(many, 20), expected);
}

// Large pages and their plain twin hold what is put in them, over sizes that
// end inside a page, at one and across a large page.
TEST(Sorter, LargeBuffersOfBothKindsHoldTheirBytes) {
  using Buffer = programs::LargeBuffer<char>;
  for (Buffer::Pages pages : {Buffer::Pages::LARGE, Buffer::Pages::PLAIN}) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4097}, std::size_t{3} << 21}) {
      Buffer buffer(n, pages);
      for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(i * 7);
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < n; ++i) wrong += buffer[i] != static_cast<char>(i * 7);
      EXPECT_EQ(wrong, 0u) << n << (pages == Buffer::Pages::LARGE ? " large" : " plain");
    }
  }
}

// The radix sort and its plain twin alike.
TEST(Sorter, ManyRecordsComeOutAsAStableSortOfTheirBytes) {
  // Few distinct bytes, so that long runs agree in their first bytes and equal
  // records are common; lengths around the bytes held for quick compares.
  const std::string alphabet = std::string(" 0A\xff", 4);
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (std::size_t length : {1u, 5u, 12u, 13u, 40u}) {
    std::vector<std::string> records(20000);
    for (std::string& r : records) {
      r.resize(length);
      // The first bytes vary little and seldom, so that groups of every size
      // come up at every depth; the rest vary freely.
      for (std::size_t i = 0; i < length; ++i)
        r[i] = i < 6 ? alphabet[next() % 97 == 0] : alphabet[next() % 4];
    }
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    std::vector<std::size_t> places(records.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    // std::string compares its characters as unsigned bytes.
    std::stable_sort(places.begin(), places.end(),
                     [&](std::size_t a, std::size_t b) { return records[a] < records[b]; });
    for (auto order_of : {sort_order, programs::sort_order_plain}) {
      std::vector<uint32_t> order = order_of(bytes, length);
      ASSERT_EQ(order.size(), places.size());
      for (std::size_t i = 0; i < places.size(); ++i)
        ASSERT_EQ(order[i], places[i]) << "length " << length << " place " << i;
    }
  }
}

TEST(Sorter, SortsTheFileAndStartsTheReportLeavingTheRequest) {
  kit::ScratchDir dir;
  std::string request = request_bytes("RPT04", '1', "DATA01.RDX", 11);
  kit::write_bytes("SORTPARM.DAT", request);
  // Blanks on the left make the text order the numeric one: at the second byte 2000002 and 9000003
  // have a blank, 10000001 has a "1" and goes last.
  kit::write_bytes("DATA01.RDX",
                   " 10000001  "
                   "  2000002  "
                   "  9000003  ");
  Rig rig;
  EXPECT_EQ(rig.run(programs::sorter), "RPT04");
  EXPECT_EQ(dir.read("DATA01.RDX"), "  2000002    9000003   10000001  ");
  // The request must stay byte for byte, since the report started next recognises its sorted
  // records by it.
  EXPECT_EQ(dir.read("SORTPARM.DAT"), request);
  // Nothing left beside it.
  EXPECT_EQ(snapshot(dir).size(), 2u);
}

TEST(Sorter, RequestsItCannotCarryOut) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string message;
  };
  auto request = [](std::string_view program, std::string_view file, float length) {
    return [=] { kit::write_bytes("SORTPARM.DAT", request_bytes(program, '1', file, length)); };
  };
  auto with_file = [](std::function<void()> first, std::string name, std::string bytes) {
    return [=] {
      first();
      kit::write_bytes(name, bytes);
    };
  };
  const std::string records = std::string(22, 'r');  // two records of 11
  const Case cases[] = {
      {"no request", [] {}, "SORT REQUEST SORTPARM.DAT IS MISSING"},
      {"a request cut short", [] { kit::write_bytes("SORTPARM.DAT", "RPT04     1DATA01.RDX"); },
       "SORT REQUEST IS INCOMPLETE"},
      {"an unknown program", with_file(request("RPT01", "DATA01.RDX", 11), "DATA01.RDX", records),
       "SORT REQUEST NAMES AN UNKNOWN PROGRAM"},
      {"a program name that is a path",
       with_file(request("../RPT04", "DATA01.RDX", 11), "DATA01.RDX", records),
       "SORT REQUEST NAMES AN UNKNOWN PROGRAM"},
      {"a department file", request("RPT04", "DATA01.DAT", 510),
       "SORT REQUEST NAMES AN UNKNOWN FILE"},
      {"a path", request("RPT04", "../DATA01.RDX", 11), "SORT REQUEST NAMES AN UNKNOWN FILE"},
      // A work file's name at the root: no file of the system's is ever named.
      {"an absolute path", request("RPT04", "/DATA01.RDX", 11),
       "SORT REQUEST NAMES AN UNKNOWN FILE"},
      {"length 0", with_file(request("RPT04", "DATA01.RDX", 0), "DATA01.RDX", records),
       "SORT REQUEST GIVES A WRONG RECORD LENGTH"},
      {"length 511", with_file(request("RPT04", "DATA01.RDX", 511), "DATA01.RDX", records),
       "SORT REQUEST GIVES A WRONG RECORD LENGTH"},
      {"length 10.5", with_file(request("RPT04", "DATA01.RDX", 10.5f), "DATA01.RDX", records),
       "SORT REQUEST GIVES A WRONG RECORD LENGTH"},
      {"a negative length", with_file(request("RPT04", "DATA01.RDX", -11), "DATA01.RDX", records),
       "SORT REQUEST GIVES A WRONG RECORD LENGTH"},
      {"a length that does not divide the file",
       with_file(request("RPT04", "DATA01.RDX", 11), "DATA01.RDX", records + "x"),
       "SORT FILE DATA01.RDX IS NOT WHOLE RECORDS"},
      {"a missing file", request("RPT04", "DATA01.RDX", 11), "SORT FILE DATA01.RDX IS MISSING"},
      {"a link under the work file's name",
       [=] {
         request("RPT04", "DATA01.RDX", 11)();
         fs::create_symlink("DATA01.IDX", "DATA01.RDX");
       },
       "SORT FILE DATA01.RDX IS NOT A REGULAR FILE"},
      {"a pipe under the work file's name",
       [=] {
         request("RPT04", "DATA01.RDX", 11)();
         mkfifo("DATA01.RDX", 0644);
       },
       "SORT FILE DATA01.RDX IS NOT A REGULAR FILE"},
      {"a directory under the work file's name",
       [=] {
         request("RPT04", "WORKDETL.DAT", 11)();
         fs::create_directory("WORKDETL.DAT");
       },
       "SORT FILE WORKDETL.DAT IS NOT A REGULAR FILE"},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    // Department files that must come through untouched, one record out of order.
    kit::write_bytes("DATA01.IDX",
                     "   20000002  "
                     "   10000001  ");
    kit::write_bytes("DATA01.DAT", std::string(510, 'b') + std::string(510, 'a'));
    c.setup();
    // The department files stay; the request and the work files go (a directory
    // under a work file's name cannot), and a temporary of a sort cut short too.
    auto after = snapshot(dir);
    after.erase("SORTPARM.DAT");
    for (const char* work : {"DATA01.RDX", "WORKDETL.DAT", "WORKDETL.RDX"})
      if (!fs::is_directory(fs::symlink_status(work))) after.erase(work);
    kit::write_bytes("WORKDETL.RDX.SORTING.trainrec-a1B2c3", "left");
    leftovers::age("WORKDETL.RDX.SORTING.trainrec-a1B2c3", 2);
    Rig rig;
    rig.type("X");
    EXPECT_EQ(rig.run(programs::sorter), "HRMENU") << c.what;
    EXPECT_EQ(rig.last_message(), c.message + " - PRESS ANY KEY") << c.what;
    EXPECT_EQ(rig.keys.left(), 0u) << c.what;
    EXPECT_FALSE(fs::exists("SORTPARM.DAT") || fs::is_symlink("SORTPARM.DAT")) << c.what;
    EXPECT_EQ(snapshot(dir), after) << c.what;
  }
}

TEST(Sorter, AMissingReportIsShownAndTheRequestAndWorkFilesRemoved) {
  kit::ScratchDir dir;
  kit::write_bytes("SORTPARM.DAT", request_bytes("RPT13", '1', "WORKDETL.RDX", 15));
  kit::write_bytes("WORKDETL.RDX", std::string(15, 'a'));
  // The request names only WORKDETL.RDX, yet this file must go as well: the clean-up takes all
  // work files, not just the sorted one.
  kit::write_bytes("WORKDETL.DAT", std::string(55, 'l'));
  Rig rig;
  rig.starter.missing = {"RPT13"};
  rig.type("X");
  EXPECT_EQ(rig.run(programs::sorter), "HRMENU");
  EXPECT_EQ(rig.last_message(), "PROGRAM RPT13 NOT FOUND - PRESS ANY KEY");
  // The sort itself can succeed here. It is the failed start of the report that leaves the sorted
  // records without a reader, so nothing is kept.
  EXPECT_EQ(snapshot(dir).size(), 0u);
}

// What an earlier sort stopped before its rename left goes before the sort,
// once its writer is gone and it is a day old; the names a person might use
// beside the work file, and another work file's temporaries, stay.
TEST(Sorter, OnlyTheTemporaryOfAGoneSortGoes) {
  kit::ScratchDir dir;
  kit::write_bytes("WORKDETL.DAT", "bac");
  auto table = leftovers::beside("WORKDETL.DAT.SORTING");
  table.push_back({"DATA01.RDX.SORTING.backup", leftovers::Kind::FILE, false, 2, false});
  table.push_back({"WORKDETL.RDX.SORTING.trainrec-Gone02", leftovers::Kind::FILE, false, 2, false});
  auto live = leftovers::plant(".", table);
  EXPECT_EQ(programs::sort_in_place("WORKDETL.DAT", 1), "");
  EXPECT_EQ(dir.read("WORKDETL.DAT"), "abc");
  leftovers::expect_swept(".", table);
}

TEST(Sorter, AFailureBeforeTheRenameLeavesTheOldFileWhole) {
  kit::ScratchDir dir;
  const std::string old =
      "b"
      "a"
      "c";
  kit::write_bytes("WORKDETL.DAT", old);
  std::string seen;
  // The function passed in is called between writing the temporary file and renaming it. Returning
  // false makes the sort fail at that point, where the old file is not yet replaced.
  std::string problem = programs::sort_in_place("WORKDETL.DAT", 1, [&] {
    // The sorted records are on disk under another name by now.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != "WORKDETL.DAT") seen = dir.read(e.path().filename().string());
    return false;
  });
  EXPECT_EQ(problem, "SORT FILE WORKDETL.DAT CANNOT BE WRITTEN");
  // Shows that the sorted records were complete on disk before the rename, so the name passes from
  // one whole file to the other.
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(dir.read("WORKDETL.DAT"), old);
  // Only the old file is left; the temporary one is removed by the failed sort itself, not by a
  // later run.
  EXPECT_EQ(snapshot(dir).size(), 1u);
}
