// What the planning of an import shares among the tables: DIR and SOURCE, the
// errors, the new files' records, and the members as they will be.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/department.h"
#include "records/layout.h"
#include "tools/export/export.h"
#include "tools/import/import.h"
#include "tools/import/source.h"
#include "tools/import/values.h"

namespace importer {

using records::Field;
using records::File;

// The columns of a table of SOURCE by the names the export gives them.
class Columns {
 public:
  // Where each name stands among columns; an unknown or misspelt one, a name
  // twice and a name of needed missing are errors of work.
  Columns(struct Work& work, const std::string& table, const std::vector<std::string>& columns,
          const std::vector<std::string>& known, const std::vector<std::string>& needed);
  // The cell of a column in row, or nullptr when SOURCE has no such column.
  const Cell* of(const std::vector<Cell>& row, std::string_view name) const;
  bool has(std::string_view name) const { return at_.find(name) != at_.end(); }
  bool ok() const { return ok_; }

 private:
  std::map<std::string, std::size_t, std::less<>> at_;
  bool ok_ = true;
};

// The member of a DATA01.DAT record in words: "member 107 SMITH, JOHN".
std::string member_words(std::string_view data01_record);

struct Work {
  Work(const Options& o, Plan& p, Source& s) : options(o), plan(p), source(s) {}
  const Options& options;
  Plan& plan;
  Source& source;
  records::Department& d() { return *plan.department; }

  // ---- errors and changes ----
  void error(const std::string& text);
  void warn(const std::string& text) { plan.warnings.push_back(text); }
  // A change for the dry run's list of table: its first few are kept.
  void change(const std::string& table, const std::string& text);
  bool failed() const { return !plan.errors.empty() || plan.more_errors > 0; }

  // ---- the department as it is ----
  std::size_t old_members = 0;
  bool present(File f) { return d().present(f); }
  const records::RandomFile& file(File f) { return d().file(f); }
  // Record n of a file as it stands, or an empty view.
  std::string_view old_record(File f, std::size_t n) {
    return present(f) ? file(f).record(n) : std::string_view();
  }
  // How the department lays out f (worked out once a field).
  const Form& form(const Field& f);

  // ---- the department as it will be ----
  std::size_t members = 0;
  std::vector<float> ids;             // by record, from 1: the IDs as they will be
  std::vector<bool> deleted;          // by record: deleted as they will be
  std::vector<bool> id_edited;        // by record: an ID changed or added by SOURCE
  std::vector<std::string> id_place;  // by record: where SOURCE changed or added its ID
  // The member of a record in words, as it will be: "member 107 SMITH, JOHN".
  std::string who(std::size_t p) { return member_words(record_now(File::PERSONNEL, p)); }
  // Whether a record holds a rate record or an activity group after the import.
  bool has_rates(std::size_t p);
  bool has_group(std::size_t p);
  bool has_achievements(std::size_t p);

  // The bytes of record n of a new file as they are now (given whole, else old),
  // and the record given whole to be changed; fresh records made by fresh().
  std::string_view record_now(File f, std::size_t n);
  std::string& record_to_change(File f, std::size_t n);
  // Puts bytes into repetition i of field f of record n, where they differ.
  void put(File f, std::size_t n, const Field& field, int i, std::string_view bytes);
  // A value of an activity record, patched.
  void patch_value(std::size_t n, const Field& field, int i, std::string_view bytes);
  // The bytes of repetition i of field f in record n as they will be.
  std::string_view field_now(File f, std::size_t n, const Field& field, int i = 0);

  // The category codes and team names as they will be, and as they were.
  std::array<std::string, 28> old_codes, new_codes;
  std::array<std::string, 15> old_team_names, new_team_names;
  // The rate of a member's month slot as it will be (rates edited, else stored).
  std::map<std::size_t, float> new_rates;  // key 12(p - 1) + slot - 1
  float rate_now(std::size_t p, int slot);
  float rate_then(std::size_t p, int slot);
  // The control row's entry count and first value (worked out from the index,
  // checked once it is made), with where the row stands.
  Cell control_count, control_value_1;
  std::string control_count_text, control_value_1_text, control_where;

 private:
  std::map<const Field*, Form> forms_;
};

// The tables, each read and compared in its own function.
void import_parameters(Work& w);
void import_teams(Work& w);
void import_control(Work& w);
void import_members(Work& w);
void import_rates(Work& w);
void import_activity(Work& w);
void import_achievements(Work& w);
void make_index(Work& w);
void check_views(Work& w, const std::map<std::string, std::string>& digests);

// The nearest of names to name, for "did you mean": empty when none is near.
std::string nearest(const std::string& name, const std::vector<std::string>& names);

}  // namespace importer
