// The parameter record DATA00.DAT and the rate file DATA05.DAT.
#pragma once

#include <array>
#include <string>

#include "records/files.h"

namespace records {

inline constexpr std::size_t PARAMS_LENGTH = 200;
inline constexpr std::size_t RATES_LENGTH = 200;

// DATA00.DAT record 1, bytes 1-186.
struct ParamsRecord {
  std::string text;                        // bytes 1-186 as read
  std::array<std::string, 8> captions;     // 1-64, eight characters each
  std::array<std::string, 28> categories;  // 65-176, four characters each
  std::string mcs1;                        // 179-181
  std::string mcs2;                        // 184-186
};
bool read_params(const RandomFile& data00, std::size_t n, ParamsRecord& rec);

// DATA05.DAT record p, bytes 1-194.
struct RatesRecord {
  std::string text;
  std::array<float, 12> rates{};  // rate of month slot s at index s - 1
  std::string time_lost;          // bytes 174-194; the seniority list prints 16
};
bool read_rates(const RandomFile& data05, std::size_t n, RatesRecord& rec);

// Needed records: a missing one shows a message and goes back to HRMENU.
void read_needed_params(framework::Console& con, const RandomFile& data00, ParamsRecord& rec);
void read_needed_rates(framework::Console& con, const RandomFile& data05, std::size_t n,
                       RatesRecord& rec);

}  // namespace records
