// trainrec - the department's data files and the suite, from the command line.
//
// Every command is one row of COMMANDS below: its name, the function in a source
// of its own beside this one, a summary, its usage and its help. The usage stands
// there only: a command's usage error prints it from the table.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/commands.h"

namespace trainrec {

namespace {

#ifndef TRAINREC_VERSION
#define TRAINREC_VERSION "unknown"
#endif

struct Command {
  const char* name;
  int (*run)(const Args&);
  const char* summary;
  const char* usage;  // after "usage: ", a line a way of calling it
  const char* help;   // what follows the usage in COMMAND --help
};

const Command COMMANDS[] = {
    {"demo", demo, "write a made-up department into a directory",
     "trainrec demo DIR [--members N] [--force]\n",
     "Writes a made-up department into DIR (made when missing): N members (130 unless\n"
     "told) over four shifts with their activity, rates, achievement dates, teams and\n"
     "the parameter record, as the department stands on 03/15/85: the record year's\n"
     "hours run from July 1984 to March 1985. The same N always gives the same bytes.\n"
     "An existing data file is kept unless --force is given; then the department is\n"
     "replaced whole or, when a name holds a directory, a pipe or a file of several\n"
     "names, not at all. --force takes the suite's lock of DIR: a directory where\n"
     "a run of the suite goes on is refused. A department file named in another case\n"
     "(data01.dat) is never written beside, even with --force.\n"},
    {"run", run, "start the report menu on a department", "trainrec run [DIR]\n",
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
    {"check", check, "tell what in a department's files does not fit their layouts",
     "trainrec check [DIR]\n",
     "Reads every data file in DIR (the current directory unless told) and tells in\n"
     "plain words what does not fit its layout; the exit status is 0 only when\n"
     "nothing was found.\n"},
    {"pdf", pdf, "make a PDF of the printed pages",
     "trainrec pdf [DIR|FILE] [-o FILE|-] [--pages A-B | --last N | --run N]\n",
     "Makes a PDF of the pages printed to DIR/PRINTER.TXT (DIR is the current\n"
     "directory unless told), or to the printout FILE, one PDF page for each printed\n"
     "page, and writes it to -o FILE (DIR/PRINTER.pdf, or FILE with .pdf, unless told),\n"
     "replacing a plain file there; -o - writes it to standard output. A printed page\n"
     "longer than a sheet goes on over further sheets; pages with nothing on them are\n"
     "left out. Its outline has an entry for each report run, named by the report's\n"
     "title, what it was for, its date and when it was printed, as PRINTER.LOG beside\n"
     "the printout notes them (a run printed before that log began by its title and\n"
     "date); its title names the directory and the pages. trainrec pages shows the\n"
     "page numbers, and trainrec pages --runs the runs. Past 32767 pages the PDF is\n"
     "cut into several beside FILE (march-1.pdf, march-2.pdf ... for march.pdf).\n"
     "FILE is never named as a department file or a file the suite writes, never the\n"
     "printout or another name of one of them, and never a device, a pipe, a socket\n"
     "or a directory.\n"
     "  --pages A-B  only pages A to B, numbered as in the whole PDF (--pages A: one);\n"
     "               a range past the last page ends there\n"
     "  --last N     only the last N pages\n"
     "  --run N      only the pages of report run N (trainrec pages --runs lists them)\n"},
    {"pages", pages, "show the printed pages as text",
     "trainrec pages [DIR|FILE] [--pages A-B | --last N | --run N]\n"
     "trainrec pages [DIR|FILE] --runs\n",
     "Writes the pages printed to DIR/PRINTER.TXT (DIR is the current directory unless\n"
     "told), or to the printout FILE, as plain text: each page under a line\n"
     "\"---- page N ----\", numbered as trainrec pdf numbers the pages of its PDF, so\n"
     "that --pages and --last choose the same pages there. Lines end in LF; bytes above\n"
     "127 are the code page 437 characters they stand for, in UTF-8, and control bytes\n"
     "blanks. To a terminal the text goes through the pager (PAGER, else less).\n"
     "  --pages A-B  only pages A to B (--pages A: one); a range past the last page\n"
     "               ends there\n"
     "  --last N     only the last N pages\n"
     "  --run N      only the pages of report run N, numbered as --runs numbers them\n"
     "  --runs       list the report runs instead: their number, pages, when they were\n"
     "               printed, program, and title with what they were for and their\n"
     "               date, as PRINTER.LOG beside the printout notes them (a run\n"
     "               printed before that log began by its title and date alone)\n"},
    {"print", print, "send the printed pages to a printer",
     "trainrec print [DIR|FILE] [--pages A-B | --last N | --run N] [-d PRINTER|URI]\n"
     "               [--yes]\n",
     "Sends the pages printed to DIR/PRINTER.TXT (DIR is the current directory unless\n"
     "told), or to the printout FILE, to a printer as one PDF document, the PDF that\n"
     "trainrec pdf makes of them; or FILE itself when it is a PDF (the PRINTED-*.pdf of\n"
     "a run). The printer is CUPS's default one unless -d names a printer of CUPS or\n"
     "gives the address of a printer that has none (ipp://HOST/ipp/print). Tells how\n"
     "many pages went to which printer as which job. More than 20 pages are asked\n"
     "about first on a terminal; without one they need --yes (else status 2). A\n"
     "printer that cannot be found or reached or that refuses the job is told with\n"
     "status 1, and a job it had begun is cancelled.\n"
     "  --pages A-B  only pages A to B, numbered as in trainrec pdf (--pages A: one)\n"
     "  --last N     only the last N pages\n"
     "  --run N      only the pages of report run N (trainrec pages --runs lists them)\n"
     "  -d PRINTER   a printer of CUPS by its name (lpstat -p lists them), or URI\n"
     "  --yes        print more than 20 pages without asking\n"},
    {"members", members, "find members' ID numbers by a part of the name",
     "trainrec members [DIR] [TEXT]\n",
     "Lists the ID number, name, shift and status (listed, or deleted) of every member\n"
     "of DIR (the current directory unless told) whose name holds TEXT, as the name is\n"
     "shown and in any case (\"muller\" finds M\xc3\x9c"
     "LLER only as \"m\xc3\xbc"
     "ller\"); without\n"
     "TEXT, of every member. In ID order, as the reports that ask for an ID number look\n"
     "members up; a deleted member's ID gets \"INVALID ID NO\" there. A single word that\n"
     "names a directory is DIR. To a terminal the list goes through the pager (PAGER,\n"
     "else less). The exit status is 1 when no name holds TEXT.\n"},
    {"export", export_records, "write the department's records to SQLite or CSV",
     "trainrec export [DIR] (-o FILE.sqlite|- | --csv OUTDIR [--bom]) [--force] [--damaged]\n"
     "                [--private]\n"
     "trainrec export --schema\n",
     "Writes every record of the department in DIR (the current directory unless\n"
     "told) into the SQLite database FILE (standard output for -), or as one CSV file\n"
     "a table and view into the directory OUTDIR. The department's files are only\n"
     "read. The output is made beside its name and put in place when whole; an\n"
     "existing one is kept unless --force is given. A department that trainrec check\n"
     "does not pass is refused with check's first finding, unless --damaged is given:\n"
     "then what can be read is exported and every record left out is told.\n"
     "  --private  also the private columns: social security number, birth date,\n"
     "             driver's licence, height, weight, eyes, hair, race, religion and\n"
     "             identifying marks (left out unless told, so the file can be sent on)\n"
     "  --bom      begin every CSV file with a UTF-8 byte-order mark, for spreadsheet\n"
     "             programs that read UTF-8 only with one\n"
     "  --schema   print the tables and views, with what every column holds\n"},
    {"serve", serve, "show the department as web pages, read-only",
     "trainrec serve [DIR] [--port N] [--host ADDR] [--as-of DATE] [--private]\n",
     "Serves the department in DIR (the current directory unless told) as web pages\n"
     "at http://127.0.0.1:PORT/ (8085 unless told; 0 takes a free port), on 127.0.0.1\n"
     "and ::1 only, until Ctrl+C or SIGTERM. The files are only read, at every request.\n"
     "  --as-of DATE  the date expirations and the record year count from (MMDDYY or\n"
     "                YYYY-MM-DD; today unless told); each page can change it\n"
     "  --host ADDR   listen on ADDR instead: anyone who can reach it reads the department\n"
     "  --private     show social security numbers, licences, birth dates, race,\n"
     "                religion, height, weight, eyes, hair and identifying marks\n"},
};

const Command* find(std::string_view name) {
  for (const Command& c : COMMANDS)
    if (name == c.name) return &c;
  return nullptr;
}

// The usage of c, its first line led by "usage: " when first is set, the others
// lined up under it; first is cleared.
void print_usage(std::ostream& out, const Command& c, bool& first) {
  for (std::string_view lines = c.usage; !lines.empty(); first = false) {
    const std::size_t end = lines.find('\n') + 1;
    out << (first ? "usage: " : "       ") << lines.substr(0, end);
    lines.remove_prefix(end);
  }
}

void print_usage(std::ostream& out, const Command& c) {
  bool first = true;
  print_usage(out, c, first);
}

// The edits (a letter put in, left out or changed) that make a into b.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

int no_command(const std::string& word) {
  const Command* nearest = nullptr;
  std::size_t best = 3;  // more edits than two is another word
  for (const Command& c : COMMANDS) {
    const std::string_view name = c.name;
    const std::size_t d = name.starts_with(word) && !word.empty() ? 1 : distance(word, name);
    if (d < best) best = d, nearest = &c;
  }
  std::cerr << "trainrec: no command '" << word << "' ("
            << (nearest ? "did you mean '" + std::string(nearest->name) + "'?"
                        : std::string("trainrec --help lists them"))
            << ")\n";
  return 2;
}

int help(const std::string& command) {
  if (command.empty()) {
    std::cout << "usage: trainrec COMMAND [ARGUMENTS]\n"
                 "The department's data files and the report suite, from the command line.\n\n";
    for (const Command& c : COMMANDS)
      std::cout << "  " << c.name << std::string(10 - std::strlen(c.name), ' ') << c.summary
                << "\n";
    std::cout << "\ntrainrec COMMAND --help tells more about a command; trainrec --version "
                 "its version.\n";
    return 0;
  }
  const Command* c = find(command);
  if (!c) return no_command(command);
  print_usage(std::cout, *c);
  std::cout << c->help;
  return 0;
}

}  // namespace

int usage_error(std::string_view command, const std::string& what) {
  if (!what.empty()) std::cerr << "trainrec " << command << ": " << what << "\n";
  if (const Command* c = find(command)) print_usage(std::cerr, *c);
  return 2;
}

std::string not_taken(const std::string& word) {
  if (word.starts_with("-") && word != "-") return "no option " + word;
  return "'" + word + "' is one word too many";
}

}  // namespace trainrec

int main(int argc, char** argv) {
  using namespace trainrec;
  if (argc < 2) {
    bool first = true;
    for (const Command& c : COMMANDS) print_usage(std::cerr, c, first);
    std::cerr << "       trainrec COMMAND --help, trainrec --version\n";
    return 2;
  }
  const std::string word = argv[1];
  const Args args(argv + 2, argv + argc);
  if (word == "--help" || word == "-h") return help("");
  if (word == "--version") {
    std::cout << "trainrec " << TRAINREC_VERSION << "\n";
    return 0;
  }
  if (word == "help") return help(args.empty() ? "" : args[0]);
  const Command* command = find(word);
  if (!command) return no_command(word);
  if (std::find(args.begin(), args.end(), "--help") != args.end()) return help(word);
  return command->run(args);
}
