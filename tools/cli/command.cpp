// The one parser of trainrec's command lines.
#include "tools/cli/command.h"

#include <algorithm>
#include <iostream>

namespace cli {

namespace {

// Reads one command line, word by word from left to right, against one command's row: plain words
// go to words_, options with their values to given_, both in the order typed. parse stops at the
// first word that does not fit, prints the complaint with the usage and returns the status to exit
// with. The queries of Parsed only look up what parse has stored, so they tell something only
// after it has run. Options are matched by their full name, so a shortened one is unknown.
const Option* find_option(const Command& command, std::string_view name) {
  for (const Option& o : command.options)
    if (name == o.name) return &o;
  return nullptr;
}

// "--pages, --last or --run, once", or "-d once" for an option of no group.
std::string once(const Command& command, const Option& option) {
  if (!option.group) return std::string(option.name) + " once";
  std::vector<std::string_view> names;
  for (const Option& o : command.options)
    if (o.group && std::string_view(o.group) == option.group) names.push_back(o.name);
  std::string text;
  // Three names give "--pages, --last or --run": i = 1 takes the comma since 2 < 3, i = 2 takes "
  // or ". With two names only " or " is used.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 < names.size() ? ", " : " or ") + std::string(names[i]);
  return text + ", once";
}

// Two options of no group are never of the same group, so they can be given together. Groups are
// compared by their text, not by pointer.
bool same_group(const Option& a, const Option& b) {
  return a.group && b.group && std::string_view(a.group) == b.group;
}

}  // namespace

std::optional<std::string> Parsed::word(std::size_t i) const {
  if (i < words_.size()) return words_[i];
  return std::nullopt;
}

bool Parsed::has(std::string_view option) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&](const auto& g) { return g.first == option; });
}

bool Parsed::alone(std::string_view option) const {
  return words_.empty() && given_.size() == 1 && given_[0].first == option;
}

std::optional<std::string> Parsed::value(std::string_view option) const {
  // A switch is stored with an empty value, so a given switch yields an empty string here and only
  // an absent option yields nothing.
  for (const auto& [name, value] : given_)
    if (name == option) return value;
  return std::nullopt;
}

int Parsed::usage_error(const std::string& what) const {
  if (!what.empty()) std::cerr << "trainrec " << command_->name << ": " << what << "\n";
  bool first = true;
  print_usage(std::cerr, *command_, first);
  return 2;
}

int Parsed::fail(const std::string& why) const {
  std::cerr << "trainrec " << command_->name << ": " << why << "\n";
  return 1;
}

int parse(const Command& command, const Args& args, Parsed& parsed) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty word count as plain words; anything longer that starts with a dash
    // must be an option of the row.
    const bool is_option = a.size() > 1 && a[0] == '-';
    if (!is_option) {
      if (parsed.words_.size() == command.words) return parsed.usage_error(not_taken(a));
      parsed.words_.push_back(a);
      continue;
    }
    const Option* option = find_option(command, a);
    if (!option) return parsed.usage_error(not_taken(a));
    // Every name in given_ was found in the row before it was stored, so before is never null. The
    // pointer comparison catches the same option given twice, the group test two rivals.
    for (const auto& [name, value] : parsed.given_) {
      const Option* before = find_option(command, name);
      if (before == option || same_group(*before, *option))
        return parsed.usage_error(once(command, *option));
    }
    std::string value;
    if (option->needs) {
      // An empty value is refused like a missing one, but a value may start with a dash: "-o -x"
      // stores "-x" for -o.
      if (i + 1 >= args.size() || args[i + 1].empty())
        return parsed.usage_error(a + " needs " + option->needs);
      value = args[++i];
    }
    parsed.given_.emplace_back(a, value);
  }
  return 0;
}

void print_usage(std::ostream& out, const Command& command, bool& first) {
  // end takes in the line end itself, so the usage text has to close with one for the loop to run
  // out.
  for (std::string_view lines = command.usage; !lines.empty(); first = false) {
    const std::size_t end = lines.find('\n') + 1;
    out << (first ? "usage: " : "       ") << lines.substr(0, end);
    lines.remove_prefix(end);
  }
}

std::string not_taken(const std::string& word) {
  if (word.size() > 1 && word[0] == '-') return "no option " + word;
  return "'" + word + "' is one word too many";
}

}  // namespace cli
