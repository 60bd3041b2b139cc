// What the department directory holds of the printout, as the web view shows it:
// the report runs of PRINTER.TXT and their pages as text or a PDF, the PDFs that
// trainrec run left beside it, and which of them show private fields.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/pdf/pdf.h"
#include "tools/printout/printout.h"

namespace web {

// The private fields a printed page can show, as bits.
enum PrivateField : unsigned {
  SOCIAL_SECURITY = 1,
  BIRTH_DATE = 2,
  LICENCE = 4,
  PERSON = 8,       // height, weight, eyes, hair, race, religion, identifying marks
  UNREADABLE = 16,  // what the pages show cannot be read, so they count as private
};
// Why pages that show the fields are withheld, in words: "its pages show social
// security numbers, birth dates and driver's licences".
std::string withheld_because(unsigned fields);
// The same with how to see them: "withheld: its pages show ...; trainrec serve
// --private shows them".
std::string withheld_words(unsigned fields);

// The private fields that the pages of a report run show, by its name as the
// printout's outline gives it (the title and the date): the selected information
// list, the seniority list (which shares its title with the list by shift; that
// one's first sheet begins the part of a shift) and the master record.
unsigned run_private_fields(std::string_view name, bool begins_with_shift);

// The private fields printed text shows, found by their captions ("SSN", "DOB",
// "DRIVR LIC", "SECURITY #", "LICENSE #", "BIRTH", "ID MARKS") or by a number of
// the form 123-45-6789: what is checked before pages leave the server.
unsigned private_fields_in(std::string_view text);

// A report run of the printout, as trainrec pages lists it. Texts in UTF-8.
struct PrintedRun {
  std::string title;     // as the outline names it ("MASTER RECORD - 107 ...  (printed ...)")
  std::string report;    // its report's title alone ("MASTER RECORD"); of a run found by
                         // its headings, its name
  std::string program;   // "RPT12"; empty for a run found by its headings
  std::string what_for;  // "107 SMITH, JOHN", "MARCH", "ALL MEMBERS"; empty when nothing
  std::string date;      // the report date it printed, "03-15-85"; empty when not noted
  std::string printed;   // when, local time: "2026-12-25 08:14"; empty when not noted
  long first_page = 0, last_page = 0;  // from 1, as trainrec pages numbers them
  unsigned private_fields = 0;         // that its pages show
};
struct PrintedRuns {
  std::string error;             // why the printout cannot be read; empty when read
  std::vector<PrintedRun> runs;  // in the printout's order
};

// The runs of a printout as its reader finds them, and the outline of the same
// pass: a run whose first sheet begins the part of a shift in the outline is of
// a list by shift.
std::vector<PrintedRun> runs_of_printout(const std::vector<trainrec::PrintedRun>& runs,
                                         const std::vector<pdf::Bookmark>& outline);

// The report runs of DIR/PRINTER.TXT; none when there is no printout.
PrintedRuns printed_runs(const std::filesystem::path& dir);

// Pages first to last of DIR/PRINTER.TXT as text (as trainrec pages shows them)
// or as a PDF, written to fd (a run of a printout of a gigabyte may be most of
// it: the text goes a few pages at a time). With only_public, pages whose text
// shows a private field are WITHHELD, the fields in shown, and what was written
// is not theirs to send. FAILED, with the reason in error, when they cannot be
// made.
enum class PagesMade { MADE, WITHHELD, FAILED };
PagesMade printed_pages(const std::filesystem::path& dir, long first, long last, bool as_pdf,
                        bool only_public, int fd, std::string& error, unsigned& shown);

// The PDFs of trainrec run in dir (PRINTED-*.pdf, plain files), newest first: the
// list that the links number.
std::vector<std::string> run_pdfs(const std::filesystem::path& dir);

// The private fields the pages of a PDF show, by their text; UNREADABLE when the
// PDF cannot be read.
unsigned pdf_private_fields(std::string_view document);

// pdf_private_fields kept by the bytes of a PDF, so that a PDF is read once
// however often it is listed or asked for.
class PdfChecks {
 public:
  unsigned private_fields(std::string_view document);

 private:
  static constexpr std::size_t MOST_KEPT = 256;
  std::mutex mutex_;
  std::unordered_map<std::string, unsigned> kept_;  // by size and hash of the bytes
};

}  // namespace web
