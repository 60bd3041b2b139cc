/*
 * Gives programs their shared ways to format numbers, show messages, wait for a key and leave.
 * Leaving goes by exception: start_menu calls start_program, which throws a ProgramEnded carrying
 * the started program's name, to be caught by whoever runs the program. Printer output is flushed
 * before a key wait or a program start, and the state the functions share lives in the Console
 * passed in.
 */
#include "framework/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/printout.h"

namespace framework {

// Character 1 (Ctrl+A) gives 11, for example; 0 means the key is no exit key.
int16_t function_key_exit(char c) {
  switch (c) {
    case 1:
      return 11;  // F1
    case 2:
      return 12;  // F2
    case 3:
      return 13;  // F3
    case 4:
      return 14;  // F4
    case 6:
      return 15;  // F5
    case 14:
      return 16;  // F6
    case 15:
      return 17;  // F7
    case 17:
      return 18;  // F8
    case 20:
      return 19;  // F9
    case 21:
      return 20;  // F10
    case 23:
      return 21;  // Ctrl+W
    default:
      return 0;
  }
}

void setup_function_keys(Console& con) {
  con.exit_code = 0;
  con.field_no = 0;
  con.report_way_out = nullptr;
}

std::string trim_number(float value) {
  float magnitude = std::fabs(value);
  // Whole numbers, which are all this suite passes here, are written in full.
  if (magnitude < 1e9f && std::trunc(magnitude) == magnitude)
    return std::to_string(static_cast<long long>(magnitude));
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Keeps the rightmost characters when the number is too long: at width 2, 1985 gives "85" and 7
// gives "07". The sign is already lost in trim_number.
std::string zero_pad(float value, int width) {
  std::string text = trim_number(value);
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text.substr(text.size() - w);
  if (w - text.size() <= ZEROS.size()) return std::string(w - text.size(), '0') + text;
  text = ZEROS + text;  // ZEROS reaches no further
  return text.substr(text.size() - w);
}

void zero_pad_into(float value, std::span<char> out) {
  const std::string text = zero_pad(value, static_cast<int>(out.size()));
  std::copy(text.begin(), text.end(), out.begin());
}

void show_message(Console& con, std::string_view text) {
  con.screen.show_cursor(false);
  con.screen.move(24, 1);
  con.screen.write(text);
  con.screen.refresh();
}

// Returns only when the start failed, with the message left on row 24.
bool start_program(Console& con, std::string_view name) {
  flush_printer(con);
  con.screen.clear();
  con.screen.show_cursor(false);
  con.screen.move(1, 1);
  if (!con.starter.start(name)) {
    show_message(con, "PROGRAM " + std::string(name) + " NOT FOUND");
    return false;
  }
  throw ProgramEnded{std::string(name)};
}

void leave_with_message(Console& con, std::string_view text) {
  if (con.report_way_out) con.report_way_out(text);  // never returns
  show_message(con, text);
  // Keys typed ahead would otherwise dismiss the message before it is read.
  con.keyboard.drop_typed_keys();
  wait_key(con);
  if (con.page_open) Printout(con).form_feed();
  start_menu(con);
}

void start_menu(Console& con) {
  // Emptied before the call, so the hook cannot run twice if it comes back here.
  if (con.leaving) std::exchange(con.leaving, nullptr)();
  if (!start_program(con, "HRMENU")) wait_key(con);  // the message stands
  end_program();                                     // not reached when HRMENU starts
}

void end_program() { throw ProgramEnded{}; }

// A failure is noted in printer_failed and shown, not thrown, so the caller carries on.
void flush_printer(Console& con) {
  if (con.printer.flush()) return;
  con.printer_failed = true;
  show_message(con, PRINTER_ERROR);
}

std::string wait_key(Console& con) {
  flush_printer(con);
  con.screen.refresh();
  return con.keyboard.get_key();
}

}  // namespace framework
