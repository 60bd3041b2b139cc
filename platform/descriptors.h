// Descriptors a program hands to the programs it starts. The programs of a run
// start each other by exec, and a descriptor that is not close-on-exec lives on
// into the next one: found again by the file it is open on, it tells the program
// that the file belongs to its own run. A program started from a shell, from the
// menu of another run or after the run ended cannot hold it.
#pragma once

#include <sys/stat.h>

#include <vector>

namespace platform {

// The descriptors of this process open on the file of st (the same device and
// inode), in ascending order; except is left out. /proc tells which descriptors
// are open (without it the first thousand are tried); the programs take no
// settings that could say it instead.
std::vector<int> descriptors_open_on(const struct stat& file, int except = -1);

// Leaves fd open in the programs this one starts. False when it cannot.
bool hand_on(int fd);

}  // namespace platform
