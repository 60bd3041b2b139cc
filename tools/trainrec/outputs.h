// The files trainrec writes: never over a department file, a file the suite
// writes or the command's own input, and never through a link.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_lock.h"
#include "records/sortreq.h"

namespace trainrec {

// The department's data files, which the suite only reads.
inline constexpr const char* DEPARTMENT_FILES[] = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX",
                                                   "DATA02.DAT", "DATA03.DAT", "DATA04.DAT",
                                                   "DATA05.DAT", "EODCTL.DAT"};

// The files the suite itself writes in the data directory: the printout, the
// hand-off file, the sort request, the work files of the reports that sort and
// the lock of a session.
inline constexpr auto SUITE_FILES = [] {
  std::array<const char*, 4 + records::WORK_FILE_NAMES.size()> names{
      "PRINTER.TXT", "HDRREC.DAT", records::SORT_REQUEST_FILE.data(), platform::SUITE_LOCK_FILE};
  for (std::size_t i = 0; i < records::WORK_FILE_NAMES.size(); ++i)
    names[4 + i] = records::WORK_FILE_NAMES[i];
  return names;
}();

// Why a command must not write the file output (a message naming the file), or an
// empty string when it may. data_dir is the department the command works on;
// inputs are the command's own input files besides those of data_dir.
std::string output_refusal(const std::filesystem::path& data_dir,
                           const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs = {});

// Why a file that a command writes by its own fixed name (the department files
// of demo) must not be replaced, or an empty string when it may: it may be
// absent, a link (the link is replaced, what it leads to is left alone) or a
// plain file of one name. A second name means the file is also something else,
// such as the same file in another department.
std::string replacement_refusal(const std::filesystem::path& file);

// Files written beside their names (.NAME.XXXXXX) and renamed into place only
// once every one is written, so that a full disk leaves each name whole or as it
// was, and a link standing at a name is replaced, not followed. What is not
// renamed is removed. Each call gives "cannot write NAME: the system's reason"
// when it fails, or an empty string.
class Outputs {
 public:
  Outputs() = default;
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs();
  std::string add(const std::filesystem::path& target, std::string_view bytes);
  std::string commit();

 private:
  struct Pending {
    std::filesystem::path target;
    std::string temporary;
  };
  std::vector<Pending> pending_;
};

// One file written as Outputs writes it.
std::string write_in_place(const std::filesystem::path& target, std::string_view bytes);

}  // namespace trainrec
