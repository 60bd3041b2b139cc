// The suite's temporaries: their names, the lock a writer holds on one, and the
// sweep that removes only what a gone writer left.
#include "platform/temporaries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "leftovers.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;

bool is_csv(std::string_view name) { return name == "members.csv"; }

// Every kind of thing beside the temporaries of a stem, swept for files alone
// and for files and directories of CSV files; beside them the temporaries of
// another stem, which stay, and a named pipe under a temporary's name, which is
// never opened.
TEST(Temporaries, OnlyAGoneWritersLeftoverOfItsKindGoes) {
  for (bool directories : {false, true}) {
    SCOPED_TRACE(directories ? "files and directories" : "files");
    kit::ScratchDir dir;
    const auto table = leftovers::beside("S", directories);
    const auto others = leftovers::beside("T");
    auto writers = leftovers::plant(".", table);
    auto other_writers = leftovers::plant(".", others);
    ASSERT_EQ(::mkfifo("S.trainrec-Pipe01", 0600), 0);
    leftovers::age("S.trainrec-Pipe01", 2);
    platform::remove_leftovers(
        {}, [](std::string_view stem) { return stem == "S"; },
        directories ? is_csv : std::function<bool(std::string_view)>{});
    leftovers::expect_swept(".", table);
    for (const leftovers::Planted& p : others) EXPECT_TRUE(fs::exists(fs::symlink_status(p.name)));
    EXPECT_TRUE(fs::is_fifo("S.trainrec-Pipe01"));
  }
}

// A temporary made is locked while its descriptor is open: even a day old it
// stays until its writer lets it go. Its name is the stem's, and the sweep
// reaches into a directory other than the current one.
TEST(Temporaries, AMadeTemporaryIsLockedUntilItsWriterLetsItGo) {
  kit::ScratchDir dir;
  fs::create_directory("out");
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "a file");
    std::string name = "out/" + platform::temporary_pattern(".x.csv");
    const int fd = directory ? platform::make_temporary_directory(name.data())
                             : platform::make_temporary_file(name.data());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::temporary_stem(fs::path(name).filename().string()), ".x.csv");
    leftovers::age(name, 2);
    auto sweep = [] {
      platform::remove_leftovers(
          "out", [](std::string_view stem) { return stem == ".x.csv"; }, is_csv);
    };
    sweep();
    EXPECT_TRUE(fs::exists(name));
    ::close(fd);
    sweep();
    EXPECT_FALSE(fs::exists(name));
  }
}

}  // namespace
