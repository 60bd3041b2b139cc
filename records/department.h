// The department in a directory: its files opened together, each with its record
// length, what is wrong with their lengths, and the files named in another case
// of letters, which the programs do not open.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"
#include "records/layout.h"

namespace records {

// What trainrec import keeps in the department's directory: while it puts new
// files in place of the department's, the journal naming them (the department is
// half the old one and half the new one until the journal is gone, so a program
// that finds it reads nothing); and the files it replaced, a directory an import
// under the backup directory.
inline constexpr std::string_view IMPORT_JOURNAL = "IMPORT.JNL";
inline constexpr std::string_view IMPORT_BACKUP = "IMPORT.BAK";
// What a program of the suite shows on row 24 when it finds the journal.
inline constexpr std::string_view IMPORT_CUT_SHORT =
    "AN IMPORT WAS CUT SHORT - RUN TRAINREC CHECK - PRESS ANY KEY";
// Whether dir holds the journal of an import (a name of any kind counts).
bool import_journal_in(const std::filesystem::path& dir);

// Whether two names of files are the same to a system that does not tell
// capitals from small letters.
bool same_name(std::string_view a, std::string_view b);

// A file of the directory whose name differs from a department file's only in
// the case of its letters (data01.dat, Data01.Dat), as a copy off a disk of an
// older system or out of an archive often names it.
struct Misnamed {
  std::string name;         // as it stands
  std::string_view needed;  // the name the suite opens it by
  bool needed_too;          // a file of the needed name stands beside it
};
// The misnamed files of dir, by the file they would be (in the order of the
// names) and then by name; none when the file system takes both names for one
// file. Of the department files unless names are given.
std::vector<Misnamed> misnamed_files(const std::filesystem::path& dir);
std::vector<Misnamed> misnamed_files(const std::filesystem::path& dir,
                                     const std::vector<std::string_view>& names);

// One file of the department as it was opened.
struct DepartmentFile {
  RandomFile file;
  bool present = false;        // opened and read; a missing or unreadable file is not
  std::size_t part_bytes = 0;  // the bytes after its last whole record
};

// Every file of the department, opened read-only as RandomFile::open opens them
// (never created, never waited on).
struct Department {
  std::filesystem::path dir;
  std::array<DepartmentFile, FILE_COUNT> files;
  std::vector<Misnamed> misnamed;

  DepartmentFile& operator[](File f) { return files[static_cast<std::size_t>(f)]; }
  const DepartmentFile& operator[](File f) const { return files[static_cast<std::size_t>(f)]; }
  const RandomFile& file(File f) const { return (*this)[f].file; }
  bool present(File f) const { return (*this)[f].present; }
  // The first file, in the order of the files, that changed while it was read
  // (RandomFile::changed); false when none did.
  bool changed_file(File& f) const;
};

// Opens the department in dir: every file, each with its record length, the part
// record at the end of each found, and the misnamed files listed.
Department open_department(const std::filesystem::path& dir,
                           RandomFile::Reading reading = RandomFile::Reading::MAPPED);

}  // namespace records
