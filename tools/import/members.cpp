// The members table back into DATA01.DAT (and the time lost of DATA05.DAT):
// rows matched by record, each field compared with what its stored bytes read
// as, the two forms of a value (a date and its ISO date, the telephone and its
// parts, the social security number and its parts, the status and deleted) taken
// from the one changed; new members after the last, with their records in the
// other files; a member deleted by deleted = 1.
#include <algorithm>

#include "records/activity.h"
#include "records/person.h"
#include "tools/import/work.h"

namespace importer {

namespace {

// Plans the edits that the rows of SOURCE's members table make to the department's records.
// import_members drives it: it loads the old IDs and deleted flags into arrays of Work indexed by
// record number, then hands a row to Members::edit when its record stands already and to
// Members::add when it comes after the last. Bad values go to w.error and reading mostly goes on,
// so that one run can report many. After the last row, and only if nothing has failed, IDs are
// checked for duplicates; then follow_ids carries changed IDs into the other files and
// make_parallel_records gives new members their records there. Both need the final w.ids, so they
// must stay last.
constexpr File P = File::PERSONNEL;
// TIME_LOST, STATUS and ID must refer to the field table's own entries, not to copies:
// member_fields and put recognise STATUS and ID by comparing addresses.
const Field& TIME_LOST = records::field(File::RATES, "time_lost");
const Field& STATUS = records::field(P, "status");
const Field& ID = records::field(P, "id");

// The columns of a value that SOURCE may give in more than one form.
struct Composite {
  const char* column;                // the value as printed: phone, ssn
  std::array<const char*, 3> parts;  // its fields, each a column
  // The digits each part takes in the printed value, in order. split_printed accepts just their
  // sum: 10 digits for a telephone, 9 for a social security number.
  std::array<int, 3> widths;
  // Put straight after "is not" in an error message, so it needs its own article.
  const char* what;  // what it is, for the message of one that is none
};
// edit_composite chooses between phone_of and ssn_of by the address of this object, so pass it by
// reference and never a copy.
constexpr Composite PHONE{
    "phone", {"area_code", "exchange", "line_number"}, {3, 3, 4}, "a telephone (AAA-EEE-NNNN)"};
constexpr Composite SSN{
    "ssn", {"ssn1", "ssn2", "ssn3"}, {3, 2, 4}, "a social security number (123-45-6789)"};

// Part columns are kept out of member_fields, since edit_composite and new_composite must weigh
// them together with the printed whole. Handled there and as plain fields too, they would be
// edited twice.
bool in_composite(std::string_view name) {
  for (const Composite* c : {&PHONE, &SSN})
    for (const char* part : c->parts)
      if (name == part) return true;
  return false;
}

// A field of the members table and its columns.
struct MemberField {
  const Field* field;
  int repetition;
  std::string column;
  // Empty for a field that has no ISO column; edit_field and new_field test for that before
  // looking the column up.
  std::string iso;  // the ISO date column of a date
};

// Lists the columns that can be edited one by one, read from the first exported table, which must
// be members. The status, the composite parts and fields of other files are left out because they
// have methods of their own.
std::vector<MemberField> member_fields() {
  std::vector<MemberField> fields;
  for (const exporter::Column& c : exporter::tables().front().columns) {
    if (c.source == exporter::Source::FIELD && c.field->file == P && !in_composite(c.name) &&
        c.field != &STATUS)
      fields.push_back({c.field, c.repetition, c.name, {}});
    // An ISO column is attached to the field pushed just before it, so in the table's column list
    // it must come right after its date, and never first.
    if (c.source == exporter::Source::ISO_DATE) fields.back().iso = c.name;
  }
  return fields;
}

// One row of members, with where it stands.
struct Row {
  // Holds references to the caller's cells, so a Row is good only during the call of edit or add
  // that made it.
  const std::vector<Cell>& cells;
  const Columns& columns;
  SourceTable& table;
  std::size_t record;
  // Null when SOURCE lacks the column. For a standing member that means no edit; for a new one the
  // value is taken as not given.
  const Cell* of(std::string_view column) const { return columns.of(cells, column); }
  std::string at(std::string_view column) const {
    return table.where(static_cast<long>(record)) + ", " + std::string(column) + ": ";
  }
};

// The digits of a value printed with separators ("708-313-0739", "(708) 313
// 0739"), split into parts of widths; false when it is not one.
bool split_printed(const Cell& cell, const std::array<int, 3>& widths, std::array<long, 3>& parts) {
  // Gathers the digits, skipping spaces and the marks - . ( ) /, and cuts them by widths. "(708)
  // 313 0739" gives 7083130739, then 708, 313 and 739: the leading zero is lost here and comes
  // back only when the number is written into its field.
  const std::string text = cell_text(cell);
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits += c;
    else if (std::string_view(" -.()/").find(c) == std::string_view::npos)
      return false;
  }
  // A cell without digits, empty or only separators, counts as three zeros and not as an error, so
  // clearing the printed value clears its parts.
  if (digits.empty()) {
    parts = {0, 0, 0};
    return true;
  }
  if (digits.size() != static_cast<std::size_t>(widths[0] + widths[1] + widths[2])) return false;
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    // Cannot throw: the piece holds digits only, at most four of them, as the total length was
    // checked above.
    parts[k] = std::stol(digits.substr(at, static_cast<std::size_t>(widths[k])));
    at += static_cast<std::size_t>(widths[k]);
  }
  return true;
}

// Handles the rows of one import. It keeps references to the Work, the table and the columns,
// which must outlive it. Besides changing the plan it collects status_flipped and time_lost_,
// which import_members reads after the last row.
class Members {
 public:
  Members(Work& work, SourceTable& table, const Columns& columns)
      : w(work), t(table), cols(columns), fields(member_fields()) {}

  // A row of a member that stands, compared field by field.
  void edit(const std::vector<Cell>& cells, std::size_t p) {
    const Row row{cells, cols, t, p};
    const std::string_view old = w.old_record(P, p);
    // Reset for each row and set by note, so a member with several changed fields is counted once.
    changed_ = false;
    for (const MemberField& m : fields) edit_field(row, p, old, m);
    for (const Composite* c : {&PHONE, &SSN}) edit_composite(row, p, old, *c);
    edit_status(row, p, old);
    edit_time_lost(row, p);
    if (changed_) ++w.plan.counts.members_changed;
  }

  // A row of a new member at record p.
  void add(const std::vector<Cell>& cells, std::size_t p) {
    const Row row{cells, cols, t, p};
    std::string& r = w.record_to_change(P, p);
    r = records::blank_record(P);
    // Errors are gathered, not returned at once, so that one run reports the bad fields of the row
    // together.
    bool bad = false;
    for (const MemberField& m : fields) {
      std::string bytes;
      if (!new_field(row, m, bytes)) {
        bad = true;
        continue;
      }
      // The bytes replace as many as they bring, so the record keeps its length only if they are
      // exactly as wide as the field.
      r.replace(m.field->place(m.repetition).offset(), bytes.size(), bytes);
    }
    // The call stands before "|| bad" on purpose: the other way round, an earlier error would skip
    // the check and its message. The status below is done the same way.
    for (const Composite* c : {&PHONE, &SSN}) bad = !new_composite(row, *c, r) || bad;
    std::string status;
    bad = !new_status(row, status) || bad;
    r.replace(STATUS.place().offset(), status.size(), status);
    // The time lost belongs to the rate record, which does not exist yet. It waits here, blank
    // unless given, until make_parallel_records copies it in.
    time_lost_[p] = std::string(TIME_LOST.width, ' ');
    if (const Cell* c = row.of("time_lost")) {
      std::string why;
      if (!new_bytes(TIME_LOST, *c, w.form(TIME_LOST), {}, time_lost_[p], why)) {
        w.error(row.at("time_lost") + why);
        bad = true;
      }
    }
    if (bad) return;
    w.plan.files[static_cast<std::size_t>(P)].written = true;
    ++w.plan.counts.members_added;
    w.change("members", w.who(p) + ": added as record " + std::to_string(p));
  }

  // The time lost of new members, for their rate records.
  std::map<std::size_t, std::string> time_lost_;

 private:
  // Besides telling the change it marks the member as changed, so a step that calls w.change
  // directly does not add to members_changed.
  void note(std::size_t p, std::string_view column, std::string_view before,
            std::string_view after) {
    changed_ = true;
    w.change("members", w.who(p) + ": " + std::string(column) + " " + std::string(before) + " -> " +
                            std::string(after));
  }

  static std::string words(const Field& f, std::string_view bytes) {
    const exporter::Value v = exporter::field_value(f, bytes);
    switch (v.type) {
      case exporter::Value::Type::INTEGER:
        return std::to_string(v.integer);
      case exporter::Value::Type::REAL:
        return cell_text(Cell{.type = Cell::Type::REAL, .real = v.real});
      case exporter::Value::Type::TEXT:
        // Empty and all-blank text are shown as '' so that a change to or from blanks can be seen
        // in the dry run.
        return v.text.empty() || v.text.find_first_not_of(' ') == std::string::npos ? "''" : v.text;
      default:
        return "NULL";
    }
  }

  void put(std::size_t p, const Field& f, int i, std::string_view column, std::string_view old,
           const std::string& bytes) {
    const std::string_view before = records::field_bytes(old, f, i);
    // A cell may differ from the stored value and still come out as the same bytes; then nothing
    // is written, noted or counted.
    if (before == bytes) return;
    w.put(P, p, f, i, bytes);
    // The new ID goes into w.ids at once, and its place is kept for the message should it clash.
    // The clash itself is looked for only after the last row, so two members can swap IDs within
    // one SOURCE.
    if (&f == &ID) {
      w.ids[p] = records::number_text(bytes);
      w.id_edited[p] = true;
      w.id_place[p] = t.where(static_cast<long>(p));
    }
    note(p, column, words(f, before), words(f, bytes));
  }

  // A field and, for a date, its ISO date: the one changed is the edit.
  void edit_field(const Row& row, std::size_t p, std::string_view old, const MemberField& m) {
    const Field& f = *m.field;
    const std::string_view stored = records::field_bytes(old, f, m.repetition);
    const Cell* c = row.of(m.column);
    const Cell* iso = m.iso.empty() ? nullptr : row.of(m.iso);
    const bool changed = c && !same_as_stored(f, stored, *c);
    const bool iso_changed = iso && !same_iso(f, stored, *iso);
    // Leaving here is what keeps stored bytes untouched, even odd ones, when SOURCE gives them
    // back as they read.
    if (!changed && !iso_changed) return;
    std::string bytes, iso_bytes, why;
    if (changed && !new_bytes(f, *c, w.form(f), stored, bytes, why)) {
      w.error(row.at(m.column) + why);
      return;
    }
    if (iso_changed && !iso_field(row, f, m.iso, *iso, iso_bytes)) return;
    // Each form is compared with the stored bytes on its own. If cert_expires goes from 031585 to
    // 031586 and its ISO date stays 1985-03-15, only the first is an edit and it wins. If both are
    // edited, they must come to the same bytes.
    if (changed && iso_changed && bytes != iso_bytes) {
      w.error(row.at(m.column) + shown(*c) + " and " + m.iso + " " + shown(*iso) +
              " do not agree; change one of them");
      return;
    }
    put(p, f, m.repetition, changed ? m.column : m.iso, old, changed ? bytes : iso_bytes);
  }

  bool iso_field(const Row& row, const Field& f, const std::string& column, const Cell& cell,
                 std::string& bytes) {
    records::Date d;
    std::string why;
    const DateCell read = read_date(cell, d, why);
    if (read == DateCell::BAD) {
      w.error(row.at(column) + why);
      return false;
    }
    // A cell that is neither bad nor a date is an empty one: the field then gets the bytes for no
    // date.
    bytes = date_bytes(f, read == DateCell::DATE ? std::optional(d) : std::nullopt, w.form(f));
    return true;
  }

  // The parts of a telephone or a social security number, and the whole as
  // printed: the columns changed are the edit, and must agree.
  void edit_composite(const Row& row, std::size_t p, std::string_view old, const Composite& c) {
    // Starts from the stored bytes and numbers and lays the changed parts over them, so that value
    // holds the three parts as the part columns alone would leave them. That is what a changed
    // whole is compared with.
    std::array<std::string, 3> bytes;
    std::array<long, 3> value{};
    std::vector<std::string> changed_parts;
    bool bad = false;
    for (int k = 0; k < 3; ++k) {
      const Field& f = part_field(c, k);
      const std::string_view stored = records::field_bytes(old, f);
      bytes[k] = std::string(stored);
      value[k] = static_cast<long>(records::number_text(stored));
      const Cell* cell = row.of(c.parts[k]);
      if (!cell || same_as_stored(f, stored, *cell)) continue;
      std::string why;
      if (!new_bytes(f, *cell, w.form(f), stored, bytes[k], why)) {
        w.error(row.at(c.parts[k]) + why);
        bad = true;
        continue;
      }
      value[k] = static_cast<long>(records::number_text(bytes[k]));
      changed_parts.push_back(c.parts[k]);
    }
    const Cell* whole = row.of(c.column);
    const std::string printed = &c == &PHONE ? exporter::phone_of(old) : exporter::ssn_of(old);
    // The whole counts as changed only if it differs from what the old record prints. When just
    // area_code is edited, the old number still standing in phone is therefore no contradiction.
    if (whole && !same_value(exporter::Value{.type = exporter::Value::Type::TEXT, .text = printed},
                             *whole)) {
      std::array<long, 3> given{};
      if (!split_printed(*whole, c.widths, given)) {
        w.error(row.at(c.column) + shown(*whole) + " is not " + c.what);
        return;
      }
      // All three parts must match, not just the edited one: area_code 312 with phone 312-313-0739
      // agrees with a stored 708-313-0739, but phone 312-313-0740 does not, as line_number still
      // says 739.
      if (!changed_parts.empty() && given != value) {
        w.error(row.at(c.column) + shown(*whole) + " and " + changed_parts.front() +
                " do not agree; change one of them");
        return;
      }
      for (int k = 0; k < 3; ++k) {
        // Parts whose number stays the same keep their stored bytes, blanks or zeros in front
        // included; only those that differ are formed anew.
        if (static_cast<long>(records::number_text(bytes[k])) == given[k]) continue;
        const Field& f = part_field(c, k);
        const Cell digits{.type = Cell::Type::INTEGER, .integer = given[k]};
        std::string why;
        new_bytes(f, digits, w.form(f), records::field_bytes(old, f), bytes[k], why);
      }
      changed_parts = {c.column};
    }
    if (bad) return;
    // Written and told part by part, even when the whole was edited: phone 708-313-0739 made
    // 708-313-0740 is noted under line_number alone.
    for (int k = 0; k < 3; ++k) {
      const Field& f = part_field(c, k);
      const std::string_view before = records::field_bytes(old, f);
      if (before == bytes[k]) continue;
      w.put(P, p, f, 0, bytes[k]);
      note(p, c.parts[k], words(f, before), words(f, bytes[k]));
    }
  }

  // Looks the part up by name among the personnel fields, so the names in PHONE and SSN must be
  // found there: a name without a match falls through to ID.
  static const Field& part_field(const Composite& c, int k) {
    for (const Field& f : records::fields_of(P))
      if (f.name == c.parts[k]) return f;
    return ID;
  }

  // The status and deleted: the one changed is the edit.
  void edit_status(const Row& row, std::size_t p, std::string_view old) {
    const std::string_view stored = records::field_bytes(old, STATUS);
    const Cell* status = row.of("status");
    const Cell* deleted = row.of("deleted");
    const bool was_deleted = records::deleted_status(stored);
    const bool status_changed = status && !same_as_stored(STATUS, stored, *status);
    // Starts as the stored state, so it is right even when the deleted column is missing or
    // unchanged.
    int flag = was_deleted;
    const bool deleted_changed =
        deleted &&
        !same_value({.type = exporter::Value::Type::INTEGER, .integer = was_deleted}, *deleted);
    if (!status_changed && !deleted_changed) return;
    if (deleted_changed && !deleted_flag(row, *deleted, flag)) return;
    std::string bytes(stored);
    if (status_changed) {
      std::string why;
      if (!new_bytes(STATUS, *status, w.form(STATUS), stored, bytes, why)) {
        w.error(row.at("status") + why);
        return;
      }
      // With both edited, the new status must mean what deleted says: status D goes with 1, not
      // with 0.
      if (deleted_changed && records::deleted_status(bytes) != (flag == 1)) {
        w.error(row.at("status") + shown(*status) + " and deleted " + shown(*deleted) +
                " do not agree; change one of them");
        return;
      }
    } else {
      bytes = flag ? "D" : listed_status();
      // A deleted cell can differ from the stored flag as a value and still read as 0. For a
      // member not deleted the stored status must then stand, not be swapped for the common one.
      if (!flag && !was_deleted) bytes = std::string(stored);
    }
    if (bytes == stored) return;
    const bool now_deleted = records::deleted_status(bytes);
    // Kept current because the check for shared IDs leaves deleted members out.
    w.deleted[p] = now_deleted;
    w.put(P, p, STATUS, 0, bytes);
    // A deletion is counted as such and goes past note, so it alone does not make the member count
    // as changed as well. Taking a member back is noted as a change of status.
    if (now_deleted && !was_deleted) {
      ++w.plan.counts.members_deleted;
      w.change("members", w.who(p) + ": deleted");
    } else {
      note(p, "status", words(STATUS, stored), words(STATUS, bytes));
    }
    // Records flipped either way: they make the index be counted as made anew, and one taken back
    // has its ID checked again though the ID was not edited.
    if (now_deleted != was_deleted) status_flipped.push_back(p);
  }

  // Reports a value other than 0 or 1 itself and leaves flag as it was; callers just stop at
  // false.
  bool deleted_flag(const Row& row, const Cell& cell, int& flag) {
    long long v = 0;
    if (!read_whole(cell, v) || (v != 0 && v != 1)) {
      w.error(row.at("deleted") + shown(cell) + ": deleted is 0 or 1");
      return false;
    }
    flag = static_cast<int>(v);
    return true;
  }

  // The status of a member taken back from deleted: what most members not
  // deleted hold.
  std::string listed_status() {
    // Counted on first use and kept. Only the old records are read, the first 4096 at most, so the
    // edits of SOURCE do not sway the result.
    if (listed_.empty()) {
      std::map<std::string, int> counts;
      const std::size_t n = std::min<std::size_t>(w.old_members, 4096);
      for (std::size_t p = 1; p <= n; ++p) {
        const std::string_view s = records::field_bytes(w.old_record(P, p), STATUS);
        if (!records::deleted_status(s)) ++counts[std::string(s)];
      }
      // The answer when no member counted is undeleted. It is not empty, so it too is kept and the
      // count is not run again.
      listed_ = " ";
      int best = 0;
      // The map runs in byte order and only a greater count replaces the best, so of two equally
      // common statuses the one that sorts first wins and the result is repeatable.
      for (const auto& [s, count] : counts)
        if (count > best) best = count, listed_ = s;
    }
    return listed_;
  }

  void edit_time_lost(const Row& row, std::size_t p) {
    const Cell* c = row.of("time_lost");
    if (!c) return;
    const bool has = w.present(File::RATES) && p <= w.file(File::RATES).count();
    const std::string_view stored =
        has ? records::field_bytes(w.old_record(File::RATES, p), TIME_LOST) : std::string_view();
    // Without a rate record there is nothing to compare with: an empty cell is then no edit, and
    // any other value is an error, since there is nowhere to store it.
    if (has ? same_as_stored(TIME_LOST, stored, *c) : c->empty()) return;
    if (!has) {
      w.error(row.at("time_lost") + "the member has no rate record in DATA05.DAT to hold it");
      return;
    }
    std::string bytes, why;
    if (!new_bytes(TIME_LOST, *c, w.form(TIME_LOST), stored, bytes, why)) {
      w.error(row.at("time_lost") + why);
      return;
    }
    if (bytes == stored) return;
    w.put(File::RATES, p, TIME_LOST, 0, bytes);
    note(p, "time_lost", words(TIME_LOST, stored), words(TIME_LOST, bytes));
  }

  // ---- A new member's fields ----

  // The bytes of a field of a new member: its column (or its ISO date's), or the
  // field's "no value" where SOURCE has no column of it.
  bool new_field(const Row& row, const MemberField& m, std::string& bytes) {
    const Field& f = *m.field;
    const Form& form = w.form(f);
    const Cell* c = row.of(m.column);
    const Cell* iso = m.iso.empty() ? nullptr : row.of(m.iso);
    if (!c && !iso) {
      bytes = form.none;
      return true;
    }
    std::string why, iso_bytes;
    // In a new row an empty cell says nothing, so either form of a date can be given alone. In
    // edit_field, by contrast, an emptied cell that differs from the stored date is an edit.
    if (c && !c->empty() && !new_bytes(f, *c, form, {}, bytes, why)) {
      w.error(row.at(m.column) + why);
      return false;
    }
    if (iso && !iso->empty() && !iso_field(row, f, m.iso, *iso, iso_bytes)) return false;
    if (c && !c->empty() && iso && !iso->empty() && bytes != iso_bytes) {
      w.error(row.at(m.column) + shown(*c) + " and " + m.iso + " " + shown(*iso) +
              " do not agree; change one of them");
      return false;
    }
    if (iso && !iso->empty() && (!c || c->empty())) bytes = iso_bytes;
    if ((!c || c->empty()) && (!iso || iso->empty())) {
      // An empty cell is the field's "no value"; the ID must be given.
      if (!new_bytes(f, c ? *c : Cell{}, form, {}, bytes, why)) {
        w.error(row.at(m.column) + why);
        return false;
      }
    }
    return true;
  }

  bool new_composite(const Row& row, const Composite& c, std::string& r) {
    std::array<std::string, 3> bytes;
    std::array<long, 3> value{};
    bool given = false;
    for (int k = 0; k < 3; ++k) {
      const Field& f = part_field(c, k);
      const Cell* cell = row.of(c.parts[k]);
      std::string why;
      // Missing and empty parts go through new_bytes as an empty cell, so bytes and value are
      // filled for all three before the whole is looked at.
      if (!new_bytes(f, cell ? *cell : Cell{}, w.form(f), {}, bytes[k], why)) {
        w.error(row.at(c.parts[k]) + why);
        return false;
      }
      value[k] = static_cast<long>(records::number_text(bytes[k]));
      given = given || (cell && !cell->empty());
    }
    if (const Cell* whole = row.of(c.column); whole && !whole->empty()) {
      std::array<long, 3> printed{};
      if (!split_printed(*whole, c.widths, printed)) {
        w.error(row.at(c.column) + shown(*whole) + " is not " + c.what);
        return false;
      }
      if (given && printed != value) {
        w.error(row.at(c.column) + shown(*whole) + " and " + c.parts[0] + " to " + c.parts[2] +
                " do not agree; change one of them");
        return false;
      }
      // The printed whole settles the parts: it either agrees with those given or is the only one
      // given.
      for (int k = 0; k < 3; ++k) {
        const Field& f = part_field(c, k);
        std::string why;
        new_bytes(f, Cell{.type = Cell::Type::INTEGER, .integer = printed[k]}, w.form(f), {},
                  bytes[k], why);
      }
    }
    // The record is touched only after the checks above, so a failed composite leaves its blank
    // bytes alone.
    for (int k = 0; k < 3; ++k)
      r.replace(part_field(c, k).place().offset(), bytes[k].size(), bytes[k]);
    return true;
  }

  bool new_status(const Row& row, std::string& bytes) {
    const Cell* status = row.of("status");
    const Cell* deleted = row.of("deleted");
    int flag = 0;
    if (deleted && !deleted->empty() && !deleted_flag(row, *deleted, flag)) return false;
    if (status && !status->empty()) {
      std::string why;
      if (!new_bytes(STATUS, *status, w.form(STATUS), {}, bytes, why)) {
        w.error(row.at("status") + why);
        return false;
      }
      if (deleted && !deleted->empty() && records::deleted_status(bytes) != (flag == 1)) {
        w.error(row.at("status") + shown(*status) + " and deleted " + shown(*deleted) +
                " do not agree; change one of them");
        return false;
      }
      return true;
    }
    // Reached when no status is given: deleted = 1 makes it D, and otherwise the new member gets
    // the status most common among those not deleted.
    bytes = flag ? "D" : listed_status();
    return true;
  }

 public:
  std::vector<std::size_t> status_flipped;  // members deleted or taken back

 private:
  Work& w;
  SourceTable& t;
  const Columns& cols;
  std::vector<MemberField> fields;
  bool changed_ = false;
  // Empty until listed_status has run.
  std::string listed_;
};

// The members of the new records' other files: an activity group, an
// achievement record and a rate record, each with the member's ID.
void make_parallel_records(Work& w, const std::map<std::size_t, std::string>& time_lost) {
  // Needs the final w.ids and the counts room_for_members has checked: new records follow the old
  // ones directly, so a file that was short or long would put them under the wrong member.
  const std::size_t first = w.old_members + 1;
  if (w.members < first) return;
  NewFile& data02 = w.plan.files[static_cast<std::size_t>(File::ACTIVITY)];
  data02.written = true;
  data02.records = 12 * w.members;
  const Field& act_id = records::field(File::ACTIVITY, "id");
  const Field& place_number = records::field(File::ACTIVITY, "unused_number");
  const Field& hours = records::field(File::ACTIVITY, "hours");
  const Form id_form = w.form(act_id), place_form = w.form(place_number),
             hours_form = w.form(hours);
  // A copy, like the forms above, because fresh keeps its captures and is called after this
  // function has returned.
  const std::vector<float> ids = w.ids;
  data02.fresh = [=](std::size_t n) {
    std::string r = records::blank_record(File::ACTIVITY);
    // Twelve records a member, both counted from 1: record 12 is member 1, place 12; record 13 is
    // member 2, place 1.
    const std::size_t p = (n - 1) / 12 + 1;
    records::put_number(r, act_id, 0, static_cast<long>(ids[p]), id_form.fill);
    records::put_number(r, place_number, 0, static_cast<long>((n - 1) % 12 + 1), place_form.fill);
    for (int k = 0; k < hours.count; ++k)
      r.replace(hours.place(k).offset(), hours_form.none.size(), hours_form.none);
    return r;
  };
  for (std::size_t p = first; p <= w.members; ++p) {
    const long id = static_cast<long>(w.ids[p]);
    std::string& a = w.record_to_change(File::ACHIEVEMENTS, p);
    a = records::blank_record(File::ACHIEVEMENTS);
    const Field& a_id = records::field(File::ACHIEVEMENTS, "id");
    const Field& dates = records::field(File::ACHIEVEMENTS, "date");
    records::put_number(a, a_id, 0, id, w.form(a_id).fill);
    for (int k = 0; k < dates.count; ++k)
      a.replace(dates.place(k).offset(), w.form(dates).none.size(), w.form(dates).none);
    std::string& r = w.record_to_change(File::RATES, p);
    r = records::blank_record(File::RATES);
    const Field& r_id = records::field(File::RATES, "id");
    records::put_number(r, r_id, 0, id, w.form(r_id).fill);
    for (const char* name : {"rate", "further"}) {
      const Field& f = name == std::string_view("rate") ? records::field(File::RATES, "rate")
                                                        : records::field(File::RATES, "further");
      for (int s = 0; s < f.count; ++s)
        r.replace(f.place(s).offset(), w.form(f).none.size(), w.form(f).none);
    }
    if (auto it = time_lost.find(p); it != time_lost.end())
      r.replace(TIME_LOST.place().offset(), it->second.size(), it->second);
  }
  // DATA02.DAT is left out, as its count is twelve times as large and was set above.
  for (File f : {File::PERSONNEL, File::ACHIEVEMENTS, File::RATES}) {
    w.plan.files[static_cast<std::size_t>(f)].written = true;
    w.plan.files[static_cast<std::size_t>(f)].records = w.members;
  }
}

// A member ID changed: the activity, achievement and rate records that carried
// the old one carry the new one.
void follow_ids(Work& w, const std::vector<float>& old_ids) {
  const Field& act_id = records::field(File::ACTIVITY, "id");
  for (std::size_t p = 1; p <= w.old_members; ++p) {
    // An ID can be marked as edited because its bytes changed while its number did not; the other
    // files then have nothing to follow.
    if (!w.id_edited[p] || w.ids[p] == old_ids[p]) continue;
    const long id = static_cast<long>(w.ids[p]);
    if (w.has_group(p))
      for (std::size_t n = records::group_start(p); n < records::group_start(p) + 12; ++n) {
        const std::string_view stored =
            records::field_bytes(w.old_record(File::ACTIVITY, n), act_id);
        // A record that carried some other ID before the edit keeps it: only those that matched
        // the member are moved along.
        if (records::number_text(stored) != old_ids[p]) continue;
        std::string bytes(stored);
        // The string holds just this field, not a whole record, hence alone; the fill is taken
        // from the stored bytes so that the new number is padded as the old one was.
        records::put_number(bytes, alone(act_id), 0, id, records::stored_fill(act_id, stored));
        w.patch_value(n, act_id, 0, bytes);
      }
    for (File f : {File::ACHIEVEMENTS, File::RATES}) {
      const Field& f_id = f == File::RATES ? records::field(File::RATES, "id")
                                           : records::field(File::ACHIEVEMENTS, "id");
      if (!w.present(f) || p > w.file(f).count()) continue;
      const std::string_view stored = records::field_bytes(w.old_record(f, p), f_id);
      if (records::number_text(stored) != old_ids[p]) continue;
      std::string bytes(stored);
      records::put_number(bytes, alone(f_id), 0, id, records::stored_fill(f_id, stored));
      w.put(f, p, f_id, 0, bytes);
    }
  }
}

// Whether new members can stand after the last: every file of one record a
// member holds exactly the members' records, DATA02.DAT their groups.
bool room_for_members(Work& w) {
  // Goes on after a failure so that each file in the way is named in one run.
  bool room = true;
  for (File f : {File::PERSONNEL, File::ACTIVITY, File::ACHIEVEMENTS, File::RATES}) {
    const std::string name(records::file_name(f));
    // With 40 members DATA02.DAT must hold 480 records and the others 40.
    const std::size_t needed = f == File::ACTIVITY ? 12 * w.old_members : w.old_members;
    // In a new department missing files are expected, as they are made by this import.
    if (!w.present(f) && !w.plan.new_department) {
      w.error("members: no member can be added while " + name + " is missing (trainrec check)");
      room = false;
    } else if (w.present(f) && w.d()[f].part_bytes) {
      w.error("members: no member can be added after the part record at the end of " + name +
              " (trainrec check)");
      room = false;
    } else if (w.present(f) && w.file(f).count() != needed) {
      w.error("members: no member can be added while " + name + " holds " +
              std::to_string(w.file(f).count()) + " records for " + std::to_string(w.old_members) +
              " members (trainrec check)");
      room = false;
    }
  }
  return room;
}

}  // namespace

void import_members(Work& w) {
  std::string why;
  std::unique_ptr<SourceTable> t = w.source.table("members", why);
  if (!t) {
    w.error(why);
    return;
  }
  std::vector<std::string> known, needed;
  // Private columns are needed all or none: SOURCE with none of them is taken as made without
  // them, but once one is there the rest must be too.
  bool any_private = false;
  for (const exporter::Column& c : exporter::tables().front().columns)
    any_private = any_private ||
                  (c.is_private && std::find(t->columns().begin(), t->columns().end(), c.name) !=
                                       t->columns().end());
  for (const exporter::Column& c : exporter::tables().front().columns) {
    known.push_back(c.name);
    if (!c.is_private || any_private) needed.push_back(c.name);
  }
  const Columns cols(w, "members", t->columns(), known, needed);
  if (!cols.ok()) return;

  // One slot more than there are members, since records count from 1 and slot 0 stays unused.
  w.ids.assign(w.old_members + 1, 0);
  w.deleted.assign(w.old_members + 1, false);
  w.id_edited.assign(w.old_members + 1, false);
  w.id_place.assign(w.old_members + 1, {});
  for (std::size_t p = 1; p <= w.old_members; ++p) {
    const std::string_view r = w.old_record(File::PERSONNEL, p);
    w.ids[p] = records::number_text(records::field_bytes(r, ID));
    w.deleted[p] = records::deleted_member(r);
  }
  // Must be copied before the first row, because put overwrites w.ids; follow_ids needs the old
  // numbers to find the records that carried them.
  const std::vector<float> old_ids = w.ids;
  std::vector<bool> seen(w.old_members + 1, false);
  Members members(w, *t, cols);
  std::vector<Cell> row;
  std::string bad;
  std::size_t next = w.old_members + 1;
  bool room_told = false;
  bool unread = false;  // a row that could not be read, whose record is not known
  while (t->next(row, bad)) {
    if (!bad.empty()) {
      w.error(bad);
      // The row may have been any record, so the search for missing records below is dropped: it
      // could blame one that is there but unreadable.
      unread = true;
      continue;
    }
    const Cell& record = *cols.of(row, "record");
    long long p = 0;
    if (!record.empty() && (!read_whole(record, p) || p < 1)) {
      w.error(t->where() + ", record: " + shown(record) + " is not a record number");
      continue;
    }
    // An empty record number takes the next free one. With 40 members, two such rows become 41 and
    // 42.
    if (record.empty()) p = static_cast<long long>(next);
    const std::size_t n = static_cast<std::size_t>(p);
    if (n <= w.old_members) {
      if (seen[n]) {
        w.error(t->where(p) + ": record " + std::to_string(n) + " is given twice");
        continue;
      }
      seen[n] = true;
      members.edit(row, n);
      continue;
    }
    // New records must come in order without a gap: after 40 members, 42 is refused until 41 has
    // been given.
    if (n != next) {
      w.error(t->where(p) + ": record " + std::to_string(n) + " leaves a gap; the next record is " +
              std::to_string(next) + " (an empty record takes it)");
      continue;
    }
    // Checked once, before the first new member. On failure the import of members ends here, as no
    // later new row could be placed either.
    if (!room_told && next == w.old_members + 1) {
      room_told = true;
      if (!room_for_members(w)) return;
    }
    ++next;
    // The four arrays grow together and before add, so that index n is there when add and its
    // messages use it. Marking the ID as edited puts it through the check for shared IDs.
    w.ids.push_back(0);
    w.deleted.push_back(false);
    w.id_edited.push_back(true);
    w.id_place.push_back(t->where(p));
    members.add(row, n);
    // Read back from the record add has just written, so that the arrays hold what will be stored
    // and not what the cell said.
    const std::string_view r = w.record_now(File::PERSONNEL, n);
    w.ids[n] = records::number_text(records::field_bytes(r, ID));
    w.deleted[n] = records::deleted_member(r);
  }
  if (!t->error().empty()) w.error(t->error());
  for (std::size_t p = 1; p <= w.old_members && !unread; ++p)
    if (!seen[p])
      w.error("record " + std::to_string(p) +
              " is missing from members; set deleted to 1 to delete a member");
  w.members = next - 1;
  constexpr std::size_t MOST = 32767;  // the most entries the index's count holds
  if (w.members > MOST)
    w.error("members: " + std::to_string(w.members) + " members; the index holds " +
            std::to_string(MOST));
  if (w.failed()) return;

  // Two members not deleted with one ID, where SOURCE gave one of them the ID.
  std::map<float, std::size_t> holder;
  // Filled first with the members whose ID was not edited. emplace keeps the first holder, so an
  // ID two old members already shared is no error of this import.
  for (std::size_t p = 1; p <= w.members; ++p)
    if (!w.deleted[p] && !w.id_edited[p]) holder.emplace(w.ids[p], p);
  for (std::size_t p = 1; p <= w.members; ++p) {
    const bool flipped = std::find(members.status_flipped.begin(), members.status_flipped.end(),
                                   p) != members.status_flipped.end();
    if (w.deleted[p] || (!w.id_edited[p] && !flipped)) continue;
    // If record 5 holds 107 and record 9 is given 107, emplace finds 5 and the error falls on 9. A
    // member taken back may find itself here from the first pass, which is no clash.
    auto [it, first] = holder.emplace(w.ids[p], p);
    if (first || it->second == p) continue;
    // A member taken back without an ID edit has no place noted, so one is built from its record
    // number.
    const std::string at = w.id_place[p].empty() ? t->where(static_cast<long>(p)) : w.id_place[p];
    w.error(at + ", id: " + cell_text(Cell{.type = Cell::Type::REAL, .real = w.ids[p]}) +
            " is the ID of record " + std::to_string(it->second) + " (" + w.who(it->second) +
            ") too; two members not deleted cannot share one");
  }
  if (w.failed()) return;
  follow_ids(w, old_ids);
  make_parallel_records(w, members.time_lost_);
  NewFile& data01 = w.plan.files[static_cast<std::size_t>(File::PERSONNEL)];
  data01.records = w.members;
  // Additions, ID edits and flips of deleted count; a change of name or date alone does not.
  w.plan.counts.index_made =
      w.members > w.old_members ||
      std::any_of(w.id_edited.begin(), w.id_edited.end(), [](bool e) { return e; }) ||
      !members.status_flipped.empty();
}

}  // namespace importer
