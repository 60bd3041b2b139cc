// What needs doing as iCalendar text.
#include "tools/desk/calendar.h"

#include <ctime>

namespace desk {

namespace {

// Writes a list of due items as one calendar text, line by line into a single string.
// calendar_text opens the calendar, then gives each dated item an event on its due date and one
// for each entry of REMINDER_DAYS, through add_event. Each line passes through add and so through
// folded_line, which sees to its length and its line end. Escaping is a separate, earlier step
// that callers take for free text only.
constexpr std::size_t LINE_OCTETS = 75;

// The department as a part of a UID: small letters, digits and dashes.
std::string uid_part(std::string_view name) {
  // A run of other characters becomes one dash, and none is left at either end: "Fire Dept. #2"
  // gives "fire-dept-2".
  std::string out;
  for (char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept)
      out += c;
    else if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "department" : out;
}

// The trailing Z says UTC, hence gmtime_r and not local time.
std::string now_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// "Certification FF II expires", "PHYSICAL falls due".
std::string headline(const DueItem& item) {
  const std::string what = item.level.empty() ? item.what : item.what + " " + item.level;
  return what + (item.kind == Kind::DATE ? " falls due" : " expires");
}

// Reads item.due, and for a DATE item also item.date, without a test, so it is only for items that
// have a due date.
std::string description(const DueItem& item) {
  std::string member = "ID " + std::to_string(item.id) + ", " + item.name;
  if (!item.shift.empty()) member += ", shift " + item.shift;
  if (!item.rank.empty()) member += ", rank " + item.rank;
  std::string about;
  if (item.kind == Kind::DATE)
    about = item.what + " last on " + iso_text(*item.date) + ", due again on " +
            iso_text(*item.due) + ".";
  else
    about = headline(item) + " on " + iso_text(*item.due) + ".";
  return member + ".\n" + about;
}

// The value goes out as given: free text must have been through escaped_text, while dates and
// fixed words need no escaping.
void add(std::string& out, std::string_view name, std::string_view value) {
  out += folded_line(std::string(name) + ":" + std::string(value));
}

void add_event(std::string& out, const std::string& uid, const std::string& stamp, const Date& day,
               const std::string& summary, const std::string& text, const std::string& category) {
  add(out, "BEGIN", "VEVENT");
  add(out, "UID", escaped_text(uid));
  add(out, "DTSTAMP", stamp);
  add(out, "DTSTART;VALUE=DATE", compact_text(day));
  // DTEND is the first day after the event, so an all-day event on 19850315 ends on 19850316.
  add(out, "DTEND;VALUE=DATE", compact_text(plus_days(day, 1)));
  add(out, "SUMMARY", escaped_text(summary));
  add(out, "DESCRIPTION", escaped_text(text));
  add(out, "CATEGORIES", escaped_text(category));
  // The event leaves the day free, so a due date does not show the reader as busy.
  add(out, "TRANSP", "TRANSPARENT");
  add(out, "END", "VEVENT");
}

}  // namespace

std::string escaped_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      // The CR of a CR LF pair is dropped and its LF writes the escape, so the pair gives one line
      // break and not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
      out += ' ';  // no other control character may stand in a text
    } else {
      out += c;
    }
  }
  return out;
}

std::string folded_line(std::string_view line) {
  std::string out;
  std::size_t room = LINE_OCTETS;
  while (line.size() > room) {
    // A line of 160 ASCII octets comes out as pieces of 75, 74 and 11; one of exactly 75 is not
    // cut.
    std::size_t cut = room;
    // Back to the start of the character the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = room;  // not UTF-8 there: cut where the room ends
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = LINE_OCTETS - 1;  // the blank that leads the line counts
  }
  out.append(line).append("\r\n");
  return out;
}

std::string department_name(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path full =
      std::filesystem::weakly_canonical(std::filesystem::absolute(dir), ec);
  // When the path cannot be resolved on disk, "." and ".." are still removed by text alone, so the
  // name stays usable.
  if (ec) full = std::filesystem::absolute(dir, ec).lexically_normal();
  while (full.has_relative_path() && full.filename().empty()) full = full.parent_path();
  // The root directory has no name of its own, and the fallback below serves for it.
  const std::string name = full.filename().string();
  return name.empty() ? "department" : name;
}

std::string calendar_text(const DueList& list, const CalendarOptions& options) {
  // Taken once, so all events of one calendar carry the same stamp.
  const std::string stamp = options.stamp.empty() ? now_stamp() : options.stamp;
  const std::string domain = uid_part(options.department) + ".trainrec";
  std::string out;
  add(out, "BEGIN", "VCALENDAR");
  add(out, "VERSION", "2.0");
  add(out, "PRODID", "-//trainrec//what needs doing//EN");
  add(out, "CALSCALE", "GREGORIAN");
  add(out, "METHOD", "PUBLISH");
  add(out, "X-WR-CALNAME", escaped_text("Training due: " + options.department));
  // The days in this text are written by hand and must be changed together with REMINDER_DAYS.
  add(out, "X-WR-CALDESC",
      escaped_text("What falls due in " + options.department +
                   ": certifications, EMS certifications and the dates that fall due again, "
                   "each with reminders 90, 30 and 7 days before."));
  for (const DueItem& item : list.items) {
    if (!item.due) continue;
    // Member 1042 with a certification due on 1985-03-15 gets "1042-cert-19850315". When the due
    // date changes, the UID changes too, and the item counts as a new event.
    const std::string uid =
        std::to_string(item.id) + "-" + item.key + "-" + compact_text(*item.due);
    const std::string who = item.name + " (" + std::to_string(item.id) + ")";
    const std::string text = description(item);
    add_event(out, uid + "@" + domain, stamp, *item.due, headline(item) + ": " + who, text,
              item.what);
    // For a due date of 1985-03-15 the reminders fall on 1984-12-15, 1985-02-13 and 1985-03-08.
    // Their UIDs keep the due date and add "-in-90" and so on, which keeps them apart from the
    // event itself. They are written even when their day has passed.
    for (int before : REMINDER_DAYS)
      add_event(out, uid + "-in-" + std::to_string(before) + "@" + domain, stamp,
                plus_days(*item.due, -before),
                "In " + std::to_string(before) + " days: " + headline(item) + ": " + who, text,
                "Reminder");
  }
  add(out, "END", "VCALENDAR");
  return out;
}

}  // namespace desk
