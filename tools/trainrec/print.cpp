// trainrec print: the printed pages, as the PDF trainrec pdf makes of them, or a
// PDF of a run, sent to a printer through CUPS.
#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/commands.h"
#include "tools/pdf/pdf.h"
#include "tools/printout/printout.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// Up to this many pages go to paper without a second thought.
constexpr long PAGES_WITHOUT_ASKING = 20;
// Seconds a printer may keep silent in the middle of a job before it is taken
// for gone.
constexpr double PRINTER_SILENCE = 60.0;
constexpr int CONNECT_MSEC = 30000;
// A busy printer is asked again for a minute.
constexpr int BUSY_WAITS = 120;
constexpr useconds_t BUSY_WAIT_USEC = 500000;
const char* const STOPPED = "the printer stopped answering";

int fail(const std::string& message) {
  std::cerr << "trainrec print: " << message << "\n";
  return 1;
}

// What goes to the printer: one PDF, its page count and its names.
struct Document {
  std::string bytes;
  long pages = 0;
  std::string title;  // the job's name
  std::string name;   // the document's name
};

// A PDF of a run, or any PDF: what the file begins with.
bool is_pdf(const std::string& bytes) { return bytes.rfind("%PDF-", 0) == 0; }

// The pages of a PDF as the PDFs of the suite write them: one page object each,
// its dictionary "/Type /Page" (the page tree's "/Type /Pages" is none).
long count_pdf_pages(std::string_view pdf) {
  long pages = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string_view::npos;
       at = pdf.find("/Type", at + 1)) {
    std::size_t next = at + 5;
    while (next < pdf.size() && (pdf[next] == ' ' || pdf[next] == '\r' || pdf[next] == '\n'))
      ++next;
    if (pdf.compare(next, 5, "/Page") != 0) continue;
    const char after = next + 5 < pdf.size() ? pdf[next + 5] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(after))) ++pages;
  }
  return pages;
}

// The chosen pages of a printout as the PDF trainrec pdf makes of them: the same
// sheets, title and outline. Empty, with the reason in error, when there are none.
std::string printout_document(const fs::path& input, const PageChoice& chosen, Document& document) {
  ChosenPages found;
  if (std::string error = choose_pages(input, chosen, found); !error.empty()) return error;
  const SheetRange& range = found.range;
  if (!range.note.empty()) std::cerr << "trainrec print: " << range.note << "\n";
  if (range.count > static_cast<long>(pdf::MOST_PAGES))
    return pages_text(range.count) + " are more than one PDF holds (" +
           std::to_string(pdf::MOST_PAGES) + "): print them in parts with --pages";
  if (std::string error =
          one_pdf(found.file, found.scan, static_cast<std::size_t>(range.first - 1),
                  static_cast<std::size_t>(range.count), input, range.first, document.bytes);
      !error.empty())
    return error;
  document.pages = range.count;
  document.title = printout_title(input, range.first, range.first + range.count - 1);
  document.name = input.filename().string();
  return {};
}

// The whole of a PDF file given to print; the system's reason when it cannot be
// read.
std::string read_pdf(const fs::path& input, std::string& bytes) {
  PrintoutFile file;
  if (std::string error = file.open(input); !error.empty()) return error;
  std::string piece(PIECE, '\0');
  std::string_view got;
  for (std::uint64_t at = 0; at < file.size(); at += got.size()) {
    if (std::string error = file.read(at, piece, got); !error.empty()) return error;
    if (got.empty()) break;
    bytes += got;
  }
  return {};
}

// Whether the file begins as a PDF does (a PDF of a run), rather than a printout.
bool begins_as_pdf(const fs::path& input) {
  PrintoutFile file;
  std::string head(5, '\0');
  std::string_view got;
  return file.open(input).empty() && file.read(0, head, got).empty() && is_pdf(std::string(got));
}

// The printer of -d (a queue of CUPS, or a printer's own address) or CUPS's
// default one, found and asked what it takes.
class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() {
    if (info_) cupsFreeDestInfo(info_);
    if (dest_) cupsFreeDests(1, dest_);
    if (http_) httpClose(http_);
  }

  // Why the printer cannot be used, or an empty string.
  std::string find(const std::optional<std::string>& wanted) {
    const bool by_uri = wanted && wanted->find("://") != std::string::npos;
    // A printer without a queue is spoken to directly, a queue through CUPS.
    if (by_uri) {
      dest_ = cupsGetDestWithURI(nullptr, wanted->c_str());
      if (!dest_) return *wanted + ": not a printer's address (ipp://HOST/ipp/print)";
      name_ = *wanted;
      http_ = cupsConnectDest(dest_, CUPS_DEST_FLAGS_DEVICE, CONNECT_MSEC, nullptr, nullptr, 0,
                              nullptr, nullptr);
      if (!http_) return name_ + ": the printer cannot be reached: " + cupsLastErrorString();
    } else {
      http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           CONNECT_MSEC, nullptr);
      if (!http_) {
        std::string at = cupsServer();
        if (at.empty() || at[0] != '/') at += ":" + std::to_string(ippPort());
        return "the print service (CUPS at " + at + ") cannot be reached: " + cupsLastErrorString();
      }
      dest_ = cupsGetNamedDest(http_, wanted ? wanted->c_str() : nullptr, nullptr);
      if (!dest_) return lookup_failure(wanted);
      name_ = dest_->name;
    }
    httpSetTimeout(http_, PRINTER_SILENCE, nullptr, nullptr);
    info_ = cupsCopyDestInfo(http_, dest_);
    if (!info_) {
      if (unreachable(cupsLastError()))
        return name_ + ": no printer answers there (" + cupsLastErrorString() + ")";
      return name_ + ": no such printer (" + cupsLastErrorString() + ")";
    }
    if (!cupsCheckDestSupported(http_, dest_, info_, "document-format", CUPS_FORMAT_PDF))
      return name_ + " does not take PDF documents";
    return {};
  }

  const std::string& name() const { return name_; }

  // Sends the document as one job; why it did not go, or an empty string with
  // the job's number in job.
  std::string send(const Document& document, int& job) {
    job = 0;
    // A printer without a queue takes one job at a time and is busy until the
    // one before is done.
    ipp_status_t created = IPP_STATUS_OK;
    for (int wait = 0; wait <= BUSY_WAITS; ++wait) {
      created = cupsCreateDestJob(http_, dest_, info_, &job, document.title.c_str(), 0, nullptr);
      if (created != IPP_STATUS_ERROR_BUSY) break;
      usleep(BUSY_WAIT_USEC);
    }
    if (created != IPP_STATUS_OK || job <= 0)
      return name_ + " refused the job: " + cupsLastErrorString();
    std::string why;
    if (cupsStartDestDocument(http_, dest_, info_, job, document.name.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
      why = failure();
    } else {
      constexpr std::size_t CHUNK = 1 << 16;
      for (std::size_t at = 0; at < document.bytes.size() && why.empty(); at += CHUNK) {
        const std::size_t n = std::min(CHUNK, document.bytes.size() - at);
        if (cupsWriteRequestData(http_, document.bytes.data() + at, n) != HTTP_STATUS_CONTINUE)
          why = failure();
      }
      // Finishing reads the printer's answer, also after a failed write; the
      // answer says more than the write's error.
      if (cupsFinishDestDocument(http_, dest_, info_) != IPP_STATUS_OK) {
        const std::string answer = failure();
        if (why.empty() || answer != STOPPED) why = answer;
      }
    }
    if (why.empty()) return {};
    const bool cancelled = cupsCancelDestJob(http_, dest_, job) == IPP_STATUS_OK;
    return name_ + " did not take job " + std::to_string(job) + ": " + why +
           (cancelled ? "; the job is cancelled" : "; the job could not be cancelled either");
  }

 private:
  // What went wrong on the connection: the printer's answer, else that it
  // stopped answering (a printer gone in the middle of a job leaves no answer,
  // and libcups only the errors of the broken connection).
  static std::string failure() {
    const ipp_status_t status = cupsLastError();
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && !unreachable(status))
      return cupsLastErrorString();
    return STOPPED;
  }

  static bool unreachable(ipp_status_t status) {
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
  }

  // A queue that CUPS does not know, or no default one.
  static std::string lookup_failure(const std::optional<std::string>& wanted) {
    if (!wanted)
      return "no default printer: name one with -d PRINTER, or a printer's address with -d "
             "ipp://HOST/ipp/print";
    return "no printer " + *wanted + " (" + cupsLastErrorString() + ")";
  }

  http_t* http_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  std::string name_;
};

// Asks on the terminal whether to print; yes only for "y" or "yes".
bool confirmed(long pages, const std::string& printer) {
  std::cerr << "print " << pages << " pages on " << printer << "? [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return answer == "y" || answer == "yes";
}

}  // namespace

int print(const Args& args) {
  std::optional<std::string> where, printer_wanted;
  PageChoice chosen;
  bool yes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (PageOption o = take_page_option(args, i, chosen, "trainrec print");
        o != PageOption::NOT_ONE) {
      if (o == PageOption::WRONG) return 2;
    } else if (a == "-d") {
      if (i + 1 >= args.size() || args[i + 1].empty())
        return usage_error("print", "-d needs a PRINTER or a printer's URI");
      if (printer_wanted) return usage_error("print", "one printer: -d once");
      printer_wanted = args[++i];
    } else if (a == "--yes") {
      if (yes) return usage_error("print", "--yes once");
      yes = true;
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return usage_error("print", not_taken(a));
    }
  }

  const fs::path input = printout_path(where.value_or(""));
  Document document;
  if (begins_as_pdf(input)) {
    if (chosen.from || chosen.last || chosen.run) {
      std::cerr << "trainrec print: " << input.string()
                << " is a PDF: --pages, --last and --run choose pages of a printout\n";
      return 2;
    }
    if (std::string error = read_pdf(input, document.bytes); !error.empty())
      return fail(input.string() + ": " + error);
    document.pages = count_pdf_pages(document.bytes);
    if (document.pages == 0) return fail(input.string() + ": a PDF without a page");
    document.title = document.name = input.filename().string();
  } else if (std::string error = printout_document(input, chosen, document); !error.empty()) {
    return fail(error);
  }

  Printer printer;
  if (std::string error = printer.find(printer_wanted); !error.empty()) return fail(error);
  if (document.pages > PAGES_WITHOUT_ASKING && !yes) {
    if (!isatty(STDIN_FILENO)) {
      std::cerr << "trainrec print: " << pages_text(document.pages) << " for " << printer.name()
                << ": more than " << PAGES_WITHOUT_ASKING
                << " pages are printed without a terminal only with --yes\n";
      return 2;
    }
    if (!confirmed(document.pages, printer.name())) return fail("nothing printed");
  }

  // A printer that hangs up is told as an error of the job, not a signal.
  signal(SIGPIPE, SIG_IGN);
  int job = 0;
  if (std::string error = printer.send(document, job); !error.empty()) return fail(error);
  std::cout << "trainrec: " << pages_text(document.pages) << " sent to " << printer.name()
            << " as job " << job << "\n";
  return 0;
}

}  // namespace trainrec
