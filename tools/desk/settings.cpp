// trainrec.toml read with toml++: every fault told with its line, the rest kept.
#include "tools/desk/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace desk {

namespace {

constexpr std::string_view DUE_TABLE = "due_months";

std::string at_line(const std::string& file, const toml::source_region& where) {
  return file + " line " + std::to_string(where.begin.line) + ": ";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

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
  switch (value.type()) {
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
      return "not a number";
  }
}

void read_intervals(const toml::table& due, const std::string& file,
                    const std::array<std::string, 8>& captions, Settings& s) {
  const std::string whole = "a whole number of months from 1 to " + std::to_string(MOST_MONTHS);
  for (const auto& [key, value] : due) {
    const std::string_view caption = key.str();
    bool known = false;
    for (const std::string& c : captions) known = known || (!c.empty() && c == caption);
    if (!known) {
      s.messages.push_back(at_line(file, key.source()) + "the department has no date captioned " +
                           quoted(caption) + " (its captions: " + caption_list(captions) + ")");
      continue;
    }
    const std::optional<int64_t> months = value.value_exact<int64_t>();
    if (!months || *months < 1 || *months > MOST_MONTHS) {
      s.messages.push_back(
          at_line(file, value.source()) + quoted(caption) + " is " +
          (value.is_integer() ? std::to_string(*value.value<int64_t>()) : kind_of(value)) +
          ": the due interval is " + whole);
      continue;
    }
    for (std::size_t i = 0; i < captions.size(); ++i)
      if (captions[i] == caption) s.due_months[i] = static_cast<int>(*months);
  }
}

}  // namespace

Settings parse_settings(std::string_view text, const std::string& file_name,
                        const std::array<std::string, 8>& captions) {
  Settings s;
  toml::table root;
  try {
    root = toml::parse(text, file_name);
  } catch (const toml::parse_error& e) {
    s.messages.push_back(at_line(file_name, e.source()) +
                         "not TOML: " + std::string(e.description()));
    return s;
  }
  for (const auto& [key, value] : root) {
    if (key.str() != DUE_TABLE) {
      s.messages.push_back(at_line(file_name, key.source()) +
                           (value.is_table() ? "unknown table [" + std::string(key.str()) + "]"
                                             : "unknown key " + quoted(key.str())) +
                           ": the file holds the table [" + std::string(DUE_TABLE) + "] alone");
      continue;
    }
    if (const toml::table* due = value.as_table()) {
      read_intervals(*due, file_name, captions, s);
    } else {
      s.messages.push_back(at_line(file_name, key.source()) + std::string(DUE_TABLE) + " is " +
                           kind_of(value) + ", not a table: write [" + std::string(DUE_TABLE) +
                           "] and below it a line CAPTION = MONTHS for each date");
    }
  }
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
    if (errno != ENOENT) s.messages.push_back(name + ": cannot be read: " + std::strerror(errno));
    return s;
  }
  struct stat st {};
  std::string why;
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
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > MOST_SETTINGS_BYTES) {
        why = "grew too large while it was read";
        break;
      }
    }
  }
  ::close(fd);
  if (!why.empty()) {
    s.messages.push_back(name + ": " + why);
    return s;
  }
  return parse_settings(text, name, captions);
}

}  // namespace desk
