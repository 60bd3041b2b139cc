// The parameter record DATA00.DAT and the rate file DATA05.DAT.
#pragma once

#include <array>
#include <string>

#include "records/files.h"
#include "records/layout.h"

namespace records {

inline constexpr std::size_t PARAMS_LENGTH = layout_of(File::PARAMS).length;
inline constexpr std::size_t RATES_LENGTH = layout_of(File::RATES).length;

// DATA00.DAT record 1, as far as its last field a report reads.
struct ParamsRecord {
  std::string text;                        // as read, blank-filled where the record is shorter
  std::array<std::string, 8> captions;     // the date captions, eight characters each
  std::array<std::string, 28> categories;  // the category codes, four characters each
  std::string mcs1;                        // the names of the two MCS evaluations
  std::string mcs2;
};
bool read_params(const RandomFile& data00, std::size_t n, ParamsRecord& rec);

// DATA05.DAT record p, as far as its time lost.
struct RatesRecord {
  std::string text;
  std::array<float, 12> rates{};  // rate of month slot s at index s - 1
  std::string time_lost;          // the seniority list prints its first 16 characters
};
bool read_rates(const RandomFile& data05, std::size_t n, RatesRecord& rec);

// Needed records: a missing one shows a message and goes back to HRMENU.
void read_needed_params(framework::Console& con, const RandomFile& data00, ParamsRecord& rec);
void read_needed_rates(framework::Console& con, const RandomFile& data05, std::size_t n,
                       RatesRecord& rec);

}  // namespace records
