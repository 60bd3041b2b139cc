// The printout: the report runs of PRINTER.TXT, each as text or a PDF, and the
// PDFs of trainrec run; without --private, those that show private fields are
// listed but withheld.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "records/files.h"
#include "tools/printout/printout.h"
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

// The member whose runs the list is asked for (?member=ID), if any.
std::optional<int> member_asked(const PageRequest& r) {
  return id_number(query_value(r.asked.query, "member"));
}

std::string runs_section(const PageRequest& r) {
  const PrintedRuns runs = printed_runs(r.options.dir);
  const bool only_public = !r.options.include_private;
  const std::optional<int> member = member_asked(r);
  std::string out = "<h2>Report runs in PRINTER.TXT</h2>\n";
  if (!runs.error.empty()) return out + "<p class=\"notice\">" + escaped(runs.error) + "</p>\n";
  if (runs.runs.empty()) return out + "<p>Nothing has been printed.</p>\n";
  if (only_public && std::any_of(runs.runs.begin(), runs.runs.end(),
                                 [](const PrintedRun& run) { return run.private_fields != 0; }))
    out +=
        "<p class=\"notice\">The runs whose pages show social security numbers, birth dates, "
        "driver's licences or other private fields are withheld: started with --private, "
        "trainrec serve shows them.</p>\n";
  const Listed l = listed(printed_table(runs, r.options.include_private, member), r.asked);
  const std::size_t n = l.table.rows.size();
  out += "<p>" + std::to_string(n) + (n == 1 ? " report run" : " report runs") +
         (member ? " for the member with ID number " + std::to_string(*member) + " (" +
                       link("/printed", "all runs") + ")"
                 : std::string()) +
         ", newest first. " + twin_links(r.asked, "/printed") + "</p>\n";
  if (!l.view.notice.empty())
    out += "<p class=\"notice\" role=\"alert\">" + escaped(l.view.notice) + "</p>\n";
  return out + (l.table.rows.empty() ? "<p>None.</p>\n" : table_html(l.table, l.view, r.asked));
}

// The list of runs as a twin.
Response runs_twin(const PageRequest& r, bool json) {
  const PrintedRuns runs = printed_runs(r.options.dir);
  if (!runs.error.empty()) return plain(503, runs.error);
  const Listed l = listed(printed_table(runs, r.options.include_private, member_asked(r)), r.asked);
  return json ? json_download(l.table, "printed") : csv_download(l.table, "printed");
}

// The bytes of a PDF of the list, read whole; false when it cannot be read.
bool read_pdf(const PageRequest& r, const std::string& name, std::string& bytes) {
  records::RandomFile file;
  {
    std::lock_guard<std::mutex> lock(file_open_mutex());
    if (!file.open((r.options.dir / name).string(), 1)) return false;
  }
  bytes.assign(file.record(1).data(), file.size_bytes());
  return true;
}

// The bytes of a file of the server's own, read whole from its start.
bool read_back(int fd, std::string& bytes) {
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

// The private fields a PDF of the list shows; none with --private.
unsigned pdf_fields(const PageRequest& r, const std::string& bytes) {
  return r.options.include_private ? 0 : r.pdf_checks->private_fields(bytes);
}

std::string pdfs_section(const PageRequest& r) {
  std::string out = "<h2>PDFs of the runs of the suite</h2>\n";
  const std::vector<std::string> pdfs = run_pdfs(r.options.dir);
  if (pdfs.empty()) return out + "<p>None.</p>\n";
  out += "<ul>";
  for (std::size_t i = 0; i < pdfs.size(); ++i) {
    std::string bytes;
    const unsigned fields =
        !r.options.include_private && read_pdf(r, pdfs[i], bytes) ? pdf_fields(r, bytes) : 0;
    out += "<li>" +
           (fields ? escaped(pdfs[i]) + " (" + escaped(withheld_words(fields)) + ")"
                   : link("/printed/files/" + std::to_string(i + 1), escaped(pdfs[i]))) +
           "</li>";
  }
  return out + "</ul>\n";
}

// Run number's pages written to fd; nothing when they are, or the answer in
// their place.
std::optional<Response> run_pages(const std::filesystem::path& dir, std::size_t number, bool as_pdf,
                                  bool only_public, int fd) {
  const PrintedRuns runs = printed_runs(dir);
  if (!runs.error.empty()) return plain(503, runs.error);
  if (number > runs.runs.size()) return plain(404, "no such report run");
  const PrintedRun& run = runs.runs[number - 1];
  const std::string withheld = "Report run " + std::to_string(number) + " is ";
  if (only_public && run.private_fields)
    return plain(403, withheld + withheld_words(run.private_fields) + ".");
  std::string error;
  unsigned shown = 0;
  switch (
      printed_pages(dir, run.first_page, run.last_page, as_pdf, only_public, fd, error, shown)) {
    case PagesMade::FAILED:
      return plain(503, error);
    case PagesMade::WITHHELD:
      return plain(403, withheld + withheld_words(shown) + ".");
    case PagesMade::MADE:
      break;
  }
  return std::nullopt;
}

// The files a run's pages are made of: the printout and its log.
Sources printout_sources(const PageRequest& r) {
  const std::filesystem::path printout = trainrec::printout_path(r.options.dir.string());
  return file_states({printout, trainrec::run_log_path(printout)});
}

// A run's pages as text or as a PDF, made once for the printout as it stands
// (which pages run n has, or that it has none, is read as they are made).
Response printed_run(const PageRequest& r, bool as_pdf) {
  const std::string n = std::to_string(r.number);
  Make make = [dir = r.options.dir, number = static_cast<std::size_t>(r.number), as_pdf,
               only_public = !r.options.include_private](const Making& into) {
    return run_pages(dir, number, as_pdf, only_public, into.fd);
  };
  const Response kind = as_pdf ? download_kind("application/pdf", "report-run-" + n + ".pdf")
                               : Response{.status = 200,
                                          .content_type = "text/plain; charset=utf-8",
                                          .body = {},
                                          .headers = {}};
  return download_answer(r, "printed/" + n + (as_pdf ? ".pdf" : ".txt"), printout_sources(r), kind,
                         false, std::move(make));
}

}  // namespace

Response printed_page(const PageRequest& r) {
  return html_page(r, "Printed reports", runs_section(r) + pdfs_section(r));
}

Response printed_csv(const PageRequest& r) { return runs_twin(r, false); }
Response printed_json(const PageRequest& r) { return runs_twin(r, true); }

Response printed_run_text(const PageRequest& r) { return printed_run(r, false); }
Response printed_run_pdf(const PageRequest& r) { return printed_run(r, true); }

Response printed_file(const PageRequest& r) {
  const std::optional<int> n = id_number(r.segment);
  const std::vector<std::string> pdfs = run_pdfs(r.options.dir);
  if (!n || static_cast<std::size_t>(*n) > pdfs.size()) return plain(404, "no such file");
  const std::string& name = pdfs[static_cast<std::size_t>(*n - 1)];
  const std::filesystem::path file = r.options.dir / name;
  // What is checked is the bytes sent: those of the copy.
  Make make = [copy = copy_of(file), name,
               checks = r.options.include_private ? nullptr : r.pdf_checks](
                  const Making& into) -> std::optional<Response> {
    if (std::optional<Response> instead = copy(into)) return instead;
    if (!checks) return std::nullopt;
    std::string bytes;
    if (!read_back(into.fd, bytes)) return plain(503, name + " cannot be read");
    if (const unsigned fields = checks->private_fields(bytes))
      return plain(403, name + " is " + withheld_words(fields) + ".");
    return std::nullopt;
  };
  return download_answer(r, "printed/files/" + name, file_states({file}),
                         download_kind("application/pdf", name), false, std::move(make));
}

}  // namespace web
