// The temporaries the suite writes beside a name before they take it (the report
// date, the sorted records, trainrec's outputs), and the sweep of what a writer
// stopped outright (kill -9, a power cut) left of them. A name beside an output
// is removed only when it is provably such a leftover; a file or a directory of
// anyone else's stays, whatever it is called.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A temporary's name is the name it stands for (its stem), the suite's tag and
// six random letters or digits: "HDRREC.DAT.trainrec-Xy12Ab",
// ".dept.sqlite.trainrec-Xy12Ab". No person names a file so.
inline constexpr std::string_view TEMPORARY_TAG = ".trainrec-";
inline constexpr std::size_t TEMPORARY_RANDOM = 6;

// The stem of a temporary's name, or an empty view when name is none (mkstemp's
// pattern of one, ending in "XXXXXX", is one).
constexpr std::string_view temporary_stem(std::string_view name) {
  constexpr std::size_t after = TEMPORARY_TAG.size() + TEMPORARY_RANDOM;
  if (name.size() <= after) return {};
  const std::string_view stem = name.substr(0, name.size() - after);
  if (name.substr(stem.size(), TEMPORARY_TAG.size()) != TEMPORARY_TAG) return {};
  for (char c : name.substr(name.size() - TEMPORARY_RANDOM))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return stem;
}

// mkstemp's pattern of stem's temporaries: stem + ".trainrec-XXXXXX".
std::string temporary_pattern(std::string_view stem);

// Makes a temporary from pattern (temporary_pattern's, turned in place into the
// name made): a new plain file open for writing, or a new directory open for
// reading, mode 0600 / 0700, and locked (flock) by this process for as long as
// the descriptor stays open, the mark of a live writer. The descriptor, or -1
// and errno.
int make_temporary_file(char* pattern);
int make_temporary_directory(char* pattern);

// Removes in dir (empty: the current directory) every leftover temporary of a
// stem that of() accepts. One is removed only when all of this holds:
// - its name is a temporary's (the tag, six letters or digits);
// - it is of a kind a writer makes: a plain file of one name, or, where holds is
//   given, a directory holding nothing but plain files of one name that holds()
//   accepts (no directory, link or other file in it);
// - no live writer holds its lock (on a file system that keeps no locks, this
//   cannot be told and the age alone decides);
// - it and everything in it were last changed more than a day ago, so that a
//   writer caught between making its temporary and locking it is never taken for
//   a gone one.
// Everything else stays: a link of such a name and what it leads to, a directory
// with anything else in it, a file of another name.
void remove_leftovers(const std::string& dir, const std::function<bool(std::string_view)>& of,
                      const std::function<bool(std::string_view)>& holds = {});

}  // namespace platform
