// trainrec serve: the department as web pages, read-only, on this machine's
// loopback unless told otherwise, until Ctrl+C or SIGTERM.
#include <arpa/inet.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "records/layout.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"
#include "tools/printout/printout.h"
#include "tools/web/http.h"
#include "tools/web/site.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// struct tm counts years from 1900 and months from 0, so 5 March 2026 arrives as 126, 2, 5 and
// leaves as 2026, 3, 5. The day is that of the local time zone.
web::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return web::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// What --host may name: localhost, or an address in numbers, which the server
// binds as given.
bool is_host_address(const std::string& host) {
  // Room for an IPv6 address, so the shorter IPv4 one fits too. The bytes are not used; inet_pton
  // returning 1 is the whole test, and a host name other than localhost fails it.
  in6_addr address{};
  return host == "localhost" || ::inet_pton(AF_INET, host.c_str(), &address) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

}  // namespace

int serve(const cli::Parsed& p) {
  const std::optional<std::string> where = p.word(0);
  web::ServerOptions server;
  if (const std::optional<std::string> port = p.value("--port")) {
    // whole_number starts at 1, so the text "0" is let through by itself before it is asked.
    const std::optional<long> n = *port == "0" ? std::optional<long>(0) : whole_number(*port);
    if (!n || *n > 65535)
      return p.usage_error("--port takes a number from 0 to 65535, not \"" + *port + "\"");
    server.port = static_cast<unsigned>(*n);
  }
  if (const std::optional<std::string> host = p.value("--host")) {
    if (!is_host_address(*host))
      return p.usage_error("--host takes localhost or a numeric IPv4 or IPv6 address, not \"" +
                           *host + "\"");
    server.address = *host;
  }
  std::optional<web::Date> as_of;
  if (const std::optional<std::string> date = p.value("--as-of")) {
    as_of = web::parse_date(*date);
    if (!as_of)
      return p.usage_error("--as-of takes a date as MMDDYY or YYYY-MM-DD, not \"" + *date + "\"");
  }
  const bool include_private = p.has("--private");
  const fs::path dir = where.value_or(".");
  std::error_code ec;
  // With ec given, a directory that cannot be looked at counts as none instead of throwing.
  if (!fs::is_directory(dir, ec)) return p.fail(dir.string() + ": no such directory");
  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  // Comes before anything of the department is served; a status other than 0 ends the command with
  // that status.
  if (int status = finish_cut_short_import(p, dir)) return status;
  constexpr std::string_view MEMBERS = records::file_name(records::File::PERSONNEL);
  // Only told, not refused: the server starts all the same, and the file may be put there while it
  // runs.
  if (!fs::exists(dir / MEMBERS, ec))
    std::cerr << "trainrec serve: " << dir.string() << " holds no " << MEMBERS
              << ": the pages will say so until it is there\n";

  web::Site site(web::SiteOptions{.dir = dir,
                                  .name = where.value_or(fs::current_path(ec).filename().string()),
                                  .as_of = as_of.value_or(today()),
                                  .include_private = include_private});

  // The signals that end the server are taken by this thread alone, before the
  // server's threads start (they inherit the mask).
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  // sigwait needs these blocked. One that arrives while the server is still starting stays
  // pending, and sigwait then takes it at once.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A browser that closes its connection early would otherwise end the whole process at the next
  // write; with this the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  web::Server http;
  std::string error;
  // The handler holds site by reference, so site has to outlive http; it is declared first and so
  // destroyed last.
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
  // The port is asked of http, not taken from the options. std::endl flushes now, since the thread
  // goes on to wait and a reader on a pipe would not see the line.
  std::cout << "serving " << dir.string() << " at http://" << shown_host << ":" << http.port()
            << "/ - Ctrl+C stops" << std::endl;
  int signal_number = 0;
  // Sleeps here until one of the three signals comes; which one makes no difference to what
  // follows.
  sigwait(&stop_signals, &signal_number);
  http.stop();
  std::cout << "trainrec serve: stopped" << std::endl;
  return 0;
}

}  // namespace trainrec
