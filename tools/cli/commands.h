// The commands of trainrec, one source each; each takes the arguments after the
// command's name and gives the exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trainrec {

using Args = std::vector<std::string>;

int demo(const Args& args);            // demo.cpp
int run(const Args& args);             // run.cpp
int check(const Args& args);           // check.cpp
int pdf(const Args& args);             // pdf.cpp
int members(const Args& args);         // members.cpp
int pages(const Args& args);           // pages.cpp
int print(const Args& args);           // print.cpp
int export_records(const Args& args);  // export.cpp
int serve(const Args& args);           // serve.cpp

// A usage error of command: what is wrong (when not empty) and the command's
// usage on stderr; the exit status of a usage error (2).
int usage_error(std::string_view command, const std::string& what);

// What is wrong with a word of the command line no command takes: "no option
// --x", or "'x' is one word too many".
std::string not_taken(const std::string& word);

}  // namespace trainrec
