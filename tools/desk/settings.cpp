// trainrec.toml read with toml++: every fault told with its line, the rest kept.
#include "tools/desk/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace desk {

namespace {

// Turns the department's settings file into a Settings: a month interval for each captioned date,
// and a message for each fault. read_settings reads the bytes under a size limit and hands the
// text to parse_settings, which has toml++ build the tables and walks the top keys; read_intervals
// then matches the keys below against the captions. A wrong entry costs only itself, but a file
// that cannot be read or is not TOML yields no interval at all. Faults are gathered with their
// lines during the walk and put in file order at the end.
constexpr std::string_view DUE_TABLE = "due_months";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Passes over blank captions, which name no date, and gives "none" when all eight are blank so
// that the message still reads.
std::string caption_list(const std::array<std::string, 8>& captions) {
  std::string list;
  for (const std::string& c : captions) {
    if (c.empty()) continue;
    list += (list.empty() ? "" : ", ") + c;
  }
  return list.empty() ? "none" : list;
}

// What a value is, for a message: "a text", "a table".
std::string kind_of(const toml::node& value) {
  // The integer case is met only from parse_settings, as for due_months = 12; read_intervals
  // prints an integer itself.
  switch (value.type()) {
    case toml::node_type::integer:
      return "a number";
    case toml::node_type::string:
      return "a text";
    case toml::node_type::floating_point:
      return "a number with a fraction";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "a list";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      return "a date or time";
    default:
      return "no number";
  }
}

// What is wrong in the file, by the line it is on: the tables are walked in
// the order of their keys, the messages are told in the order of the file.
struct Faults {
  // Refers to the caller's string, which must outlive this object.
  const std::string& file;
  std::vector<std::pair<std::size_t, std::string>> found;
  void add(const toml::source_region& where, std::string what) {
    found.emplace_back(where.begin.line,
                       file + " line " + std::to_string(where.begin.line) + ": " + std::move(what));
  }
  std::vector<std::string> in_order() {
    // Stable, so two faults on one line stay in the order they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    // Moves the texts out and leaves found with emptied messages, so call this once, after the
    // last add.
    for (auto& [line, text] : found) out.push_back(std::move(text));
    return out;
  }
};

void read_intervals(const toml::table& due, const std::array<std::string, 8>& captions, Settings& s,
                    Faults& faults) {
  const std::string whole = "a whole number of months from 1 to " + std::to_string(MOST_MONTHS);
  for (const auto& [key, value] : due) {
    const std::string_view caption = key.str();
    bool known = false;
    // A blank caption is never matched, so the key "" cannot set an interval for a date without a
    // name.
    for (const std::string& c : captions) known = known || (!c.empty() && c == caption);
    if (!known) {
      faults.add(key.source(), "the department has no date captioned " + quoted(caption) +
                                   " (its captions: " + caption_list(captions) + ")");
      continue;
    }
    const toml::value<int64_t>* months = value.as_integer();
    // A null pointer means another type: 12.0 and "12" are refused, not converted. The message
    // shows an integer out of range as its number, and anything else by its kind.
    if (!months || months->get() < 1 || months->get() > MOST_MONTHS) {
      faults.add(value.source(), quoted(caption) + " is " +
                                     (months ? std::to_string(months->get()) : kind_of(value)) +
                                     ": the due interval is " + whole);
      continue;
    }
    // Goes through all eight without stopping, so dates that share a caption all get the interval.
    // The range check above makes the cast to int lossless.
    for (std::size_t i = 0; i < captions.size(); ++i)
      if (captions[i] == caption) s.due_months[i] = static_cast<int>(months->get());
  }
}

// toml++'s account of what is not TOML, as the rest of a message.
std::string not_toml(std::string_view description) {
  std::string why(description);
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z')
    why[0] = static_cast<char>(why[0] - 'A' + 'a');
  // Hangs on the wording of toml++'s message; with other wording the hint is merely left out.
  if (why.find("expected '='") != std::string::npos)
    why += " (a caption with a blank in it goes in quotes: \"HEP B\" = 120)";
  return "not TOML: " + why;
}

}  // namespace

Settings parse_settings(std::string_view text, const std::string& file_name,
                        const std::array<std::string, 8>& captions) {
  Settings s;
  Faults faults{file_name, {}};
  toml::table root;
  try {
    root = toml::parse(text, std::string_view(file_name));
  } catch (const toml::parse_error& e) {
    // The parser throws on the first error and leaves no table, so every interval stays 0 and this
    // is the only message.
    faults.add(e.source(), not_toml(e.description()));
    s.messages = faults.in_order();
    return s;
  }
  for (const auto& [key, value] : root) {
    if (key.str() != DUE_TABLE) {
      faults.add(key.source(), (value.is_table() ? "unknown table [" + std::string(key.str()) + "]"
                                                 : "unknown key " + quoted(key.str())) +
                                   ": the file holds the table [" + std::string(DUE_TABLE) +
                                   "] alone");
      continue;
    }
    if (const toml::table* due = value.as_table()) {
      read_intervals(*due, captions, s, faults);
    } else {
      faults.add(key.source(), std::string(DUE_TABLE) + " is " + kind_of(value) +
                                   ", not a table: write [" + std::string(DUE_TABLE) +
                                   "] and below it a line CAPTION = MONTHS for each date");
    }
  }
  s.messages = faults.in_order();
  return s;
}

Settings read_settings(const std::filesystem::path& dir,
                       const std::array<std::string, 8>& captions) {
  const std::filesystem::path path = dir / SETTINGS_FILE;
  const std::string name = path.string();
  Settings s;
  // Opened without waiting: a named pipe under the name is refused, never read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A department without a settings file is an ordinary case and gets no message.
    if (errno != ENOENT) s.messages.push_back(name + ": cannot be read: " + std::strerror(errno));
    return s;
  }
  struct stat st {};
  std::string why;
  // The open descriptor is examined, not the path, so the file checked is the very one that is
  // read.
  if (::fstat(fd, &st) != 0)
    why = std::string("cannot be read: ") + std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    why = "is not a plain file";
  else if (static_cast<std::size_t>(st.st_size) > MOST_SETTINGS_BYTES)
    why = "is larger than " + std::to_string(MOST_SETTINGS_BYTES / 1024) +
          " KB, too large for a settings file";
  std::string text;
  if (why.empty()) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A signal that interrupts the read is no fault; the same read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      // The size from fstat can be out of date by now, so the limit is tested again after each
      // piece; text passes it by 4096 bytes at most.
      if (text.size() > MOST_SETTINGS_BYTES) {
        why = "grew too large while it was read";
        break;
      }
    }
  }
  ::close(fd);
  // Whatever was read before a failure is dropped, so half a file is never parsed.
  if (!why.empty()) {
    s.messages.push_back(name + ": " + why);
    return s;
  }
  return parse_settings(text, name, captions);
}

}  // namespace desk
