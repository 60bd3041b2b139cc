// The list of what needs doing as a calendar (iCalendar, RFC 5545), for a
// calendar program to subscribe to or import: every item with a due date as an
// all-day event on that date, and beside it an all-day reminder 90, 30 and 7
// days before (as events of their own: calendar programs leave the alarms of a
// subscribed calendar out). A new copy updates the events of the last one, as
// every event keeps its UID from the department, the member, the item and its
// date. Undated items have no place in a calendar.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/desk/due.h"

namespace desk {

inline constexpr const char* CALENDAR_TYPE = "text/calendar; charset=utf-8";
inline constexpr std::array<int, 3> REMINDER_DAYS = {90, 30, 7};

struct CalendarOptions {
  std::string department;  // as the pages name it (UTF-8): the calendar's name, the UIDs
  std::string stamp;       // DTSTAMP, UTC as 19850315T120000Z; the time of making when empty
};

// The name of the department in dir for its calendar: the directory's own name
// ("demo" for demo/, ./demo and the absolute path alike), so that every copy of
// the calendar gives an event the same UID.
std::string department_name(const std::filesystem::path& dir);

// The calendar of the list's dated items, lines ended by CR LF.
std::string calendar_text(const DueList& list, const CalendarOptions& options);

// The pieces, for the tests.

// A text value with backslash, semicolon, comma and line ends escaped.
std::string escaped_text(std::string_view text);
// One content line as the file holds it: cut into lines of at most 75 octets,
// never inside a UTF-8 character, each further line led by a blank; CR LF after each.
std::string folded_line(std::string_view line);

}  // namespace desk
