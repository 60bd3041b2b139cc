// Fixtures of the training hour summaries (RPT14, RPT15): a small department in a
// scratch directory, printed pages written as text, the printout cut at its form
// feeds, and a keyboard that changes the files on disk at a chosen key.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "tools/kit/kit.h"

namespace hours_test {

inline kit::Member member(int id, std::string name, std::string rank, std::string shift = "",
                          std::string status = "") {
  kit::Member m;
  m.id = id;
  m.name = std::move(name);
  m.rank = std::move(rank);
  m.assignment = std::move(shift);
  m.status = std::move(status);
  return m;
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
  // from byte position from (from 1).
  void patch(const std::string& file, std::size_t length, std::size_t n, std::size_t from,
             std::string_view bytes) {
    std::string s = dir.read(file);
    s.replace((n - 1) * length + from - 1, bytes.size(), bytes);
    kit::write_bytes(dir.path() / file, s);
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

// Runs a program over the rig's screen, printer and starter with a keyboard that
// calls at_key before handing over key number `key` (from 1) of the rig's script.
// Returns the program started next.
inline std::string run_with_hook(Rig& rig, void (*program)(framework::Console&), std::size_t key,
                                 std::function<void()> at_key) {
  struct Hooked : platform::Keyboard {
    Rig& rig;
    std::size_t key;
    std::function<void()> at_key;
    std::size_t taken = 0;
    Hooked(Rig& r, std::size_t k, std::function<void()> f) : rig(r), key(k), at_key(std::move(f)) {}
    std::string get_key() override {
      if (++taken == key) at_key();
      return rig.watched.get_key();
    }
  } hooked(rig, key, std::move(at_key));
  framework::Console con{rig.screen, hooked, rig.printer, rig.starter};
  try {
    program(con);
  } catch (const framework::ProgramEnded& end) {
    return end.next;
  }
  return "(returned)";
}

}  // namespace hours_test
