// Fixtures of the by-individual activity reports (RPT19, RPT20, RPT23, RPT24): a
// small department in a scratch directory, running a report with typed keys, and
// the printed pages as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "members.h"
#include "platform/scripted.h"
#include "tools/kit/kit.h"

namespace activity_fixture {

using test_members::member;

// Category codes C001 to C028, so that every code's place shows in the headings.
inline kit::Params params() {
  kit::Params p;
  for (int c = 1; c <= 28; ++c)
    p.categories[c - 1] = "C0" + std::string(c < 10 ? "0" : "") + std::to_string(c);
  return p;
}

// The member of the full pages, ID 123 at DATA01.DAT record 1. Tenths of hours by
// level, category and month slot (March is slot 9), with figures in other slots
// that only the annual reports add up.
inline kit::Activity activity_123() {
  kit::Activity a;
  a.set(1, 1, 9, 999);
  for (int s = 1; s <= 12; ++s) {
    a.set(1, 2, s, 10 * s);  // slot s holds s hours
    a.set(1, 3, s, 25);
    a.set(3, 27, s, 999);
  }
  a.set(1, 8, 9, -1);  // three blanks
  a.set(1, 14, 9, 4);
  a.set(1, 15, 9, 100);
  a.set(1, 28, 9, 8);
  a.set(1, 28, 3, 3);
  a.set(2, 1, 1, 10);   // July only
  a.set(2, 2, 12, 10);  // June only
  a.set(2, 9, 9, 250);
  a.set(2, 22, 9, 55);
  a.set(3, 10, 9, 999);
  a.set(3, 10, 10, 999);
  a.set(3, 20, 9, 332);
  return a;
}

// Rates of ID 123: July 3.00, March 10.25, June 7.00, every other month 2.00.
inline kit::Rates rates_123() {
  kit::Rates r;
  for (auto& rate : r.rates) rate = "2.00";
  r.rates[0] = "3.00";
  r.rates[8] = "10.25";
  r.rates[11] = "7.00";
  return r;
}

// DATA01.DAT: 123 KATE (record 1), 45 OLIVER (2), 77 deleted (3), 88 ANNA (4).
// OLIVER has 2.5 hours of LEVEL I category 3 every month at 10.25 an hour; ANNA
// 10 hours of LEVEL I category 1 every month and blank rates.
inline kit::Department department() {
  kit::Department d;
  d.params = params();
  d.members = {member(123, "ABERNATHY-JONES KATE"), member(45, "BRANDT-MORGAN OLIVER"),
               member(77, "DORSEY-FITZGERALD AL", "D"), member(88, "CASTELLANO-RUIZ ANNA")};
  d.activity.resize(4);
  d.activity[0] = activity_123();
  for (int s = 1; s <= 12; ++s) {
    d.activity[1].set(1, 3, s, 25);
    d.activity[3].set(1, 1, s, 100);
  }
  d.rates.resize(4);
  d.rates[0] = rates_123();
  for (auto& rate : d.rates[1].rates) rate = "10.25";
  return d;
}

// The hand-off file as the menu writes it for 03/15/85.
inline void write_report_date() { kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n"); }

// A department written into a scratch directory that is the current directory.
struct Scene {
  explicit Scene(const kit::Department& d = department()) {
    kit::write_department(dir.path(), d);
    write_report_date();
  }
  kit::ScratchDir dir;
  Rig rig;
  bool keys_ran_out = false;

  // Types the keys and runs the program; returns the program it started, or ""
  // when it asked for a key after the last one (keys_ran_out).
  template <typename Program>
  std::string run(Program program, std::string_view keys) {
    rig.type(keys);
    try {
      return rig.run(program);
    } catch (const platform::KeysExhausted&) {
      keys_ran_out = true;
      return "";
    }
  }
  const std::string& printed() const { return rig.printer.bytes(); }
};

// The printed bytes of text lines: every line ended by CR LF.
inline std::string printed(std::string_view text) {
  std::string bytes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    bytes.append(text.substr(start, end - start)).append("\r\n");
    start = end + 1;
  }
  return bytes;
}

// A screen row without its trailing blanks.
inline std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The first n lines of a text.
inline std::string first_lines(std::string_view text, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
  return std::string(text.substr(0, end));
}

// The run of printed pages in short: "FF" for a form feed line ("FF after" when
// the form feed follows the text of an open line), and for every title line its
// page number, the name printed four lines below it and the number of lines of
// its page.
inline std::vector<std::string> outline(const platform::MemoryPrinter& printer) {
  std::vector<std::string> lines = printer.lines();
  std::vector<std::string> out;
  auto ends_in_form_feed = [](const std::string& l) { return !l.empty() && l.back() == '\f'; };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "\f") {
      out.push_back("FF");
    } else if (ends_in_form_feed(line)) {
      out.push_back("FF after");
    } else if (line.size() == 80 && line.compare(72, 5, "PAGE ") == 0) {
      std::size_t end = i;
      while (end < lines.size() && !ends_in_form_feed(lines[end])) ++end;
      if (end < lines.size() && lines[end] != "\f") ++end;  // the open line belongs to the page
      out.push_back("PAGE" + line.substr(77) + " " + (i + 4 < lines.size() ? lines[i + 4] : "") +
                    " (" + std::to_string(end - i) + " lines)");
    }
  }
  return out;
}

}  // namespace activity_fixture
