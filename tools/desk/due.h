// What needs doing in a department on a date: one list, a row a member and an
// item (the certification, the EMS certification, each further date that falls
// due, the manual not issued, an MCS evaluation not done), with the item's
// date, its due date, its state and how long ago or how soon in words.
//
// The members are those of DATA01.IDX in ID order, deleted ones left out, as the
// check lists leave them out; the certification counts as the expiration list
// finds it (any date, with a level or without) and the EMS certification as the
// EMS list finds it (only with an EMS level). Nothing private is read into it:
// a row holds the ID, the name, the shift and the rank and no other field of the
// member.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/files.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/desk/dates.h"
#include "tools/desk/settings.h"

namespace desk {

// A member's fields that the list looks at, as the files hold them.
struct Member {
  std::size_t record = 0;  // in DATA01.DAT
  int id = 0;
  std::string name, shift, rank;  // UTF-8, the blanks on the right left off
  std::string cert_level, cert_expires, ems_level, ems_expires;  // as stored
  std::string manual_issued, mcs1_done, mcs2_done;               // as stored
  std::array<float, 8> dates{};                                  // MMDDYY as numbers
};

// The department as the list reads it.
struct Department {
  // Why the list cannot be made (a file missing or damaged), in words; empty when
  // the department was read.
  std::string problem;
  std::vector<std::string> notes;       // damage passed over
  std::array<std::string, 8> captions;  // of the further dates: UTF-8, trimmed
  std::string mcs1, mcs2;               // the names of the two evaluations
  std::vector<Member> members;          // listed ones, in index order
  // The newest date on which something was done in the listed members' records:
  // entered service, appointed, the manual issued, a further date, a degree.
  // The expiration dates, which lie ahead by nature, do not count.
  std::optional<Date> newest;
};

// Reads DATA00.DAT, DATA01.DAT and DATA01.IDX of dir. The files are read whole
// (not mapped), so that threads may read departments at the same time. Without
// members, the members are walked for the newest date and not kept.
Department read_department(const std::filesystem::path& dir, bool members = true);
// The same over files the caller holds open.
Department read_department(const records::RandomFile& data00, const records::RandomFile& data01,
                           const records::RandomFile& idx, bool members = true);

// The department as the list reads it, made by a reader of its own: the
// captions and the evaluations of DATA00.DAT, without members; and a member of
// DATA01.DAT record `record` added to it (the caller passes deleted members
// over, as read_department does, or keeps the one member of a member's page).
Department department_of(const records::ParamsRecord& params);
void add_member(Department& d, const records::PersonRecord& person, std::size_t record);

// An as-of date more than this many days after the department's newest date is
// far past it: a page says so and offers that date instead.
inline constexpr long FAR_PAST_DAYS = 365;
bool far_past(const Date& as_of, const std::optional<Date>& newest);

// Where an item stands on the as-of date, in the list's order.
enum class State { OVERDUE, DUE_30, DUE_60, DUE_90, LATER, UNDATED };
inline constexpr std::size_t STATE_COUNT = 6;
// "overdue", "due within 30 days", "due within 60 days", "due within 90 days",
// "later", "undated".
const char* state_words(State s);
// A short key for an address or a style: "overdue", "due30", "due60", "due90",
// "later", "undated".
const char* state_key(State s);

enum class Kind { CERTIFICATION, EMS, DATE, MANUAL, MCS };

struct DueItem {
  // The member.
  std::size_t record = 0;
  int id = 0;
  std::string name, shift, rank;
  // The item.
  Kind kind = Kind::CERTIFICATION;
  int number = 0;            // the further date 1..8, the evaluation 1 or 2; else 0
  std::string what;          // "Certification", "EMS certification", the date's caption,
                             // "Manual", "MCS evaluation ENG"
  std::string level;         // of a certification or EMS certification, as stored, trimmed
  std::string key;           // stable within a member: "cert", "ems", "date3", "manual", "mcs2"
  std::string stored;        // the date as the file holds it (MMDDYY)
  std::optional<Date> date;  // the expiration date, or the day a further date was done
  std::optional<Date> due;   // when it falls due; none for an undated item
  State state = State::UNDATED;
  long days = 0;     // from the as-of date to the due date; negative when overdue
  std::string when;  // "expired 12 days ago", "due in 3 months", "not issued"
};

// The list: overdue items first (the longest overdue first), then every item by
// its due date (within 30, 60, 90 days, later), then the undated ones: the
// manual not issued, MCS evaluations not done, and items whose date is blank or
// no date of the calendar. Undated items need doing but have passed no deadline,
// so they stand after all that has one rather than among it; their own count
// leads to them. Items of one due date go by name, ID, then item.
struct DueList {
  Date as_of;
  std::vector<DueItem> items;
  std::array<std::size_t, STATE_COUNT> counts{};  // by State
};
DueList due_list(const Department& department, const Date& as_of, const Settings& settings);

// How long ago or how soon, in words: "today", "1 day", "12 days", "3 months",
// "41 years".
std::string span_words(long days);

}  // namespace desk
