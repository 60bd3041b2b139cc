// The commands of trainrec, one source each; each takes the arguments after the
// command's name and gives the exit status.
#pragma once

#include <string>
#include <vector>

namespace trainrec {

using Args = std::vector<std::string>;

int demo(const Args& args);     // demo.cpp
int run(const Args& args);      // run.cpp
int check(const Args& args);    // check.cpp
int pdf(const Args& args);      // pdf.cpp
int members(const Args& args);  // members.cpp
int pages(const Args& args);    // pages.cpp
int export_records(const Args& args);  // export.cpp
int serve(const Args& args);    // serve.cpp

// Shows the usage of every command on stderr; the exit status of a usage error (2).
int usage();

}  // namespace trainrec
