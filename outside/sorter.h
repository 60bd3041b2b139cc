// SORTER's work on the file it is asked to sort, for the program and its tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "framework/console.h"

namespace programs {

// Sorts the records of the named file (in the current directory) in place, in
// ascending byte order, equal records in their order. A stop at any moment leaves
// either the old or the sorted file whole: the sorted records go to a new file
// beside it, which is flushed to disk and renamed over the old one, and then the
// directory is flushed; such a file left by an earlier run that was stopped is
// removed first. before_rename, when given, runs just before the rename and
// stands for a failure there when it returns false. Returns what went wrong, in
// capitals ("SORT FILE WORKDETL.DAT IS MISSING"), or an empty text.
std::string sort_in_place(std::string_view name, std::size_t length,
                          const std::function<bool()>& before_rename = {});

// SORTER's run (programs::sorter) with before_rename handed to its sort_in_place:
// a test stops SORTER there, with its temporary beside the work file.
void sort_and_start(framework::Console& con, const std::function<bool()>& before_rename);

}  // namespace programs
