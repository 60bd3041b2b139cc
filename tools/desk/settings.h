// The settings of trainrec in the department's directory, trainrec.toml: a file
// trainrec reads and never writes, beside the department's files. It gives how
// often each of the eight further dates falls due, by the caption DATA00.DAT
// gives the date:
//
//   [due_months]
//   PHYSICAL = 12
//   "HEP B" = 120
//
// A date without an interval is shown as it stands and never counted as due.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

inline constexpr const char* SETTINGS_FILE = "trainrec.toml";
// The longest interval taken: a hundred years.
inline constexpr int MOST_MONTHS = 1200;
// A settings file larger than this is no settings file.
inline constexpr std::size_t MOST_SETTINGS_BYTES = 64 * 1024;

struct Settings {
  // The interval in months of further date i (0..7, in the order of the captions),
  // 0 where the file gives none.
  std::array<int, 8> due_months{};
  // What is wrong in the file, one line each: the file, the line and what
  // ("demo/trainrec.toml line 3: ..."). The intervals that are right still count.
  std::vector<std::string> messages;
};

// The settings of text, named file_name in the messages, against the
// department's captions of the further dates (UTF-8, the blanks around them left
// off; a blank caption names no date).
Settings parse_settings(std::string_view text, const std::string& file_name,
                        const std::array<std::string, 8>& captions);

// The settings of dir/trainrec.toml: none and no message when there is no such
// file; a file that cannot be read is a message.
Settings read_settings(const std::filesystem::path& dir,
                       const std::array<std::string, 8>& captions);

}  // namespace desk
