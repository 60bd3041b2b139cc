// The lines of the log of report runs, written and read.
#include "platform/run_log.h"

#include <charconv>

namespace platform {

namespace {

// A value as a line holds it: control bytes (a tab, a line end) as blanks, the
// blanks at either end left off.
std::string value_of(std::string_view text) {
  std::string value(text);
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  const std::size_t from = value.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  // For " AB " from is 1 and the last character that is no blank stands at 2, so 2 characters are
  // kept. That last search cannot fail here, because from was found.
  return value.substr(from, value.find_last_not_of(' ') + 1 - from);
}

// A value that is empty once cleaned leaves out the whole field, name and all. The tab goes in
// front of each field, so the caller has one too many at the start of the line.
void add(std::string& line, std::string_view name, std::string_view text) {
  const std::string value = value_of(text);
  if (value.empty()) return;
  line += '\t';
  line += name;
  line += '=';
  line += value;
}

// Digits of n in base (10 or 16), at least width of them, into out; their count.
std::size_t digits(char* out, std::uint64_t n, unsigned base, std::size_t width) {
  // Holds the 20 decimal digits of the largest 64-bit number. Digits come out lowest first and are
  // turned round at the end; the do loop gives 0 its one digit, and with width 8 hexadecimal 1f
  // becomes 0000001f.
  char reversed[24];
  std::size_t count = 0;
  do {
    reversed[count++] = "0123456789abcdef"[n % base];
    n /= base;
  } while (n > 0 || count < width);
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

template <typename Number>
bool number(std::string_view text, Number& value, int base = 10) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be the number: "12x" stops before the end, and a value too large for the
  // type sets ec.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::uint32_t run_check(std::string_view bytes, std::uint32_t from) {
  std::uint32_t hash = from;
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would without the cast flip the upper 24 bits of
    // the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string run_line_fields(const RunNote& note, std::time_t printed) {
  std::tm local{};
  localtime_r(&printed, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::string line;
  add(line, "program", note.program);
  add(line, "date", note.date);
  add(line, "printed", when);
  const RunFor& w = note.what;
  add(line, "month", w.month);
  add(line, "from", w.from);
  add(line, "to", w.to);
  add(line, "evaluation", w.evaluation);
  if (w.all_members) add(line, "members", "all");
  add(line, "member", w.member_id);
  add(line, "name", w.member_name);
  line += '\n';
  return line.substr(1);  // without the tab before the first field
}

// Builds the text in out alone, without allocating, because the signal handler comes here through
// note_run. With at 48213 and 32 bytes checked the length is 27, so note_run starts the line at 48
// - 27 = 21, right against the fields already in place. The longest offset, 20 digits, makes it
// 42.
std::size_t format_run_start(char* out, std::uint64_t at, std::size_t checked,
                             std::uint32_t check) {
  std::size_t n = 0;
  auto text = [&](std::string_view s) {
    for (char c : s) out[n++] = c;
  };
  text("at=");
  n += digits(out + n, at, 10, 1);
  text("\tcheck=");
  n += digits(out + n, checked, 10, 1);
  text(":");
  n += digits(out + n, check, 16, 8);
  text("\t");
  return n;
}

// With where_only the note and the printed time in run stay as the caller left them, so they may
// belong to a line read before.
bool parse_run_line(std::string_view line, LoggedRun& run, bool where_only) {
  if (where_only) {
    run.at = run.checked = run.check = 0;
  } else {
    run = {};
  }
  bool at = false, check = false, program = false;
  while (!line.empty()) {
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    const std::size_t equals = field.find('=');
    // An empty field between two tabs ends here too, while a single tab at the end of the line
    // does no harm.
    if (equals == std::string_view::npos) return false;
    const std::string_view name = field.substr(0, equals), value = field.substr(equals + 1);
    RunFor& w = run.note.what;
    if (name == "at") {
      at = number(value, run.at);
    } else if (name == "check") {
      const std::size_t colon = value.find(':');
      // A count above RUN_CHECKED makes the line invalid, as does a check that does not fit in 32
      // bits.
      check = colon != std::string_view::npos && number(value.substr(0, colon), run.checked) &&
              run.checked <= RUN_CHECKED && number(value.substr(colon + 1), run.check, 16);
    } else if (name == "program") {
      program = !value.empty();
      if (!where_only) run.note.program = value;
    } else if (where_only) {
      // Stands after the program test, so that a line without a program is refused in both modes.
      continue;
    } else if (name == "date") {
      run.note.date = value;
    } else if (name == "printed") {
      run.printed = value;
    } else if (name == "month") {
      w.month = value;
    } else if (name == "from") {
      w.from = value;
    } else if (name == "to") {
      w.to = value;
    } else if (name == "evaluation") {
      w.evaluation = value;
    } else if (name == "members") {
      w.all_members = value == "all";
    } else if (name == "member") {
      w.member_id = value;
    } else if (name == "name") {
      w.member_name = value;
    }  // a field of a later version is passed over
  }
  return at && check && program;
}

}  // namespace platform
