// Fixtures of the training hour summaries (RPT14, RPT15): a small department in a
// scratch directory, printed pages written as text, the printout cut at its form
// feeds; hooked_rig.h gives the keyboard that changes the files at a chosen key.
#pragma once

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "hooked_rig.h"
#include "members.h"
#include "tools/kit/kit.h"

namespace hours_test {

inline kit::Member member(int id, std::string name, std::string rank, std::string shift = "",
                          std::string status = "") {
  return test_members::member(id, std::move(name), std::move(status))
      .rank(std::move(rank))
      .shift(std::move(shift));
}

inline std::array<std::string, 12> same_rate(const std::string& rate) {
  std::array<std::string, 12> r;
  r.fill(rate);
  return r;
}

// A department of the given members in DATA01.DAT record order, with the report
// date handed over by the menu.
struct Department {
  kit::ScratchDir dir;
  kit::Department dept;

  // The member's activity, to be filled before the next add (which may move it).
  kit::Activity& add(kit::Member m, std::array<std::string, 12> rates = {}) {
    dept.members.push_back(std::move(m));
    dept.rates.push_back(kit::Rates{.rates = rates, .time_lost = ""});
    return dept.activity.emplace_back();
  }
  // Writes the department and HDRREC.DAT with the date MMDDYY.
  void write(std::string_view date = "031588") {
    kit::write_department(dir.path(), dept);
    kit::write_bytes(dir.path() / "HDRREC.DAT", "\"" + std::string(date.substr(0, 2)) + "\",\"" +
                                                    std::string(date.substr(2, 2)) + "\",\"" +
                                                    std::string(date.substr(4, 2)) + "\"\r\n");
  }
  // Writes bytes into record n (from 1) of a file of records of the given length,
  // from byte position from (from 1), in place, as the data-entry programs change
  // a record: a program that has the file open sees the change.
  void patch(const std::string& file, std::size_t length, std::size_t n, std::size_t from,
             std::string_view bytes) {
    std::fstream f(dir.path() / file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>((n - 1) * length + from - 1));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << file;
  }
  // Fills the six records of member p's activity group that no report reads with
  // 50.0 hours in every value.
  void fill_unread_records(std::size_t p) {
    std::string values;
    for (int k = 0; k < 168; ++k) values += "500";
    for (std::size_t offset : {2, 3, 6, 7, 10, 11})
      patch("DATA02.DAT", 515, 12 * (p - 1) + 1 + offset, 8, values);
  }
  // Keeps the first n records of a file of records of the given length.
  void cut(const std::string& file, std::size_t length, std::size_t n) {
    std::filesystem::resize_file(dir.path() / file, n * length);
  }
};

// Lines written in a raw literal (which starts on a new line), each ended by CR LF.
// A line that ends in blanks is written with a "|" after them.
inline std::string crlf(std::string_view text) {
  text.remove_prefix(1);
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('|')) line.remove_suffix(1);
    bytes.append(line).append("\r\n");
    at = end + 1;
  }
  return bytes;
}

// The printed lines between form feeds: the number of lines of each piece.
inline std::vector<std::size_t> piece_lengths(const std::vector<std::string>& lines) {
  std::vector<std::size_t> pieces(1, 0);
  for (const std::string& line : lines) {
    if (line == "\f")
      pieces.push_back(0);
    else
      ++pieces.back();
  }
  return pieces;
}

}  // namespace hours_test
