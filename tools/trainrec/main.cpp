// trainrec - the department's data files and the suite, from the command line.
//
// Every command is one row of COMMANDS below: its name, the function in a source
// of its own beside this one, a summary, its usage, its help, and the options and
// words it takes. The usage stands there only, and the one parser (tools/cli/)
// reads every command line against its row.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/command.h"
#include "tools/text/edits.h"

namespace trainrec {

// The commands, one source each.
int demo(const cli::Parsed&);
// These functions stand outside the unnamed namespace because each is defined in another source;
// inside it they would be local to this one and the program would not link. All have the same
// signature, since the run field of a COMMANDS row takes any of them and main calls it without
// knowing which. What they return becomes the exit status of the process.
int run(const cli::Parsed&);
int check(const cli::Parsed&);
int pdf(const cli::Parsed&);
int pages(const cli::Parsed&);
int print(const cli::Parsed&);
// Gives 1 when no member matches, so a script can tell an empty search from a successful one
// without reading the text.
int members(const cli::Parsed&);
// The function cannot be called by its command's word, because export is a keyword of C++. The
// name typed on the command line comes from the row's name field alone, so the two may differ.
int export_records(const cli::Parsed&);
// Gives 0 also for a dry run and for a source with nothing to change; a caller that must know
// whether files were written has to read the output.
int import_records(const cli::Parsed&);
int serve(const cli::Parsed&);

namespace {

#ifndef TRAINREC_VERSION
// Used only when the build does not define the macro itself. A definition from the build has to be
// a quoted string too, because main streams it as it stands and a bare 1.2.3 would not compile.
#define TRAINREC_VERSION "unknown"
#endif

using cli::Command;
using cli::Option;

// The page choice of the commands that take printed pages.
const Option PAGES{.name = "--pages", .needs = "A-B", .group = "pages"};
// Carries the same group as PAGES and RUN, the three that the usage lines show as alternatives,
// "--pages A-B | --last N | --run N". The pdf, pages and print rows share these constants, so a
// change here reaches all three commands, while the usage and help texts in the rows repeat the
// options by hand and must be changed along with it.
const Option LAST{.name = "--last", .needs = "N", .group = "pages"};
// The hint about --runs is part of the needs text, so it belongs to every command that takes RUN,
// although only the pages command has the option --runs itself.
const Option RUN{.name = "--run", .needs = "N (--runs lists them)", .group = "pages"};

// A new command needs a row here, a declaration above and a definition in its own source; the
// lookup, the command list, the suggestions and the bare usage all loop over this table. Row order
// is the order in which commands are listed, and it also settles ties between equally near
// suggestions. The fields of a row must keep the order in which Command declares them, as
// designated initializers demand. The shared page options have to stay above the table, because
// the rows copy them while it is being built.
const Command COMMANDS[] = {
    {.name = "demo",
     .run = demo,
     .summary = "write a made-up department into a directory",
     .usage = "trainrec demo DIR [--members N] [--force]\n",
     .help = "Writes a made-up department into DIR (made when missing): N members (130 unless\n"
             "told) over four shifts with their activity, rates, achievement dates, teams and\n"
             "the parameter record, as the department stands on 03/15/85: the record year's\n"
             "hours run from July 1984 to March 1985. The same N always gives the same bytes.\n"
             "An existing data file is kept unless --force is given; then the department is\n"
             "replaced whole or, when a name holds a directory, a pipe or a file of several\n"
             "names, not at all. --force takes the suite's lock of DIR: a directory where\n"
             "a run of the suite goes on is refused. A department file named in another case\n"
             "(data01.dat) is never written beside, even with --force.\n",
     .options = {{.name = "--members", .needs = "N"}, {.name = "--force"}}},
    {.name = "run",
     .run = run,
     .summary = "start the report menu on a department",
     .usage = "trainrec run [DIR]\n",
     .help = "Starts the report menu HRMENU with DIR (the current directory unless told) as\n"
             "the data directory, and waits until the suite ends; a directory without\n"
             "DATA01.DAT is told and the menu not started. HRMENU is taken from the\n"
             "directory of trainrec or, in an installed suite, from ../lib/trainrec beside it.\n"
             "When the suite ends, tells how many pages this run printed and which pages of\n"
             "DIR/PRINTER.TXT they are, and writes them as a PDF of their own beside it, named\n"
             "by the run's start (PRINTED-2026-12-25-0814.pdf); a run that printed nothing\n"
             "writes none. A PRINTER.TXT cut or replaced during the run counts from its start.\n"
             "The exit status is the suite's. A directory where a run of the suite goes on\n"
             "already is refused with status 1.\n"},
    {.name = "check",
     .run = check,
     .summary = "tell what in a department's files does not fit their layouts",
     .usage = "trainrec check [DIR]\n",
     .help = "Reads every data file in DIR (the current directory unless told) and tells in\n"
             "plain words what does not fit its layout; the exit status is 0 only when\n"
             "nothing was found.\n"},
    {.name = "pdf",
     .run = pdf,
     .summary = "make a PDF of the printed pages",
     .usage = "trainrec pdf [DIR|FILE] [-o FILE|-] [--pages A-B | --last N | --run N]\n",
     .help = "Makes a PDF of the pages printed to DIR/PRINTER.TXT (DIR is the current\n"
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
             "  --run N      only the pages of report run N (trainrec pages --runs lists them)\n",
     .options = {{.name = "-o", .needs = "a FILE, or - for standard output"}, PAGES, LAST, RUN}},
    {.name = "pages",
     .run = pages,
     .summary = "show the printed pages as text",
     .usage = "trainrec pages [DIR|FILE] [--pages A-B | --last N | --run N]\n"
              "trainrec pages [DIR|FILE] --runs\n",
     .help = "Writes the pages printed to DIR/PRINTER.TXT (DIR is the current directory unless\n"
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
             "               printed before that log began by its title and date alone)\n",
     .options = {PAGES, LAST, RUN, {.name = "--runs"}}},
    {.name = "print",
     .run = print,
     .summary = "send the printed pages to a printer",
     .usage = "trainrec print [DIR|FILE] [--pages A-B | --last N | --run N] [-d PRINTER|URI]\n"
              "               [--copies N] [--sides one|two] [--media NAME]\n"
              "               [--timeout S] [--yes]\n",
     .help = "Sends the pages printed to DIR/PRINTER.TXT (DIR is the current directory unless\n"
             "told), or to the printout FILE, to a printer as one job: the PDF that trainrec\n"
             "pdf makes of them, or FILE itself when it is a PDF (the PRINTED-*.pdf of a run).\n"
             "A printer that takes no PDF gets the pages as PWG raster, or else as Apple\n"
             "raster, at 300 dpi where it offers it, on its own medium unless --media names\n"
             "another. The printer is CUPS's default one unless -d names a printer of CUPS or\n"
             "gives the address of a printer that has none (ipp://HOST/ipp/print). The job is\n"
             "followed until the printer has printed it; then it tells how many pages went to\n"
             "which printer as which job, and how. More than 20 pages are asked about first on\n"
             "a terminal; without one they need --yes (else status 2). A printer that cannot\n"
             "be found or reached, that refuses the job, aborts it or keeps silent for S\n"
             "seconds is told with status 1, and a job it had begun is cancelled; so is the\n"
             "job on Ctrl+C or SIGTERM.\n"
             "  --pages A-B  only pages A to B, numbered as in trainrec pdf (--pages A: one)\n"
             "  --last N     only the last N pages\n"
             "  --run N      only the pages of report run N (trainrec pages --runs lists them)\n"
             "  -d PRINTER   a printer of CUPS by its name (lpstat -p lists them), or URI\n"
             "  --copies N   N copies, where the printer makes copies\n"
             "  --sides two  on both sides of the sheet, where the printer can (one: one side)\n"
             "  --media NAME the medium, one the printer offers (A4, Letter, iso_a4_210x297mm)\n"
             "  --timeout S  seconds the printer may keep silent before it is given up (30)\n"
             "  --yes        print more than 20 pages without asking\n",
     .options = {PAGES,
                 LAST,
                 RUN,
                 {.name = "-d", .needs = "a PRINTER or a printer's URI"},
                 {.name = "--copies", .needs = "a number of copies, 1 or more"},
                 {.name = "--sides", .needs = "one or two"},
                 {.name = "--media",
                  .needs = "the name of a medium (A4, Letter, iso_a4_210x297mm)"},
                 {.name = "--timeout", .needs = "seconds, 1 or more (at most a day)"},
                 {.name = "--yes"}}},
    {.name = "members",
     .run = members,
     .summary = "find members' ID numbers by a part of the name",
     .usage = "trainrec members [DIR] [TEXT]\n",
     .help = "Lists the ID number, name, shift and status (listed, or deleted) of every member\n"
             "of DIR (the current directory unless told) whose name holds TEXT, as the name is\n"
             "shown and in any case (\"muller\" finds M\xc3\x9c"
             "LLER only as \"m\xc3\xbc"
             "ller\"), or whose ID\n"
             "number is TEXT; without TEXT, of every member. In ID order, as the reports that\n"
             "ask for an ID number look members up; a deleted member's ID gets \"INVALID ID\n"
             "NO\" there. A single word that names a directory is DIR. To a terminal the list\n"
             "goes through the pager (PAGER, else less). The exit status is 1 when no member\n"
             "is found.\n",
     .words = 2},
    {.name = "export",
     .run = export_records,
     .summary = "write the department's records to SQLite or CSV",
     .usage =
         "trainrec export [DIR] (-o FILE.sqlite|- | --csv OUTDIR [--bom]) [--force] [--damaged]\n"
         "                [--private]\n"
         "trainrec export [DIR] --ics FILE|- [--force] [--damaged]\n"
         "trainrec export --schema\n",
     .help = "Writes every record of the department in DIR (the current directory unless\n"
             "told) into the SQLite database FILE (standard output for -), or as one CSV file\n"
             "a table and view into the directory OUTDIR. The department's files are only\n"
             "read. The output is made beside its name and put in place when whole; an\n"
             "existing one is kept unless --force is given. A department that trainrec check\n"
             "does not pass is refused with check's first finding, unless --damaged is given:\n"
             "then what can be read is exported and every record left out is told.\n"
             "  --ics FILE the due dates as a calendar (iCalendar; - for standard output):\n"
             "             each certification, EMS certification and further date that\n"
             "             falls due (by the intervals of DIR/trainrec.toml) as an all-day\n"
             "             event, with reminders 90, 30 and 7 days before; no private field.\n"
             "             Nothing is written while trainrec.toml is not right\n"
             "  --private  also the private columns: social security number, birth date,\n"
             "             driver's licence, height, weight, eyes, hair, race, religion and\n"
             "             identifying marks (left out unless told, so the file can be sent on)\n"
             "  --bom      begin every CSV file with a UTF-8 byte-order mark, for spreadsheet\n"
             "             programs that read UTF-8 only with one\n"
             "  --schema   print the tables and views, with what every column holds\n",
     .options = {{.name = "-o", .needs = "a FILE", .group = "output"},
                 {.name = "--csv", .needs = "a DIR", .group = "output"},
                 {.name = "--ics", .needs = "a FILE", .group = "output"},
                 {.name = "--bom"},
                 {.name = "--force"},
                 {.name = "--damaged"},
                 {.name = "--private"},
                 {.name = "--schema"}}},
    {.name = "import",
     .run = import_records,
     .summary = "bring an edited export back into the department's files",
     .usage = "trainrec import SOURCE [DIR] [--dry-run] [--force]\n",
     .help = "Writes the department in DIR (the current directory unless told) from SOURCE, an\n"
             "export made by trainrec export -o (SQLite) or --csv (a directory of CSV files),\n"
             "after any edits in sqlite3 or a spreadsheet program. A value SOURCE holds as the\n"
             "files read keeps its bytes; a changed value is written as the department's other\n"
             "records hold that field; a member is added as a row after the last (its record\n"
             "empty), deleted with deleted = 1. Every value is checked first: each error is told\n"
             "with its place, and nothing is written while there is one. An unchanged SOURCE\n"
             "says \"nothing to change\" and writes nothing. The files are written all or\n"
             "nothing, whatever stops the import (the next command of trainrec that reads DIR\n"
             "finishes one cut short); the files replaced are kept in DIR/IMPORT.BAK/, a\n"
             "directory an import. A DIR without department files gets a new department. DIR\n"
             "must be the department SOURCE was exported from, as it stood then, and not in\n"
             "use by a run of the suite.\n"
             "  --dry-run  check everything and tell what would change, table by table; write\n"
             "             nothing\n"
             "  --force    import into a department SOURCE was not exported from, or one that\n"
             "             changed since (values are then compared with it as it stands)\n",
     .options = {{.name = "--dry-run"}, {.name = "--force"}},
     .words = 2},
    {.name = "serve",
     .run = serve,
     .summary = "show the department as web pages, read-only",
     .usage = "trainrec serve [DIR] [--port N] [--host ADDR] [--as-of DATE] [--private]\n",
     .help =
         "Serves the department in DIR (the current directory unless told) as web pages\n"
         "at http://127.0.0.1:PORT/ (8085 unless told; 0 takes a free port), on 127.0.0.1\n"
         "and ::1 only, until Ctrl+C or SIGTERM. The files are only read, at every request.\n"
         "  --as-of DATE  the date expirations and the record year count from (MMDDYY or\n"
         "                YYYY-MM-DD; today unless told); each page can change it\n"
         "  --host ADDR   listen on ADDR instead: anyone who can reach it reads the department\n"
         "  --private     show social security numbers, licences, birth dates, race,\n"
         "                religion, height, weight, eyes, hair and identifying marks\n",
     .options = {{.name = "--port", .needs = "N"},
                 {.name = "--host", .needs = "ADDR"},
                 {.name = "--as-of", .needs = "a DATE"},
                 {.name = "--private"}}},
};

// The match is exact and minds the case: "exp" or "Export" finds nothing and is left to no_command
// for a suggestion. The comparison is of the characters, not of pointers, because one side is a
// string_view. The pointer returned leads into the table and stays good until the program ends.
const Command* find(std::string_view name) {
  for (const Command& c : COMMANDS)
    if (name == c.name) return &c;
  // Null means no such command; help and main both test for it before they use the row and hand
  // the word to no_command.
  return nullptr;
}

void print_usage(std::ostream& out, const Command& c) {
  // cli::print_usage takes a flag that main keeps in one variable across all rows of the bare
  // usage. Here a single command is shown, so every call starts with a fresh flag and the command
  // is printed as the first.
  bool first = true;
  cli::print_usage(out, c, first);
}

// Looks for the row nearest to the word and names it in the message, but never runs it: a mistyped
// command changes nothing and ends with status 2. "exprt" is one edit from "export", so the answer
// asks whether export was meant.
int no_command(const std::string& word) {
  const Command* nearest = nullptr;
  std::size_t best = 3;  // more edits than two is another word
  // Only a strictly smaller distance replaces the nearest row, so the earliest of equals stays.
  // For "p", the rows pdf, pages and print all begin with it and count 1; pdf stands first in the
  // table and is the one suggested.
  for (const Command& c : COMMANDS) {
    const std::string_view name = c.name;
    // A word that begins a name counts as one edit however much is missing: "mem" lacks four
    // letters of "members" and would otherwise be too far off. The empty word begins every name
    // and is therefore left out of this; its distance is then the length of the name, at least 3
    // for the present commands, so nothing is suggested for it.
    const std::size_t d = name.starts_with(word) && !word.empty() ? 1 : text::edits(word, name);
    // The comma keeps both assignments under the one if; best and nearest must change together, or
    // later rows would be measured against a distance that is not that of the suggestion.
    if (d < best) best = d, nearest = &c;
  }
  std::cerr << "trainrec: no command '" << word << "' ("
            << (nearest ? "did you mean '" + std::string(nearest->name) + "'?"
                        : std::string("trainrec --help lists them"))
            << ")\n";
  return 2;
}

// An empty command asks for the list of all commands, which is how main calls it for --help, -h
// and a bare "help". Help that was asked for goes to standard output with status 0, so it can be
// piped.
int help(const std::string& command) {
  if (command.empty()) {
    std::cout << "usage: trainrec COMMAND [ARGUMENTS]\n"
                 "The department's data files and the report suite, from the command line.\n\n";
    // Each name is filled up with blanks to ten columns: "pdf" gets 7 and "members" gets 3. A name
    // must not be longer than ten letters, because the subtraction is unsigned and would wrap
    // round to a huge count; at nine or fewer a blank still parts it from the summary.
    for (const Command& c : COMMANDS)
      std::cout << "  " << c.name << std::string(10 - std::strlen(c.name), ' ') << c.summary
                << "\n";
    std::cout << "\ntrainrec COMMAND --help tells more about a command; trainrec --version "
                 "its version.\n";
    return 0;
  }
  const Command* c = find(command);
  // Reached from "trainrec help WORD" with a word that is no command; it gets the same suggestion
  // and status 2 as the word typed as a command. A call from the --help test in main does not end
  // here, as main has already found the row.
  if (!c) return no_command(command);
  print_usage(std::cout, *c);
  std::cout << c->help;
  return 0;
}

}  // namespace

}  // namespace trainrec

int main(int argc, char** argv) {
  using namespace trainrec;
  // This test has to come first: with fewer than two arguments there is no argv[1] to read, and
  // argv + 2 would lie past the end of the array.
  if (argc < 2) {
    // One flag serves the whole loop, so that cli::print_usage can tell the first row from those
    // after it; declared inside the loop it would make each row the first.
    bool first = true;
    for (const Command& c : COMMANDS) cli::print_usage(std::cerr, c, first);
    // The seven blanks are the width of "usage: ", which sets this line under the usages above it.
    std::cerr << "       trainrec COMMAND --help, trainrec --version\n";
    return 2;
  }
  const std::string word = argv[1];
  // Holds what follows the command's word, without the program's name and the word itself; with
  // nothing after the word both ends are equal and args is empty.
  const cli::Args args(argv + 2, argv + argc);
  // -h is known only as the first word. After a command, only the long --help is looked for below,
  // and "trainrec check -h" goes to the parser like any other option.
  if (word == "--help" || word == "-h") return help("");
  if (word == "--version") {
    std::cout << "trainrec " << TRAINREC_VERSION << "\n";
    return 0;
  }
  // Only the first word after help is used: "trainrec help pdf pages" tells about pdf alone. The
  // empty string stands for no word, since args[0] may not be read when args is empty.
  if (word == "help") return help(args.empty() ? "" : args[0]);
  const Command* command = find(word);
  if (!command) return no_command(word);
  // Looked for before the line is parsed and at any place in it, so help comes even when the rest
  // is wrong or incomplete, as in "trainrec print --copies --help". Parsed first, --help could be
  // taken for the value of --copies or be stopped by another error.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) return help(word);
  cli::Parsed parsed(*command);
  // The parser fills parsed from the same row it was built on. Any status but 0 ends the program
  // here, so a command runs only on a line that was accepted and need not check its option names
  // again.
  if (int status = cli::parse(*command, args, parsed)) return status;
  // command cannot be null here, because an unknown word has returned above. The function reads
  // its words and options from parsed, and its result is the exit status.
  return command->run(parsed);
}
