// What may stand beside a name the suite writes, planted for the tests of the
// sweep of leftovers: the names a person might give a file there (a backup, a
// directory of notes), and temporaries of the suite left by a gone writer or
// held by a live one. Only a gone writer's temporary of the kind the writer
// makes, a day old, may go.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/kit/kit.h"

namespace leftovers {

namespace fs = std::filesystem;

// Sets the time of path's last change days back: a directory's files first,
// then the directory itself.
inline void age(const fs::path& path, int days) {
  const std::time_t then = std::time(nullptr) - days * 24 * 60 * 60;
  const timespec times[2] = {{then, 0}, {then, 0}};
  if (fs::is_directory(fs::symlink_status(path)))
    for (const auto& e : fs::recursive_directory_iterator(path))
      ::utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A live writer: this process holds the lock of path as long as the object lives.
class Writer {
 public:
  explicit Writer(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { ::close(fd_); }

 private:
  int fd_;
};

enum class Kind {
  FILE,               // a plain file of one name
  SECOND_NAME,        // a plain file that has another name too
  LINK,               // a symbolic link to a file
  DIRECTORY_OF_CSV,   // a directory holding members.csv alone, as an export makes
  DIRECTORY_OF_NOTES  // a directory holding sub/notes.txt
};

struct Planted {
  std::string name;
  Kind kind;
  bool live;  // a writer holds its lock
  int days;   // how long ago it was last changed
  bool goes;
};

// The table beside the temporaries of stem (".x.pdf" for trainrec's x.pdf,
// "HDRREC.DAT" for the hand-off): the names a person might use, each unlocked and
// two days old, so that only its name or its kind keeps it; the kinds a writer
// never makes under a temporary's name; and the real leftovers of a gone writer
// and of a live one. directories: the writer makes a directory of CSV files.
inline std::vector<Planted> beside(const std::string& stem, bool directories = false) {
  std::vector<Planted> table = {
      {stem + ".backup", directories ? Kind::DIRECTORY_OF_NOTES : Kind::FILE, false, 2, false},
      {stem + ".save", directories ? Kind::FILE : Kind::DIRECTORY_OF_NOTES, false, 2, false},
      {stem + ".myfile", Kind::FILE, false, 2, false},
      {stem + ".Xy12Ab", Kind::FILE, false, 2, false},  // six letters, but no tag
      {stem + ".trainrec-Xy12A", Kind::FILE, false, 2, false},
      {stem + ".trainrec-Xy12Ab7", Kind::FILE, false, 2, false},
      {stem + ".TRAINREC-Xy12Ab", Kind::FILE, false, 2, false},
      {stem + ".trainrec-Xy_2Ab", Kind::FILE, false, 2, false},
      {stem + ".trainrec-Notes1", Kind::DIRECTORY_OF_NOTES, false, 2, false},
      {stem + ".trainrec-Link01", Kind::LINK, false, 2, false},
      {stem + ".trainrec-Twice1", Kind::SECOND_NAME, false, 2, false},
      {stem + ".trainrec-Gone01", Kind::FILE, false, 2, true},
      {stem + ".trainrec-Live01", Kind::FILE, true, 2, false},
      {stem + ".trainrec-Fresh1", Kind::FILE, false, 0, false},
  };
  table.push_back({stem + ".trainrec-Csv001", Kind::DIRECTORY_OF_CSV, false, 2, directories});
  if (directories) {
    table.push_back({stem + ".trainrec-Csv002", Kind::DIRECTORY_OF_CSV, true, 2, false});
    table.push_back({stem + ".trainrec-Csv003", Kind::DIRECTORY_OF_CSV, false, 0, false});
  }
  return table;
}

// Plants the table in dir; the live writers are held until the result goes.
inline std::vector<std::unique_ptr<Writer>> plant(const fs::path& dir,
                                                  const std::vector<Planted>& table) {
  std::vector<std::unique_ptr<Writer>> writers;
  for (const Planted& p : table) {
    const fs::path at = dir / p.name;
    switch (p.kind) {
      case Kind::FILE:
        kit::write_bytes(at, "half");
        break;
      case Kind::SECOND_NAME:
        kit::write_bytes(at, "half");
        fs::create_hard_link(at, dir / (p.name + "-second"));
        break;
      case Kind::LINK:
        kit::write_bytes(dir / (p.name + "-target"), "kept");
        age(dir / (p.name + "-target"), p.days);
        fs::create_symlink(p.name + "-target", at);
        break;
      case Kind::DIRECTORY_OF_CSV:
        fs::create_directory(at);
        kit::write_bytes(at / "members.csv", "id\r\n");
        break;
      case Kind::DIRECTORY_OF_NOTES:
        fs::create_directories(at / "sub");
        kit::write_bytes(at / "sub" / "notes.txt", "n\n");
        break;
    }
    age(at, p.days);
    if (p.live) writers.push_back(std::make_unique<Writer>(at));
  }
  return writers;
}

// Whether what the table says goes is gone, and everything else is as planted.
inline void expect_swept(const fs::path& dir, const std::vector<Planted>& table) {
  for (const Planted& p : table) {
    const fs::path at = dir / p.name;
    EXPECT_EQ(fs::exists(fs::symlink_status(at)), !p.goes) << at;
    if (p.goes) continue;
    switch (p.kind) {
      case Kind::FILE:
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << at;
        break;
      case Kind::SECOND_NAME:
        EXPECT_EQ(fs::hard_link_count(dir / (p.name + "-second")), 2u) << at;
        break;
      case Kind::LINK:
        EXPECT_TRUE(fs::is_symlink(at)) << at;
        EXPECT_TRUE(fs::exists(dir / (p.name + "-target"))) << at;
        break;
      case Kind::DIRECTORY_OF_CSV:
        EXPECT_TRUE(fs::exists(at / "members.csv")) << at;
        break;
      case Kind::DIRECTORY_OF_NOTES:
        EXPECT_TRUE(fs::exists(at / "sub" / "notes.txt")) << at;
        break;
    }
  }
}

}  // namespace leftovers
