// The plan of an import: DIR opened, SOURCE opened, its tables and columns
// matched by name, what it was exported from compared with DIR, and each table
// compared with the files in turn.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "records/activity.h"
#include "records/person.h"
#include "tools/export/export.h"
#include "tools/import/work.h"
#include "tools/text/edits.h"

namespace fs = std::filesystem;

namespace importer {

namespace {

constexpr std::size_t SHOWN_ERRORS = 100;
constexpr std::size_t SHOWN_CHANGES = 10;

}  // namespace

// Gives the first of the closest names, or an empty string when none is near enough. The limit
// grows with the length of the name: up to 11 letters it starts at 3, and since the test is strict
// at most 2 edits pass; at 12 letters it is 12 / 4 + 1 = 4, so 3 edits pass.
std::string nearest(const std::string& name, const std::vector<std::string>& names) {
  std::string best;
  std::size_t least = std::max<std::size_t>(3, name.size() / 4 + 1);
  for (const std::string& n : names) {
    const std::size_t d = text::edits(name, n);
    if (d < least) least = d, best = n;
  }
  return best;
}

// Any failure of lstat, not just a missing file, gives the default FileState. A symbolic link is
// described as itself, not as the file it points to.
FileState state_of(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  return {.present = true,
          .device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .size = static_cast<std::uint64_t>(st.st_size),
          .modified_ns =
              static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Goes by the written flags, which put and patch_value set. A record merely copied by
// record_to_change does not count as a change.
bool Plan::changes_anything() const {
  return std::any_of(files.begin(), files.end(), [](const NewFile& f) { return f.written; });
}

// ---- Work ----

void Work::error(const std::string& text) {
  // The first 100 errors keep their text; from the 101st on they are only counted, so a badly
  // broken source cannot fill the plan.
  if (plan.errors.size() < SHOWN_ERRORS)
    plan.errors.push_back(text);
  else
    ++plan.more_errors;
}

void Work::change(const std::string& table, const std::string& text) {
  // The count goes up for every change, listed or not, so changes_of holds the full number while
  // the plan lists the first 10 of each table.
  if (plan.changes_of[table]++ < SHOWN_CHANGES) plan.changes.push_back({table, text});
}

// Worked out once for each field and kept under the field's address, so callers must pass the same
// Field object each time, not a copy. The department's own file decides the form when it is
// present; otherwise the field's kind does.
const Form& Work::form(const Field& f) {
  auto it = forms_.find(&f);
  if (it != forms_.end()) return it->second;
  const Form made = present(f.file) ? department_form(file(f.file), f) : kind_form(f);
  return forms_.emplace(&f, made).first->second;
}

// Members count from 1. One past old_members is new and always passes; an old one passes only if
// the file reaches that far, as it may hold fewer records than there are members.
bool Work::has_rates(std::size_t p) {
  return p > old_members || (present(File::RATES) && p <= file(File::RATES).count());
}
bool Work::has_achievements(std::size_t p) {
  return p > old_members || (present(File::ACHIEVEMENTS) && p <= file(File::ACHIEVEMENTS).count());
}
bool Work::has_group(std::size_t p) {
  // Each member takes 12 records in a row, and the whole group must be there: member 3 needs the
  // file to hold at least 36.
  return p > old_members || (present(File::ACTIVITY) && 12 * p <= file(File::ACTIVITY).count());
}

namespace {

NewFile& new_file(Plan& plan, File f) { return plan.files[static_cast<std::size_t>(f)]; }

}  // namespace

// A record already changed in this plan hides the old one. Values queued by patch_value are kept
// apart and do not show here.
std::string_view Work::record_now(File f, std::size_t n) {
  NewFile& nf = new_file(plan, f);
  if (auto it = nf.whole.find(n); it != nf.whole.end()) return it->second;
  return old_record(f, n);
}

// The first call for a record copies the old one, or a blank one if there is none, and later calls
// return that same copy, so changes to several fields add up.
std::string& Work::record_to_change(File f, std::size_t n) {
  NewFile& nf = new_file(plan, f);
  auto it = nf.whole.find(n);
  if (it != nf.whole.end()) return it->second;
  std::string r(old_record(f, n));
  if (r.empty()) r = records::blank_record(f);
  return nf.whole.emplace(n, std::move(r)).first->second;
}

void Work::put(File f, std::size_t n, const Field& field, int i, std::string_view bytes) {
  // This test comes before record_to_change so that an equal value neither makes a copy nor marks
  // the file as written.
  if (field_now(f, n, field, i) == bytes) return;
  std::string& r = record_to_change(f, n);
  // As many bytes are taken out as are put in, so the fields after this one stay where they are.
  r.replace(field.place(i).offset(), bytes.size(), bytes);
  new_file(plan, f).written = true;
}

// Queues a few bytes for one activity record instead of copying the record whole. Unlike put it
// does not compare with the present value: every call adds a patch and marks the file as written,
// so the caller must leave out values that have not changed.
void Work::patch_value(std::size_t n, const Field& field, int i, std::string_view bytes) {
  NewFile::Patch p{};
  p.record = static_cast<std::uint32_t>(n);
  p.offset = static_cast<std::uint16_t>(field.place(i).offset());
  p.width = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(p.bytes, bytes.data(), std::min(bytes.size(), sizeof p.bytes));
  NewFile& nf = new_file(plan, File::ACTIVITY);
  nf.patches.push_back(p);
  nf.written = true;
}

std::string_view Work::field_now(File f, std::size_t n, const Field& field, int i) {
  return records::field_bytes(record_now(f, n), field, i);
}

// Slots count from 1 and the places of the field from 0, hence slot - 1. A new member, or a
// department without a rates file, has the rate 0.
float Work::rate_then(std::size_t p, int slot) {
  if (p > old_members || !present(File::RATES)) return 0;
  return records::number_text(records::field_bytes(old_record(File::RATES, p),
                                                   records::field(File::RATES, "rate"), slot - 1));
}

float Work::rate_now(std::size_t p, int slot) {
  // The key numbers the slots of all members in one run, 12 to a member: member 3, slot 5 is 12 *
  // 2 + 5 - 1 = 28. Whatever fills new_rates must use the same sum.
  if (auto it = new_rates.find(12 * (p - 1) + static_cast<std::size_t>(slot) - 1);
      it != new_rates.end())
    return it->second;
  return rate_then(p, slot);
}

std::string member_words(std::string_view r) {
  const std::string id =
      exporter::field_text(records::field_bytes(r, records::field(File::PERSONNEL, "id")));
  // Leading blanks of the id are dropped. For an id with nothing but blanks the search gives npos,
  // which substr would throw on, so the size is used instead and the id comes out empty.
  std::string text =
      "member " + std::string(id.substr(id.find_first_not_of(' ') == std::string::npos
                                            ? id.size()
                                            : id.find_first_not_of(' ')));
  const std::string name =
      exporter::field_text(records::field_bytes(r, records::field(File::PERSONNEL, "name")));
  if (!name.empty()) text += " " + name;
  return text;
}

// ---- Columns ----

Columns::Columns(Work& work, const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<std::string>& known, const std::vector<std::string>& needed) {
  const std::string named = work.source.named(table);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& c = columns[i];
    if (std::find(known.begin(), known.end(), c) == known.end()) {
      const std::string near = nearest(c, known);
      work.error(
          named + " has no column " + c +
          (near.empty() ? " (no export has one of that name)" : " (did you mean " + near + "?)"));
      ok_ = false;
      continue;
    }
    // On a repeated column emplace keeps the first position.
    if (!at_.emplace(c, i).second) {
      work.error(named + " has the column " + c + " twice");
      ok_ = false;
    }
  }
  for (const std::string& n : needed) {
    if (at_.count(n)) continue;
    // A missing column and a misspelt one are told once, as the misspelt one.
    const std::string near = nearest(n, columns);
    // With "byte" in place of "bytes", the loop above has already reported "byte" and suggested
    // "bytes", so no second error is added here; ok_ still goes false.
    if (!near.empty() && std::find(known.begin(), known.end(), near) == known.end()) {
      ok_ = false;
      continue;
    }
    work.error(named + " is missing its column " + n);
    ok_ = false;
  }
}

// Null means that the table lacks the column. Once ok() holds, this can only happen for a column
// that was not in needed, so needed ones may be used without a test.
const Cell* Columns::of(const std::vector<Cell>& row, std::string_view name) const {
  auto it = at_.find(name);
  return it == at_.end() ? nullptr : &row[it->second];
}

namespace {

// The tables an export has; exported_from only one made by trainrec.
std::vector<std::string> export_tables() {
  std::vector<std::string> names;
  for (const exporter::Table& t : exporter::tables()) names.push_back(t.name);
  return names;
}

std::vector<std::string> view_names() {
  std::vector<std::string> views;
  const std::vector<std::string> tables = export_tables();
  for (const std::string& n : exporter::table_names())
    if (n != exporter::EXPORTED_FROM && std::find(tables.begin(), tables.end(), n) == tables.end())
      views.push_back(n);
  return views;
}

// What SOURCE says it was exported from: the department files' sizes and
// digests, and the views' digests; false when it does not say.
struct ExportedFrom {
  bool given = false;
  // The size is empty for an entry whose bytes cell is not a whole number; another_department
  // takes that as a file that did not stand at the export.
  std::map<std::string, std::pair<std::optional<long long>, std::string>> files;
};

// No such table leaves given false without an error; a table that cannot be read also records one,
// which stops plan_import. If a file is named twice, the later row wins.
ExportedFrom read_exported_from(Work& w) {
  ExportedFrom from;
  const std::string name(exporter::EXPORTED_FROM);
  if (!w.source.has(name)) return from;
  std::string why;
  std::unique_ptr<SourceTable> t = w.source.table(name, why);
  if (!t) {
    w.error(why);
    return from;
  }
  const Columns c(w, name, t->columns(), {"file", "bytes", "sha256"}, {"file", "bytes", "sha256"});
  if (!c.ok()) return from;
  std::vector<Cell> row;
  std::string bad;
  while (t->next(row, bad)) {
    if (!bad.empty()) {
      w.error(bad);
      // Reading goes on after a bad row, so that one run reports all of them.
      continue;
    }
    long long bytes = 0;
    const bool sized = read_whole(*c.of(row, "bytes"), bytes);
    from.files[cell_text(*c.of(row, "file"))] = {
        sized ? std::optional<long long>(bytes) : std::nullopt, cell_text(*c.of(row, "sha256"))};
  }
  if (!t->error().empty()) w.error(t->error());
  from.given = true;
  return from;
}

// Why DIR is not the department SOURCE was exported from, or an empty string.
std::string another_department(Work& w, const ExportedFrom& from) {
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    const std::string file(l.name);
    auto it = from.files.find(file);
    const bool present = w.present(l.file);
    const std::string at = (w.options.dir / file).string();
    if (it == from.files.end()) return at + " is not named in what SOURCE was exported from";
    const auto& [bytes, digest] = it->second;
    // Missing at the export and missing now is agreement, so the next file is looked at.
    if (!bytes && !present) continue;
    if (!bytes) return at + " stands now, and did not when SOURCE was exported";
    if (!present) return at + " is missing, and stood when SOURCE was exported";
    // The sizes are compared first, so the digest is worked out only for a file whose size
    // matches.
    if (static_cast<std::size_t>(*bytes) != w.file(l.file).size_bytes() ||
        exporter::sha256_hex(w.file(l.file).bytes()) != digest)
      return at + " is not the file SOURCE was exported from";
  }
  return {};
}

// The tables of SOURCE against the export's: each one needed there, and none
// that no export has.
void check_tables(Work& w) {
  std::vector<std::string> known = export_tables();
  known.emplace_back(exporter::EXPORTED_FROM);
  const std::vector<std::string> views = view_names();
  std::vector<std::string> all = known;
  // Views are accepted as tables only in a CSV source; in any other kind they are reported as
  // unknown.
  if (w.source.kind() == Source::Kind::CSV) all.insert(all.end(), views.begin(), views.end());
  for (const std::string& t : w.source.tables())
    if (std::find(all.begin(), all.end(), t) == all.end()) {
      const std::string near = nearest(t, all);
      w.error(w.source.named(t) + ": no export has a table " + t +
              (near.empty() ? "" : " (did you mean " + w.source.named(near) + "?)"));
    }
  for (const std::string& t : export_tables())
    if (!w.source.has(t)) {
      const std::string near = nearest(t, w.source.tables());
      // A near name that is not in all was reported by the loop above with its suggestion, so the
      // missing table is not reported again.
      if (near.empty() || std::find(all.begin(), all.end(), near) != all.end())
        w.error(w.options.source.string() + " has no " +
                (w.source.kind() == Source::Kind::CSV ? w.source.named(t) : "table " + t) +
                ", which every export has");
    }
}

}  // namespace

// Ends in one of three ways: a refusal, when the source cannot be opened or DIR is not the
// department it came from; errors, when the content is at fault; or a plan of changes. Each early
// return hands back what was gathered so far.
Plan plan_import(const Options& options) {
  Plan plan;
  std::string why;
  std::unique_ptr<Source> source = Source::open(options.source, why);
  if (!source) {
    plan.refusal = why;
    return plan;
  }
  plan.source_files = source->files();
  plan.department = std::make_unique<records::Department>(records::open_department(options.dir));
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    plan.read_as[static_cast<std::size_t>(l.file)] = state_of(options.dir / l.name);
    plan.files[static_cast<std::size_t>(l.file)].existed = plan.department->present(l.file);
  }
  // With none of the department's files on disk there is nothing to compare, so the check against
  // exported_from is passed over.
  plan.new_department = std::none_of(plan.read_as.begin(), plan.read_as.end(),
                                     [](const FileState& s) { return s.present; });
  Work w(options, plan, *source);
  // With no personnel file this is 0, so every member counts as new in has_rates and its like.
  w.old_members = w.present(File::PERSONNEL) ? w.file(File::PERSONNEL).count() : 0;

  check_tables(w);
  if (w.failed()) return plan;
  const ExportedFrom from = read_exported_from(w);
  if (w.failed()) return plan;
  // Forcing skips only this comparison; exported_from has been read by now, and errors in it have
  // already stopped the import.
  if (!plan.new_department && !options.force) {
    if (!from.given) {
      plan.refusal =
          options.source.string() + " does not say which department it was exported from, and " +
          options.dir.string() + " holds one; nothing written (--force imports into it anyway)";
      return plan;
    }
    if (std::string other = another_department(w, from); !other.empty()) {
      plan.refusal = other +
                     " (changed since the export, or another department); nothing "
                     "written (--force imports into it anyway)";
      return plan;
    }
  }

  import_parameters(w);
  import_teams(w);
  import_control(w);
  import_members(w);
  if (w.failed()) return plan;  // the other tables name the members
  // From here on a failure does not stop the rest, so one run reports the errors of all the
  // remaining tables.
  import_rates(w);
  import_activity(w);
  import_achievements(w);
  make_index(w);
  if (source->kind() == Source::Kind::CSV) {
    std::map<std::string, std::string> digests;
    for (const auto& [file, sized] : from.files)
      if (!sized.first) digests[file] = sized.second;
    check_views(w, digests);
  }
  return plan;
}

}  // namespace importer
