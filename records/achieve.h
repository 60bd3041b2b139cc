// The achievement dates DATA03.DAT (one record a member, by DATA01.DAT record
// number) and the team names DATA04.DAT (record 1), with the captions of the
// fixed achievement levels.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "records/files.h"
#include "records/layout.h"
#include "records/person.h"

namespace records {

inline constexpr std::size_t ACHIEVE_LENGTH = layout_of(File::ACHIEVEMENTS).length;
inline constexpr std::size_t TEAMS_LENGTH = layout_of(File::TEAMS).length;
// Levels 1-20 fixed, 21-35 the team certifications.
inline constexpr int LEVEL_COUNT = field(File::ACHIEVEMENTS, "date").count;
inline constexpr int TEAM_COUNT = field(File::TEAMS, "name").count;
inline constexpr int FIRST_TEAM_LEVEL = 21;  // level 20 + t certifies for team t

// The captions of levels 1-20; levels 21-35 are captioned by the team names.
inline constexpr std::array<std::string_view, 20> LEVEL_CAPTIONS = {
    "FO I",    "FO II",  "FO III",  "FI I",     "FI II",   "FI III",  "FI IV",
    "EMT",     "PARA",   "FAE",     "AFF",      "INSP I",  "INV I",   "FPEO I",
    "INSP II", "INV II", "FPEO II", "INSP III", "INV III", "FPEO III"};

// One DATA03.DAT record, bytes 1-215.
struct AchieveRecord {
  std::string text;                        // bytes 1-215 as read
  float id = 0;                            // 1-5, the member's ID repeated
  std::array<float, LEVEL_COUNT> dates{};  // level k at k - 1: MMDDYY as a number, 0 not reached
  float date_of_level(int k) const { return dates[k - 1]; }
  float team_date(int t) const { return date_of_level(FIRST_TEAM_LEVEL - 1 + t); }
};
// Reads record n of DATA03.DAT; true (past_end) when there is no such record, and
// rec is left as it was.
bool read_achieve(const RandomFile& data03, std::size_t n, AchieveRecord& rec);

// The achievement dates of the member at DATA01.DAT record n. When DATA03.DAT
// ends before record n the member has reached no level, and the ID is the one of
// the member's DATA01.DAT record.
AchieveRecord member_achievements(const RandomFile& data03, std::size_t n,
                                  const PersonRecord& person);

// DATA04.DAT record 1, bytes 1-210: the fifteen team names.
struct TeamsRecord {
  std::string text;                           // bytes 1-210 as read
  std::array<std::string, TEAM_COUNT> names;  // fourteen characters each, blank-filled
  const std::string& name_of(int t) const { return names[t - 1]; }
};
bool read_teams(const RandomFile& data04, std::size_t n, TeamsRecord& rec);
// Record 1 is needed: when it is missing, shows "RECORD 1 OF DATA04.DAT IS MISSING -
// PRESS ANY KEY" and goes back to HRMENU.
void read_needed_teams(framework::Console& con, const RandomFile& data04, TeamsRecord& rec);

}  // namespace records
