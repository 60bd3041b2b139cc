// trainrec serve: the department as web pages, read-only, on this machine's
// loopback unless told otherwise, until Ctrl+C or SIGTERM.
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "records/sortreq.h"
#include "tools/check/check.h"
#include "tools/cli/commands.h"
#include "tools/outputs/misnamed.h"
#include "tools/pdf/pdf.h"
#include "tools/printout/printout.h"
#include "tools/text/cp437.h"
#include "tools/web/http.h"
#include "tools/web/site.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

web::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return web::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The printout's report runs and pages for the site: the outline that trainrec
// pdf makes and the text that trainrec pages shows, over the same sheets.
web::PrintedRuns printed_runs(const fs::path& dir) {
  web::PrintedRuns out;
  const fs::path input = printout_path(dir.string());
  if (std::error_code ec; !fs::exists(fs::symlink_status(input, ec))) return out;
  PrintoutFile file;
  PrintoutScan scan;
  std::string error = file.open(input);
  if (error.empty()) error = scan_printout(file, 0, SheetsWanted{}, scan);
  if (!error.empty()) {
    out.error = "PRINTER.TXT: " + error;
    return out;
  }
  std::vector<const pdf::Bookmark*> runs;
  for (const pdf::Bookmark& b : scan.outline)
    if (b.level == 0) runs.push_back(&b);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t end = i + 1 < runs.size() ? runs[i + 1]->sheet : scan.sheets;
    out.runs.push_back(web::PrintedRun{runs[i]->title, static_cast<long>(runs[i]->sheet + 1),
                                       static_cast<long>(end)});
  }
  return out;
}

// Written to fd a few pages at a time (a run of a printout of a gigabyte may be
// most of it).
bool printed_pages(const fs::path& dir, long first, long last, bool as_pdf, int fd,
                   std::string& error) {
  const fs::path input = printout_path(dir.string());
  PrintoutFile file;
  PrintoutScan scan;
  if (first < 1 || first > last) {
    error = "no such pages";
    return false;
  }
  const auto from = static_cast<std::size_t>(first - 1),
             count = static_cast<std::size_t>(last - first + 1);
  error = file.open(input);
  if (error.empty())
    error = scan_printout(file, 0, SheetsWanted{std::nullopt, from, from + count}, scan);
  if (!error.empty()) {
    error = "PRINTER.TXT: " + error;
    return false;
  }
  if (static_cast<std::size_t>(last) > scan.sheets) {
    error = "PRINTER.TXT changed: those pages are no longer there";
    return false;
  }
  auto write = [fd](std::string_view bytes) {
    return records::write_all(fd, bytes)
               ? std::string()
               : std::string("cannot write the pages: ") + std::strerror(errno);
  };
  if (as_pdf) {
    std::string document;
    if (error = one_pdf(file, scan, from, count, input, first, document); error.empty())
      error = write(document);
    return error.empty();
  }
  bool short_read = false;
  if (error = text_pages(file, scan, from, count, first, write, short_read); !error.empty())
    return false;
  if (short_read) {
    error = "PRINTER.TXT changed: those pages are no longer there";
    return false;
  }
  return true;
}

}  // namespace

int serve(const Args& args) {
  std::optional<std::string> where;
  web::ServerOptions server;
  std::optional<web::Date> as_of;
  bool include_private = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--port" && has_value) {
      const std::optional<long> n =
          args[i + 1] == "0" ? std::optional<long>(0) : whole_number(args[i + 1]);
      if (!n || *n > 65535)
        return usage_error("serve",
                           "--port takes a number from 0 to 65535, not \"" + args[i + 1] + "\"");
      server.port = static_cast<unsigned>(*n);
      ++i;
    } else if (a == "--host" && has_value) {
      server.address = args[++i];
    } else if (a == "--as-of" && has_value) {
      as_of = web::parse_date(args[++i]);
      if (!as_of)
        return usage_error("serve",
                           "--as-of takes a date as MMDDYY or YYYY-MM-DD, not \"" + args[i] + "\"");
    } else if (a == "--private") {
      include_private = true;
    } else if (!where && !a.empty() && a[0] != '-') {
      where = a;
    } else {
      return usage_error("serve", not_taken(a));
    }
  }
  const fs::path dir = where.value_or(".");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "trainrec serve: " << dir.string() << ": no such directory\n";
    return 1;
  }
  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  if (!fs::exists(dir / "DATA01.DAT", ec))
    std::cerr << "trainrec serve: " << dir.string()
              << " holds no DATA01.DAT: the pages will say so until it is there\n";

  web::Site site(
      web::SiteOptions{.dir = dir,
                       .name = where.value_or(fs::current_path(ec).filename().string()),
                       .as_of = as_of.value_or(today()),
                       .include_private = include_private},
      web::Helpers{
          .check = check_department, .printed_runs = printed_runs, .printed_pages = printed_pages});

  // The signals that end the server are taken by this thread alone, before the
  // server's threads start (they inherit the mask).
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  web::Server http;
  std::string error;
  if (!http.start(
          server, [&site](const web::Request& r) { return site.respond(r); }, error)) {
    std::cerr << "trainrec serve: " << error << "\n";
    return 1;
  }
  const bool loopback =
      server.address == "127.0.0.1" || server.address == "localhost" || server.address == "::1";
  const std::string shown_host =
      server.address.find(':') != std::string::npos ? "[" + server.address + "]" : server.address;
  if (!loopback)
    std::cerr << "trainrec serve: warning: anyone who can reach " << server.address
              << " can read the department\n";
  std::cout << "serving " << dir.string() << " at http://" << shown_host << ":" << http.port()
            << "/ - Ctrl+C stops" << std::endl;
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  http.stop();
  std::cout << "trainrec serve: stopped" << std::endl;
  return 0;
}

}  // namespace trainrec
