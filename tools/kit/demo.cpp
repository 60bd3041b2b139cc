// The made-up department of trainrec demo: members, their activity, rates and
// achievement dates drawn with dice of our own, then shaped so that every report
// has something telling to print.
#include "tools/kit/demo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/person.h"

namespace trainrec {

namespace {

// A small generator of our own, so that the same seed gives the same department
// on every machine and library.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

const char* const LAST_NAMES[] = {
    "ADAMS",   "BAKER",   "CARTER",  "DAVIS",     "EVANS",  "FISHER",   "GARCIA",
    "HARRIS",  "IVERSON", "JOHNSON", "KELLY",     "LOPEZ",  "MILLER",   "NELSON",
    "OBRIEN",  "PARKER",  "QUINN",   "ROBERTS",   "SMITH",  "TURNER",   "UNDERWOOD",
    "VAUGHN",  "WALKER",  "YOUNG",   "ZIMMERMAN", "MURPHY", "KOWALSKI", "NOVAK",
    "SCHMIDT", "OLSEN",   "BRENNAN", "DELGADO",   "FORD",   "HAYES",    "MORGAN"};
const char* const FIRST_NAMES[] = {
    "JOHN",   "MARY",  "ROBERT",  "LINDA", "JAMES",  "SUSAN",  "MICHAEL", "KAREN", "DAVID", "NANCY",
    "THOMAS", "CAROL", "RICHARD", "DONNA", "JOSEPH", "SHARON", "PAUL",    "RUTH",  "MARK",  "ANN",
    "DANIEL", "JANET", "GEORGE",  "PEGGY", "KEVIN",  "LAURA",  "FRANK",   "DEBRA"};
const char* const STREETS[] = {"ELM",    "OAK",      "MAPLE",  "PINE",    "CEDAR",    "WALNUT",
                               "MAIN",   "CHURCH",   "HIGH",   "LAKE",    "RIVER",    "PARK",
                               "WILLOW", "CHESTNUT", "SPRING", "HICKORY", "FRANKLIN", "LINCOLN"};
const char* const STREET_KINDS[] = {"ST", "AVE", "RD", "DR", "LN", "CT", "BLVD"};
struct Place {
  const char* city;
  const char* state;
  long zip;
  long area;
};
const Place PLACES[] = {{"SPRINGFIELD", "IL", 62704, 217}, {"OAK PARK", "IL", 60302, 708},
                        {"RIVERDALE", "IL", 60827, 708},   {"LAKE FOREST", "IL", 60045, 847},
                        {"MAPLE GROVE", "MN", 55369, 763}, {"HAMMOND", "IN", 46320, 219},
                        {"CENTERVILLE", "OH", 45459, 937}, {"BELLEVILLE", "IL", 62220, 618}};
const char* const SHIFTS[] = {"A", "B", "C", "D"};
const char* const RANKS[] = {"FF", "FF", "FF", "FF", "ENG", "ENG", "LT", "LT", "CAPT", "BC"};
const char* const EYES[] = {"BRN", "BLU", "GRN", "HAZ", "GRY"};
const char* const HAIR[] = {"BLK", "BRN", "BLN", "RED", "GRY", "BAL"};
const char* const RACES[] = {"W", "B", "H", "A", "I"};
const char* const RELIGIONS[] = {"", "PROT", "CATH", "JEW", "OTH"};
const char* const MARKS[] = {
    "", "", "", "SCAR LEFT HAND", "TATTOO RIGHT ARM", "MOLE ON CHIN", "SCAR FOREHEAD"};
const char* const CERT_LEVELS[] = {"", "FF I", "FF II", "FF II", "FF III", "FO I", "FO II"};
const char* const EMS_LEVELS[] = {"", "", "FR", "EMT", "EMT", "EMT", "PAR"};
const char* const PAST_DEPARTMENTS[] = {"",
                                        "",
                                        "",
                                        "OAK PARK FD 1970-1975",
                                        "US AIR FORCE CRASH RESCUE 1966-1970",
                                        "RIVERDALE VOL FD",
                                        "COUNTY FIRE DIST 4 1978-1981"};
const char* const DEGREES[] = {"AAS", "BS", "AA", "BA"};
const char* const COLLEGES[] = {"STATE COLLEGE", "COMMUNITY COLLEGE", "STATE UNIVERSITY",
                                "FIRE ACADEMY"};
const char* const SKILLS[] = {"",
                              "SCUBA DIVING",
                              "CARPENTRY, ELECTRICAL",
                              "SPANISH SPEAKER",
                              "HAM RADIO, FIRST AID INSTRUCTOR",
                              "HEAVY EQUIPMENT OPERATOR",
                              "WOODWORKING AND FISHING"};
const char* const GOALS[] = {"",
                             "PROMOTION TO LIEUTENANT",
                             "FIRE OFFICER III",
                             "PARAMEDIC CERTIFICATION",
                             "FIRE INSPECTOR",
                             "TRAINING OFFICER"};
const char* const PREFERRED[] = {
    "", "ENGINE COMPANY", "TRUCK COMPANY", "RESCUE SQUAD", "AMBULANCE", "FIRE PREVENTION BUREAU"};
const char* const TIME_LOST[] = {"", "", "", "2 DAYS 1984", "1 WEEK INJURY", "3 DAYS SICK"};

const std::array<std::string, 28> CATEGORIES = {
    "FIRE", "EMS ", "HAZM", "RESC", "SCBA", "PUMP", "LADR", "HOSE", "VENT", "EXTR",
    "WATR", "ROPE", "CONF", "TRNC", "COLL", "AIRC", "WILD", "INSP", "PUBE", "ICS ",
    "DRIV", "FOAM", "ELEC", "GAS ", "BLDG", "SAFE", "PHYS", "MISC"};
const std::array<std::string, 8> CAPTIONS = {"PHYSICAL", "CPR",    "HEP B",    "RESP FIT",
                                             "TB TEST",  "DRIVER", "SCBA FIT", "HAZ AWAR"};
const std::array<std::string, 15> TEAM_NAMES = {
    "HAZMAT TEAM",  "DIVE RESCUE",   "HIGH ANGLE",  "CONFINED SPACE", "TRENCH RESCUE",
    "ARSON SQUAD",  "HONOR GUARD",   "PUBLIC EDUC", "EXTRICATION",    "WILDLAND",
    "WATER RESCUE", "STRUCT COLLAP", "SAFETY CMTE", "PEER SUPPORT",   "TRAINING CADRE"};

std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}
// A date MMDDYY in the years first..last.
std::string date(Dice& dice, int first, int last) {
  return two(dice.between(1, 12)) + two(dice.between(1, 28)) + two(dice.between(first, last));
}

// The department is shown as it stands on its report date,
// 03/15/85: its members' lives, appointments and past dates lie before it, its
// expiration dates in the months around it, and its record year (July 1984 to
// June 1985) holds hours up to its month, March, month slot 9.
using Day = std::chrono::sys_days;
constexpr int REPORT_YEAR = 1985, REPORT_MONTH = 3, REPORT_DAY_OF_MONTH = 15;
constexpr int REPORT_SLOT = REPORT_MONTH + 6;

Day day(int year, int month, int day_of_month) {
  return Day(std::chrono::year(year) / month / day_of_month);
}
const Day REPORT_DAY = day(REPORT_YEAR, REPORT_MONTH, REPORT_DAY_OF_MONTH);

std::string mmddyy(Day d) {
  const std::chrono::year_month_day ymd(d);
  return two(static_cast<int>(static_cast<unsigned>(ymd.month()))) +
         two(static_cast<int>(static_cast<unsigned>(ymd.day()))) +
         two(static_cast<int>(ymd.year()) % 100);
}
// Only for the dates of this file, which are all of the 1900s.
Day from_mmddyy(const std::string& d) {
  return day(1900 + std::stoi(d.substr(4, 2)), std::stoi(d.substr(0, 2)),
             std::stoi(d.substr(2, 2)));
}
// The day a member born on born turns years old (1 March for 29 February).
Day birthday(Day born, int years) {
  std::chrono::year_month_day ymd = std::chrono::year_month_day(born) + std::chrono::years(years);
  if (!ymd.ok()) ymd = ymd.year() / std::chrono::March / 1;
  return Day(ymd);
}
Day between(Dice& dice, Day first, Day last) {
  if (last < first) return first;
  return first + std::chrono::days(dice.below(static_cast<int>((last - first).count()) + 1));
}
// A day of a member's adult life up to the report date, from the year given on.
std::string since(Dice& dice, const kit::Member& m, int year) {
  return mmddyy(between(dice, std::max(birthday(from_mmddyy(m.birth_date), 18), day(year, 1, 1)),
                        REPORT_DAY));
}

// The lists by shift say more when the shifts differ in size, the largest running
// over a page, and when some seniority numbers are stored right-aligned with
// leading blanks, so that their order as text shows ("  7" comes before "003").
// Dice of its own.
void shape_for_shift_lists(kit::Department& d) {
  Dice dice(0x7368696674733035ull);
  const int n = static_cast<int>(d.members.size());
  // Shifts A to D hold about 45, 28, 17 and 10 in a hundred members, in a shuffled
  // order.
  std::vector<const char*> shifts;
  const int shares[] = {45, 28, 17, 10};
  for (int s = 0; s < 4; ++s) {
    int count = s < 3 ? (n * shares[s] + 50) / 100 : n - static_cast<int>(shifts.size());
    shifts.insert(shifts.end(), std::max(0, count), SHIFTS[s]);
  }
  shifts.resize(n, SHIFTS[3]);
  for (int i = n - 1; i > 0; --i) std::swap(shifts[i], shifts[dice.below(i + 1)]);
  for (int i = 0; i < n; ++i) d.members[i].assignment = shifts[i];
  // One in three seniority numbers is kept as "  7" rather than "007".
  for (kit::Member& m : d.members) {
    std::size_t digits = m.seniority.find_first_not_of('0');
    if (digits != std::string::npos && digits > 0 && dice.chance(33))
      m.seniority = std::string(digits, ' ') + m.seniority.substr(digits);
  }
}

kit::Member make_member(Dice& dice, int id, int n) {
  kit::Member m;
  m.id = id;
  std::string first = dice.pick(FIRST_NAMES);
  m.name = std::string(dice.pick(LAST_NAMES)) + ", " + first + " " +
           static_cast<char>('A' + dice.below(26)) + ".";
  m.street = std::to_string(dice.between(1, 9999)) + " " + dice.pick(STREETS) + " " +
             dice.pick(STREET_KINDS);
  if (dice.chance(8)) m.street += " APT " + std::to_string(dice.between(1, 40));
  const Place& place = dice.pick(PLACES);
  m.city = place.city;
  m.state = place.state;
  m.zip = dice.chance(8) ? 0 : place.zip + dice.below(10);
  int phone = dice.below(100);
  if (phone >= 10) {  // one in ten has no telephone
    m.area_code = phone < 25 ? 0 : place.area;
    m.exchange = dice.between(200, 999);
    m.line_number = dice.between(0, 9999);
  }
  m.ssn1 = dice.between(100, 899);
  m.ssn2 = dice.between(1, 99);
  m.ssn3 = dice.between(1, 9999);
  // Ages 21 to 59 on the report date.
  const Day born =
      between(dice, birthday(REPORT_DAY, -59) + std::chrono::days(1), birthday(REPORT_DAY, -21));
  m.birth_date = mmddyy(born);
  m.licence = std::string(1, m.name[0]) + std::to_string(dice.between(100, 999)) + "-" +
              std::to_string(dice.between(1000, 9999)) + "-" +
              std::to_string(dice.between(1000, 9999));
  m.inventory = dice.between(1, 9999);
  m.height = dice.between(62, 77);
  m.weight = dice.between(130, 260);
  m.eyes = dice.pick(EYES);
  m.hair = dice.pick(HAIR);
  m.race = dice.pick(RACES);
  m.religion = dice.pick(RELIGIONS);
  m.id_marks = dice.pick(MARKS);
  m.rank = dice.pick(RANKS);
  m.assignment = SHIFTS[n % 4];
  m.superior =
      std::string(m.rank == "CAPT" || m.rank == "BC" ? "CHIEF " : "CAPT ") + dice.pick(LAST_NAMES);
  // Appointed at 18 to 35, up to the day before the report date; some served in
  // another department for up to three years before.
  const Day appointed = between(dice, birthday(born, 18),
                                std::min(birthday(born, 36), REPORT_DAY - std::chrono::days(1)));
  m.appointed_date = mmddyy(appointed);
  m.service_date =
      mmddyy(between(dice, std::max(birthday(born, 18), birthday(appointed, -3)), appointed));
  m.cert_level = dice.pick(CERT_LEVELS);
  if (!m.cert_level.empty()) m.cert_expires = date(dice, 84, 88);
  m.ems_level = dice.pick(EMS_LEVELS);
  if (!m.ems_level.empty()) {
    m.ems_expires = date(dice, 84, 87);
    m.ems_number = "E" + std::to_string(dice.between(10000000, 99999999));
  }
  m.manual_issued = dice.chance(75) ? "Y" : "N";
  if (m.manual_issued == "Y") m.manual_date = mmddyy(between(dice, appointed, REPORT_DAY));
  int teams = dice.chance(40) ? dice.between(1, 3) : 0;
  for (int t = 0; t < teams; ++t) {
    int team = dice.between(1, 15);
    if (std::find(m.teams.begin(), m.teams.end(), team) == m.teams.end()) m.teams[t] = team;
  }
  m.mcs1_done = dice.chance(60) ? "Y" : "N";
  m.mcs2_done = dice.chance(40) ? "Y" : "N";
  m.past_departments = dice.pick(PAST_DEPARTMENTS);
  // The dates of the last physical, CPR course and so on, within three years.
  for (std::string& d : m.dates)
    if (dice.chance(70))
      d = mmddyy(between(dice, std::max(appointed, birthday(REPORT_DAY, -3)), REPORT_DAY));
  if (dice.chance(30)) {
    m.degree = "Y";
    m.degree_type = dice.pick(DEGREES);
    m.college = dice.pick(COLLEGES);
    m.degree_date =
        mmddyy(between(dice, birthday(born, 20), std::min(birthday(born, 30), REPORT_DAY)));
  }
  m.skills = dice.pick(SKILLS);
  m.goals = dice.pick(GOALS);
  m.preferred = dice.pick(PREFERRED);
  if (dice.chance(6)) m.status = "D";
  return m;
}

// A member trains a few times a month, one to four hours a session, most of it at
// level I, and some once take a longer course: about 80 hours in the months up to
// the report month, 360 at the most, as a department sees them.
kit::Activity make_activity(Dice& dice) {
  kit::Activity a;
  auto add = [&](int level, int category, int slot, int tenths) {
    int& cell = a.tenths[level - 1][category - 1][slot - 1];
    cell = std::min(999, cell + tenths);
  };
  const int busy = dice.between(3, 9);  // the most sessions of a month
  for (int slot = 1; slot <= REPORT_SLOT; ++slot) {
    const int sessions = dice.between(0, busy);
    for (int k = 0; k < sessions; ++k) {
      const int level = dice.chance(60) ? 1 : dice.chance(60) ? 2 : 3;
      add(level, dice.between(1, 28), slot, dice.between(10, 40));
    }
  }
  if (dice.chance(15))
    add(1, dice.between(1, 28), dice.between(1, REPORT_SLOT), dice.between(160, 400));
  return a;
}

kit::Rates make_rates(Dice& dice) {
  kit::Rates r;
  int cents = dice.between(850, 1575);
  bool some_blank = dice.chance(10);
  for (int s = 0; s < 12; ++s) {
    if (s == 6) cents += dice.between(0, 3) * 25;  // the raise in January
    if (some_blank && dice.chance(30)) continue;
    r.rates[s] = std::to_string(cents / 100) + "." + two(cents % 100);
  }
  r.time_lost = dice.pick(TIME_LOST);
  return r;
}

std::array<std::string, 35> make_achievements(Dice& dice, const kit::Member& m) {
  std::array<std::string, 35> a;
  int reached = dice.between(0, 8);
  for (int k = 0; k < reached; ++k) a[dice.below(20)] = since(dice, m, 1970);
  for (int team : m.teams)
    if (team > 0 && dice.chance(80)) a[20 + team - 1] = since(dice, m, 1978);
  return a;
}

// The lists of one line a member say more when the department has members with
// and without an EMS level, time-lost notes, and birthdays on the usual report
// date (March 15) and on the day after it, so that the seniority list shows an age
// on and before a birthday. Only what the department lacks is made, with dice of
// its own.
void shape_for_lists(kit::Department& d) {
  Dice dice(0x6c697374732d3033ull);
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < d.members.size(); ++i)
    if (d.members[i].status != "D") listed.push_back(i);
  if (listed.size() < 2) return;
  auto find = [&](auto has) {
    for (std::size_t i : listed)
      if (has(d.members[i], d.rates[i])) return true;
    return false;
  };
  // A listed member other than those with has (any when all have it).
  auto pick_other = [&](auto has) -> std::size_t {
    std::vector<std::size_t> others;
    for (std::size_t i : listed)
      if (!has(d.members[i], d.rates[i])) others.push_back(i);
    if (others.empty()) others = listed;
    return others[dice.below(static_cast<int>(others.size()))];
  };

  auto certified = [](const kit::Member& m, const kit::Rates&) { return !m.ems_level.empty(); };
  auto uncertified = [](const kit::Member& m, const kit::Rates&) { return m.ems_level.empty(); };
  if (!find(certified)) {
    kit::Member& m = d.members[pick_other(certified)];
    m.ems_level = "EMT";
    m.ems_expires = date(dice, 84, 87);
    m.ems_number = "E" + std::to_string(dice.between(10000000, 99999999));
  }
  if (!find(uncertified)) {
    kit::Member& m = d.members[pick_other(uncertified)];
    m.ems_level.clear();
    m.ems_expires.clear();
    m.ems_number.clear();
  }
  auto time_lost = [](const kit::Member&, const kit::Rates& r) { return !r.time_lost.empty(); };
  if (!find(time_lost)) d.rates[pick_other(time_lost)].time_lost = "1 WEEK INJURY";
  for (const char* birthday : {"0315", "0316"}) {
    auto born = [&](const kit::Member& m, const kit::Rates&) {
      return m.birth_date.starts_with("0315") || m.birth_date.starts_with("0316");
    };
    auto on = [&](const kit::Member& m, const kit::Rates&) {
      return m.birth_date.starts_with(birthday);
    };
    if (find(on)) continue;
    kit::Member& m = d.members[pick_other(born)];
    // A year earlier when the birthday moves later in the year, so that the
    // member is as old as before or older at every date of the record.
    int year = std::stoi(m.birth_date.substr(4, 2));
    if (m.birth_date.substr(0, 4) < birthday) --year;
    m.birth_date = birthday + two(year);
  }
}

// The check lists ask for members whose certifications run out in the months
// after a report date: the expiration dates are spread from October 1984 to
// December 1985, many on the first of a month, so a report date of 03/15/85 and
// the three months after it list a good part of the department, in date order
// with ties by name. A few flags and dates are left blank, as data entry leaves
// them. Its own dice, so the rest of the department stays as it was.
void shape_for_checklists(kit::Department& d) {
  Dice dice(0x636865636b6c7374ull);
  auto around_1985 = [&] {
    int months = 9 + dice.between(0, 14);  // months after January 1984
    int day = dice.chance(30) ? 1 : dice.between(1, 28);
    return two(months % 12 + 1) + two(day) + two(84 + months / 12);
  };
  for (kit::Member& m : d.members) {
    if (!m.cert_level.empty()) m.cert_expires = around_1985();
    if (!m.ems_level.empty())
      m.ems_expires = dice.chance(5) ? "" : around_1985();
    else if (dice.chance(5))
      m.ems_expires = around_1985();  // a date without a level, which no list shows
    if (m.manual_issued == "N" && dice.chance(20)) m.manual_issued = "";
    if (dice.chance(5)) m.mcs1_done = "";
    if (dice.chance(5)) m.mcs2_done = "";
  }
}

// The master sheet and the team list are shown at their most telling: every tenth
// member from the second has no achievement date at all, from the fifth many,
// from the seventh serves on several teams, from the ninth holds a team's
// certification without serving on it; team 12 has no name. A stream of its own,
// so the members made before come out as they were.
void shape_for_individual_records(kit::Department& d) {
  Dice dice(0x696e646976696475ull);
  d.team_names[11] = "";
  for (std::size_t i = 0; i < d.members.size(); ++i) {
    kit::Member& m = d.members[i];
    std::array<std::string, 35>& levels = d.achievements[i];
    auto serves_on = [&](int team) {
      return std::find(m.teams.begin(), m.teams.end(), team) != m.teams.end();
    };
    switch (i % 10) {
      case 1:
        levels = {};
        break;
      case 4:
        for (int k = 0; k < 20; ++k)
          if (dice.chance(85)) levels[k] = since(dice, m, 1966);
        break;
      case 6: {
        m.teams = {};
        int teams = dice.between(3, 5);
        for (int t = 0; t < teams; ++t) {
          int team = dice.between(1, 15);
          while (serves_on(team)) team = team % 15 + 1;
          m.teams[t] = team;
          levels[20 + team - 1] = dice.chance(50) ? since(dice, m, 1978) : "";
        }
        break;
      }
      case 8: {
        int team = dice.between(1, 15);
        while (serves_on(team)) team = team % 15 + 1;
        levels[20 + team - 1] = since(dice, m, 1978);
        break;
      }
      default:
        break;
    }
  }
}

// The training hour summaries want members who did not train in a month, and a
// shift that runs onto a second page of the summary by shift (49 members a page):
// every month has members without hours in it, and when the department is large
// enough shift A takes members of the other shifts, which keep at least one
// each, until it lists 50.
void shape_for_hour_summaries(kit::Department& d) {
  Dice dice(0x686f757273756d6dull);
  const int members = static_cast<int>(d.members.size());
  auto listed = [&](int i) { return d.members[i].status != "D"; };
  int listed_members = 0;
  for (int i = 0; i < members; ++i) listed_members += listed(i);
  if (listed_members > 0) {
    for (int slot = 1; slot <= 12; ++slot) {
      for (int k = 0; k < 2; ++k) {
        int i = dice.below(members);
        while (!listed(i)) i = (i + 1) % members;
        kit::Activity& a = d.activity[i];
        for (auto& level : a.tenths)
          for (auto& category : level) category[slot - 1] = 0;
      }
    }
  }

  constexpr int LONG_SHIFT = 50;
  const int other_shifts = static_cast<int>(std::size(SHIFTS)) - 1;
  std::map<std::string, int> per_shift;
  for (int i = 0; i < members; ++i)
    if (listed(i)) ++per_shift[d.members[i].assignment];
  for (const auto& [shift, count] : per_shift)
    if (count >= LONG_SHIFT) return;
  if (listed_members < LONG_SHIFT + other_shifts) return;
  std::map<std::string, bool> kept;  // the first listed member of every other shift
  for (int i = 0; i < members && per_shift["A"] < LONG_SHIFT; ++i) {
    kit::Member& m = d.members[i];
    if (!listed(i) || m.assignment == "A") continue;
    if (!kept[m.assignment]) {
      kept[m.assignment] = true;
      continue;
    }
    m.assignment = "A";
    ++per_shift["A"];
  }
}

}  // namespace

kit::Department make_department(int members) {
  Dice dice(0x7261696e72656364ull);
  kit::Department d;
  // IDs in a shuffled order, so that record order and ID order differ.
  int step = std::max(1, std::min(7, 99000 / std::max(members, 1)));
  std::vector<int> ids(members);
  for (int i = 0; i < members; ++i) ids[i] = 100 + step * i;
  for (int i = members - 1; i > 0; --i) std::swap(ids[i], ids[dice.below(i + 1)]);

  d.members.reserve(members);
  d.activity.reserve(members);
  for (int i = 0; i < members; ++i) {
    d.members.push_back(make_member(dice, ids[i], i));
    d.activity.push_back(make_activity(dice));
    d.rates.push_back(make_rates(dice));
    d.achievements.push_back(make_achievements(dice, d.members.back()));
  }
  // Seniority numbers by appointment, earliest first (YYMMDD order).
  std::vector<int> order(members);
  for (int i = 0; i < members; ++i) order[i] = i;
  auto yymmdd = [&](int i) { return records::date_value(d.members[i].appointed_date); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return yymmdd(a) < yymmdd(b); });
  for (int rank = 0; rank < members; ++rank) {
    std::string s = std::to_string(rank % 999 + 1);
    d.members[order[rank]].seniority = std::string(3 - s.size(), '0') + s;
  }
  d.team_names = TEAM_NAMES;
  d.params.captions = CAPTIONS;
  d.params.categories = CATEGORIES;
  d.params.mcs1 = "ENG";
  d.params.mcs2 = "TRK";
  shape_for_lists(d);
  shape_for_checklists(d);
  shape_for_shift_lists(d);
  shape_for_individual_records(d);
  shape_for_hour_summaries(d);
  return d;
}

}  // namespace trainrec
