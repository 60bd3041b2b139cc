// Text for a person at a terminal: through the pager there, as is usual for a
// long listing, and as it is to a file or a pipe.
#pragma once

#include <string_view>

namespace trainrec {

// Writes text to standard output; when that is a terminal, through the pager of
// PAGER (less when unset; "cat" or an empty PAGER for none), or straight to the
// terminal when the pager cannot be started. Returns after the pager has ended:
// 0, or 1 when the pager failed (ended with a status of its own or by a signal),
// which a line on stderr tells.
int show_text(std::string_view text);

}  // namespace trainrec
