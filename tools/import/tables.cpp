// The tables besides members: the parameters, the teams and the control values
// into their records 1; the rates, the activity and the achievement dates into
// the members' records, rows matched by record and their own keys (a spreadsheet
// may have sorted them); the index made anew where the members' IDs or records
// changed; and the views' CSV files looked at for changes that are not read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "records/achieve.h"
#include "records/activity.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/import/csv.h"
#include "tools/import/work.h"

namespace importer {

namespace {

// The columns of an export's table, in their order.
std::vector<std::string> columns_of(std::string_view table) {
  std::vector<std::string> names;
  // A name that is no table of the export gives an empty list.
  for (const exporter::Table& t : exporter::tables())
    if (t.name == table)
      for (const exporter::Column& c : t.columns) names.push_back(c.name);
  return names;
}

// The rows of a table of SOURCE, each handed to row with its cells and
// columns; false when the table cannot be read or its columns are wrong.
template <typename RowFunction>
bool each_row(Work& w, const std::string& table, RowFunction row) {
  std::string why;
  std::unique_ptr<SourceTable> t = w.source.table(table, why);
  if (!t) {
    w.error(why);
    return false;
  }
  const std::vector<std::string> known = columns_of(table);
  // The columns are matched once, before the first row, so a wrong heading is told once and not
  // for each row.
  const Columns cols(w, table, t->columns(), known, known);
  if (!cols.ok()) return false;
  std::vector<Cell> cells;
  std::string bad;
  while (t->next(cells, bad)) {
    // A bad row is told and passed over, so that one run can tell of several. Its cells must not
    // reach row, as they may still hold the row before.
    if (!bad.empty()) {
      w.error(bad);
      continue;
    }
    row(*t, cols, cells);
  }
  if (!t->error().empty()) w.error(t->error());
  return true;
}

// A whole number from lo to hi in a column: false (told) when it is none.
bool number_in(Work& w, const SourceTable& t, const Cell* cell, const char* column, long lo,
               long hi, long& value, long record = 0) {
  long long v = 0;
  // A null cell is tested first and told as NULL. The range is tested on the long long, before the
  // value is narrowed to a long. A level of 4 in activity row 5 reads "activity row 5 (SQLite),
  // level: 4: level is 1 to 3".
  if (!cell || !read_whole(*cell, v) || v < lo || v > hi) {
    w.error(t.where(record) + ", " + column + ": " + (cell ? shown(*cell) : "NULL") + ": " +
            column + " is " + std::to_string(lo) + " to " + std::to_string(hi));
    return false;
  }
  value = static_cast<long>(v);
  return true;
}

// The function returns a reference, so it needs some list to fall back on where no table is named
// control: the first table's columns.
const std::vector<exporter::Column>& control_columns() {
  for (const exporter::Table& t : exporter::tables())
    if (t.name == "control") return t.columns;
  return exporter::tables().front().columns;
}

// The year of slots begins in July: slot 1 is month 7, slot 6 is 12, slot 7 is 1 and slot 12 is 6.
// The same sum turns a month into its slot. It holds for 1 to 12 only, which slot_of() makes sure
// of before it calls this.
int month_of_slot(int slot) { return slot <= 6 ? slot + 6 : slot - 6; }

constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// The month slot of a row by its slot or its month, which are two forms of it.
bool slot_of(Work& w, const SourceTable& t, const Columns& cols, const std::vector<Cell>& row,
             long record, int& slot) {
  const Cell* s = cols.of(row, "slot");
  const Cell* m = cols.of(row, "month");
  long by_slot = 0, by_month = 0;
  // Either cell may be empty, but one that is filled must be from 1 to 12 even when the other
  // would do, since its value goes on into month_of_slot() and the index of MONTHS.
  if (!s->empty() && !number_in(w, t, s, "slot", 1, 12, by_slot, record)) return false;
  if (!m->empty() && !number_in(w, t, m, "month", 1, 12, by_month, record)) return false;
  if (s->empty() && m->empty()) {
    w.error(t.where(record) + ", slot: a slot (1 July ... 12 June) or a month is needed");
    return false;
  }
  // Someone who edits only one of the two forms ends up here: slot 1 beside month 8 is refused,
  // since slot 1 is month 7. Neither form is preferred, because the row does not tell which was
  // edited.
  if (!s->empty() && !m->empty() && month_of_slot(static_cast<int>(by_slot)) != by_month) {
    w.error(t.where(record) + ", slot: " + shown(*s) + " (" +
            MONTHS[month_of_slot(static_cast<int>(by_slot)) - 1] + ") and month " + shown(*m) +
            " do not agree; change one of them");
    return false;
  }
  // With both filled they agree by now, so the slot serves; the month is turned into a slot only
  // where the slot is empty.
  slot = !s->empty() ? static_cast<int>(by_slot) : records::month_slot(static_cast<int>(by_month));
  return true;
}

// The record of a row: a member's record number, from 1.
bool record_of(Work& w, const SourceTable& t, const Columns& cols, const std::vector<Cell>& row,
               std::size_t& p) {
  const Cell* c = cols.of(row, "record");
  long long v = 0;
  // The place is told without a record number, as the row has none that can be used. A value below
  // 1 is stopped here, so the cast to an unsigned type below cannot turn a negative number into a
  // huge one.
  if (!read_whole(*c, v) || v < 1) {
    w.error(t.where() + ", record: " + shown(*c) + " is not a record number");
    return false;
  }
  if (static_cast<std::size_t>(v) > w.members) {
    w.error(t.where(static_cast<long>(v)) + ", record: " + std::to_string(v) +
            " is no member (members holds records 1 to " + std::to_string(w.members) + ")");
    return false;
  }
  p = static_cast<std::size_t>(v);
  return true;
}

// A column worked out from others: its value must be empty, the one the export
// gave it, or the one the import makes of what it is worked out from.
bool worked_out(Work& w, const SourceTable& t, long record, const Cell* cell, const char* column,
                const std::optional<exporter::Value>& then, const exporter::Value& now,
                const std::string& from) {
  // Suppose a member's ID goes from 100 to 200 in members. The id in that member's rates may then
  // stay 100, be 200 or be empty; 300 is told as an error. The old value has to pass because
  // nobody is expected to carry the change into every table by hand. Where there was no old value,
  // then is empty and only the other two ways remain.
  if (cell->empty() || (then && same_value(*then, *cell)) || same_value(now, *cell)) return true;
  w.error(t.where(record) + ", " + column + ": " + shown(*cell) + " is worked out (from " + from +
          ") and not read back; leave it as exported, or empty");
  return false;
}

exporter::Value text_value(std::string t) {
  return {.type = exporter::Value::Type::TEXT, .text = std::move(t)};
}

// Records 1 of DATA00.DAT and DATA04.DAT: made for a new department, and where a
// row gives them a value.
bool record_one(Work& w, File f) { return w.present(f) && w.file(f).count() >= 1; }

// A text of a record 1 from a row: changed where it does not read as stored.
void record_one_text(Work& w, const SourceTable& t, File f, const Field& field, int i,
                     const Cell& cell, const std::string& what, std::size_t& count) {
  const std::string_view stored = w.field_now(f, 1, field, i);
  const bool stands = record_one(w, f);
  // Where no record 1 stands there is nothing to compare with, so a filled cell alone counts as a
  // value given.
  if (stands ? same_as_stored(field, stored, cell) : cell.empty()) return;
  std::string bytes, why;
  if (!new_bytes(field, cell, w.form(field), stored, bytes, why)) {
    w.error(t.where() + ", " + (f == File::TEAMS ? "name" : "text") + ": " + why);
    return;
  }
  // A cell may be written differently and still come to the same bytes; that is no change and must
  // not be counted or listed.
  if (stands && bytes == stored) return;
  w.put(f, 1, field, i, bytes);
  // The file keeps its count of records when it has some, and gets one when it had none. Writing
  // record 1 must not shorten a longer file.
  w.plan.files[static_cast<std::size_t>(f)].records =
      std::max<std::size_t>(1, stands ? w.file(f).count() : 1);
  if (w.plan.new_department) return;  // a new department's values are no changes
  ++count;
  w.change(f == File::TEAMS ? "teams" : "parameters",
           what + " " + (stored.empty() ? "''" : exporter::field_text(stored)) + " -> " +
               exporter::field_text(bytes));
}

// A new department gets record 1 of the file even if no row gives it a value, so the file is
// marked as written here. For a department that exists this does nothing, and the file changes
// only through put().
void fresh_record_one(Work& w, File f) {
  if (!w.plan.new_department) return;
  w.record_to_change(f, 1);
  w.plan.files[static_cast<std::size_t>(f)].records = 1;
  w.plan.files[static_cast<std::size_t>(f)].written = true;
}

}  // namespace

// ---- parameters, teams, control ----

void import_parameters(Work& w) {
  fresh_record_one(w, File::PARAMS);
  // Kind and number, counted from 1, that a row has given. Asking for a pair that is not there
  // adds it as false, so the same map serves to find rows given twice and, at the end, rows left
  // out.
  std::map<std::pair<const Field*, int>, bool> given;
  const bool ok = each_row(
      w, "parameters", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
        const std::string kind = cell_text(*cols.of(row, "kind"));
        const Field* f = nullptr;
        std::vector<std::string> kinds;
        // The loop runs through all kinds even after a match, as the names it gathers are what
        // nearest() picks its suggestion from when none matches.
        for (const Field* p : exporter::PARAMETERS) {
          kinds.emplace_back(p->name);
          if (p->name == kind) f = p;
        }
        if (!f) {
          const std::string near = nearest(kind, kinds);
          w.error(t.where() + ", kind: " + shown(*cols.of(row, "kind")) +
                  " is no kind of parameter" +
                  (near.empty() ? " (category, date caption or evaluation)"
                                : " (did you mean " + near + "?)"));
          return;
        }
        long number = 0;
        // The highest number depends on the kind, so the kind must be known first.
        if (!number_in(w, t, cols.of(row, "number"), "number", 1, f->count, number)) return;
        if (given[{f, static_cast<int>(number)}]) {
          w.error(t.where() + ": " + kind + " " + std::to_string(number) + " is given twice");
          return;
        }
        given[{f, static_cast<int>(number)}] = true;
        // Rows count from 1, the repetitions of a field from 0: number 3 is repetition 2.
        record_one_text(w, t, File::PARAMS, *f, static_cast<int>(number) - 1, *cols.of(row, "text"),
                        "parameters: " + kind + " " + std::to_string(number),
                        w.plan.counts.parameters);
      });
  // Rows left out are told only if the table could be read, as otherwise the one fault would be
  // followed by an error for each parameter. They are asked for only where a record 1 stands,
  // since an empty text there needs a row that says so.
  if (ok && record_one(w, File::PARAMS))
    for (const Field* f : exporter::PARAMETERS)
      for (int i = 0; i < f->count; ++i)
        if (!given[{f, i + 1}])
          w.error(w.source.named("parameters") + " has no row " + std::string(f->name) + " " +
                  std::to_string(i + 1));
  const Field& category = records::field(File::PARAMS, "category");
  // Both sets of category codes are taken after the last row, one from the old record and one with
  // the rows' changes in it. import_activity() compares its code column with both and names
  // categories by the new ones, so this function has to run before it.
  for (int c = 0; c < 28; ++c) {
    w.old_codes[c] =
        exporter::field_text(records::field_bytes(w.old_record(File::PARAMS, 1), category, c));
    w.new_codes[c] = exporter::field_text(w.field_now(File::PARAMS, 1, category, c));
  }
}

void import_teams(Work& w) {
  fresh_record_one(w, File::TEAMS);
  const Field& name = records::field(File::TEAMS, "name");
  // Indexed by the team's number from 1, with place 0 unused; TEAM_COUNT must therefore not go
  // beyond 15.
  std::array<bool, 16> given{};
  const bool ok =
      each_row(w, "teams", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
        long number = 0;
        if (!number_in(w, t, cols.of(row, "number"), "number", 1, records::TEAM_COUNT, number))
          return;
        if (given[static_cast<std::size_t>(number)]) {
          w.error(t.where() + ": team " + std::to_string(number) + " is given twice");
          return;
        }
        given[static_cast<std::size_t>(number)] = true;
        record_one_text(w, t, File::TEAMS, name, static_cast<int>(number) - 1,
                        *cols.of(row, "name"), "team " + std::to_string(number) + ":",
                        w.plan.counts.teams);
      });
  if (ok && record_one(w, File::TEAMS))
    for (int n = 1; n <= records::TEAM_COUNT; ++n)
      if (!given[static_cast<std::size_t>(n)])
        w.error(w.source.named("teams") + " has no row of team " + std::to_string(n));
  // The old and new names are kept for import_achievements(), which uses them as the captions of
  // the team levels. The teams must thus be read before the achievements.
  for (int n = 0; n < records::TEAM_COUNT; ++n) {
    w.old_team_names[n] =
        exporter::field_text(records::field_bytes(w.old_record(File::TEAMS, 1), name, n));
    w.new_team_names[n] = exporter::field_text(w.field_now(File::TEAMS, 1, name, n));
  }
}

void import_control(Work& w) {
  const bool stands = record_one(w, File::CONTROL);
  if (w.plan.new_department) {
    // A new control record begins with each of its single-precision numbers set to 0, through
    // put_single() so that they are stored in the file's form. The test of the kind stands in the
    // loop's condition, so fields of another kind get no pass at all.
    std::string& r = w.record_to_change(File::CONTROL, 1);
    for (const Field& f : records::fields_of(File::CONTROL))
      for (int i = 0; f.kind == records::Kind::SINGLE && i < f.count; ++i)
        records::put_single(r, f, i, 0.0f);
  }
  std::size_t rows = 0;
  each_row(w, "control", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
    // Only the first row is taken; each further one is told and changes nothing.
    if (++rows > 1) {
      w.error(t.where() + ": control holds one row, EODCTL.DAT's record 1");
      return;
    }
    if (!stands && !w.plan.new_department) {
      w.error(t.where() + ": EODCTL.DAT holds no record 1 to hold it (trainrec check)");
      return;
    }
    for (const exporter::Column& c : control_columns()) {
      // A column without a field behind it is the entry count, which follows from the index. The
      // index is not made yet at this point, so the cell is put aside for make_index() to judge.
      // The place is kept too; while it is empty, make_index() knows that no control row was
      // taken.
      if (c.source != exporter::Source::FIELD) {
        w.control_count = *cols.of(row, c.name);
        // A cell's text only points into the current row and is gone with the next one. The text
        // is therefore copied into w, and the kept cell is pointed at that copy. The cell kept for
        // value_1 is treated in the same way.
        w.control_count_text = cell_text(w.control_count);
        w.control_count.text = w.control_count_text;
        w.control_where = t.where();
        continue;
      }
      const Cell& cell = *cols.of(row, c.name);
      const Field& f = *c.field;
      // The first control value is the number of index entries as well, so it is not written from
      // the row. make_index() writes it and checks this cell against it.
      if (c.name == "value_1") {
        w.control_value_1 = cell;
        w.control_value_1_text = cell_text(cell);
        w.control_value_1.text = w.control_value_1_text;
        continue;
      }
      const std::string_view stored = w.field_now(File::CONTROL, 1, f, c.repetition);
      // Without a standing record no cell is passed over at this point, and the comparison of
      // bytes below decides whether it differs from the zero.
      if (stands && same_as_stored(f, stored, cell)) continue;
      std::string bytes, why;
      if (!new_bytes(f, cell, w.form(f), stored, bytes, why)) {
        w.error(t.where() + ", " + c.name + ": " + why);
        continue;
      }
      if (bytes == stored) continue;
      w.put(File::CONTROL, 1, f, c.repetition, bytes);
      ++w.plan.counts.control;
      w.change("control",
               "control: " + c.name + " " +
                   (stands ? cell_text(Cell{.type = Cell::Type::REAL,
                                            .real = exporter::field_value(f, stored).real})
                           : "0") +
                   " -> " + cell_text(cell));
    }
  });
  w.plan.files[static_cast<std::size_t>(File::CONTROL)].records =
      stands ? w.file(File::CONTROL).count() : 1;
}

// ---- rates ----

void import_rates(Work& w) {
  const Field& rate = records::field(File::RATES, "rate");
  const Field& further = records::field(File::RATES, "further");
  const Field& id = records::field(File::RATES, "id");
  // Twelve flags for each member, one a slot, which tell both rows given twice and rows left out.
  std::vector<bool> seen(12 * (w.members + 1), false);
  each_row(w, "rates", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
    std::size_t p = 0;
    int slot = 0;
    if (!record_of(w, t, cols, row, p)) return;
    const long at = static_cast<long>(p);
    if (!slot_of(w, t, cols, row, at, slot)) return;
    // A member without a rate record is refused rather than given one, since the row has nowhere
    // to go.
    if (!w.has_rates(p)) {
      w.error(t.where(at) + ": record " + std::to_string(p) +
              " has no rate record in DATA05.DAT to hold it (trainrec check)");
      return;
    }
    // Member 1, slot 1 has key 0; member 2, slot 3 has 12 + 3 - 1 = 14. The loop over missing rows
    // at the end must use the same sum.
    const std::size_t key = 12 * (p - 1) + static_cast<std::size_t>(slot) - 1;
    if (seen[key]) {
      w.error(t.where(at) + ": the rate of record " + std::to_string(p) + ", slot " +
              std::to_string(slot) + " is given twice");
      return;
    }
    seen[key] = true;
    const std::string_view stored_id = records::field_bytes(w.old_record(File::RATES, p), id);
    // The result is not used: a wrong id is told, and the rate is still read so that its own
    // errors come out in the same run. A member added by this import has no old id to compare
    // with.
    worked_out(
        w, t, at, cols.of(row, "id"), "id",
        p <= w.old_members ? std::optional(exporter::field_value(id, stored_id)) : std::nullopt,
        exporter::number_value(w.ids[p]), "members.id");
    for (const Field* f : {&rate, &further}) {
      const char* column = f == &rate ? "rate" : "further";
      const std::string_view stored = w.field_now(File::RATES, p, *f, slot - 1);
      const Cell& cell = *cols.of(row, column);
      // The comparison comes in two steps. The first leaves a cell alone that reads as the stored
      // value, however it is written in the file. The second, after new_bytes(), catches a cell
      // that comes to the bytes already there.
      if (same_as_stored(*f, stored, cell)) continue;
      std::string bytes, why;
      if (!new_bytes(*f, cell, w.form(*f), stored, bytes, why)) {
        w.error(t.where(at) + ", " + column + ": " + why);
        continue;
      }
      if (bytes == stored) continue;
      const std::string before =
          cell_text(Cell{.type = Cell::Type::REAL, .real = exporter::field_value(*f, stored).real});
      w.put(File::RATES, p, *f, slot - 1, bytes);
      if (f == &rate) w.new_rates[key] = records::number_text(bytes);
      // The new member's rate has been stored by now; only the count and the list of changes leave
      // it out.
      if (p > w.old_members) continue;  // a new member's rates are no changes
      ++w.plan.counts.rates;
      w.change("rates", w.who(p) + ": " + column + " of slot " + std::to_string(slot) + " (" +
                            MONTHS[month_of_slot(slot) - 1] + ") " + before + " -> " +
                            cell_text(Cell{.type = Cell::Type::REAL,
                                           .real = exporter::field_value(*f, bytes).real}));
    }
  });
  // Each rate record that stands has its twelve rows.
  const std::size_t standing =
      w.present(File::RATES) ? std::min(w.old_members, w.file(File::RATES).count()) : 0;
  // Left-out rates are an error, while import_activity() takes left-out hours as 0. Only members
  // who were there before and whose rate record stands in the old file are asked for their rows.
  for (std::size_t p = 1; p <= standing; ++p)
    for (int s = 1; s <= 12; ++s)
      if (!seen[12 * (p - 1) + static_cast<std::size_t>(s) - 1]) {
        w.error(w.source.named("rates") + " has no row of record " + std::to_string(p) + ", slot " +
                std::to_string(s) + "; a member's rates are twelve rows");
        // One missing slot is enough for a record, so a member whose rows are all gone brings one
        // error and not twelve.
        break;
      }
}

// ---- activity ----

void import_activity(Work& w) {
  const Field& hours = records::field(File::ACTIVITY, "hours");
  const Field& act_id = records::field(File::ACTIVITY, "id");
  // Six records for each member, three levels by two halves of the 28 categories, and 168 values
  // in each: 12 slots of 14 categories.
  constexpr std::size_t VALUES = 6 * 168;  // a group's values that reports read
  std::vector<bool> seen(VALUES * (w.members + 1), false);
  NewFile& data02 = w.plan.files[static_cast<std::size_t>(File::ACTIVITY)];
  const std::size_t old_records = w.present(File::ACTIVITY) ? w.file(File::ACTIVITY).count() : 0;
  // The stored bytes of a value: the old file's, or a new member's zero.
  auto stored_value = [&](std::size_t n, int k) -> std::string_view {
    // A record number past the end of the old file belongs to a new member, whose values begin as
    // the field's form of nothing.
    if (n <= old_records) return records::field_bytes(w.old_record(File::ACTIVITY, n), hours, k);
    return w.form(hours).none;
  };
  auto tenths_of = [](std::string_view bytes) {
    // Values of three bytes are tried as plain digits first; -1 sends other lengths, and digits
    // that cannot be taken, to the general reading of numbers.
    const int digits = bytes.size() == 3 ? records::digit_tenths(bytes.data()) : -1;
    return digits >= 0 ? static_cast<float>(digits) : records::number_text(bytes);
  };
  auto dollars = [](bool priced, float rate, float tenths) -> exporter::Value {
    // Without a rate record there is no price, which is an empty value and not 0 dollars.
    if (!priced) return {};
    return {.type = exporter::Value::Type::REAL,
            .real = exporter::single_decimal(records::value_dollars(rate, tenths))};
  };
  each_row(w, "activity", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
    std::size_t p = 0;
    long level = 0, category = 0;
    int slot = 0;
    if (!record_of(w, t, cols, row, p)) return;
    const long at = static_cast<long>(p);
    // The checks stop at the first that fails, so a row brings one error for its place and nothing
    // is worked out from a level, category or slot out of range.
    if (!number_in(w, t, cols.of(row, "level"), "level", 1, 3, level, at) ||
        !number_in(w, t, cols.of(row, "category"), "category", 1, 28, category, at) ||
        !slot_of(w, t, cols, row, at, slot))
      return;
    if (!w.has_group(p)) {
      w.error(t.where(at) + ": record " + std::to_string(p) +
              " has no activity records in DATA02.DAT to hold it (trainrec check)");
      return;
    }
    const int c = static_cast<int>(category), l = static_cast<int>(level);
    // The level and the half of the categories choose the record in the member's group, the slot
    // and the position in that half the value in the record. value_number() counts from 1 and the
    // field's repetitions from 0, hence the 1 taken off.
    const std::size_t n = records::level_record(records::group_start(p), l, c);
    const int k = records::value_number(slot, records::category_position(c)) - 1;
    // Member 1, level 2, category 15 lies in the fourth of the six records, (2 - 1) * 2 + 1 = 3
    // counted from 0; with k = 0 the flag is (6 + 3) * 168 = 1512. The loop over missing rows
    // finds the same flag by its place r in LEVEL_RECORDS, so that table must stay in this order:
    // by level, the lower categories first.
    const std::size_t bit = (p * 6 + static_cast<std::size_t>((l - 1) * 2 + (c > 14))) * 168 +
                            static_cast<std::size_t>(k);
    if (seen[bit]) {
      w.error(t.where(at) + ": the hours of record " + std::to_string(p) + ", slot " +
              std::to_string(slot) + ", level " + std::to_string(l) + ", category " +
              std::to_string(c) + " are given twice");
      return;
    }
    seen[bit] = true;
    const std::string_view stored = stored_value(n, k);
    const bool stood = n <= old_records;
    const Cell& cell = *cols.of(row, "hours");
    // Bytes that begin as the stored ones let an unchanged row go on to the checks of its
    // worked-out columns; it leaves only after them, where bytes and stored are compared.
    std::string bytes(stored);
    if (!same_as_stored(hours, stored, cell)) {
      std::string why;
      if (!new_bytes(hours, cell, w.form(hours), stored, bytes, why)) {
        w.error(t.where(at) + ", hours: " + why);
        return;
      }
    }
    const float then = tenths_of(stored), now = tenths_of(bytes);
    // Old dollars exist only if the member was there before and had a rate record in the old file.
    // This can differ from has_rates(), which decides the dollars of now.
    const bool priced_then =
        stood && p <= w.old_members && w.present(File::RATES) && p <= w.file(File::RATES).count();
    // The old id is read from the activity record itself and not from members, so a row passes
    // with the ID its own record held.
    worked_out(w, t, at, cols.of(row, "id"), "id",
               stood ? std::optional(exporter::number_value(
                           records::activity_id(w.old_record(File::ACTIVITY, n))))
                     : std::nullopt,
               exporter::number_value(w.ids[p]), "members.id");
    // The old code counts only where hours stood. For a value that was 0 before, the cell must be
    // empty or hold the new code.
    worked_out(w, t, at, cols.of(row, "code"), "code",
               stood && then != 0 ? std::optional(text_value(w.old_codes[c - 1])) : std::nullopt,
               text_value(w.new_codes[c - 1]), "parameters, category " + std::to_string(c));
    // The dollars may be those of the old hours at the old rate or of the new hours at the new
    // rate. A mixture, such as new hours at the old rate, is refused unless it comes to one of
    // these.
    worked_out(w, t, at, cols.of(row, "dollars"), "dollars",
               stood && then != 0 ? std::optional(dollars(priced_then, w.rate_then(p, slot), then))
                                  : std::nullopt,
               dollars(w.has_rates(p), w.rate_now(p, slot), now), "hours and rates.rate");
    if (bytes == stored) return;
    w.patch_value(n, hours, k, bytes);
    if (p > w.old_members) return;  // a new member's hours are no changes
    ++w.plan.counts.hours;
    w.change("activity", w.who(p) + ": hours of slot " + std::to_string(slot) + " (" +
                             MONTHS[month_of_slot(slot) - 1] + "), level " + std::to_string(l) +
                             ", category " + std::to_string(c) +
                             (w.new_codes[c - 1].empty() ? "" : " (" + w.new_codes[c - 1] + ")") +
                             " " +
                             cell_text(Cell{.type = Cell::Type::REAL,
                                            .real = exporter::field_value(hours, stored).real}) +
                             " -> " +
                             cell_text(Cell{.type = Cell::Type::REAL,
                                            .real = exporter::field_value(hours, bytes).real}));
  });
  // After an error a row may be missing from seen only because it was refused, for a bad slot say.
  // Taking it as left out would set its hours to 0, so nothing is cleared unless all went well.
  if (w.failed()) return;
  // A value that holds hours and has no row is 0.0 hours now.
  const std::size_t groups = std::min(w.old_members, old_records / 12);
  // A member's group is twelve records and only whole groups count: 30 records make 2 groups. New
  // members are left out, as they have no old hours to lose.
  for (std::size_t p = 1; p <= groups; ++p)
    for (std::size_t r = 0; r < records::LEVEL_RECORDS.size(); ++r) {
      const records::LevelRecord& l = records::LEVEL_RECORDS[r];
      const std::size_t n = records::group_start(p) + l.offset;
      const std::string_view record = w.old_record(File::ACTIVITY, n);
      for (int k = 0; k < hours.count; ++k) {
        const std::string_view stored = records::field_bytes(record, hours, k);
        // A value that is 0 already needs no row, so its absence says nothing.
        if (seen[(p * 6 + r) * 168 + static_cast<std::size_t>(k)] || tenths_of(stored) == 0)
          continue;
        std::string bytes, why;
        // The zero goes through new_bytes() like a cell from a row, so it gets the form that the
        // field has in this file.
        new_bytes(hours, Cell{.type = Cell::Type::INTEGER, .integer = 0}, w.form(hours), stored,
                  bytes, why);
        w.patch_value(n, hours, k, bytes);
        ++w.plan.counts.hours;
        // The way back from the value's number: k = 17 is slot 17 / 14 + 1 = 2, and the category
        // 17 % 14 = 3 after the record's first.
        const int slot = k / 14 + 1, c = l.first_category + k % 14;
        w.change("activity",
                 w.who(p) + ": hours of slot " + std::to_string(slot) + " (" +
                     MONTHS[month_of_slot(slot) - 1] + "), level " + std::to_string(l.level) +
                     ", category " + std::to_string(c) + " " +
                     cell_text(Cell{.type = Cell::Type::REAL,
                                    .real = exporter::field_value(hours, stored).real}) +
                     " -> 0 (no row)");
      }
    }
  (void)act_id;
  // Changing values in place leaves the length of the file as it was, so the old count is filled
  // in. A count that was set before stands.
  if (!data02.patches.empty() && data02.records == 0) data02.records = old_records;
}

// ---- achievements ----

void import_achievements(Work& w) {
  const Field& dates = records::field(File::ACHIEVEMENTS, "date");
  const Field& a_id = records::field(File::ACHIEVEMENTS, "id");
  const int levels = records::LEVEL_COUNT;
  std::vector<bool> seen(static_cast<std::size_t>(levels) * (w.members + 1), false);
  // Levels below FIRST_TEAM_LEVEL have fixed captions, found at k - 1; from there on the caption
  // is a team's name, the first team level taking teams[0]. The names are handed in, so that the
  // same function gives the caption before and after the import.
  auto caption = [](int k, const std::array<std::string, 15>& teams) {
    return k < records::FIRST_TEAM_LEVEL ? std::string(records::LEVEL_CAPTIONS[k - 1])
                                         : teams[k - records::FIRST_TEAM_LEVEL];
  };
  each_row(
      w, "achievements", [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
        std::size_t p = 0;
        long level = 0;
        if (!record_of(w, t, cols, row, p)) return;
        const long at = static_cast<long>(p);
        if (!number_in(w, t, cols.of(row, "level"), "level", 1, levels, level, at)) return;
        if (!w.has_achievements(p)) {
          w.error(t.where(at) + ": record " + std::to_string(p) +
                  " has no record in DATA03.DAT to hold it (trainrec check)");
          return;
        }
        const int k = static_cast<int>(level);
        // Each member has a run of as many flags as there are levels; the run of record 0 is
        // unused. The loop over missing rows uses the same sum.
        const std::size_t bit =
            p * static_cast<std::size_t>(levels) + static_cast<std::size_t>(k - 1);
        if (seen[bit]) {
          w.error(t.where(at) + ": level " + std::to_string(k) + " of record " + std::to_string(p) +
                  " is given twice");
          return;
        }
        seen[bit] = true;
        const bool stood = p <= w.old_members;
        const std::string_view stored = w.field_now(File::ACHIEVEMENTS, p, dates, k - 1);
        worked_out(w, t, at, cols.of(row, "id"), "id",
                   stood
                       ? std::optional(exporter::field_value(
                             a_id, records::field_bytes(w.old_record(File::ACHIEVEMENTS, p), a_id)))
                       : std::nullopt,
                   exporter::number_value(w.ids[p]), "members.id");
        // Unlike the id, the old caption is accepted for new members as well, since it depends on
        // the level and the teams and not on the member. Renaming a team therefore does not force
        // an edit of each row that carries its name.
        worked_out(w, t, at, cols.of(row, "caption"), "caption",
                   std::optional(text_value(caption(k, w.old_team_names))),
                   text_value(caption(k, w.new_team_names)),
                   k < records::FIRST_TEAM_LEVEL ? "the level" : "teams.name");
        // The date in three forms: the one changed is the edit.
        const Cell& six = *cols.of(row, "date");
        const Cell& iso = *cols.of(row, "date_iso");
        const Cell& number = *cols.of(row, "date_number");
        std::vector<std::pair<const char*, std::string>> edits;
        std::string why;
        // Turns one edited form into the bytes to store and adds them to edits. A form that cannot
        // be read adds an error and no edit.
        auto date_from = [&](const char* column, const Cell& cell) {
          records::Date d;
          Cell as_date = cell;
          std::string digits;
          if (std::string_view(column) == "date_number") {
            long long n = 0;
            // A date as a number has at most six digits. An empty cell passes and stands for no
            // date.
            if (!cell.empty() && (!read_whole(cell, n) || n < 0 || n > 999999)) {
              w.error(t.where(at) + ", date_number: " + shown(cell) + " is not a date as a number");
              return;
            }
            // The text of a cell is only pointed at, so the digits live outside this block, until
            // read_date() has used them.
            digits = std::to_string(n);
            as_date = Cell{.type = Cell::Type::TEXT, .text = digits};
            // An empty cell left n at 0; this takes the text "0" back, so that the cell reads as
            // empty like the other two forms.
            if (cell.empty()) as_date = Cell{};
          }
          const DateCell read = read_date(as_date, d, why);
          if (read == DateCell::BAD) {
            w.error(t.where(at) + ", " + column + ": " + why);
            return;
          }
          // A cell that read as empty goes on without a date, which gives the bytes of a level not
          // reached. Emptying a form is thus an edit too.
          edits.emplace_back(
              column, date_bytes(dates, read == DateCell::DATE ? std::optional(d) : std::nullopt,
                                 w.form(dates)));
        };
        // date_from() returns nothing, so a rise in the number of errors shows that a form was
        // bad. The errors counted beyond the list are added, as the list alone might not grow.
        const std::size_t errors = w.plan.errors.size() + w.plan.more_errors;
        // Only a form that differs from the stored date is an edit. If date_iso alone was changed,
        // the two others still hold the old date and are not held against it.
        if (!same_as_stored(dates, stored, six)) date_from("date", six);
        if (!same_iso(dates, stored, iso)) date_from("date_iso", iso);
        if (!same_value(exporter::number_value(records::number_text(stored)), number))
          date_from("date_number", number);
        // One bad form stops the row even where another gave a good date, as it is then unclear
        // which was meant.
        if (w.plan.errors.size() + w.plan.more_errors != errors || edits.empty()) return;
        // The edits are compared as bytes to store, so two forms changed to the same day agree
        // although they are written differently.
        for (const auto& [column, bytes] : edits)
          if (bytes != edits.front().second) {
            w.error(t.where(at) + ", " + edits.front().first + ": " + " and " + column +
                    " do not agree; change one of them");
            return;
          }
        const std::string& bytes = edits.front().second;
        if (bytes == stored) return;
        w.put(File::ACHIEVEMENTS, p, dates, k - 1, bytes);
        // The date of a new member has been put in place above; only the count and the list of
        // changes pass it over.
        if (!stood) return;  // a new member's dates are no changes
        ++w.plan.counts.achievements;
        w.change("achievements",
                 w.who(p) + ": level " + std::to_string(k) + " (" + caption(k, w.new_team_names) +
                     ") " + exporter::field_text(stored) + " -> " + exporter::field_text(bytes));
      });
  // As with the hours, a refused row must not be taken for one left out, which would clear the
  // date.
  if (w.failed()) return;
  // A level reached that has no row is not reached now.
  const std::size_t standing = w.present(File::ACHIEVEMENTS)
                                   ? std::min(w.old_members, w.file(File::ACHIEVEMENTS).count())
                                   : 0;
  for (std::size_t p = 1; p <= standing; ++p)
    for (int k = 1; k <= levels; ++k) {
      const std::string_view stored =
          records::field_bytes(w.old_record(File::ACHIEVEMENTS, p), dates, k - 1);
      // Only a level that holds a date and was given no row is cleared; one not reached needs no
      // row.
      if (seen[p * static_cast<std::size_t>(levels) + static_cast<std::size_t>(k - 1)] ||
          records::number_text(stored) == 0)
        continue;
      const std::string bytes = date_bytes(dates, std::nullopt, w.form(dates));
      if (bytes == stored) continue;
      w.put(File::ACHIEVEMENTS, p, dates, k - 1, bytes);
      ++w.plan.counts.achievements;
      w.change("achievements", w.who(p) + ": level " + std::to_string(k) + " (" +
                                   caption(k, w.new_team_names) + ") " +
                                   exporter::field_text(stored) + " -> not reached (no row)");
    }
}

// ---- the index ----

namespace {

// The entries of the index as they stand, each as its row of department_index.
std::vector<std::array<exporter::Value, 3>> index_rows(std::string_view file) {
  const Field& key = records::field(File::INDEX, "id_key");
  const Field& record = records::field(File::INDEX, "record");
  const std::size_t length = records::layout_of(File::INDEX).length;
  std::vector<std::array<exporter::Value, 3>> rows;
  // Bytes at the end that do not fill an entry are passed over.
  for (std::size_t at = 0; at + length <= file.size(); at += length) {
    const std::string_view r = file.substr(at, length);
    // The key is kept twice, as its text and as a number, because check_department_index() accepts
    // either in the id_key column and compares the number with id.
    rows.push_back({exporter::field_value(key, records::field_bytes(r, key)),
                    exporter::number_value(records::number_text(records::field_bytes(r, key))),
                    exporter::number_value(records::number_text(records::field_bytes(r, record)))});
  }
  return rows;
}

// The table may show the index as it was or as it is made now; each row is held against both by
// its entry number. Nothing from it is stored.
void check_department_index(Work& w, const std::string& made) {
  const auto then = index_rows(w.present(File::INDEX) ? w.file(File::INDEX).bytes() : "");
  const auto now = index_rows(made);
  // Room for the longer of the two indexes and one more, as entries count from 1. The size thereby
  // also bounds the entry numbers that are accepted.
  std::vector<bool> seen(std::max(then.size(), now.size()) + 1, false);
  bool told = false;
  auto tell = [&](const SourceTable& t, const std::string& what) {
    // Only the first fault is told: one entry inserted or sorted away would otherwise bring an
    // error for each row after it.
    if (told) return;
    told = true;
    w.error(t.where() + ": " + what +
            "; the index is made from members and is not read back (leave department_index as "
            "exported)");
  };
  std::size_t rows = 0;
  each_row(w, "department_index",
           [&](SourceTable& t, const Columns& cols, const std::vector<Cell>& row) {
             ++rows;
             long long e = 0;
             if (!read_whole(*cols.of(row, "entry"), e) || e < 1 ||
                 static_cast<std::size_t>(e) >= seen.size() || seen[static_cast<std::size_t>(e)]) {
               tell(t, "entry " + shown(*cols.of(row, "entry")) + " is no entry of the index");
               return;
             }
             seen[static_cast<std::size_t>(e)] = true;
             auto same = [&](const std::vector<std::array<exporter::Value, 3>>& rows_of) {
               if (static_cast<std::size_t>(e) > rows_of.size()) return false;
               const auto& r = rows_of[static_cast<std::size_t>(e) - 1];
               // The key's leading blanks may have gone in a spreadsheet program.
               const Cell& key = *cols.of(row, "id_key");
               double given = 0;
               // A key stored as "  123" may come back as 123. It then differs as a text, but its
               // number still matches the one kept beside the key.
               const bool key_same =
                   same_value(r[0], key) ||
                   (read_number(key, given) &&
                    same_value(r[1], Cell{.type = Cell::Type::REAL, .real = given}));
               return key_same && same_value(r[1], *cols.of(row, "id")) &&
                      same_value(r[2], *cols.of(row, "record"));
             };
             if (!same(then) && !same(now)) tell(t, "entry " + std::to_string(e) + " was changed");
           });
  // Rows left out cannot be noticed row by row, as those that remain are right. The count must be
  // that of the old index or of the new one, and is tested only if no row was told.
  if (!told && rows != then.size() && rows != now.size())
    w.error(w.source.named("department_index") + " holds " + std::to_string(rows) +
            " entries, the index " + std::to_string(then.size()) +
            "; the index is made from members and is not read back (leave department_index as "
            "exported)");
}

}  // namespace

void make_index(Work& w) {
  const Field& key = records::field(File::INDEX, "id_key");
  const Field& record = records::field(File::INDEX, "record");
  const std::size_t length = records::layout_of(File::INDEX).length;
  // An index file that is not there counts as an empty one.
  const std::string_view old = w.present(File::INDEX) ? w.file(File::INDEX).bytes() : "";
  // Members the index leaves out now: a member taken back from deleted who is
  // not in it.
  bool remake = w.plan.counts.index_made || w.plan.new_department;
  std::string made;
  if (remake) {
    // Every member in ascending order of the ID, as the lookup by halving needs;
    // a deleted member whose ID a listed member holds is left out (the lookup
    // would find one of the two).
    std::vector<std::pair<std::string, std::size_t>> entries;
    std::map<std::string, bool> listed;
    // The IDs of listed members are gathered in a pass of their own, since a deleted member may
    // have a lower record number than the listed one with the same ID.
    for (std::size_t p = 1; p <= w.members; ++p)
      if (!w.deleted[p]) listed[records::id_key(w.ids[p])] = true;
    std::map<std::string, bool> taken;
    for (std::size_t p = 1; p <= w.members; ++p) {
      const std::string k = records::id_key(w.ids[p]);
      // If record 3 is deleted and record 8 listed, both with ID 100, only record 8 is entered. Of
      // two deleted members with one ID the lower record stays. Listed members are entered without
      // this test.
      if (w.deleted[p] && (listed.count(k) || taken.count(k))) continue;
      taken[k] = true;
      entries.emplace_back(k, p);
    }
    // The order is that of the keys as texts, not as numbers. Entries with equal keys stay in the
    // order of their records, so the same members give the same bytes each time.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The bytes after the record number as most entries hold them.
    std::map<std::string, int> tails;
    // At most the first 4096 entries are looked at, enough to see what is usual without going
    // through a long index.
    for (std::size_t at = 0; at + length <= old.size() && at < 4096 * length; at += length)
      ++tails[std::string(old.substr(at + 11, 2))];
    // Two blanks serve where there is no old index. Among tails equally frequent the first in byte
    // order wins, since a later one must be more frequent to replace it.
    std::string tail = "  ";
    int best = 0;
    for (const auto& [t, n] : tails)
      if (n > best) best = n, tail = t;
    const Form& record_form = w.form(record);
    for (const auto& [k, p] : entries) {
      std::string r = records::blank_record(File::INDEX);
      records::put_field(r, key, 0, k, records::Fill::RIGHT);
      records::put_number(r, record, 0, static_cast<long>(p), record_form.fill);
      // This comes after the key and the number are in place, and swaps two bytes for two, so the
      // entry keeps its length.
      r.replace(11, 2, tail);
      made += r;
    }
    NewFile& idx = w.plan.files[static_cast<std::size_t>(File::INDEX)];
    // An index that comes out as it stood is not written, and the count is set back so that the
    // import does not report a change. A missing file is written even when there are no entries.
    if (made != old || !w.present(File::INDEX)) {
      idx.all = made;
      idx.written = true;
      w.plan.counts.index_made = true;
    } else {
      w.plan.counts.index_made = false;
    }
    // The entry count follows the index.
    const std::size_t count = made.size() / length;
    const Field& value_1 = records::field(File::CONTROL, "value_1");
    // A single-precision number takes four bytes. It is built by itself in this small buffer,
    // which is why alone(value_1) is used in place of the field at its place in the record.
    std::string bytes(4, '\0');
    records::put_single(bytes, alone(value_1), 0, static_cast<float>(count));
    if (w.present(File::CONTROL) || w.plan.new_department)
      w.put(File::CONTROL, 1, value_1, 0, bytes);
  } else {
    // With no new index the old one is checked as both then and now.
    made = std::string(old);
  }
  // The check needs the finished index, so it comes after both branches.
  check_department_index(w, made);
  // The control table's entry count and first value are the index's.
  const float then_count = w.present(File::CONTROL)
                               ? static_cast<float>(records::entry_count(w.file(File::CONTROL)))
                               : 0;
  const exporter::Value now_count =
      exporter::number_value(static_cast<float>(made.size() / length));
  // import_control() must have run before this, as it leaves the cells and their place. With no
  // control row there is nothing to check.
  if (!w.control_where.empty()) {
    const std::string from = "the index (the members)";
    // If the index grows from 120 entries to 121, then 120, 121 and an empty cell pass; 119 is
    // told.
    if (!w.control_count.empty() &&
        !same_value(exporter::number_value(then_count), w.control_count) &&
        !same_value(now_count, w.control_count))
      w.error(w.control_where + ", entry_count: " + shown(w.control_count) +
              " is worked out (from " + from + ") and not read back; leave it as exported");
    const std::string_view stored = records::field_bytes(w.old_record(File::CONTROL, 1),
                                                         records::field(File::CONTROL, "value_1"));
    // The old side is the value stored in the record and not the old count, because the two need
    // not be equal and the export shows what is stored.
    if (!w.control_value_1.empty() &&
        !same_value(exporter::field_value(records::field(File::CONTROL, "value_1"), stored),
                    w.control_value_1) &&
        !same_value(now_count, w.control_value_1))
      w.error(w.control_where + ", value_1: " + shown(w.control_value_1) + " is worked out (from " +
              from + ") and not read back; leave it as exported");
  }
}

// ---- the views ----

void check_views(Work& w, const std::map<std::string, std::string>& digests) {
  for (const auto& [file, digest] : digests) {
    // The last four characters are the ending, so each key of digests must be a file name with an
    // ending such as ".csv".
    const std::string table = file.substr(0, file.size() - 4);
    // A view that is not there, or cannot be opened below, is passed over without a word, as
    // nothing is read from it anyway.
    if (!w.source.has(table)) continue;
    records::RandomFile bytes;
    if (!bytes.open((w.options.source / file).string(), 1)) continue;
    CsvReader reader(bytes.bytes());
    exporter::ValuesDigest values;
    CsvRow row;
    std::string error;
    // The values are digested and not the bytes of the file, so a field that a spreadsheet program
    // saved with or without quotes counts the same. The end of each line goes in too. A fault in
    // the CSV ends the loop, and what was read up to there is compared.
    while (reader.next(row, error)) {
      for (const CsvField& f : row.fields) values.field(f.text);
      values.end_line();
    }
    // This is a warning and not an error: the import goes on, but whoever edited the view learns
    // that the edit has no effect.
    if (values.hex() != digest)
      w.warn(file +
             " is not as it was exported: a view is not read back, the tables are what is "
             "imported");
  }
}

}  // namespace importer
