// The hand-off file HDRREC.DAT: read as the reports read it, it is either the
// line the menu writes (three quoted texts of at most two characters) or no date,
// and whatever it holds, the title line printed with it stays a line of at most
// 80 columns without a control byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/printout.h"
#include "fuzz.h"
#include "platform/scripted.h"
#include "records/handoff.h"
#include "reports/activity/activity.h"
#include "reports/frame/page.h"
#include "tools/kit/kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The hand-off file is read from the current directory: one of our own.
  static std::string dir = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  std::atexit([] { std::filesystem::remove_all(dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const records::ReportDate parsed = records::parse_report_date(bytes);
  for (const std::string* field : {&parsed.month, &parsed.day, &parsed.year})
    fuzz::require(field->size() <= 2 && field->find('"') == std::string::npos,
                  "a date text has at most two characters and no quote");
  const std::string line =
      "\"" + parsed.month + "\",\"" + parsed.day + "\",\"" + parsed.year + "\"";
  if (!(parsed.month + parsed.day + parsed.year).empty()) {
    std::string_view given = bytes;
    if (given.ends_with("\r\n"))
      given.remove_suffix(2);
    else if (given.ends_with('\n'))
      given.remove_suffix(1);
    fuzz::require(given == line, "a date is read only from the line the menu writes");
  }

  kit::write_bytes("HDRREC.DAT", bytes);
  const records::ReportDate read = records::read_report_date();
  fuzz::require(read.dashed() == records::parse_report_date(bytes.substr(0, 64)).dashed(),
                "the file is read as its line is parsed");
  fuzz::require(!std::filesystem::exists("HDRREC.DAT"), "the hand-off file is deleted once read");

  // Both title lines the reports print, with this date.
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::MemoryPrinter printer;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};
  framework::Printout out(con);
  frame::PageFrame frame;
  frame::start_page(out, frame, 21, "NAME AND ADDRESS LIST", read);
  frame::start_page(out, frame, 21, "NAME AND ADDRESS LIST", parsed);
  activity::start_activity_page(out, frame, "MONTHLY ACTIVITY BY LEVEL AND CATEGORY", parsed);
  out.end_line();
  framework::flush_printer(con);
  fuzz::require_printed_lines(printer.bytes());
  return 0;
}
