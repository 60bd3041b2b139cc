// trainrec - the department's data files and the suite, from the command line.
//
// usage: trainrec demo DIR [--members N] [--force]
//        trainrec run [DIR]
//        trainrec check [DIR]
//        trainrec pdf [DIR|FILE] [-o FILE] [--pages A-B | --last N]
//        trainrec pages [DIR|FILE] [--pages A-B | --last N]
//        trainrec members [DIR] [TEXT]
//        trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] [--damaged]
//        trainrec serve [DIR] [--port N] [--host ADDR] [--as-of DATE] [--private]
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
               "       trainrec pdf [DIR|FILE] [-o FILE] [--pages A-B | --last N]\n"
               "       trainrec pages [DIR|FILE] [--pages A-B | --last N]\n"
               "       trainrec members [DIR] [TEXT]\n"
               "       trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] "
               "[--damaged]\n"
               "       trainrec serve [DIR] [--port N] [--host ADDR] [--as-of DATE] [--private]\n"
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
     "told) over four shifts with their activity, rates, achievement dates, teams and\n"
     "the parameter record, as the department stands on 03/15/85: the record year's\n"
     "hours run from July 1984 to March 1985. The same N always gives the same bytes.\n"
     "An existing data file is kept unless --force is given; then the department is\n"
     "replaced whole or, when a name holds a directory, a pipe or a file of several\n"
     "names, not at all.\n"},
    {"run", "start the report menu on a department",
     "usage: trainrec run [DIR]\n"
     "Starts the report menu HRMENU with DIR (the current directory unless told) as\n"
     "the data directory, and waits until the suite ends; a directory without\n"
     "DATA01.DAT is told and the menu not started. HRMENU is taken from the\n"
     "directory of trainrec or, in an installed suite, from ../lib/trainrec beside it.\n"
     "When the suite ends, tells how many pages this run printed and which pages of\n"
     "DIR/PRINTER.TXT they are, and writes them as a PDF of their own beside it, named\n"
     "by the run's start (PRINTED-2026-12-25-0814.pdf); a run that printed nothing\n"
     "writes none. A PRINTER.TXT cut or replaced during the run counts from its start.\n"
     "The exit status is the suite's. A directory where a run of the suite goes on\n"
     "already is refused with status 1.\n"},
    {"check", "tell what in a department's files does not fit their layouts",
     "usage: trainrec check [DIR]\n"
     "Reads every data file in DIR (the current directory unless told) and tells in\n"
     "plain words what does not fit its layout; the exit status is 0 only when\n"
     "nothing was found.\n"},
    {"pdf", "make a PDF of the printed pages",
     "usage: trainrec pdf [DIR|FILE] [-o FILE] [--pages A-B | --last N]\n"
     "Makes a PDF of the pages printed to DIR/PRINTER.TXT (DIR is the current\n"
     "directory unless told), or to the printout FILE, one PDF page for each printed\n"
     "page, and writes it to -o FILE (DIR/PRINTER.pdf, or FILE with .pdf, unless told),\n"
     "replacing what is there. A printed page longer than a sheet goes on over further\n"
     "sheets; pages with nothing on them are left out. Its outline has an entry for\n"
     "each report run, named by the report's title and date; its title names the\n"
     "directory and the pages. trainrec pages shows the page numbers. Past 32767\n"
     "pages the PDF is cut into several beside FILE (march-1.pdf, march-2.pdf ...\n"
     "for march.pdf). FILE is never a department file, a file the suite writes, the\n"
     "printout, or another name of one of them.\n"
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
    {"pages", "show the printed pages as text",
     "usage: trainrec pages [DIR|FILE] [--pages A-B | --last N]\n"
     "Writes the pages printed to DIR/PRINTER.TXT (DIR is the current directory unless\n"
     "told), or to the printout FILE, as plain text: each page under a line\n"
     "\"---- page N ----\", numbered as trainrec pdf numbers the pages of its PDF, so\n"
     "that --pages and --last choose the same pages there. Lines end in LF; bytes above\n"
     "127 are the code page 437 characters they stand for, in UTF-8, and control bytes\n"
     "blanks. To a terminal the text goes through the pager (PAGER, else less).\n"
     "  --pages A-B  only pages A to B (--pages A: one)\n"
     "  --last N     only the last N pages\n"},
    {"members", "find members' ID numbers by a part of the name",
     "usage: trainrec members [DIR] [TEXT]\n"
     "Lists the ID number, name, shift and status (listed, or deleted) of every member\n"
     "of DIR (the current directory unless told) whose name holds TEXT, capitals or\n"
     "not; without TEXT, of every member. In ID order, as the reports that ask for an\n"
     "ID number look members up; a deleted member's ID gets \"INVALID ID NO\" there.\n"
     "A single word that names a directory is DIR. To a terminal the list goes through\n"
     "the pager (PAGER, else less). The exit status is 1 when no name holds TEXT.\n"},
    {"serve", "show the department as web pages, read-only",
     "usage: trainrec serve [DIR] [--port N] [--host ADDR] [--as-of DATE] [--private]\n"
     "Serves the department in DIR (the current directory unless told) as web pages\n"
     "at http://127.0.0.1:PORT/ (8085 unless told; 0 takes a free port), on 127.0.0.1\n"
     "and ::1 only, until Ctrl+C or SIGTERM. The files are only read, at every request.\n"
     "  --as-of DATE  the date expirations and the record year count from (MMDDYY or\n"
     "                YYYY-MM-DD; today unless told); each page can change it\n"
     "  --host ADDR   listen on ADDR instead: anyone who can reach it reads the department\n"
     "  --private     show social security numbers, licences, birth dates, race,\n"
     "                religion, height, weight, eyes, hair and identifying marks\n"},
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
    std::cout << "  " << h.command << std::string(10 - std::strlen(h.command), ' ') << h.summary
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
  if (command == "members") return members(args);
  if (command == "pages") return pages(args);
  if (command == "serve") return serve(args);
  return usage();
}
