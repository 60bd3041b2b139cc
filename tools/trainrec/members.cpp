// trainrec members: the ID numbers of the members, found by a part of the name,
// for the reports that ask for an ID.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"
#include "tools/text/cp437.h"
#include "tools/trainrec/commands.h"
#include "tools/trainrec/pager.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

struct Listed {
  float id = 0;
  std::string_view name, shift;  // as stored, at their full width
  bool deleted = false;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool holds(std::string_view name, std::string_view part) {
  return std::search(name.begin(), name.end(), part.begin(), part.end(),
                     [](char a, char b) { return lower(a) == lower(b); }) != name.end();
}

std::string right_aligned(std::string text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

int fail(const std::string& message) {
  std::cerr << "trainrec members: " << message << "\n";
  return 1;
}

}  // namespace

int members(const Args& args) {
  if (args.size() > 2) return usage();
  for (const std::string& a : args)
    if (a.starts_with("-")) return usage();
  // One word is the directory when there is one of that name, else a part of a name.
  std::error_code ec;
  const bool dir_given = args.size() == 2 || (args.size() == 1 && fs::is_directory(args[0], ec));
  const fs::path dir = dir_given ? fs::path(args[0]) : fs::path(".");
  const std::string part = args.size() == 2                 ? args[1]
                           : args.size() == 1 && !dir_given ? args[0]
                                                            : "";

  const fs::path file = dir / "DATA01.DAT";
  records::RandomFile data01;
  if (!data01.open(file.string(), 510)) {
    if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": no such directory");
    return fail(file.string() + ": missing or unreadable");
  }
  std::vector<Listed> found;
  for (std::size_t p = 1; p <= data01.count(); ++p) {
    std::string_view r = data01.record(p);
    Listed m{records::number_text(r.substr(0, 5)), r.substr(5, 20), r.substr(168, 5),
             r[495] == 'D'};
    if (holds(m.name, part)) found.push_back(m);
  }
  if (found.empty()) {
    if (data01.count() == 0) return fail(file.string() + " holds no member");
    return fail("no member's name holds \"" + part + "\"");
  }
  // As the lookup by ID orders them: by the number.
  std::stable_sort(found.begin(), found.end(),
                   [](const Listed& a, const Listed& b) { return a.id < b.id; });

  std::string text = "ID NO  NAME                  SHIFT  STATUS\n";
  for (const Listed& m : found) {
    std::string line = right_aligned(std::to_string(static_cast<long>(m.id)), 5) + "  " +
                       text::cp437_to_utf8(m.name) + "  " + text::cp437_to_utf8(m.shift) + "  " +
                       (m.deleted ? "deleted" : "listed");
    text += line + "\n";
  }
  show_text(text);
  return 0;
}

}  // namespace trainrec
