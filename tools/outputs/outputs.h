// The files trainrec writes: never over a department file, a file the suite
// writes or the command's own input, never by one of their names in any
// directory, and never over anything but a plain file of one name.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_log.h"
#include "platform/suite_lock.h"
#include "records/department.h"
#include "records/sortreq.h"

namespace trainrec {

// The files the suite itself writes in the data directory: the printout and the
// log of its runs, the hand-off file, the sort request, the work files of the
// reports that sort, the lock of a session, and the journal of an import and the
// directory of the files it replaced.
inline constexpr auto SUITE_FILES = [] {
  std::array<const char*, 7 + records::WORK_FILE_NAMES.size()> names{
      "PRINTER.TXT",
      platform::RUN_LOG_FILE,
      "HDRREC.DAT",
      records::SORT_REQUEST_FILE.data(),
      platform::SUITE_LOCK_FILE,
      records::IMPORT_JOURNAL.data(),
      records::IMPORT_BACKUP.data()};
  for (std::size_t i = 0; i < records::WORK_FILE_NAMES.size(); ++i)
    names[7 + i] = records::WORK_FILE_NAMES[i];
  return names;
}();

// What a command writes at a name.
enum class Writes {
  OUTPUT,            // a file the user named or the command names (a PDF, a database)
  EXPORT_DIRECTORY,  // a directory of CSV files, which may replace an earlier one
  DEPARTMENT_FILE,   // a department file of trainrec demo, under its own name
};

// The one check of every file trainrec writes: why the command must not write
// output (a message naming the file and the reason, ending "; nothing written"),
// or an empty string when it may. data_dir is the department the command works
// on, inputs the command's own input files besides those of data_dir.
//
// Refused: a name of a department file, of a file the suite writes or of
// trainrec's settings file (trainrec.toml, which trainrec only reads), in any
// directory, in any case of letters and with any dots or blanks (any white
// space: a TAB, a no-break space) after it (a network share may take
// "DATA01.DAT." for DATA01.DAT), except for a department file of demo; anything
// at the name but a plain file of one name or a link to one (the link is
// replaced, never followed), or a directory of an earlier export for
// EXPORT_DIRECTORY; another name of a file of data_dir or an input.
std::string output_refusal(const std::filesystem::path& data_dir,
                           const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs = {},
                           Writes writes = Writes::OUTPUT);

// "-" as an output: standard output.
inline bool is_standard_output(const std::filesystem::path& output) { return output == "-"; }

// Writes bytes whole to standard output, refusing a terminal (a PDF or a
// database is no text); the message, or an empty string.
std::string write_standard_output(std::string_view bytes);

// What a command of trainrec left beside a name it writes
// (.NAME.trainrec-XXXXXX) is removed by the next one that writes in dir, once
// no writer holds it and it is a day old (platform::remove_leftovers); a
// directory only where holds is given and it holds nothing but files holds()
// accepts. of(NAME) tells the names whose leftovers these are.
void remove_leftovers(const std::filesystem::path& dir,
                      const std::function<bool(std::string_view name)>& of,
                      const std::function<bool(std::string_view file)>& holds = {});
// The leftovers of target's own name.
void remove_leftovers_of(const std::filesystem::path& target,
                         const std::function<bool(std::string_view file)>& holds = {});

// A file or directory made beside a name (.NAME.trainrec-XXXXXX), locked while
// its writer lives, and removed when the writer is stopped by a signal it can
// catch (SIGTERM, SIGINT, SIGHUP) or lets it go unfinished. At most a few are
// held at once.
class Beside {
 public:
  Beside() = default;
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside();
  // Makes a file beside target, after the leftovers of target's name; the
  // system's error number, or 0. fd() is the file, open for writing.
  int make_file(const std::filesystem::path& target);
  // Makes a directory beside target for files that holds() accepts, which tells
  // a leftover directory of target's name from anyone else's; fd() is the
  // directory.
  int make_directory(const std::filesystem::path& target,
                     const std::function<bool(std::string_view file)>& holds);
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // The file was renamed away from path(): nothing to remove.
  void renamed();

 private:
  int make(const std::filesystem::path& target,
           const std::function<bool(std::string_view file)>& holds);
  std::string path_;
  int fd_ = -1;
  int slot_ = -1;
};

// Files written beside their names (.NAME.trainrec-XXXXXX) and renamed into place only
// once every one is written, so that a full disk leaves each name whole or as it
// was, and a link standing at a name is replaced, not followed. What is not
// renamed is removed, on a signal too. Each call gives "cannot write NAME: the
// system's reason" when it fails, or an empty string.
class Outputs {
 public:
  Outputs() = default;
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  std::string add(const std::filesystem::path& target, std::string_view bytes);
  // replace false: a name taken meanwhile is kept, and told as existing.
  std::string commit(bool replace = true);

 private:
  struct Pending {
    std::filesystem::path target;
    std::unique_ptr<Beside> made;
  };
  std::vector<Pending> pending_;
};

// One file written as Outputs writes it.
std::string write_in_place(const std::filesystem::path& target, std::string_view bytes);

}  // namespace trainrec
