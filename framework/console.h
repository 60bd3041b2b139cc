// What every program carries: the shared constants, the function-key codes, the
// entry state and the platform objects it works through.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace framework {

inline constexpr char FORM_FEED = '\f';
inline constexpr std::string_view DIGIT_MASK = "##########";
inline constexpr std::string_view FRACTION_MASK = "############.######";
inline const std::string ZEROS(40, '0');

// Characters the function keys deliver, and Ctrl+W.
inline constexpr char KEY_F1 = 1;
inline constexpr char KEY_ENTER = 13;
inline constexpr char KEY_BACKSPACE = 8;

// exit_code values of the entry routines.
inline constexpr int16_t EXIT_ACCEPTED = 0;
inline constexpr int16_t EXIT_NEGATIVE = -1;
inline constexpr int16_t EXIT_BACK = 8;
inline constexpr int16_t EXIT_F1 = 11;
inline constexpr int16_t EXIT_F2 = 12;

// The exit code of a function-key character (F1 = 11 ... F10 = 20, Ctrl+W = 21),
// or 0 when the character is none of them.
int16_t function_key_exit(char c);

// Thrown when the program hands over to another one and the starter came back
// (only the scripted starter does): it unwinds the program function. Never caught
// inside a program.
struct ProgramEnded {
  std::string next;       // the program started, empty when none could be
  bool finished = false;  // the operator left the suite on purpose
};

// The platform objects and the entry state of one running program.
struct Console {
  platform::Screen& screen;
  platform::Keyboard& keyboard;
  platform::Printer& printer;
  platform::Starter& starter;
  std::string_view program{};   // the name the running program is started by, "RPT12"
  int16_t exit_code = 0;        // how the last entry ended
  int16_t field_no = 0;         // the field the caller's field loop works
  bool printer_failed = false;  // the last write to the printer failed
  bool page_open = false;       // printed since the last form feed
  std::string damage{};         // what the run found damaged; told with the closing question
  bool work_damage = false;     // that damage is in a work file, not a department file
  void (*leaving)() = nullptr;  // run first whenever the program leaves for the menu
  void (*ending)() = nullptr;   // run after it when a raise out of the program ends the run
  // Set by the report frame (reports/frame) while the run of a report going on has
  // begun a page: the report's own way out with a message, which ends that page.
  // leave_with_message hands over to it.
  std::function<void(std::string_view message)> report_way_out{};
};

inline constexpr std::string_view PRINTER_ERROR = "PRINTER ERROR - CANNOT WRITE PRINTER.TXT";

// Start-up of every program: the function-key table is fixed in the keyboard layer,
// so this only resets the entry state, and forgets a report's way out.
void setup_function_keys(Console& con);

// The value as the number printer writes it, without its sign place: 7 gives "7",
// -7 gives "7".
std::string trim_number(float value);
// The rightmost width characters of ZEROS followed by trim_number: (7, 2) gives "07".
std::string zero_pad(float value, int width);
// The same into out, out.size() characters: for a line that puts several
// numbers together (a telephone number) without a string for each.
void zero_pad_into(float value, std::span<char> out);

// Writes text at row 24, column 1 with the cursor hidden; the rest of row 24 stays.
void show_message(Console& con, std::string_view text);

// Clears the screen and starts the named program in place of this one, what was
// printed sent on first. Returns false (after showing "PROGRAM name NOT FOUND" on
// row 24) when it cannot be started; never returns otherwise.
bool start_program(Console& con, std::string_view name);

// The way out of a program that cannot go on (a missing file, a missing needed
// record), for the layers below the reports: once a report has begun a page, its
// own way out (con.report_way_out, which ends that page) takes over. Else: shows
// text on row 24, waits for a key (keys typed before the message was shown do not
// answer it), ejects a page begun in the printer and starts HRMENU. Never returns.
[[noreturn]] void leave_with_message(Console& con, std::string_view text);

// Starts HRMENU in place of this program, after con.leaving has run. When it cannot
// be started, its message stands on row 24 until a key, and the program ends.
// Never returns.
[[noreturn]] void start_menu(Console& con);

// Ends the program function without starting anything (a program that cannot
// start its successor).
[[noreturn]] void end_program();

// Ends the whole suite on the operator's wish (F1 on the outer menu): the process
// exits with status 0.
[[noreturn]] void finish_suite();

// Sends on what the printer holds. A failed write is shown on row 24, and again
// after every clearing of the screen until a write succeeds.
void flush_printer(Console& con);

// The one way a program waits for a key: what was printed goes to the printer
// first (so what the screen shows as printed is there), the screen is brought up
// to date, and the key is read.
std::string wait_key(Console& con);

}  // namespace framework
