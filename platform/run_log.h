// The log of report runs that the printer keeps beside PRINTER.TXT: one line a
// run, with where in the printout its bytes begin and what it was for, so that the
// commands that show the printout find each run as it was printed. The printout
// itself keeps the bytes a printer gets, and nothing else.
//
// A line is fields of NAME=VALUE separated by tabs and ended by a line feed:
//
//   at=48213  check=32:5f0e13a2  program=RPT12  date=03-15-85
//   printed=2026-12-25 08:14:03  member=107  name=SMITH, JOHN
//
// at is the offset in PRINTER.TXT of the run's first byte; check is the count of
// bytes from there (up to RUN_CHECKED) and their run_check, which tells a log
// that belongs to another printout (one cut, replaced or begun anew) from its
// own. What a run was for is asked on its entry screen: the month, the range of
// dates, the evaluation, all members or one member (ID number and name); a
// field not asked is left out. Values never hold a tab or a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// The log beside PRINTER.TXT, in the same directory.
inline constexpr const char* RUN_LOG_FILE = "PRINTER.LOG";

// What a report run is for, as its entry screen asked it; each empty (false) when
// the report did not ask it.
struct RunFor {
  std::string month{};       // the month chosen, "03"
  std::string from{}, to{};  // a range of dates, "03-15-85"
  std::string evaluation{};  // the name of the MCS evaluation listed
  bool all_members = false;
  std::string member_id{}, member_name{};  // one member: "107", "SMITH, JOHN"
  bool operator==(const RunFor&) const = default;
};

// A report run as the printer notes it when it begins.
struct RunNote {
  std::string program{};  // "RPT12"
  std::string date{};     // the report date as the report prints it, "03-15-85"
  RunFor what{};
  bool operator==(const RunNote&) const = default;
};

// A line of the log read back.
struct LoggedRun {
  std::uint64_t at = 0;     // of the run's first byte in the printout
  std::size_t checked = 0;  // bytes from there that check is of
  std::uint32_t check = 0;  // run_check of them
  std::string printed;      // local time, "2026-12-25 08:14:03"
  RunNote note;
};

// At most this many of a run's first bytes are checked.
inline constexpr std::size_t RUN_CHECKED = 32;

// The check of a run's first bytes (32-bit FNV-1a), or of bytes that follow
// those that gave the check from.
inline constexpr std::uint32_t RUN_CHECK_START = 2166136261u;
std::uint32_t run_check(std::string_view bytes, std::uint32_t from = RUN_CHECK_START);

// The fields of a run's line after those of where it begins, with its line
// feed: the program, the date, the time printed (local) and what it was for.
std::string run_line_fields(const RunNote& note, std::time_t printed);

// The room the first fields of a line take at most ("at=...\tcheck=...\t").
inline constexpr std::size_t RUN_LINE_START = 48;
// Writes the fields of where a run begins into out (RUN_LINE_START bytes of
// room) and returns their length. Safe in a signal handler.
std::size_t format_run_start(char* out, std::uint64_t at, std::size_t checked, std::uint32_t check);

// Reads a line of the log without its line feed; false when it is not one (a
// line cut short, a field missing or not a number). With where_only, of the
// fields only where the run begins and its check are read (the same lines are
// taken), for a pass that looks for nothing else.
bool parse_run_line(std::string_view line, LoggedRun& run, bool where_only = false);

}  // namespace platform
