// trainrec members: the ID numbers of the members, found by a part of the name,
// for the reports that ask for an ID.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"
#include "records/layout.h"
#include "records/person.h"
#include "tools/check/check.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/pager.h"
#include "tools/cli/settle.h"
#include "tools/text/cp437.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

constexpr std::string_view MEMBERS = records::file_name(records::File::PERSONNEL),
                           INDEX = records::file_name(records::File::INDEX),
                           CONTROL = records::file_name(records::File::CONTROL);

// A character in small letters, for the letters code page 437 holds.
char32_t folded(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
    return c + 0x20;
  return c == 0x178 ? 0xFF : c;  // Y with diaeresis
}

// The name as shown, in small letters.
std::u32string shown_folded(std::string_view bytes) {
  std::u32string out;
  for (char b : bytes) out += folded(text::cp437_char(static_cast<unsigned char>(b)));
  return out;
}

// TEXT as typed, in small letters: UTF-8, or else bytes of code page 437.
std::u32string typed_folded(std::string_view typed) {
  std::u32string out;
  for (std::size_t i = 0; i < typed.size();) {
    const auto lead = static_cast<unsigned char>(typed[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool whole = length > 0 && i + length <= typed.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(typed[i + k]);
      whole = next >> 6 == 2;
      c = (c << 6) | (next & 0x3F);
    }
    if (!whole) return shown_folded(typed);
    out += folded(c);
    i += length;
  }
  return out;
}

// An ID number as it may be typed: one to five digits, from 1.
std::optional<long> id_number(std::string_view text) {
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const long n = std::stol(std::string(text));
  if (n < 1) return std::nullopt;
  return n;
}

std::string right_aligned(std::string text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The lookup by ID of the reports: DATA01.IDX searched over the entry count of
// EODCTL.DAT.
class Lookup {
 public:
  explicit Lookup(const fs::path& dir) {
    has_index_ = idx_.open((dir / INDEX).string(), records::INDEX_LENGTH);
    has_control_ =
        eodctl_.open((dir / CONTROL).string(), records::CONTROL_LENGTH) && eodctl_.count() > 0;
    if (has_control_) count_ = records::entry_count(eodctl_);
  }
  bool finds(float id, std::size_t record) const {
    return has_index_ && has_control_ && count_ > 0 &&
           records::find_id(idx_, count_, records::id_key(id)) == record;
  }
  // Why some are not found.
  std::string why() const { return lookup_failure(idx_, eodctl_, "them"); }

 private:
  records::RandomFile idx_, eodctl_;
  bool has_index_ = false, has_control_ = false;
  int16_t count_ = 0;
};

}  // namespace

int members(const cli::Parsed& command) {
  const cli::Args& args = command.words();
  // One word is the directory when there is one of that name, else a part of a name.
  std::error_code ec;
  auto is_dir = [&](const std::string& word) { return fs::is_directory(word, ec); };
  if (args.size() == 2 && !is_dir(args[0]) && is_dir(args[1]))
    return command.usage_error(args[0] + " is no directory but " + args[1] +
                               " is: the directory comes first (trainrec members " +
                               for_shell(args[1]) + " " + for_shell(args[0]) + ")");
  const bool dir_given = args.size() == 2 || (args.size() == 1 && is_dir(args[0]));
  const fs::path dir = dir_given ? fs::path(args[0]) : fs::path(".");
  const std::string part = args.size() == 2                 ? args[1]
                           : args.size() == 1 && !dir_given ? args[0]
                                                            : "";
  if (args.size() == 1 && !dir_given && !fs::exists(fs::symlink_status(MEMBERS, ec)))
    return command.fail("no directory " + args[0] +
                        ", and the current directory holds no department (no " +
                        std::string(MEMBERS) + ") to find \"" + args[0] + "\" in");

  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  if (int status = finish_cut_short_import(command, dir)) return status;
  const fs::path file = dir / MEMBERS;
  records::RandomFile data01;
  if (!data01.open(file.string(), records::PERSON_LENGTH)) {
    if (!fs::is_directory(dir, ec)) return command.fail(dir.string() + ": no such directory");
    return command.fail(file.string() + ": missing or unreadable");
  }
  const std::u32string wanted = typed_folded(part);
  // TEXT of one to five digits is also an ID number, as the web view's search takes it.
  const std::optional<long> id_wanted = id_number(part);
  std::vector<records::PersonRecord> found;
  std::vector<std::size_t> unfound;  // the IDs of listed members the reports cannot find
  const Lookup lookup(dir);
  records::PersonRecord m;
  for (std::size_t p = 1; !records::read_person(data01, p, m); ++p) {  // true: past the end
    records::unpack_person(m);
    const bool by_id = id_wanted && static_cast<long>(m.id) == *id_wanted;
    if (!by_id && shown_folded(m.name).find(wanted) == std::u32string::npos) continue;
    found.push_back(m);
    if (!m.deleted() && !lookup.finds(m.id, p)) unfound.push_back(static_cast<std::size_t>(m.id));
  }
  if (found.empty()) {
    if (data01.count() == 0) return command.fail(file.string() + " holds no member");
    return command.fail("no member's name holds \"" + part + "\"" +
                        (id_wanted ? ", and no member has ID number " + part : ""));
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
  if (!unfound.empty()) {
    std::sort(unfound.begin(), unfound.end());
    std::string ids;
    for (std::size_t i = 0; i < unfound.size() && i < 10; ++i)
      ids += (i ? ", " : "") + std::to_string(unfound[i]);
    if (unfound.size() > 10) ids += ", ...";
    std::cerr << "trainrec members: the reports that ask for an ID number cannot find "
              << (unfound.size() == found.size() ? "any" : std::to_string(unfound.size()))
              << " of the members listed here (" << ids << "): " << lookup.why()
              << " (trainrec check tells more)\n";
  }
  return show_text(text);
}

}  // namespace trainrec
