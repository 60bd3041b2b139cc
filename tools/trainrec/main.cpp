// trainrec - the department's data files and the suite, from the command line.
//
// usage: trainrec demo DIR [--members N] [--force]
//        trainrec run [DIR]
//        trainrec check [DIR]
//        trainrec pdf [DIR] [-o FILE] [--pages A-B | --last N]
//        trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] [--damaged]
//
// What each command does is told by HELP below (trainrec COMMAND --help); each
// command has a source of its own beside this one.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/trainrec/commands.h"

namespace trainrec {

int usage() {
  std::cerr << "usage: trainrec demo DIR [--members N] [--force]\n"
               "       trainrec run [DIR]\n"
               "       trainrec check [DIR]\n"
               "       trainrec pdf [DIR] [-o FILE] [--pages A-B | --last N]\n"
               "       trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] "
               "[--damaged]\n"
               "       trainrec [COMMAND] --help\n";
  return 2;
}

namespace {

struct Help {
  const char* command;
  const char* summary;
  const char* text;
};

const Help HELP[] = {
    {"demo", "write a made-up department into a directory",
     "usage: trainrec demo DIR [--members N] [--force]\n"
     "Writes a made-up department into DIR (made when missing): N members (130 unless\n"
     "told) over four shifts with a year of activity, rates, achievement dates, teams\n"
     "and the parameter record. The same N always gives the same bytes. An existing\n"
     "data file is kept unless --force is given; then the department is replaced\n"
     "whole or, when a name holds a directory, a pipe or a file of several names,\n"
     "not at all.\n"},
    {"run", "start the report menu on a department",
     "usage: trainrec run [DIR]\n"
     "Starts the report menu HRMENU with DIR (the current directory unless told) as\n"
     "the data directory, and waits until the suite ends; a directory without\n"
     "DATA01.DAT is told and the menu not started. HRMENU is taken from the\n"
     "directory of trainrec or, in an installed suite, from ../lib/trainrec beside it.\n"
     "When the suite ends, tells where the printed pages are. The exit status is the\n"
     "suite's. A directory where a run of the suite goes on already is refused with\n"
     "status 1.\n"},
    {"check", "tell what in a department's files does not fit their layouts",
     "usage: trainrec check [DIR]\n"
     "Reads every data file in DIR (the current directory unless told) and tells in\n"
     "plain words what does not fit its layout; the exit status is 0 only when\n"
     "nothing was found.\n"},
    {"pdf", "make a PDF of the printed pages",
     "usage: trainrec pdf [DIR] [-o FILE] [--pages A-B | --last N]\n"
     "Makes a PDF of the pages printed to DIR/PRINTER.TXT (DIR is the current\n"
     "directory unless told), one PDF page for each printed page, and writes it to\n"
     "FILE (DIR/PRINTER.pdf unless told). A printed page longer than a sheet goes on\n"
     "over further sheets; pages with nothing on them are left out. Past 32767\n"
     "pages the PDF is cut into several beside FILE (march-1.pdf, march-2.pdf ...\n"
     "for march.pdf). FILE is never a department file, a file the suite writes, or\n"
     "another name of one of them.\n"
     "  --pages A-B  only pages A to B, numbered as in the whole PDF (--pages A: one)\n"
     "  --last N     only the last N pages\n"},
    {"export", "write the department's records to SQLite or CSV",
     "usage: trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] [--damaged]\n"
     "       trainrec export --schema\n"
     "Writes every record of the department in DIR (the current directory unless\n"
     "told) into the SQLite database FILE, or as one CSV file a table and view into\n"
     "the directory OUTDIR. The department's files are only read. The output is made\n"
     "beside its name and put in place when whole; an existing one is kept unless\n"
     "--force is given. A department that trainrec check does not pass is refused\n"
     "with check's first finding, unless --damaged is given: then what can be read\n"
     "is exported and every record left out is told.\n"
     "  --schema  print the tables and views, with what every column holds\n"},
};

int help(const std::string& command) {
  for (const Help& h : HELP) {
    if (command == h.command) {
      std::cout << h.text;
      return 0;
    }
  }
  if (!command.empty()) return usage();
  std::cout << "usage: trainrec COMMAND [ARGUMENTS]\n"
               "The department's data files and the report suite, from the command line.\n\n";
  for (const Help& h : HELP)
    std::cout << "  " << h.command << std::string(8 - std::strlen(h.command), ' ') << h.summary
              << "\n";
  std::cout << "\ntrainrec COMMAND --help tells more about a command.\n";
  return 0;
}
}  // namespace

}  // namespace trainrec

int main(int argc, char** argv) {
  using namespace trainrec;
  if (argc < 2) return usage();
  std::string command = argv[1];
  Args args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h") return help("");
  if (command == "help") return help(args.empty() ? "" : args[0]);
  if (std::find(args.begin(), args.end(), "--help") != args.end()) return help(command);
  if (command == "demo") return demo(args);
  if (command == "run") return run(args);
  if (command == "check") return check(args);
  if (command == "pdf") return pdf(args);
  if (command == "export") return export_records(args);
  return usage();
}
