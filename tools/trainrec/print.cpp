// trainrec print: the printed pages, as the PDF trainrec pdf makes of them, or a
// PDF of a run, sent to a printer through CUPS or straight to a printer's own
// address: as that PDF where the printer takes PDF, else as PWG or Apple raster
// made of it. The job is then followed until the printer ends it.
#include <cups/cups.h>
#include <signal.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/pdf/pdf.h"
#include "tools/printout/printout.h"
#include "tools/raster/raster.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace trainrec {

namespace {

// Up to this many pages go to paper without a second thought.
constexpr long PAGES_WITHOUT_ASKING = 20;
// Seconds the printer may keep silent (no byte taken, no answer) before it is
// given up, and a job may stay as it is before it is left to the printer, unless
// --timeout says otherwise.
constexpr long SILENCE = 30;
// The waits on a connection are cut into steps this long, so that a signal and
// the end of the silence are seen in time.
constexpr double STEP = 0.25;
// A cancel after a failure waits no longer than this.
constexpr double CANCEL_SILENCE = 10;
// A busy printer is asked again for a minute.
constexpr int BUSY_WAITS = 120;
constexpr useconds_t BUSY_WAIT_USEC = 500000;
// A printout's pages go to raster as PDFs of this many pages at a time, so that
// no more than these are held.
constexpr std::size_t RASTER_PDF_PAGES = 64;
const char* const STOPPED_ANSWERING = "the printer stopped answering";

// Ctrl+C, SIGTERM and SIGHUP while a job is made or followed: the job is
// cancelled at the printer, then the signal ends the command as it would have.
constexpr int STOPPING[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t stop_signal = 0;
volatile sig_atomic_t stops = 0;  // how many have come
int stop_connecting = 0;          // the cancel flag of libcups' connects

extern "C" void on_stop(int signal) {
  stop_signal = signal;
  stops = stops + 1;
  stop_connecting = 1;
}

std::string signal_name(int signal) {
  if (signal == SIGINT) return "Ctrl+C";
  if (signal == SIGTERM) return "SIGTERM";
  return "SIGHUP";
}

[[noreturn]] void end_by(int signal) {
  std::cout.flush();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  _exit(128 + signal);
}

// How long the printer has kept silent on a connection, by the time of its last
// sign; and whether a signal came since the watch began.
struct Watch {
  void begin(double seconds) {
    limit = seconds;
    stops_before = stops;
    sign();
  }
  void sign() {
    since = Clock::now();
    silent = false;
  }
  bool stopped() const { return stops != stops_before; }
  bool over() const { return std::chrono::duration<double>(Clock::now() - since).count() >= limit; }

  double limit = SILENCE;
  Clock::time_point since = Clock::now();
  sig_atomic_t stops_before = 0;
  bool silent = false;  // a wait was given up at the limit
};

// libcups asks at every step of a wait whether to wait on.
extern "C" int keep_waiting(http_t*, void* context) {
  auto* watch = static_cast<Watch*>(context);
  if (watch->stopped()) return 0;
  if (watch->over()) {
    watch->silent = true;
    return 0;
  }
  return 1;
}

// "30 s".
std::string seconds_text(double seconds) {
  return std::to_string(static_cast<long>(seconds + 0.5)) + " s";
}

// What goes to the printer: a PDF file as it is, or a printout's pages as PDFs
// made of them; the page count and the names.
using Piece = std::function<std::string(const std::string& pdf)>;
struct Document {
  long pages = 0;
  std::string title;                        // the job's name
  std::string name;                         // the document's name
  std::shared_ptr<const std::string> file;  // the PDF file given
  // The printout's pages handed in order to piece as PDFs of at most `most` pages
  // each; the first error.
  std::function<std::string(std::size_t most, const Piece& piece)> pdfs;
};

// The chosen pages of a printout as the PDF trainrec pdf makes of them: the same
// sheets, title and outline. Empty, with the reason in error, when there are none.
std::string printout_document(const fs::path& input, const PageChoice& chosen, Document& document) {
  auto found = std::make_shared<ChosenPages>();
  if (std::string error = choose_pages(input, chosen, *found); !error.empty()) return error;
  const SheetRange range = found->range;
  if (!range.note.empty()) std::cerr << "trainrec print: " << range.note << "\n";
  if (range.count > static_cast<long>(pdf::MOST_PAGES))
    return pages_text(range.count) + " are more than one PDF holds (" +
           std::to_string(pdf::MOST_PAGES) + "): print them in parts with --pages";
  document.pdfs = [found, input, range](std::size_t most, const Piece& piece) {
    return pdf_parts(found->file, 0, found->scan, static_cast<std::size_t>(range.first - 1),
                     static_cast<std::size_t>(range.count), input, range.first, piece, most);
  };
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

// A PDF file given to print, as it is.
std::string pdf_document(const fs::path& input, Document& document) {
  auto bytes = std::make_shared<std::string>();
  if (std::string error = read_pdf(input, *bytes); !error.empty())
    return input.string() + ": " + error;
  const std::optional<long> pages = raster::count_pages(*bytes);
  if (!pages) return input.string() + ": not a PDF that can be read";
  if (*pages == 0) return input.string() + ": a PDF without a page";
  document.pages = *pages;
  document.title = document.name = input.filename().string();
  document.file = bytes;
  return {};
}

// Whether the file begins as a PDF does (a PDF of a run), rather than a printout.
bool begins_as_pdf(const fs::path& input) {
  PrintoutFile file;
  std::string head(5, '\0');
  std::string_view got;
  return file.open(input).empty() && file.read(0, head, got).empty() && got == "%PDF-";
}

// What is asked of the job besides its pages.
struct Asked {
  int copies = 1;
  std::optional<bool> two_sided;
  std::optional<raster::Media> media;
  double silence = SILENCE;
};

// What a printer says of itself.
struct About {
  raster::Offer offer;
  int state = IPP_PSTATE_IDLE;
  std::vector<std::string> reasons;  // none of "none"
  std::string message;
  int most_copies = 1;
  std::vector<std::string> sides, media;  // those it offers
  std::string sides_default, media_default;
};

std::vector<std::string> texts(ipp_t* answer, const char* name) {
  std::vector<std::string> found;
  if (ipp_attribute_t* a = ippFindAttribute(answer, name, IPP_TAG_ZERO))
    for (int i = 0; i < ippGetCount(a); ++i)
      if (const char* text = ippGetString(a, i, nullptr)) found.emplace_back(text);
  return found;
}

// The first value, without blanks at its ends.
std::string text(ipp_t* answer, const char* name) {
  std::vector<std::string> found = texts(answer, name);
  if (found.empty()) return {};
  const std::size_t from = found[0].find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return {};
  return found[0].substr(from, found[0].find_last_not_of(" \t\r\n") - from + 1);
}

int number(ipp_t* answer, const char* name, int otherwise) {
  ipp_attribute_t* a = ippFindAttribute(answer, name, IPP_TAG_ZERO);
  return a && (ippGetValueTag(a) == IPP_TAG_INTEGER || ippGetValueTag(a) == IPP_TAG_ENUM)
             ? ippGetInteger(a, 0)
             : otherwise;
}

About about_of(ipp_t* answer) {
  About about;
  about.offer.formats = texts(answer, "document-format-supported");
  if (ipp_attribute_t* a =
          ippFindAttribute(answer, "pwg-raster-document-resolution-supported", IPP_TAG_RESOLUTION))
    for (int i = 0; i < ippGetCount(a); ++i) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      int x = ippGetResolution(a, i, &y, &units);
      if (units == IPP_RES_PER_CM) x = x * 254 / 100, y = y * 254 / 100;
      about.offer.pwg_resolutions.emplace_back(x, y);
    }
  about.offer.pwg_types = texts(answer, "pwg-raster-document-type-supported");
  about.offer.pwg_sheet_back = text(answer, "pwg-raster-document-sheet-back");
  about.offer.urf = texts(answer, "urf-supported");
  about.state = number(answer, "printer-state", IPP_PSTATE_IDLE);
  for (std::string& reason : texts(answer, "printer-state-reasons"))
    if (reason != "none") about.reasons.push_back(std::move(reason));
  about.message = text(answer, "printer-state-message");
  if (ipp_attribute_t* a = ippFindAttribute(answer, "copies-supported", IPP_TAG_RANGE)) {
    int upper = 1;
    ippGetRange(a, 0, &upper);
    about.most_copies = upper;
  }
  about.sides = texts(answer, "sides-supported");
  about.sides_default = text(answer, "sides-default");
  about.media = texts(answer, "media-supported");
  about.media_default = text(answer, "media-default");
  return about;
}

const char* const PRINTER_ASKED[] = {"document-format-supported",
                                     "pwg-raster-document-resolution-supported",
                                     "pwg-raster-document-type-supported",
                                     "pwg-raster-document-sheet-back",
                                     "urf-supported",
                                     "printer-state",
                                     "printer-state-reasons",
                                     "printer-state-message",
                                     "copies-supported",
                                     "sides-supported",
                                     "sides-default",
                                     "media-supported",
                                     "media-default"};
const char* const JOB_ASKED[] = {"job-state", "job-state-reasons", "job-state-message",
                                 "job-impressions-completed", "job-media-sheets-completed"};

// What libcups says of the last request that failed; never its word for one that
// went well (a failure it gives no status has none).
std::string said(const char* otherwise) {
  return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastErrorString() : otherwise;
}

std::string joined(const std::vector<std::string>& words, const char* between = ", ") {
  std::string all;
  for (const std::string& w : words) all += (all.empty() ? "" : between) + w;
  return all;
}

// How a job ended, or why it was not followed to its end.
struct Outcome {
  std::string error;  // not sent, or ended by the printer without being printed
  std::string note;   // sent, with something to say of it
  int signal = 0;     // stopped by this signal
};

// The printer of -d (a queue of CUPS, or a printer's own address) or CUPS's
// default one, found and asked what it takes.
class Printer {
 public:
  explicit Printer(double silence) : silence_(silence) {}
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() {
    if (info_) cupsFreeDestInfo(info_);
    if (dest_) cupsFreeDests(1, dest_);
    if (http_) httpClose(http_);
  }

  // Why the printer cannot be used, or an empty string.
  std::string find(const std::optional<std::string>& wanted) {
    by_uri_ = wanted && wanted->find("://") != std::string::npos;
    Watch& watch = watch_;
    watch.begin(silence_);
    if (by_uri_) {
      // A printer without a queue is spoken to directly, a queue through CUPS.
      dest_ = cupsGetDestWithURI(nullptr, wanted->c_str());
      if (!dest_) return *wanted + ": not a printer's address (ipp://HOST/ipp/print)";
      name_ = *wanted;
      if (!connect())
        return name_ + ": no printer answers there (" + said("no connection") +
               "): see that it is on and the address is right";
    } else {
      if (!connect()) return no_service("");
      dest_ = cupsGetNamedDest(http_, wanted ? wanted->c_str() : nullptr, nullptr);
      if (!dest_) {
        if (watch.silent) return no_service(" within " + seconds_text(silence_));
        return lookup_failure(wanted);
      }
      name_ = dest_->name;
    }
    if (const char* uri =
            cupsGetOption("printer-uri-supported", dest_->num_options, dest_->options))
      uri_ = uri;
    else
      uri_ = name_;
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, uri_.c_str(), scheme, sizeof scheme, user, sizeof user,
                    host, sizeof host, &port, resource, sizeof resource);
    resource_ = resource;

    watch.sign();
    info_ = cupsCopyDestInfo(http_, dest_);
    if (!info_) return unanswered(watch);
    watch.sign();
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(PRINTER_ASKED)), nullptr, PRINTER_ASKED);
    ipp_t* answer = cupsDoRequest(http_, request, resource_.c_str());
    if (!answer || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
      ippDelete(answer);
      return unanswered(watch);
    }
    about_ = about_of(answer);
    ippDelete(answer);
    if (about_.state == IPP_PSTATE_STOPPED) return stopped_printer();
    return {};
  }

  const std::string& name() const { return name_; }
  const About& about() const { return about_; }

  // Sends the document as one job in the form, and follows the job until the
  // printer ends it or the silence runs out.
  Outcome print(const Document& document, const raster::Form& form, const Asked& asked,
                const raster::Media& media, bool two_sided, int& job) {
    job = 0;
    cups_option_t* options = nullptr;
    int n = 0;
    if (asked.copies > 1)
      n = cupsAddOption("copies", std::to_string(asked.copies).c_str(), n, &options);
    // A raster is made for one medium and the sides: the printer is told them.
    if (asked.two_sided || form.kind != raster::Kind::PDF)
      n = cupsAddOption("sides", two_sided ? "two-sided-long-edge" : "one-sided", n, &options);
    if (asked.media || form.kind != raster::Kind::PDF)
      n = cupsAddOption("media", media.name.c_str(), n, &options);
    std::unique_ptr<cups_option_t, std::function<void(cups_option_t*)>> held(
        options, [n](cups_option_t* o) { cupsFreeOptions(n, o); });

    platform::catch_unless_ignored(STOPPING, on_stop);
    Watch& watch = watch_;
    watch.begin(silence_);
    // A PDF is made whole before the job, so that the printer waits on no
    // connection while it is made; a raster is made as it goes.
    std::shared_ptr<const std::string> pdf = document.file;
    if (form.kind == raster::Kind::PDF && !pdf) {
      auto made = std::make_shared<std::string>();
      if (std::string why = document.pdfs(pdf::MOST_PAGES,
                                          [&](const std::string& part) {
                                            *made = part;
                                            return std::string();
                                          });
          !why.empty())
        return {why, "", 0};
      pdf = made;
    }
    if (watch.stopped()) return stopped(0);
    // A printer without a queue takes one job at a time and is busy until the
    // one before is done.
    ipp_status_t created = IPP_STATUS_OK;
    for (int wait = 0; wait <= BUSY_WAITS && !watch.stopped(); ++wait) {
      watch.sign();
      created = cupsCreateDestJob(http_, dest_, info_, &job, document.title.c_str(), n, options);
      if (created != IPP_STATUS_ERROR_BUSY) break;
      usleep(BUSY_WAIT_USEC);
    }
    if (watch.stopped()) return stopped(job);
    if (created != IPP_STATUS_OK || job <= 0) {
      if (watch.silent)
        return {name_ + ": " + STOPPED_ANSWERING + " (nothing for " + seconds_text(silence_) +
                    ") before the job was made",
                "", 0};
      return {name_ + " refused the job: " + said("no job was made"), "", 0};
    }

    bool ours = false;  // the pages could not be made
    std::string why = send(job, document, pdf, form, media, two_sided, watch, ours);
    if (watch.stopped()) return stopped(job);
    if (ours) {
      const bool cancelled = cancel(job);
      return {why + (cancelled
                         ? ": job " + std::to_string(job) + " is cancelled at " + name_
                         : ": job " + std::to_string(job) + " could not be cancelled at " + name_),
              "", 0};
    }
    if (!why.empty()) return {gone(job, why), "", 0};
    return follow(job, watch);
  }

 private:
  // A connection to the printer, or to CUPS for a queue, its waits watched.
  bool connect() {
    const int msec = static_cast<int>(silence_ * 1000);
    if (by_uri_) {
      http_ = cupsConnectDest(dest_, CUPS_DEST_FLAGS_DEVICE, msec, &stop_connecting, nullptr, 0,
                              nullptr, nullptr);
    } else {
      http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec,
                           &stop_connecting);
    }
    if (http_) httpSetTimeout(http_, STEP, keep_waiting, &watch_);
    return http_ != nullptr;
  }

  // Writes the document, as PDF or as raster; why it did not go, or an empty
  // string.
  std::string send(int job, const Document& document, const std::shared_ptr<const std::string>& pdf,
                   const raster::Form& form, const raster::Media& media, bool two_sided,
                   Watch& watch, bool& ours) {
    watch.sign();
    if (cupsStartDestDocument(http_, dest_, info_, job, document.name.c_str(),
                              raster::document_format(form.kind), 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE)
      return failure(watch);
    bool refused = false;
    auto write = [&](const unsigned char* bytes, std::size_t size) {
      constexpr std::size_t CHUNK = 1 << 16;
      for (std::size_t at = 0; at < size && !refused; at += CHUNK) {
        watch.sign();
        if (watch.stopped() ||
            cupsWriteRequestData(http_, reinterpret_cast<const char*>(bytes) + at,
                                 std::min(CHUNK, size - at)) != HTTP_STATUS_CONTINUE)
          refused = true;
      }
      return !refused;
    };
    std::string why;
    if (form.kind == raster::Kind::PDF) {
      write(reinterpret_cast<const unsigned char*>(pdf->data()), pdf->size());
    } else {
      raster::Stream stream(form, media, two_sided, document.pages, write);
      why = document.file ? stream.add(*document.file)
                          : document.pdfs(RASTER_PDF_PAGES, [&](const std::string& part) {
                              return stream.add(part);
                            });
    }
    if (watch.stopped()) return {};
    // The printer's answer says more than a failed write: it is read after one
    // too.
    std::string wrote = refused ? failure(watch) : std::string();
    if (!refused && !why.empty()) {
      ours = true;
      return why;
    }
    if (!refused || !watch.silent) {
      watch.sign();
      if (cupsFinishDestDocument(http_, dest_, info_) != IPP_STATUS_OK && !watch.stopped()) {
        const std::string answer = failure(watch);
        if (wrote.empty() || answer != STOPPED_ANSWERING) wrote = answer;
      }
    }
    return wrote;
  }

  // Asks after the job until the printer ends it; a job that does not change for
  // the silence is left to the printer.
  Outcome follow(int job, Watch& watch) {
    std::string seen;  // its state, reasons and pages done when last asked
    Clock::time_point changed = Clock::now();
    for (long pause_ms = 50;; pause_ms = std::min(pause_ms * 2, 1000L)) {
      watch.sign();
      ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
      ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   cupsUser());
      ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    static_cast<int>(std::size(JOB_ASKED)), nullptr, JOB_ASKED);
      ipp_t* answer = cupsDoRequest(http_, request, resource_.c_str());
      if (watch.stopped()) {
        ippDelete(answer);
        return stopped(job);
      }
      if (!answer || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(answer);
        const ipp_status_t status = cupsLastError();
        // A printer that forgets a job once printed, or tells nothing of jobs.
        if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_GONE) return {};
        if (watch.silent || status < IPP_STATUS_ERROR_BAD_REQUEST || unreachable(status)) {
          const bool cancelled = cancel(job);
          return {name_ + " stopped answering after job " + std::to_string(job) + " was sent" +
                      (watch.silent ? " (nothing for " + seconds_text(silence_) + ")" : "") +
                      (cancelled ? "; the job is cancelled" : "; the job could not be cancelled"),
                  "", 0};
        }
        return {
            "",
            name_ + " tells nothing of job " + std::to_string(job) + " (" + said("no answer") + ")",
            0};
      }
      const int state = number(answer, "job-state", IPP_JSTATE_PENDING);
      std::vector<std::string> reasons = texts(answer, "job-state-reasons");
      reasons.erase(std::remove(reasons.begin(), reasons.end(), "none"), reasons.end());
      const std::string message = text(answer, "job-state-message");
      const std::string now_seen = std::to_string(state) + " " + joined(reasons) + " " +
                                   std::to_string(number(answer, "job-impressions-completed", 0)) +
                                   " " +
                                   std::to_string(number(answer, "job-media-sheets-completed", 0));
      ippDelete(answer);
      const std::string why = reasons.empty()   ? message
                              : message.empty() ? joined(reasons)
                                                : message + " (" + joined(reasons) + ")";
      if (state == IPP_JSTATE_COMPLETED) return {};
      if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED)
        return {name_ + (state == IPP_JSTATE_ABORTED ? " aborted job " : " cancelled job ") +
                    std::to_string(job) + (why.empty() ? "" : ": " + why),
                "", 0};
      if (now_seen != seen) {
        seen = now_seen;
        changed = Clock::now();
      } else if (std::chrono::duration<double>(Clock::now() - changed).count() >= silence_) {
        return {"",
                "job " + std::to_string(job) + " is left to " + name_ + ", still " +
                    job_state_text(state) + " after " + seconds_text(silence_) +
                    " without a change" + (why.empty() ? "" : ": " + why),
                0};
      }
      const timespec pause{pause_ms / 1000, (pause_ms % 1000) * 1000000};
      nanosleep(&pause, nullptr);  // a signal ends it early
      if (watch.stopped()) return stopped(job);
    }
  }

  static const char* job_state_text(int state) {
    switch (state) {
      case IPP_JSTATE_HELD:
        return "held";
      case IPP_JSTATE_PROCESSING:
        return "printing";
      case IPP_JSTATE_STOPPED:
        return "stopped";
      default:
        return "waiting";
    }
  }

  // The job given up: cancelled where the printer still takes the cancel, over a
  // connection of its own (the one it went on may be in the middle of a
  // request). That one is closed only after the cancel: a printer may take a
  // document whose connection ends as a whole one.
  bool cancel(int job) {
    if (job <= 0) return false;
    http_t* const sending = http_;
    http_ = nullptr;
    stop_connecting = 0;
    watch_.begin(std::min(silence_, CANCEL_SILENCE));
    const bool cancelled = connect() && cupsCancelDestJob(http_, dest_, job) == IPP_STATUS_OK;
    if (sending) httpClose(sending);
    return cancelled;
  }

  Outcome stopped(int job) {
    const int signal = stop_signal;
    if (job <= 0)
      return {"stopped by " + signal_name(signal) + " before the job was made", "", signal};
    const bool cancelled = cancel(job);
    return {"stopped by " + signal_name(signal) + "; job " + std::to_string(job) +
                (cancelled ? " is cancelled at " : " could not be cancelled at ") + name_,
            "", signal};
  }

  std::string gone(int job, const std::string& why) {
    return name_ + " did not take job " + std::to_string(job) + ": " + why +
           (cancel(job) ? "; the job is cancelled" : "; the job could not be cancelled either");
  }

  // What went wrong on the connection: the printer's answer, else that it
  // stopped answering or kept silent.
  std::string failure(const Watch& watch) const {
    if (watch.silent) return "nothing came from the printer for " + seconds_text(silence_);
    const ipp_status_t status = cupsLastError();
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && !unreachable(status))
      return cupsLastErrorString();
    return STOPPED_ANSWERING;
  }

  static bool unreachable(ipp_status_t status) {
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
  }

  // A printer that does not answer what it is asked.
  std::string unanswered(const Watch& watch) const {
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
      return name_ + ": no such printer (" + cupsLastErrorString() + ")";
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && !unreachable(status) && !watch.silent)
      return name_ + ": the printer does not say what it takes (" + cupsLastErrorString() + ")";
    return name_ + ": no printer answers there (" +
           (watch.silent ? "nothing for " + seconds_text(silence_) : said("no answer")) +
           "): see that it is on and the address is right";
  }

  // No CUPS to ask for a queue.
  static std::string no_service(const std::string& how) {
    std::string at = cupsServer();
    if (at.empty() || at[0] != '/') at += ":" + std::to_string(ippPort());
    return "no print service answers at " + at + how +
           ": start CUPS, or give a printer with -d ipp://HOST/ipp/print";
  }

  // A queue that CUPS does not know, or no default one.
  static std::string lookup_failure(const std::optional<std::string>& wanted) {
    if (!wanted)
      return "no default printer: name one with -d PRINTER, or a printer's address with -d "
             "ipp://HOST/ipp/print";
    return "no printer " + *wanted + " (" + said("CUPS does not know it") +
           "): lpstat -p lists them";
  }

  std::string stopped_printer() const {
    std::string why = about_.message;
    for (const std::string& reason : about_.reasons)
      if (strcasecmp(reason.c_str(), about_.message.c_str()) != 0)
        why += (why.empty() ? "" : "; ") + reason;
    return name_ + " is stopped" + (why.empty() ? "" : " (" + why + ")") +
           (by_uri_ ? ": see to the printer, then print again"
                    : ": start it with cupsenable " + name_ + ", or name another with -d");
  }

  double silence_;
  Watch watch_;  // of the connection's waits
  bool by_uri_ = false;
  http_t* http_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  std::string name_, uri_, resource_;
  About about_;
};

// Asks on the terminal whether to print; yes only for "y" or "yes".
bool confirmed(const std::string& what, const std::string& printer) {
  std::cerr << "print " << what << " on " << printer << "? [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return answer == "y" || answer == "yes";
}

// Why the printer cannot print the job as asked, or an empty string.
std::string refusal(const Asked& asked, const About& about, const std::string& printer) {
  auto offers = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  if (asked.copies > about.most_copies)
    return "--copies " + std::to_string(asked.copies) + ": " + printer +
           (about.most_copies <= 1
                ? " makes one copy a job"
                : " makes at most " + std::to_string(about.most_copies) + " copies a job");
  if (asked.two_sided.value_or(false) && !offers(about.sides, "two-sided-long-edge"))
    return "--sides two: " + printer + " prints on one side only";
  if (asked.media && !offers(about.media, asked.media->name)) {
    std::vector<std::string> names;
    for (const std::string& m : about.media)
      if (const std::optional<raster::Media> known = raster::find_media(m))
        names.push_back(known->shown);
    return "--media " + asked.media->shown + ": " + printer +
           (names.empty() ? " names no media it offers" : " offers " + joined(names));
  }
  return {};
}

// "25 pages", "3 copies of 25 pages".
std::string job_text(long pages, int copies) {
  return (copies > 1 ? std::to_string(copies) + " copies of " : std::string()) + pages_text(pages);
}

}  // namespace

int print(const cli::Parsed& p) {
  PageChoice chosen;
  if (std::string wrong = page_choice(p.value("--pages"), p.value("--last"), chosen, p.value("--run"));
      !wrong.empty())
    return p.usage_error(wrong);
  const std::optional<std::string> printer_wanted = p.value("-d");
  const bool yes = p.has("--yes");
  Asked asked;
  if (const std::optional<std::string> value = p.value("--copies")) {
    const std::optional<long> n = whole_number(*value);
    if (!n || *n > INT_MAX) return p.usage_error("--copies needs a number of copies, 1 or more");
    asked.copies = static_cast<int>(*n);
  }
  if (const std::optional<std::string> value = p.value("--sides")) {
    if (*value != "one" && *value != "two") return p.usage_error("--sides is one or two");
    asked.two_sided = *value == "two";
  }
  if (const std::optional<std::string> value = p.value("--media")) {
    asked.media = raster::find_media(*value);
    if (!asked.media)
      return p.usage_error("--media " + *value +
                           ": not the name of a medium (A4, Letter, iso_a4_210x297mm)");
  }
  if (const std::optional<std::string> value = p.value("--timeout")) {
    const std::optional<long> s = whole_number(*value);
    if (!s || *s > 24 * 3600)
      return p.usage_error("--timeout needs seconds, 1 or more (at most a day)");
    asked.silence = static_cast<double>(*s);
  }

  const fs::path input = printout_path(p.word(0).value_or(""));
  if (std::string misnamed = misnamed_printout(input); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  Document document;
  if (begins_as_pdf(input)) {
    if (chosen.from || chosen.last || chosen.run) {
      std::cerr << "trainrec print: " << input.string()
                << " is a PDF: --pages, --last and --run choose pages of a printout\n";
      return 2;
    }
    if (std::string error = pdf_document(input, document); !error.empty()) return p.fail(error);
  } else if (std::string error = printout_document(input, chosen, document); !error.empty()) {
    return p.fail(error);
  }

  Printer printer(asked.silence);
  if (std::string error = printer.find(printer_wanted); !error.empty()) return p.fail(error);
  const About& about = printer.about();
  raster::Form form;
  if (std::string error = raster::choose_form(about.offer, form); !error.empty())
    return p.fail(printer.name() + " takes none of PDF, PWG raster and Apple raster: " + error);
  if (std::string error = refusal(asked, about, printer.name()); !error.empty())
    return p.fail(error);
  // A raster goes on the medium the printer takes unless told, on the sides it
  // prints unless told.
  raster::Media media = asked.media.value_or(
      raster::find_media(about.media_default).value_or(*raster::find_media("na_letter_8.5x11in")));
  const bool two_sided = asked.two_sided.value_or(about.sides_default.starts_with("two-sided"));

  const std::string what = job_text(document.pages, asked.copies);
  if (document.pages * asked.copies > PAGES_WITHOUT_ASKING && !yes) {
    if (!isatty(STDIN_FILENO)) {
      std::cerr << "trainrec print: " << what << " for " << printer.name() << ": more than "
                << PAGES_WITHOUT_ASKING
                << " pages are printed without a terminal only with --yes\n";
      return 2;
    }
    if (!confirmed(what, printer.name())) return p.fail("nothing printed");
  }

  // A printer that hangs up is told as an error of the job, not a signal.
  signal(SIGPIPE, SIG_IGN);
  int job = 0;
  const Outcome outcome = printer.print(document, form, asked, media, two_sided, job);
  if (outcome.signal) {
    std::cerr << "trainrec print: " << outcome.error << "\n";
    end_by(outcome.signal);
  }
  if (!outcome.error.empty()) return p.fail(outcome.error);
  std::string how = raster::kind_name(form.kind);
  if (form.kind != raster::Kind::PDF)
    how += ", " +
           (form.xdpi == form.ydpi ? std::to_string(form.xdpi)
                                   : std::to_string(form.xdpi) + "x" + std::to_string(form.ydpi)) +
           " dpi";
  if (form.kind != raster::Kind::PDF || asked.media) how += ", " + media.shown;
  if (two_sided && (form.kind != raster::Kind::PDF || asked.two_sided)) how += ", two-sided";
  if (asked.copies > 1) how += ", " + std::to_string(asked.copies) + " copies";
  std::cout << "trainrec: " << pages_text(document.pages) << " sent to " << printer.name()
            << " as job " << job << " (" << how << ")" << std::endl;
  if (!outcome.note.empty()) std::cerr << "trainrec print: " << outcome.note << "\n";
  return 0;
}

}  // namespace trainrec
