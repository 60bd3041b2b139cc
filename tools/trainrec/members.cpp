// trainrec members: the ID numbers of the members, found by a part of the name,
// for the reports that ask for an ID.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"
#include "records/person.h"
#include "tools/text/cp437.h"
#include "tools/trainrec/commands.h"
#include "tools/trainrec/department.h"
#include "tools/trainrec/pager.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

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
  for (std::size_t i = 0; i < args.size(); ++i)
    if (i > 1 || args[i].starts_with("-")) return usage_error("members", not_taken(args[i]));
  // One word is the directory when there is one of that name, else a part of a name.
  std::error_code ec;
  auto is_dir = [&](const std::string& word) { return fs::is_directory(word, ec); };
  if (args.size() == 2 && !is_dir(args[0]) && is_dir(args[1]))
    return usage_error("members", args[0] + " is no directory but " + args[1] +
                                      " is: the directory comes first (trainrec members " +
                                      for_shell(args[1]) + " " + for_shell(args[0]) + ")");
  const bool dir_given = args.size() == 2 || (args.size() == 1 && is_dir(args[0]));
  const fs::path dir = dir_given ? fs::path(args[0]) : fs::path(".");
  const std::string part = args.size() == 2                 ? args[1]
                           : args.size() == 1 && !dir_given ? args[0]
                                                            : "";
  if (args.size() == 1 && !dir_given && !fs::exists(fs::symlink_status("DATA01.DAT", ec)))
    return fail("no directory " + args[0] + ", and the current directory holds no department "
                "(no DATA01.DAT) to find \"" + args[0] + "\" in");

  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  const fs::path file = dir / "DATA01.DAT";
  records::RandomFile data01;
  if (!data01.open(file.string(), records::PERSON_LENGTH)) {
    if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": no such directory");
    return fail(file.string() + ": missing or unreadable");
  }
  std::vector<records::PersonRecord> found;
  records::PersonRecord m;
  for (std::size_t p = 1; !records::read_person(data01, p, m); ++p) {  // true: past the end
    records::unpack_person(m);
    if (holds(m.name, part)) found.push_back(m);
  }
  if (found.empty()) {
    if (data01.count() == 0) return fail(file.string() + " holds no member");
    return fail("no member's name holds \"" + part + "\"");
  }
  // As the lookup by ID orders them: by the number.
  std::stable_sort(
      found.begin(), found.end(),
      [](const records::PersonRecord& a, const records::PersonRecord& b) { return a.id < b.id; });

  std::string text = "ID NO  NAME                  SHIFT  STATUS\n";
  for (const records::PersonRecord& listed : found)
    text += right_aligned(std::to_string(static_cast<long>(listed.id)), 5) + "  " +
            text::cp437_to_utf8(listed.name) + "  " + text::cp437_to_utf8(listed.assignment) +
            "  " + (listed.deleted() ? "deleted" : "listed") + "\n";
  show_text(text);
  return 0;
}

}  // namespace trainrec
