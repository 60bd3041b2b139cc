// The department's list of what needs doing on a date.
#include "tools/desk/due.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "framework/console.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace desk {

namespace {

// A text of the files for the reader: UTF-8, the fill of blanks on the right off.
std::string shown(std::string_view bytes) {
  std::string s = text::cp437_to_utf8(bytes);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The same with the blanks on the left left off too.
std::string trimmed(std::string_view bytes) {
  std::string s = shown(bytes);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

Member member_of(const records::PersonRecord& p, std::size_t record) {
  Member m;
  m.record = record;
  m.id = static_cast<int>(p.id);
  m.name = shown(p.name);
  m.shift = shown(p.assignment);
  m.rank = shown(p.rank);
  m.cert_level = p.cert_level;
  m.cert_expires = p.cert_expires;
  m.ems_level = p.ems_level;
  m.ems_expires = p.ems_expires;
  m.manual_issued = p.manual_issued;
  m.mcs1_done = p.mcs1_done;
  m.mcs2_done = p.mcs2_done;
  m.dates = p.dates;
  return m;
}

void take_newest(std::optional<Date>& newest, const std::optional<Date>& d) {
  if (d && (!newest || *d > *newest)) newest = d;
}

// The dates of a member's record on which something was done.
void take_newest(std::optional<Date>& newest, const records::PersonRecord& p) {
  take_newest(newest, file_date(p.service_date));
  take_newest(newest, file_date(p.appointed_date));
  take_newest(newest, file_date(p.manual_date));
  for (float d : p.dates) take_newest(newest, number_date(d));
  take_newest(newest, number_date(p.degree_date));
}

bool open_file(const fs::path& dir, records::File which, records::RandomFile& file,
               std::string& problem) {
  const records::FileLayout& layout = records::layout_of(which);
  if (file.open((dir / layout.name).string(), layout.length, records::RandomFile::Reading::PLAIN))
    return true;
  if (problem.empty()) problem = "FILE " + std::string(layout.name) + " IS MISSING OR UNREADABLE";
  return false;
}

std::string file_name(const records::RandomFile& f) { return fs::path(f.name()).filename(); }

}  // namespace

Department department_of(const records::ParamsRecord& params) {
  Department d;
  for (std::size_t i = 0; i < d.captions.size(); ++i) d.captions[i] = trimmed(params.captions[i]);
  d.mcs1 = trimmed(params.mcs1);
  d.mcs2 = trimmed(params.mcs2);
  return d;
}

void add_member(Department& d, const records::PersonRecord& person, std::size_t record) {
  d.members.push_back(member_of(person, record));
  take_newest(d.newest, person);
}

Department read_department(const fs::path& dir, bool members) {
  records::RandomFile data00, data01, idx;
  std::string problem;
  open_file(dir, records::File::PARAMS, data00, problem);
  open_file(dir, records::File::PERSONNEL, data01, problem);
  open_file(dir, records::File::INDEX, idx, problem);
  if (!problem.empty()) {
    Department d;
    d.problem = problem;
    return d;
  }
  return read_department(data00, data01, idx, members);
}

Department read_department(const records::RandomFile& data00, const records::RandomFile& data01,
                           const records::RandomFile& idx, bool members) {
  Department d;
  for (const records::RandomFile* f : {&data00, &data01, &idx})
    if (!f->is_open()) {
      d.problem = "FILE " + file_name(*f) + " IS MISSING OR UNREADABLE";
      return d;
    }
  records::ParamsRecord params;
  if (records::read_params(data00, 1, params)) {
    d.problem = "RECORD 1 OF DATA00.DAT IS MISSING";
    return d;
  }
  d = department_of(params);

  // The members in index order, as the lists in ID order walk them; an entry past
  // the end of DATA01.DAT ends the walk, as it ends the lists.
  records::PersonRecord person;
  for (std::size_t e = 1; e <= idx.count(); ++e) {
    records::IndexEntry entry;
    if (!records::read_index(idx, e, entry)) break;
    if (records::read_person(data01, entry.record, person)) {
      d.notes.push_back("INDEX ENTRY " + std::to_string(e) + " NAMES RECORD " +
                        std::to_string(entry.record) + ", PAST THE END OF DATA01.DAT");
      break;
    }
    records::unpack_person(person);
    if (person.deleted()) continue;
    if (members)
      add_member(d, person, entry.record);
    else
      take_newest(d.newest, person);
  }
  if (idx.size_bytes() % records::INDEX_LENGTH != 0)
    d.notes.push_back("DATA01.IDX ENDS IN A PART ENTRY");
  for (const records::RandomFile* f : {&data00, &data01, &idx})
    if (f->changed() && d.problem.empty())
      d.problem = "FILE " + file_name(*f) + " CHANGED WHILE BEING READ";
  return d;
}

bool far_past(const Date& as_of, const std::optional<Date>& newest) {
  return newest && day_number(as_of) - day_number(*newest) > FAR_PAST_DAYS;
}

const char* state_words(State s) {
  switch (s) {
    case State::OVERDUE:
      return "overdue";
    case State::DUE_30:
      return "due within 30 days";
    case State::DUE_60:
      return "due within 60 days";
    case State::DUE_90:
      return "due within 90 days";
    case State::LATER:
      return "later";
    case State::UNDATED:
      break;
  }
  return "undated";
}

const char* state_key(State s) {
  switch (s) {
    case State::OVERDUE:
      return "overdue";
    case State::DUE_30:
      return "due30";
    case State::DUE_60:
      return "due60";
    case State::DUE_90:
      return "due90";
    case State::LATER:
      return "later";
    case State::UNDATED:
      break;
  }
  return "undated";
}

std::string span_words(long days) {
  const long a = days < 0 ? -days : days;
  if (a == 0) return "today";
  if (a == 1) return "1 day";
  if (a < 60) return std::to_string(a) + " days";
  if (a < 730) return std::to_string((a * 12 + 182) / 365) + " months";
  return std::to_string((a * 4 + 730) / 1461) + " years";
}

namespace {

State state_of(long days) {
  if (days < 0) return State::OVERDUE;
  if (days <= 30) return State::DUE_30;
  if (days <= 60) return State::DUE_60;
  if (days <= 90) return State::DUE_90;
  return State::LATER;
}

// The words of a dated item: an expiration "expired ... ago", a date that falls
// due "was due ... ago".
std::string when_words(Kind kind, long days) {
  const bool expires = kind == Kind::CERTIFICATION || kind == Kind::EMS;
  if (days < 0) return (expires ? "expired " : "was due ") + span_words(days) + " ago";
  if (days == 0) return expires ? "expires today" : "due today";
  return (expires ? "expires in " : "due in ") + span_words(days);
}

DueItem of_member(const Member& m) {
  DueItem item;
  item.record = m.record;
  item.id = m.id;
  item.name = m.name;
  item.shift = m.shift;
  item.rank = m.rank;
  return item;
}

// An item whose date is its due date (an expiration) or leads to it (a further
// date and its interval). A blank date or one that is not in the calendar leaves
// the item undated.
DueItem dated(const Member& m, Kind kind, std::string what, std::string key, std::string stored,
              std::optional<Date> date, int months, const Date& as_of) {
  DueItem item = of_member(m);
  item.kind = kind;
  item.what = std::move(what);
  item.key = std::move(key);
  item.stored = std::move(stored);
  item.date = date;
  if (!date) {
    const bool blank = item.stored.find_first_not_of(" 0") == std::string::npos;
    item.when = blank ? "no date on record" : "date " + item.stored + " cannot be read";
    return item;
  }
  item.due = months ? plus_months(*date, months) : *date;
  item.days = day_number(*item.due) - day_number(as_of);
  item.state = state_of(item.days);
  item.when = when_words(kind, item.days);
  return item;
}

DueItem undated(const Member& m, Kind kind, int number, std::string what, std::string key,
                std::string when) {
  DueItem item = of_member(m);
  item.kind = kind;
  item.number = number;
  item.what = std::move(what);
  item.key = std::move(key);
  item.when = std::move(when);
  return item;
}

}  // namespace

DueList due_list(const Department& department, const Date& as_of, const Settings& settings) {
  DueList list;
  list.as_of = as_of;
  for (const Member& m : department.members) {
    // The certification as the expiration list takes it: any date stored counts,
    // with a level or without; a level without a date is an item without one.
    if (m.cert_expires.find_first_not_of(' ') != std::string::npos ||
        m.cert_level.find_first_not_of(' ') != std::string::npos) {
      DueItem item = dated(m, Kind::CERTIFICATION, "Certification", "cert", shown(m.cert_expires),
                           file_date(m.cert_expires), 0, as_of);
      item.level = trimmed(m.cert_level);
      list.items.push_back(std::move(item));
    }
    // The EMS certification only of a member who holds an EMS level, as the EMS list.
    if (records::holds_ems_level(m.ems_level)) {
      DueItem item = dated(m, Kind::EMS, "EMS certification", "ems", shown(m.ems_expires),
                           file_date(m.ems_expires), 0, as_of);
      item.level = trimmed(m.ems_level);
      list.items.push_back(std::move(item));
    }
    for (std::size_t i = 0; i < m.dates.size(); ++i) {
      const int months = settings.due_months[i];
      if (months == 0) continue;
      const int n = static_cast<int>(i + 1);
      const float v = m.dates[i];
      DueItem item =
          dated(m, Kind::DATE, department.captions[i], "date" + std::to_string(n),
                v > 0 ? framework::zero_pad(v, 6) : std::string(), number_date(v), months, as_of);
      item.number = n;
      list.items.push_back(std::move(item));
    }
    // The manual and the evaluations as their check lists find them: anything
    // but a capital Y is not issued, not done.
    if (m.manual_issued != "Y")
      list.items.push_back(undated(m, Kind::MANUAL, 0, "Manual", "manual", "not issued"));
    if (m.mcs1_done != "Y")
      list.items.push_back(
          undated(m, Kind::MCS, 1, "MCS evaluation " + department.mcs1, "mcs1", "not done"));
    if (m.mcs2_done != "Y")
      list.items.push_back(
          undated(m, Kind::MCS, 2, "MCS evaluation " + department.mcs2, "mcs2", "not done"));
  }
  // Dated items by due date, which puts the longest overdue first; the undated
  // ones after them. The member's walk keeps ties in item order.
  auto order = [](const DueItem& i) {
    return std::make_tuple(!i.due, i.due.value_or(Date{}), std::cref(i.name), i.id);
  };
  std::stable_sort(list.items.begin(), list.items.end(),
                   [&](const DueItem& a, const DueItem& b) { return order(a) < order(b); });
  for (const DueItem& item : list.items) ++list.counts[static_cast<std::size_t>(item.state)];
  return list;
}

}  // namespace desk
