// The files trainrec writes: never over a department file, a file the suite
// writes or the command's own input, and never through a link.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trainrec {

// The department's data files, which the suite only reads.
inline constexpr const char* DEPARTMENT_FILES[] = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX",
                                                   "DATA02.DAT", "DATA03.DAT", "DATA04.DAT",
                                                   "DATA05.DAT", "EODCTL.DAT"};

// The files the suite itself writes in the data directory: the printout, the
// hand-off file, the sort request, the work files of the reports that sort and
// the lock of a session.
inline constexpr const char* SUITE_FILES[] = {"PRINTER.TXT",  "HDRREC.DAT",   "SORTPARM.DAT",
                                              "DATA01.RDX",   "WORKDETL.DAT", "WORKDETL.RDX",
                                              "TEMPDETL.DAT", "TESTDATE.DAT", "REPORTS.LCK"};

// Why a command must not write the file output (a message naming the file), or an
// empty string when it may. data_dir is the department the command works on;
// inputs are the command's own input files besides those of data_dir.
std::string output_refusal(const std::filesystem::path& data_dir,
                           const std::filesystem::path& output,
                           const std::vector<std::filesystem::path>& inputs = {});

// Writes the bytes to a new file beside target and renames it into place, so
// that target is either the whole of the bytes or as it was, and a link standing
// at target is replaced, not followed. The system's reason when it fails, or an
// empty string.
std::string write_in_place(const std::filesystem::path& target, std::string_view bytes);

}  // namespace trainrec
