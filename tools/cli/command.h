// The commands of trainrec as one table: a row a command, with its name, its
// function, the words and options it takes and its texts. One parser reads a
// command line against its row, so that every command says a wrong command
// line alike ("trainrec NAME: what is wrong", then its usage, status 2) and
// fails alike ("trainrec NAME: why", status 1).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;

// An option of a command: a switch ("--force") or one that takes the word after
// it ("-o FILE").
struct Option {
  const char* name;
  // What the value is, as "-o needs a FILE" says it; none for a switch.
  const char* needs = nullptr;
  // Options of one group are given one of them, once ("--pages or --last, once").
  const char* group = nullptr;
};

class Parsed;

struct Command {
  const char* name;
  int (*run)(const Parsed&);
  const char* summary;
  const char* usage;  // after "usage: ", a line a way of calling it
  const char* help;   // what follows the usage in COMMAND --help
  std::vector<Option> options = {};
  std::size_t words = 1;  // the most words that are no option (DIR, FILE, TEXT)
};

// A command line read against its command's row.
class Parsed {
 public:
  explicit Parsed(const Command& command) : command_(&command) {}
  const Command& command() const { return *command_; }
  // The words that are no option, in their order.
  const Args& words() const { return words_; }
  // The word at i, or nothing when fewer were given.
  std::optional<std::string> word(std::size_t i) const;
  bool has(std::string_view option) const;
  // Whether option is all the command line holds.
  bool alone(std::string_view option) const;
  // The value given to option, or nothing when it was not given.
  std::optional<std::string> value(std::string_view option) const;

  // What is wrong (when not empty) and the command's usage on stderr: 2.
  int usage_error(const std::string& what) const;
  // "trainrec NAME: why" on stderr: 1.
  int fail(const std::string& why) const;

 private:
  friend int parse(const Command&, const Args&, Parsed&);
  const Command* command_;
  Args words_;
  std::vector<std::pair<std::string, std::string>> given_;  // option, value
};

// Reads args (the words after the command's name) against command: 0, or the
// status of a usage error, which is told.
int parse(const Command& command, const Args& args, Parsed& parsed);

// The usage of a command, its first line led by "usage: " when first is set, the
// others lined up under it; first is cleared.
void print_usage(std::ostream& out, const Command& command, bool& first);

// What is wrong with a word of the command line no command takes: "no option
// --x", or "'x' is one word too many".
std::string not_taken(const std::string& word);

}  // namespace cli
