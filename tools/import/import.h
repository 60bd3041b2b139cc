// trainrec import: an export (SQLite or CSV), edited or not, back into the
// department's files. The import is planned first: SOURCE read whole, every value
// compared with what the department's stored bytes read as, every changed value
// checked, and the new files' bytes known (a value SOURCE leaves as it reads
// keeps its stored bytes, whatever they are). Only a plan without errors is
// written, and it is written all or nothing: each new file beside its name, a
// journal naming them, then the renames; the files replaced are kept under
// IMPORT.BAK. A journal left by an import cut short is finished by the next
// command of trainrec that reads the department (settle_import).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/department.h"

namespace importer {

// A changed value in words, for the dry run: "member 107 SMITH, JOHN:
// cert_expires 031585 -> 031586".
struct Change {
  std::string table;
  std::string text;
};

// What one department file becomes: its records, each the old one, one given
// whole, or a new one; with bytes patched within them.
struct NewFile {
  bool written = false;     // it changes, or it is made
  bool existed = false;     // it stood before (and goes to the backup)
  std::size_t records = 0;  // the records of the new file
  // Records given whole, changed or new.
  std::map<std::size_t, std::string> whole;
  // Bytes within a record, in the order they were found (sorted when written).
  struct Patch {
    std::uint32_t record;
    std::uint16_t offset;
    std::uint8_t width;
    char bytes[7];
  };
  std::vector<Patch> patches;
  // A record after the old ones that is not given whole.
  std::function<std::string(std::size_t)> fresh;
  // The whole file anew (the index).
  std::optional<std::string> all;
};

// How many values changed, table by table, for the closing line.
struct Counts {
  std::size_t members_changed = 0, members_added = 0, members_deleted = 0;
  std::size_t hours = 0, rates = 0, achievements = 0, parameters = 0, teams = 0, control = 0;
  bool index_made = false;
};

struct Options {
  std::filesystem::path source;
  std::filesystem::path dir;
  bool force = false;
};

// A file of DIR as it stood when the plan read it, to tell that it did not change
// before the plan is written.
struct FileState {
  bool present = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileState&) const = default;
};
FileState state_of(const std::filesystem::path& file);

struct Plan {
  // A refusal in one line (not an export; another department; ...): nothing else
  // was looked at.
  std::string refusal;
  // Every error found, each with its place; the first 100 of them, and how many
  // more.
  std::vector<std::string> errors;
  std::size_t more_errors = 0;
  std::vector<std::string> warnings;
  // The changes in words, the first few of each table, and their counts.
  std::vector<Change> changes;
  std::map<std::string, std::size_t> changes_of;
  Counts counts;
  bool new_department = false;
  // DIR as it was read, its files mapped.
  std::unique_ptr<records::Department> department;
  std::array<NewFile, records::FILE_COUNT> files;
  std::array<FileState, records::FILE_COUNT> read_as;
  // The files SOURCE is made of, which nothing may be written over.
  std::vector<std::filesystem::path> source_files;

  bool ok() const { return refusal.empty() && errors.empty(); }
  // Whether any file is written.
  bool changes_anything() const;
};

// Reads SOURCE and DIR and works out the import.
Plan plan_import(const Options& options);

// The steps of writing a plan, where a test may stop it (a stop hook that ends
// the process there is a power cut at that step).
enum class Step {
  FILE_WRITTEN,      // a new file written and synced beside its name
  JOURNAL_WRITTEN,   // the journal written and synced beside its name
  JOURNAL_IN_PLACE,  // the journal under its name, the directory synced
  KEPT,              // a file to be replaced linked into the backup
  RENAMED,           // a new file renamed into place
  ALL_IN_PLACE,      // every new file in place, the directory synced
  DONE,              // the journal removed
};
using StopHook = std::function<void(Step, const std::string& file)>;

// The plan written into DIR, all or nothing: "" and where the files replaced are
// kept, or why nothing was written.
struct Written {
  std::string error;
  std::filesystem::path backup;  // the directory of the files replaced
};
Written write_plan(Plan& plan, const Options& options, const StopHook& stop = {});

// An import cut short in dir, finished (or, when a new file it names is gone,
// taken back) before anything reads the department: told says what was done
// (a line for stderr) or is empty when there was nothing to do; error says why
// it could not be done (the department must not be read then).
struct Settled {
  std::string told;
  std::string error;
};
Settled settle_import(const std::filesystem::path& dir);

}  // namespace importer
