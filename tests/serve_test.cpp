// trainrec serve: the request checks, the pages against what the reports print
// for the same department and date, escaping, private fields, damaged and
// replaced files, all in-process (the server on port 0 and a client over a
// socket); and the real command started, asked and stopped.
// GCC 12 warns of its own <regex> under the sanitizers (a std::function it moves
// "may be used uninitialized"): a known false alarm, silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "activity_fixture.h"
#include "command.h"
#include "harness.h"
#include "leftovers.h"
#include "members.h"
#include "outside/sort.h"
#include "platform/write.h"
#include "reports/programs.h"
#include "settled.h"
#include "tools/kit/kit.h"
#include "tools/web/department.h"
#include "tools/web/http.h"
#include "tools/web/request.h"
#include "tools/web/routes.h"
#include "tools/web/site.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The checks of a request, before any page.

TEST(ServeRequest, RefusalsByMethodBodyLengthAndHost) {
  const std::vector<std::string> hosts = web::host_names("127.0.0.1", 8085);
  struct Case {
    web::RequestHead head;
    int status;  // 0: goes on
  };
  // Fills in a head that is sound but for what the case is about. Passing std::nullopt leaves
  // hosts empty, which stands for a request without a Host line, and the other fields keep their
  // defaults.
  auto head = [](std::string method, std::string target, std::optional<std::string> host) {
    web::RequestHead h;
    h.method = std::move(method);
    h.target = std::move(target);
    if (host) h.hosts = {std::move(*host)};
    return h;
  };
  web::RequestHead with_body = head("GET", "/", "127.0.0.1:8085");
  with_body.has_body = true;
  web::RequestHead chunked = head("GET", "/", "127.0.0.1:8085");
  chunked.has_transfer_encoding = true;
  web::RequestHead long_headers = head("GET", "/", "127.0.0.1:8085");
  // One byte past the limit, so the case fails if the comparison lets the limit slip by one. The
  // target of the 414 case is built likewise: a slash and MOST_TARGET_BYTES letters make one byte
  // too many.
  long_headers.header_bytes = web::MOST_HEADER_BYTES + 1;
  web::RequestHead two_hosts = head("GET", "/", "127.0.0.1:8085");
  // The first Host is one we serve and the second is not. The expected 400, not 421, shows that
  // the number of Host lines is judged before their names, and same_host_twice shows that
  // repeating the right name does not help.
  two_hosts.hosts.push_back("evil.example");
  web::RequestHead same_host_twice = head("GET", "/", "127.0.0.1:8085");
  same_host_twice.hosts.push_back("127.0.0.1:8085");
  web::RequestHead blank_in_name = head("GET", "/", "127.0.0.1:8085");
  blank_in_name.odd_header_name = true;
  web::RequestHead behind_nul = head("GET", "/members/100", "127.0.0.1:8085");
  // The target itself looks ordinary here, so the 400 can only come from the count of bytes left
  // unread. RefusalsOverTheWire sends such a request as real bytes.
  behind_nul.unread_bytes = 2;
  web::RequestHead absolute_foreign_host = head("GET", "http://127.0.0.1:8085/", "evil.example");
  const std::vector<Case> cases = {
      {head("GET", "/", "127.0.0.1:8085"), 0},
      {head("HEAD", "/members", "localhost:8085"), 0},
      {head("GET", "/", "LOCALHOST:8085"), 0},
      {head("GET", "/", "[::1]:8085"), 0},
      {head("POST", "/", "127.0.0.1:8085"), 405},
      {head("PUT", "/", "127.0.0.1:8085"), 405},
      {head("DELETE", "/", "127.0.0.1:8085"), 405},
      {head("OPTIONS", "*", "127.0.0.1:8085"), 405},
      {with_body, 400},
      {chunked, 400},
      {head("GET", "/" + std::string(web::MOST_TARGET_BYTES, 'a'), "127.0.0.1:8085"), 414},
      {long_headers, 431},
      {head("GET", "/", "evil.example:8085"), 421},
      {head("GET", "/", "127.0.0.1:8086"), 421},
      {head("GET", "/", "127.0.0.1"), 421},
      {head("GET", "/", std::nullopt), 421},
      {two_hosts, 400},
      {same_host_twice, 400},
      {blank_in_name, 400},
      {behind_nul, 400},
      // The absolute form names the host itself; a Host beside it is not looked at.
      {head("GET", "http://127.0.0.1:8085/", std::nullopt), 0},
      {head("GET", "HTTP://LOCALHOST:8085/members?q=smi", std::nullopt), 0},
      {head("GET", "http://[::1]:8085", std::nullopt), 0},
      {absolute_foreign_host, 0},
      {head("GET", "http://evil.example:8085/", "127.0.0.1:8085"), 421},
      {head("GET", "http://127.0.0.1:8086/", "127.0.0.1:8085"), 421},
      {head("GET", "http://me@127.0.0.1:8085/", std::nullopt), 400},
      // Every spelling of an address served, and no other address.
      {head("GET", "/", "[0:0:0:0:0:0:0:1]:8085"), 0},
      {head("GET", "/", "[0::1]:8085"), 0},
      {head("GET", "/", "[::0001]:8085"), 0},
      {head("GET", "/", "[::ffff:127.0.0.1]:8085"), 0},
      {head("GET", "/", "127.0.0.1:08085"), 0},
      {head("GET", "/", "[::2]:8085"), 421},
      {head("GET", "/", "[::1]"), 421},
      {head("GET", "/", "[::1%lo]:8085"), 421},
      {head("GET", "/", "[::1]:8085x"), 421},
      {head("GET", "/", "[::1:8085"), 421},
      {head("GET", "/", "127.0.0.1:"), 421},
      {head("GET", "/", "127.0.0.1:99999999"), 421},
  };
  for (const Case& c : cases) {
    const std::optional<web::Refusal> r = web::refusal(c.head, hosts);
    // A request that goes on gives no Refusal, which is turned into 0 so that both outcomes
    // compare with the one status column of the table.
    EXPECT_EQ(r ? r->status : 0, c.status)
        << c.head.method << " " << c.head.target.substr(0, 20) << " Host "
        << (c.head.hosts.empty() ? "(none)" : c.head.hosts[0]);
  }
  // An address that is not loopback is known by itself alone, and an IPv6 address is put in
  // brackets so that its colons cannot be mistaken for the one before the port.
  EXPECT_EQ(web::host_names("192.168.7.1", 80), std::vector<std::string>{"192.168.7.1:80"});
  EXPECT_EQ(web::host_names("fe80::1", 80), std::vector<std::string>{"[fe80::1]:80"});
  // 0:0::1 is another spelling of ::1, so it must be recognised by its value rather than its text
  // and yield all three loopback names.
  EXPECT_EQ(web::host_names("0:0::1", 80),
            (std::vector<std::string>{"127.0.0.1:80", "localhost:80", "[::1]:80"}));
  // Port 80 is the one a browser leaves out.
  EXPECT_FALSE(web::refusal(head("GET", "/", "192.168.7.1"), web::host_names("192.168.7.1", 80)));
  EXPECT_EQ(web::origin_target("http://127.0.0.1:8085/members?q=x"), "/members?q=x");
  EXPECT_EQ(web::origin_target("http://127.0.0.1:8085?q=x"), "/?q=x");
  EXPECT_EQ(web::origin_target("http://127.0.0.1:8085"), "/");
  EXPECT_EQ(web::origin_target("/members"), "/members");
}

// path_segments cuts off the query, undoes the percent escapes and splits the path, and the checks
// must hold for the decoded text. Thus /%6Dembers gives members, while /%2e%2e/DATA01.DAT is
// refused just as /../DATA01.DAT is.
TEST(ServeRequest, PathsThatNeverReachAFile) {
  struct Case {
    std::string target;
    // std::nullopt means the path is refused, which is not the same as an empty list: the empty
    // list is the root page.
    std::optional<std::vector<std::string>> segments;
  };
  using S = std::vector<std::string>;
  const std::vector<Case> cases = {
      {"/", S{}},
      {"/members", S{"members"}},
      {"/members/107?as_of=1985-03-15", S{"members", "107"}},
      {"/members%2Fx", std::nullopt},  // a decoded "/" is no separator
      {"/%6Dembers", S{"members"}},
      {"/..", std::nullopt},
      {"/../DATA01.DAT", std::nullopt},
      {"/%2e%2e/DATA01.DAT", std::nullopt},
      {"/%2E%2E", std::nullopt},
      {"/members/./107", std::nullopt},
      {"//etc", std::nullopt},
      {"/members/", std::nullopt},
      {"/a%00b", std::nullopt},
      {"/a%0ab", std::nullopt},
      {"/a%", std::nullopt},
      {"/a%g0", std::nullopt},
      {"/a\\b", std::nullopt},
      {"/a%5cb", std::nullopt},
      {"/caf%C3%A9", std::nullopt},
      {"members", std::nullopt},
      {"", std::nullopt},
      {"*", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(web::path_segments(c.target), c.segments) << c.target;
}

TEST(ServeRequest, QueryFieldsAndIdNumbers) {
  using Q = web::Query;
  EXPECT_EQ(web::query_fields("/members"), Q{});
  EXPECT_EQ(web::query_fields("/members?q=smi&page=2"), (Q{{"q", "smi"}, {"page", "2"}}));
  // One target for four rules: %27 is decoded, a plus becomes a blank, the empty field between two
  // ampersands is skipped, and a name without an equals sign is kept with an empty value.
  EXPECT_EQ(web::query_fields("/m?q=o%27brien+x&&flag"), (Q{{"q", "o'brien x"}, {"flag", ""}}));
  // Bytes above ASCII are taken in a query, where a search text may need them, although
  // path_segments refuses them in a path.
  EXPECT_EQ(web::query_fields("/m?q=%C3%BC"), (Q{{"q", "\xC3\xBC"}}));
  EXPECT_EQ(web::query_fields("/m?q=%00"), std::nullopt);
  EXPECT_EQ(web::query_fields("/m?q=%4"), std::nullopt);
  std::string many = "/m?";
  // The loop runs up to and including MOST_QUERY_FIELDS, so it writes one field more than is
  // allowed. The ampersand at the very end adds none, since empty fields are skipped.
  for (int i = 0; i <= static_cast<int>(web::MOST_QUERY_FIELDS); ++i) many += "a=1&";
  EXPECT_EQ(web::query_fields(many), std::nullopt);

  // An ID has one to five digits and is not zero. Leading zeros are allowed, so 00107 is 107, and
  // 32768 shows that the number is not held to 16 signed bits. A sign, a blank or an exponent
  // makes the text no ID at all.
  const std::vector<std::pair<std::string, std::optional<int>>> ids = {{"1", 1},
                                                                       {"107", 107},
                                                                       {"32768", 32768},
                                                                       {"99999", 99999},
                                                                       {"00107", 107},
                                                                       {"0", std::nullopt},
                                                                       {"123456", std::nullopt},
                                                                       {"-1", std::nullopt},
                                                                       {"1e3", std::nullopt},
                                                                       {"", std::nullopt},
                                                                       {" 7", std::nullopt}};
  for (const auto& [text, id] : ids) EXPECT_EQ(web::id_number(text), id) << text;
}

TEST(ServeDates, AsOfDatesAndTheirDays) {
  EXPECT_EQ(web::parse_date("031585"), (web::Date{1985, 3, 15}));
  EXPECT_EQ(web::parse_date("1985-03-15"), (web::Date{1985, 3, 15}));
  // 2000 was a leap year, so February 29 exists in it, and the same day in 1985 is refused two
  // lines further down.
  EXPECT_EQ(web::parse_date("022900"), (web::Date{2000, 2, 29}));
  EXPECT_EQ(web::parse_date("022985"), std::nullopt);
  EXPECT_EQ(web::parse_date("13 185"), std::nullopt);
  EXPECT_EQ(web::parse_date("1985-3-15"), std::nullopt);
  // A blank date field is no date, not a wrong one.
  EXPECT_EQ(web::file_date("      "), std::nullopt);
  // The two-digit years of the files turn over between 29 and 30: 29 is read as 2029 and 30 as
  // 1930. These two lines hold both sides of that border.
  EXPECT_EQ(web::file_date("010129"), (web::Date{2029, 1, 1}));
  EXPECT_EQ(web::file_date("010130"), (web::Date{1930, 1, 1}));
  const web::Date d{1985, 3, 15};
  // Counted by hand: 16 days to the end of March, 30 of April and 31 of May make 77, and 13 more
  // reach June 13, the ninetieth day.
  EXPECT_EQ(web::date_of_day(web::day_number(d) + 90), (web::Date{1985, 6, 13}));
  EXPECT_EQ(web::date_of_day(web::day_number(web::Date{1984, 2, 28}) + 1),
            (web::Date{1984, 2, 29}));
  // Fixes the zero of the day numbers. The two checks above only use differences and would pass
  // with any starting day.
  EXPECT_EQ(web::day_number(web::Date{1970, 1, 1}), 0);
}

// ---------------------------------------------------------------------------
// A server on port 0 over a department, and a client over a socket.

struct Answer {
  // Stays 0 when there was no connection or no whole head came back, so a test can expect 0 to say
  // that nobody answered.
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // A header that is absent reads as an empty text, so comparing with "" is how the tests say that
  // a header must not be there.
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Sends the bytes of a request as they stand and reads the answer until the
// server closes the connection.
Answer http_exchange(unsigned port, const std::string& request, const char* address = "127.0.0.1") {
  // Returned as it is, with status 0, on each path where no answer can be read.
  Answer a;
  // Only an IPv6 address has a colon in it, so the text of the address is enough to choose the
  // family.
  const bool v6 = std::string(address).find(':') != std::string::npos;
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  sockaddr_storage where{};
  socklen_t length;
  if (v6) {
    auto* s = reinterpret_cast<sockaddr_in6*>(&where);
    s->sin6_family = AF_INET6;
    s->sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, address, &s->sin6_addr);
    length = sizeof *s;
  } else {
    auto* s = reinterpret_cast<sockaddr_in*>(&where);
    s->sin_family = AF_INET;
    s->sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &s->sin_addr);
    length = sizeof *s;
  }
  // The limit is for each read, not for the whole answer. When it runs out, read returns -1 and
  // the loop ends, so a server that leaves the connection open makes a test slow or failing
  // instead of hanging it.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&where), length) != 0) {
    close(fd);
    return a;
  }
  (void)!write(fd, request.data(), request.size());
  std::string raw;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) raw.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  const std::size_t end = raw.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters long: the status begins at position 9 and is 3 long. Anything
  // shorter, or a head without its blank line, counts as no answer.
  if (raw.size() < 12 || end == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  std::istringstream lines(raw.substr(0, end));
  std::string line;
  // Takes the status line out of the way, as its number has been read already.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // Header names mean the same in any letter case, so they are kept in lower case and looked up
    // that way. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // getline splits at the line feed and leaves the carriage return on the value. The last header
    // line has none, since the head was cut just before the blank line.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // When a header comes twice, the later one replaces the earlier.
    a.headers[name] = value;
  }
  // Skips the four bytes of the blank line. The rest is kept byte for byte, NULs included, which
  // the tests of downloads rely on.
  a.body = raw.substr(end + 4);
  return a;
}

struct Served {
  // Starts a whole server inside the test process. The handler given to the server holds this
  // object's address, so a Served must stay where it was made. A failed start is reported with
  // EXPECT, as a constructor cannot return early through ASSERT, and later requests then fail too.
  explicit Served(const fs::path& dir, bool include_private = false,
                  web::Date as_of = web::Date{1985, 3, 15},
                  web::ServerOptions options = web::ServerOptions{}, bool watch = true)
      : site(web::SiteOptions{.dir = dir,
                              .name = "dept",
                              .as_of = as_of,
                              .include_private = include_private,
                              .watch = watch}) {
    // Port 0 lets the kernel choose a free port, so tests running side by side do not collide. The
    // real number is known only after start, from server.port().
    options.port = 0;
    std::string error;
    EXPECT_TRUE(server.start(
        options, [this](const web::Request& r) { return site.respond(r); }, error))
        << error;
  }
  // The Host line must carry the port the kernel chose, or the request would be refused with 421,
  // so the default is put together here. Connection: close is needed because http_exchange reads
  // until the server closes.
  Answer get(const std::string& target, const std::string& host = "") const {
    return http_exchange(server.port(),
                         "GET " + target + " HTTP/1.1\r\nHost: " +
                             (host.empty() ? "127.0.0.1:" + std::to_string(server.port()) : host) +
                             "\r\nConnection: close\r\n\r\n");
  }
  // Declared before server and therefore destroyed after it: the handler calls site for as long as
  // the server runs, so the two must not change places.
  web::Site site;
  web::Server server;
};

// The demo department of 130 members in a directory of its own.
struct Demo {
  // Makes the department with the real command. scratch is declared last but is ready all the
  // same, since members are constructed before the body of the constructor runs.
  Demo() {
    const command::Result r = command::trainrec("demo " + (scratch.path() / "demo").string());
    EXPECT_EQ(r.status, 0) << r.output;
  }
  fs::path dir() const { return scratch.path() / "demo"; }
  kit::ScratchDir scratch;
};

TEST(ServeServer, EveryRouteAnswersWithTheSafetyHeaders) {
  Demo demo;
  Served served(demo.dir());
  struct Case {
    std::string target;
    int status;
    std::string type;
  };
  // Refusals differ in type by where they arise. A path that is well formed but names nothing gets
  // the HTML page with 404, while a path or query that cannot be taken apart is told in plain
  // text.
  const std::vector<Case> cases = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/?as_of=031585", 200, "text/html; charset=utf-8"},
      {"/due?state=overdue&sort=due&order=desc", 200, "text/html; charset=utf-8"},
      {"/due.csv", 200, "text/csv; charset=utf-8"},
      {"/due.json?kind=cert", 200, "application/json; charset=utf-8"},
      {"/due.ics", 200, "text/calendar; charset=utf-8"},
      {"/members", 200, "text/html; charset=utf-8"},
      {"/members?q=smi&shift=A&sort=name&page=1", 200, "text/html; charset=utf-8"},
      {"/members?sort=seniority&page=3", 200, "text/html; charset=utf-8"},
      {"/members/107", 200, "text/html; charset=utf-8"},
      {"/members/142", 200, "text/html; charset=utf-8"},
      {"/members/99999", 404, "text/html; charset=utf-8"},
      {"/expirations", 200, "text/html; charset=utf-8"},
      {"/expirations?from=031585&to=061585&kind=ems", 200, "text/html; charset=utf-8"},
      {"/hours?month=03", 200, "text/html; charset=utf-8"},
      {"/hours?month=13", 400, "text/html; charset=utf-8"},
      {"/hours/shifts?month=03", 200, "text/html; charset=utf-8"},
      {"/hours/shifts.csv?month=03", 200, "text/csv; charset=utf-8"},
      {"/hours/shifts.json?month=13", 400, "text/plain; charset=utf-8"},
      {"/hours/members?month=03&shift=A&trained=yes", 200, "text/html; charset=utf-8"},
      {"/hours/members.json?month=03", 200, "application/json; charset=utf-8"},
      {"/teams", 200, "text/html; charset=utf-8"},
      {"/teams.csv", 200, "text/csv; charset=utf-8"},
      {"/teams.json", 200, "application/json; charset=utf-8"},
      {"/members.csv?q=smi", 200, "text/csv; charset=utf-8"},
      {"/members.json?q=smi", 200, "application/json; charset=utf-8"},
      {"/expirations.csv?kind=cert", 200, "text/csv; charset=utf-8"},
      {"/expirations.json?kind=ems&from=", 200, "application/json; charset=utf-8"},
      {"/department.sqlite", 200, "application/vnd.sqlite3"},
      {"/style.css", 200, "text/css; charset=utf-8"},
      {"/printed", 200, "text/html; charset=utf-8"},
      {"/printed.csv", 200, "text/csv; charset=utf-8"},
      {"/printed.json", 200, "application/json; charset=utf-8"},
      {"/DATA01.DAT", 404, "text/html; charset=utf-8"},  // the page of no page
      {"/members/107/hours", 404, "text/html; charset=utf-8"},
      {"/members/107/../../DATA01.DAT", 404, "text/plain; charset=utf-8"},
      {"/%2e%2e/DATA01.DAT", 404, "text/plain; charset=utf-8"},
      {"/members/107%00", 404, "text/plain; charset=utf-8"},
      {"/printed/files/../../DATA01.DAT", 404, "text/plain; charset=utf-8"},
      {"/members?q=%00", 400, "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Answer a = served.get(c.target);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.header("content-type"), c.type);
    EXPECT_EQ(a.header("content-security-policy"),
              "default-src 'none'; style-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
              "base-uri 'none'; form-action 'self'");
    EXPECT_EQ(a.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(a.header("referrer-policy"), "no-referrer");
    EXPECT_EQ(a.header("cache-control"), "no-store");
    // Tells by content type which answers are meant to be saved as a file. Pages, the style sheet
    // and plain refusals are not among them and are not asked for a file name.
    const bool download = c.type.starts_with("text/csv") || c.type.starts_with("text/calendar") ||
                          c.type.starts_with("application/");
    if (download && c.status == 200) {
      // regex_match has to cover the whole header, so a file name with a quote, a slash, a blank
      // or anything else but small letters, dots and hyphens fails.
      EXPECT_TRUE(std::regex_match(a.header("content-disposition"),
                                   std::regex("attachment; filename=\"[a-z.-]+\"")))
          << a.header("content-disposition");
    }
  }
  // The member page of the demo's deleted member says so.
  EXPECT_NE(served.get("/members/142").body.find("This member is deleted"), std::string::npos);
  // Over IPv6 loopback too.
  const Answer v6 =
      http_exchange(served.server.port(),
                    "GET / HTTP/1.1\r\nHost: [::1]:" + std::to_string(served.server.port()) +
                        "\r\nConnection: close\r\n\r\n",
                    "::1");
  EXPECT_EQ(v6.status, 200);
}

// The rules of ServeRequest again, this time through the server's own reading of the bytes. The
// texts with a NUL in them need the s suffix: a plain literal would be cut at the NUL when it
// becomes a string, and the case would send something else.
TEST(ServeServer, RefusalsOverTheWire) {
  using namespace std::string_literals;
  Demo demo;
  Served served(demo.dir());
  // The right Host line with the chosen port, so that each case using it is refused for its own
  // reason and not with 421.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(served.server.port()) + "\r\n";
  struct Case {
    std::string what, request;
    int status;
  };
  const std::vector<Case> cases = {
      {"POST", "POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\nConnection: close\r\n\r\n",
       405},
      {"PUT", "PUT /members HTTP/1.1\r\n" + host + "Content-Length: 0\r\nConnection: close\r\n\r\n",
       405},
      {"a body",
       "GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\nConnection: close\r\n\r\nhello", 400},
      {"Transfer-Encoding",
       "GET / HTTP/1.1\r\n" + host +
           "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       400},
      {"a long line",
       "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       414},
      {"a long header",
       "GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(9000, 'b') +
           "\r\nConnection: close\r\n\r\n",
       431},
      {"a huge header",
       "GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(60000, 'b') +
           "\r\nConnection: close\r\n\r\n",
       431},
      {"a foreign Host", "GET / HTTP/1.1\r\nHost: attacker.example\r\nConnection: close\r\n\r\n",
       421},
      {"no Host", "GET / HTTP/1.0\r\n\r\n", 421},
      {"HEAD", "HEAD / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200},
      {"two Host headers",
       "GET / HTTP/1.1\r\n" + host + "Host: attacker.example\r\nConnection: close\r\n\r\n", 400},
      {"a blank before a colon",
       "GET / HTTP/1.1\r\n" + host +
           "Transfer-Encoding : chunked\r\nConnection: close\r\n\r\n0\r\n\r\n",
       400},
      {"a NUL in the request line",
       "GET /members/100\0x HTTP/1.1\r\n"s + host + "Connection: close\r\n\r\n", 400},
      {"a NUL in a header", "GET / HTTP/1.1\r\n" + host + "X-A: b\0c\r\nConnection: close\r\n\r\n"s,
       400},
      {"two blanks after a colon",
       "GET / HTTP/1.1\r\n" + host + "X-A:  b\r\nConnection: close\r\n\r\n", 400},
      {"no blank after a colon",
       "GET / HTTP/1.1\r\nHost:127.0.0.1:" + std::to_string(served.server.port()) +
           "\r\nConnection:close\r\n\r\n",
       200},
      {"the absolute form",
       "GET http://127.0.0.1:" + std::to_string(served.server.port()) +
           "/members/107 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.server.port()) +
           "\r\nConnection: close\r\n\r\n",
       200},
      {"the absolute form of another host",
       "GET http://attacker.example/ HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 421},
      {"IPv6 loopback spelled out",
       "GET / HTTP/1.1\r\nHost: [0:0:0:0:0:0:0:1]:" + std::to_string(served.server.port()) +
           "\r\nConnection: close\r\n\r\n",
       200},
  };
  for (const Case& c : cases) {
    const Answer a = http_exchange(served.server.port(), c.request);
    EXPECT_EQ(a.status, c.status) << c.what;
    // HTTP asks that a 405 name the methods that are allowed, so the status alone is not enough.
    if (c.status == 405) {
      EXPECT_EQ(a.header("allow"), "GET, HEAD") << c.what;
    }
    // Picked out by the name of the case, so renaming that case would silently drop the check.
    // http_exchange reads until the connection closes, so any byte of a body would show up here.
    if (c.what == "HEAD") {
      EXPECT_EQ(a.body, "");
    }
  }
}

// ---------------------------------------------------------------------------
// The pages, each made by its page function as its route calls it, and the site
// that keeps them, without the HTTP layer.

// Makes the page of a target as the site does: the route its path finds, and
// the page function of that route over what the route needs, taken for it.
struct PageMaker {
  // Sets up the options only. Files are read anew by each get, so a test may change the department
  // between two calls and see the change.
  explicit PageMaker(const fs::path& dir, bool include_private = false,
                     web::Date as_of = web::Date{1985, 3, 15})
      : options{.dir = dir, .name = "dept", .as_of = as_of, .include_private = include_private} {}
  // The page; when page is given, it is the function the route must name.
  web::Response get(const std::string& target, web::PageFunction page = nullptr) {
    web::Asked asked;
    // take_apart either returns a finished refusal or fills asked with the segments, the query and
    // the date. A refused target never gets as far as the routes.
    if (std::optional<web::Response> refused = web::take_apart(target, options.as_of, asked))
      return *refused;
    // number and segment are filled in by find_route below, and snapshot and files stay null
    // unless the route says it needs them. pdf_checks and downloads belong to the maker and are
    // shared by all its requests.
    web::PageRequest request{.options = options,
                             .asked = asked,
                             .number = 0,
                             .segment = {},
                             .snapshot = nullptr,
                             .files = nullptr,
                             .pdf_checks = &pdf_checks,
                             .downloads = &downloads};
    const web::Route* route = web::find_route(asked.segments, request.number, request.segment);
    if (!route) return web::plain(404, "no such page");
    EXPECT_TRUE(!page || route->page == page) << target << ": another page function";
    // A route names one kind of need, so at most one of these two lines does anything. A page
    // function that reads what its route did not ask for would meet a null pointer here, as it
    // would in the site.
    if (route->needs == web::Needs::SNAPSHOT) request.snapshot = web::take_snapshot(options.dir);
    if (route->needs == web::Needs::FILES) request.files = web::open_department(options.dir);
    // settled gives back the answer with its bytes in body, also when the page function chose to
    // send them from a file, so the tests can search every answer in the same way.
    return served::settled([&] { return (page ? page : route->page)(request); });
  }
  web::SiteOptions options;
  web::PdfChecks pdf_checks;
  // Initialised from options.dir, so options has to stay declared above it.
  web::Downloads downloads{options.dir};
};

TEST(ServeRoutes, EveryPathFindsItsPageAndItsNumber) {
  struct Case {
    std::string path;
    web::PageFunction page;
    int number = 0;
    std::string segment = "";
  };
  const web::PageFunction none = web::not_found_page;  // the page of every other path
  const std::vector<Case> cases = {
      {"/", web::overview_page},
      {"/due", web::due_page},
      {"/due.csv", web::due_csv},
      {"/due.json", web::due_json},
      {"/due.ics", web::due_calendar},
      {"/due/1", none},
      {"/members", web::members_page},
      {"/members.csv", web::members_csv},
      {"/members.json", web::members_json},
      {"/members/107", web::member_page, 107, "107"},
      {"/members/00107", web::member_page, 107, "00107"},
      {"/members/0", none},
      {"/members/123456", none},
      {"/members/abc", none},
      {"/members/107/hours", none},
      {"/expirations", web::expirations_page},
      {"/expirations.csv", web::expirations_csv},
      {"/expirations.json", web::expirations_json},
      {"/hours", web::hours_page},
      {"/hours/shifts", web::shift_hours_page},
      {"/hours/shifts.csv", web::shift_hours_csv},
      {"/hours/shifts.json", web::shift_hours_json},
      {"/hours/members", web::member_hours_page},
      {"/hours/members.csv", web::member_hours_csv},
      {"/hours/members.json", web::member_hours_json},
      {"/hours/levels", none},
      {"/teams", web::teams_page},
      {"/teams.csv", web::teams_csv},
      {"/teams.json", web::teams_json},
      {"/printed", web::printed_page},
      {"/printed.csv", web::printed_csv},
      {"/printed.json", web::printed_json},
      {"/printed/3.txt", web::printed_run_text, 3, "3.txt"},
      {"/printed/3.pdf", web::printed_run_pdf, 3, "3.pdf"},
      {"/printed/3", none},
      {"/printed/.txt", none},
      {"/printed/x.txt", none},
      {"/printed/3.txt.pdf", none},
      {"/printed/files/2", web::printed_file, 0, "2"},
      {"/printed/files/abc", web::printed_file, 0, "abc"},
      {"/printed/files", none},
      {"/department.sqlite", web::database_file},
      {"/style.css", web::style_sheet_file},
      {"/DATA01.DAT", none},
      {"/teams/1", none},
  };
  // The number and the segment start fresh for each path, so a value left over from the case
  // before cannot make the next one pass.
  for (const Case& c : cases) {
    const std::optional<std::vector<std::string>> segments = web::path_segments(c.path);
    ASSERT_TRUE(segments) << c.path;
    int number = 0;
    std::string_view segment;
    const web::Route* route = web::find_route(*segments, number, segment);
    // A path that belongs to nothing still finds a route, that of not_found_page, so a null
    // pointer is a failure for every case of the table.
    ASSERT_TRUE(route) << c.path;
    EXPECT_EQ(route->page, c.page) << c.path;
    // This also holds for paths that end at the page of no page: /printed/3.txt.pdf must leave
    // number at 0, though it begins like a run's address. /printed/files/2 likewise gives its 2 as
    // a segment and not as a number.
    EXPECT_EQ(number, c.number) << c.path;
    EXPECT_EQ(segment, c.segment) << c.path;
  }
  // Every route is found by a path of its own: none stands behind another.
  for (const web::Route& r : web::routes()) {
    // Makes a path out of the pattern by filling its hole: {n} with 7, {*} with the one segment x
    // and {**} with the two segments x/y. A pattern without a hole is its own path.
    std::string path(r.pattern);
    for (const auto& [hole, number] :
         {std::pair{"{n}", "7"}, std::pair{"{*}", "x"}, std::pair{"{**}", "x/y"}})
      if (const std::size_t at = path.find(hole); at != std::string::npos)
        path.replace(at, std::string_view(hole).size(), number);
    int number = 0;
    std::string_view segment;
    // Compares addresses, so it must be this very entry of the table that is found. A more general
    // pattern placed ahead of this one would be returned instead and fail the check.
    EXPECT_EQ(web::find_route(*web::path_segments(path), number, segment), &r) << r.pattern;
  }
}

// Each page over the demo at 03/15/1985: its status and what it must hold.
TEST(ServePages, EachPageOverTheDemo) {
  Demo demo;
  PageMaker pages(demo.dir());
  // holds are pieces that must be in the body and lacks are pieces that must not. A filter needs
  // both: that shift A is shown says little until shift B is known to be gone.
  struct Case {
    std::string target;
    web::PageFunction page;
    int status;
    std::vector<std::string> holds, lacks = {};
  };
  const std::string q107 =
      "<td class=\"n\">107</td><td><a href=\"/members/107?as_of=1985-03-15\">"
      "WALKER, DAVID B.</a></td><td>A</td><td>CAPT</td>";
  // Some figures can be worked out by hand. Of 73 overdue the first page links to 63 more, so it
  // lists 10. A certificate expiring on 03/21 is 6 days from 03/15. The member born in December
  // 1937 has not had the birthday of 1985 yet and is 47, not 48.
  const std::vector<Case> cases = {
      {"/",
       web::overview_page,
       200,
       {"<h1>What needs doing</h1>",
        "<li><a href=\"/due?state=overdue&amp;as_of=1985-03-15\">73 overdue</a></li>"
        "<li><a href=\"/due?state=due30&amp;as_of=1985-03-15\">9 due within 30 days</a></li>",
        "<td class=\"n\">303</td><td><a href=\"/members/303?as_of=1985-03-15\">MORGAN, NANCY "
        "A.</a></td><td>A</td><td>Certification FF III</td><td>03/21/1985</td><td>03/21/1985</td>"
        "<td>expires in 6 days</td><td><span class=\"state due30\">due within 30 days</span></td>",
        "<a href=\"/due?state=overdue&amp;as_of=1985-03-15\">and 63 more overdue</a>",
        ">Manual not issued (",
        "<a href=\"/members?hours=none&amp;as_of=1985-03-15\">0 members with no hours from July to "
        "March</a>",
        "<h2 id=\"shifts\">Members by shift</h2>",
        "<th scope=\"col\" class=\"n\"><a "
        "href=\"/?sort=listed&amp;order=asc#shifts\">Listed</a></th>",
        "<td>A</td><td class=\"n\"><a "
        "href=\"/members?shift=A&amp;status=listed&amp;as_of=1985-03-15\">52</a>"}},
      {"/?as_of=bogus",
       web::overview_page,
       200,
       {"The date &quot;bogus&quot; is not understood (MMDDYY or YYYY-MM-DD): 03/15/1985 is "
        "shown."}},
      {"/due?kind=manual&shift=A",
       web::due_page,
       200,
       {"<option value=\"manual\" selected>Manual</option>", "<td>Manual</td>"},
       {"<td>B</td>"}},
      {"/due?sort=bogus&order=up",
       web::due_page,
       200,
       {"There is no column &quot;bogus&quot; to sort by: the list is in its own order. The order "
        "&quot;up&quot; is not understood (asc or desc): ascending."}},
      {"/members?q=107", web::members_page, 200, {"<p>1 member. ", q107}},
      {"/members?q=walker%2C%20d", web::members_page, 200, {"<p>1 member. ", q107}},
      {"/members?page=2",
       web::members_page,
       200,
       {"130 members, page 2 of 3. ", "Previous page", "Next page"}},
      {"/members?shift=B&sort=name",
       web::members_page,
       200,
       {"<option selected>B</option>", "<option value=\"name\" selected>by name</option>"},
       {"<td>A</td>"}},
      {"/members/107",
       web::member_page,
       200,
       {"<h1>Member 107: WALKER, DAVID B.</h1>", "<th scope=\"row\">Age</th><td>47</td>",
        "Total Level I", "<td>Certification FO II</td>", "#team-",
        "<a href=\"/printed?member=107\">The report runs printed for WALKER, DAVID B.</a>"},
       {"642-06-5555", "12/21/37"}},
      {"/members/142", web::member_page, 200, {"This member is deleted"}},
      {"/members/99999", web::member_page, 404, {"<p>No member has ID number 99999.</p>"}},
      {"/expirations?kind=ems&from=031585&to=061585",
       web::expirations_page,
       200,
       {"EMS certifications expire from 03/15/1985 to 06/15/1985.", ">Cert. no.</a></th>"}},
      {"/expirations?from=061585&to=031585",
       web::expirations_page,
       200,
       {"The range ends on 03/15/1985, before it begins on 06/15/1985: no date is in it.",
        "<p>None.</p>"}},
      {"/expirations?from=bad",
       web::expirations_page,
       200,
       {"The date &quot;bad&quot; is not understood (MMDDYY or YYYY-MM-DD)."}},
      {"/hours?month=03",
       web::hours_page,
       200,
       {"<option value=\"3\" selected>March</option>", ">March hours</th>", "Total Level III"}},
      {"/hours?month=13", web::hours_page, 400, {"There is no month \"13\": 1 to 12."}},
      {"/teams", web::teams_page, 200, {"<h2 id=\"team-1\">1. HAZMAT TEAM</h2>"}},
      {"/hours/shifts?month=3",
       web::shift_hours_page,
       200,
       {"<strong aria-current=\"page\">By shift</strong>", ">March dollars</a></th>",
        "<tr class=\"total\"><td>All shifts</td><td class=\"n\">120</td>"}},
      {"/hours/members?month=14",
       web::member_hours_page,
       400,
       {"There is no month &quot;14&quot;: 1 to 12."}},
      {"/members.csv?q=107",
       web::members_csv,
       200,
       {"id,name,shift,rank,seniority,street,city,telephone,status\r\n107,\"WALKER, DAVID "
        "B.\",A,CAPT,049,"}},
      {"/expirations.csv?kind=ems",
       web::expirations_csv,
       200,
       {"id,name,shift,type,cert_no,expires,expires_iso,state\r\n"}},
      {"/printed", web::printed_page, 200, {"<p>Nothing has been printed.</p>", "<p>None.</p>"}},
      {"/printed/1.txt", web::printed_run_text, 404, {"no such report run"}},
      {"/printed/files/abc", web::printed_file, 404, {"no such file"}},
      {"/department.sqlite", web::database_file, 200, {"SQLite format 3"}},
      {"/style.css", web::style_sheet_file, 200, {"@media print"}},
      {"/no/such/page",
       web::not_found_page,
       404,
       {"<h1>No such page</h1>", "<nav aria-label=\"Pages\">",
        "<a href=\"/?as_of=1985-03-15\">what needs doing</a>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Passing the page function makes get check that the route of the target names it, so this
    // table tests the routes along with the pages.
    const web::Response r = pages.get(c.target, c.page);
    EXPECT_EQ(r.status, c.status);
    for (const std::string& part : c.holds) EXPECT_NE(r.body.find(part), std::string::npos) << part;
    for (const std::string& part : c.lacks) EXPECT_EQ(r.body.find(part), std::string::npos) << part;
  }
}

// A member the department holds but the lookup by ID of the reports does not
// find, because of EODCTL.DAT's count or the index: the page says why, as the
// first page (through trainrec check) and trainrec members do.
TEST(ServePages, AMemberTheReportsCannotFindSaysWhy) {
  struct Case {
    std::string what;
    // Runs with the scratch directory of its case as the current one, which is why the file names
    // in it are bare.
    std::function<void()> plant;
    std::vector<int> found;  // the IDs the page shows
    std::string why;         // for the others of 100, 107, 114, 121
  };
  // Four demo members have the IDs 100, 107, 114 and 121. With an entry count of 2 only the first
  // two are reached, and with 0, or with no control record, none is.
  const std::vector<Case> cases = {
      {"a sound department", [] {}, {100, 107, 114, 121}, ""},
      {"an entry count of 0",
       [] { kit::write_bytes("EODCTL.DAT", kit::control_record(0)); },
       {},
       "the entry count in EODCTL.DAT is 0"},
      {"an entry count too small",
       [] { kit::write_bytes("EODCTL.DAT", kit::control_record(2)); },
       {100, 107},
       "the entry count in EODCTL.DAT is 2 but DATA01.IDX holds 4 entries"},
      {"no control record",
       [] { kit::write_bytes("EODCTL.DAT", ""); },
       {},
       "EODCTL.DAT is missing or holds no record"},
      {"an index reversed",
       [] {
         // The index has 13 bytes an entry. For four entries the loop copies from offsets 39, 26,
         // 13 and 0, which puts 121 first. e counts down to 1 and e - 1 is used, because an
         // unsigned e could never become less than 0 to end the loop.
         const std::string idx = command::read("DATA01.IDX");
         std::string reversed;
         for (std::size_t e = idx.size() / 13; e > 0; --e) reversed += idx.substr((e - 1) * 13, 13);
         kit::write_bytes("DATA01.IDX", reversed);
       },
       {121},
       "DATA01.IDX does not list the member, or is out of order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so the damage of one does not reach the next. The demo is
    // written into "." and read through dir.path(), so the two must be the same place.
    kit::ScratchDir dir;
    ASSERT_EQ(command::trainrec("demo . --members 4").status, 0);
    // Only after the demo has been made, since making it would write the planted files over.
    c.plant();
    PageMaker pages(dir.path());
    for (int id : {100, 107, 114, 121}) {
      const web::Response r = pages.get("/members/" + std::to_string(id), web::member_page);
      const bool found = std::ranges::count(c.found, id) > 0;
      EXPECT_EQ(r.status, found ? 200 : 404) << id;
      // The sentence up to the bracket, which depends on the ID alone. It must be on the page
      // exactly when the member is not found, and the reason after it is compared separately
      // below.
      const std::string said = "The reports cannot find ID number " + std::to_string(id) +
                               ", though DATA01.DAT holds it (";
      EXPECT_EQ(r.body.find(said) != std::string::npos, !found) << id;
      if (found) continue;
      // The reason must be directly followed by the heading of what the check says, so one search
      // covers the words, their place and their order.
      EXPECT_NE(r.body.find("): " + c.why + ".</p><p>trainrec check says:</p>"), std::string::npos)
          << r.body;
    }
    // An ID no record holds is said to be no member's.
    const web::Response none = pages.get("/members/99999", web::member_page);
    EXPECT_EQ(none.status, 404);
    EXPECT_NE(none.body.find("<p>No member has ID number 99999.</p>"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// The figures of the pages against what the reports print for the same
// department and date.

// The numbers of the level lines of a printed page, in print order (four groups
// of three levels of seven), and the three totals.
struct PrintedFigures {
  // 84 texts when the report is whole: 4 groups by 3 levels by 7 columns.
  std::vector<std::string> cells;   // hours, or amounts under them for a rate report
  std::vector<std::string> totals;  // hours totals, then amount totals
};
// Goes through the printout line by line. A level line starts with a fixed label and ends in seven
// hours. In a rate report the line right after it has the seven amounts. The totals line is read
// by word position, with the amount totals on the line after it.
PrintedFigures printed_figures(const std::string& printed, bool amounts) {
  PrintedFigures f;
  std::istringstream lines(printed);
  std::string line, previous;
  bool after_level = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (line.starts_with("   LEVEL ")) {
      after_level = true;
      // Takes the last seven words, so the number of words in the label before them does not
      // matter.
      if (!amounts) f.cells.insert(f.cells.end(), w.end() - 7, w.end());
      continue;
    }
    // Counts only directly after a level line: the next line clears after_level, so seven words
    // elsewhere in the report are not taken for amounts.
    if (after_level && amounts && w.size() == 7) f.cells.insert(f.cells.end(), w.begin(), w.end());
    after_level = false;
    if (line.find("TOTALS - LEVEL I") != std::string::npos) {
      f.totals = {w[4], w[7], w[10]};
      previous = "totals";
      continue;
    }
    // Appended after the three hours totals, so in a rate report the amount total of level l is at
    // 3 + l.
    if (previous == "totals" && w.size() == 3) f.totals.insert(f.totals.end(), w.begin(), w.end());
    previous.clear();
  }
  return f;
}

// The amount masks of the reports differ in their thousands' comma only.
std::vector<std::string> without_commas(std::vector<std::string> v) {
  // Works on a copy, since v is taken by value. Both sides of a comparison go through here, so a
  // comma can neither cause a difference nor hide one in the digits.
  for (std::string& s : v) std::erase(s, ',');
  return v;
}

// Writes a table out as text in the order the reports print it. text is the page's own function
// for hours or for amounts, so its rounding is compared with the report's as well, not only the
// sums.
std::vector<std::string> cells_of(const web::LevelTable& t, std::string (*text)(float)) {
  std::vector<std::string> out;
  // The table is stored by level and the report prints by group, so the group is the outer loop.
  // Column k of group g is at 7 * g + k: the fourth column of the third group, g = 2 and k = 3, is
  // column 17.
  for (int g = 0; g < 4; ++g)
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 7; ++k) out.push_back(text(t[l][7 * g + k]));
  return out;
}

TEST(ServeFigures, AMembersHoursAreThoseOfTheReportsByIndividual) {
  activity_fixture::Scene scene;
  // Months count from July as 1, which makes March the ninth. The snapshot in the next test keeps
  // its months in an array from 0, so the same month is [8] there.
  const web::MemberPage page = web::read_member(scene.dir.path(), 123, 9);  // March
  ASSERT_EQ(page.problem, "");
  struct Report {
    void (*program)(framework::Console&);
    // What an operator would type. The reports for a month are given 03 first and those for the
    // year are not, and 123 is the member whose page was read above.
    std::string keys;
    const web::LevelTable* cells;
    const std::array<float, 3>* totals;
    bool amounts;
  };
  const std::vector<Report> reports = {
      {programs::rpt19, "03N123{ENTER}N{F1}", &page.month_hours, &page.month_totals, false},
      {programs::rpt20, "03N123{ENTER}N{F1}", &page.month_amounts, &page.month_amount_totals, true},
      {programs::rpt23, "N123{ENTER}N{F1}", &page.year_hours, &page.year_totals, false},
      {programs::rpt24, "N123{ENTER}N{F1}", &page.year_amounts, &page.year_amount_totals, true},
  };
  for (const Report& r : reports) {
    activity_fixture::write_report_date();
    // A new rig for each report, so its printer holds that report alone. The keys are queued
    // before run, because the program reads them as it goes.
    Rig rig;
    rig.type(r.keys);
    rig.run(r.program);
    const PrintedFigures printed = printed_figures(rig.printer.bytes(), r.amounts);
    SCOPED_TRACE(r.keys + (r.amounts ? " with rates" : ""));
    EXPECT_EQ(without_commas(cells_of(*r.cells, r.amounts ? web::amount_text : web::hours_text)),
              without_commas(printed.cells));
    // Stops the test before a total is read past the end: a rate report needs six, as its amounts
    // are at 3 to 5.
    ASSERT_GE(printed.totals.size(), r.amounts ? 6u : 3u);
    for (int l = 0; l < 3; ++l)
      EXPECT_EQ(r.amounts ? web::amount_total_text((*r.totals)[l])
                          : web::hours_total_text((*r.totals)[l]),
                printed.totals[static_cast<std::size_t>(r.amounts ? 3 + l : l)]);
  }
  // The page shows them: the totals of March and of the year to it.
  PageMaker pages(scene.dir.path());
  // The table check above compares read_member with the reports. This one follows the same figures
  // to the HTML, where a page could still print the wrong one.
  const std::string html = pages.get("/members/123?as_of=1985-03-15", web::member_page).body;
  EXPECT_NE(html.find("<th scope=\"row\" colspan=\"2\">Total Level I</th><td class=\"n\">" +
                      web::hours_total_text(page.month_totals[0]) + "</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
}

TEST(ServeFigures, TheDepartmentsHoursAreThoseOfTheReportsByLevel) {
  activity_fixture::Scene scene;
  const std::shared_ptr<const web::Snapshot> s = web::take_snapshot(scene.dir.path());
  // The activity has a problem text of its own, since a snapshot can be sound for the members
  // while the hours cannot be read. Both must be empty before the figures mean anything.
  ASSERT_EQ(s->problem, "");
  ASSERT_EQ(s->activity_problem, "");
  struct Report {
    void (*program)(framework::Console&);
    std::string keys;
    const web::LevelTable* cells;
    bool amounts;
  };
  const std::vector<Report> reports = {
      {programs::rpt21, "03N{F1}", &s->month_hours[8], false},
      {programs::rpt22, "03N{F1}", &s->month_amounts[8], true},
      {programs::rpt25, "N", &s->year_hours, false},
      {programs::rpt26, "N", &s->year_amounts, true},
  };
  for (const Report& r : reports) {
    activity_fixture::write_report_date();
    Rig rig;
    rig.type(r.keys);
    rig.run(r.program);
    SCOPED_TRACE(r.keys + (r.amounts ? " with rates" : ""));
    const PrintedFigures printed = printed_figures(rig.printer.bytes(), r.amounts);
    EXPECT_EQ(without_commas(cells_of(*r.cells, r.amounts ? web::amount_text : web::hours_text)),
              without_commas(printed.cells));
    // The snapshot is not asked for its totals here: they are summed from the same cells that have
    // just been compared with the print.
    const std::array<float, 3> totals = web::level_totals(*r.cells);
    ASSERT_GE(printed.totals.size(), r.amounts ? 6u : 3u);
    for (int l = 0; l < 3; ++l)
      EXPECT_EQ(r.amounts ? web::amount_total_text(totals[l]) : web::hours_total_text(totals[l]),
                printed.totals[static_cast<std::size_t>(r.amounts ? 3 + l : l)]);
  }
}

// The demo at 03/15/85: the names and dates of reports 9 and 10 over a range,
// and the members of each team of report 13 with their marks.
TEST(ServeFigures, ExpirationsAndTeamsAreThoseOfReports9To13) {
  Demo demo;
  kit::ScratchDir scratch;
  // The reports look for the department under bare file names and leave their work files beside
  // it, so they run over a copy at the top of this second scratch directory and the demo stays as
  // it was made.
  fs::copy(demo.dir(), scratch.path(), fs::copy_options::recursive);
  PageMaker pages(scratch.path());
  for (bool ems : {false, true}) {
    SCOPED_TRACE(ems ? "EMS" : "certifications");
    activity_fixture::write_report_date();
    {
      // The report runs in two passes around a sort. The first takes the dates from and to, writes
      // the work file and names SORTER as the program to go on with.
      Rig first;
      first.type("031585061585Y");
      EXPECT_EQ(first.run(ems ? programs::rpt10 : programs::rpt09), "SORTER");
    }
    // The sort cuts the work file into records of fixed length, 40 bytes for EMS and 35 for
    // certifications. The wrong length would shift every record after the first.
    const std::size_t length = ems ? 40 : 35;
    kit::write_bytes("WORKDETL.DAT",
                     programs::sorted_records(scratch.read("WORKDETL.DAT"), length));
    // The test has done the sorter's part itself, so this second run finds the work file sorted,
    // prints it and goes back to the menu.
    Rig second;
    second.type("N{F1}");
    EXPECT_EQ(second.run(ems ? programs::rpt10 : programs::rpt09), "HRMENU");
    // Name (columns 9 or 10 on, 20 wide) and the date at the end of each line.
    std::vector<std::string> printed;
    for (const std::string& line : second.printer.lines()) {
      // The name must begin with a character that is not blank and takes exactly 20 columns, and
      // the date must be the last thing on the line. Headings and footers do not fit this and fall
      // out.
      const std::regex entry(R"(^ {8}(\S.{19}).* (\d\d-\d\d-\d\d)\s*$)");
      std::smatch m;
      if (std::regex_match(line, m, entry)) {
        std::string name = m[1];
        // Takes off the blanks that fill the name up to 20 columns, as the page shows the name
        // without them.
        name.erase(name.find_last_not_of(' ') + 1);
        const std::string d = m[2];
        // Brings the date into the page's form, 03-21-85 becoming 03/21/1985, with the century
        // chosen by the program's own full_year.
        printed.push_back(name + " " + d.substr(0, 2) + "/" + d.substr(3, 2) + "/" +
                          std::to_string(records::full_year(std::stoi(d.substr(6, 2)))));
      }
    }
    const std::string html =
        pages.get(std::string("/expirations?from=031585&to=061585&kind=") + (ems ? "ems" : "cert"))
            .body;
    std::vector<std::string> shown;
    // The text after the name is matched as briefly as possible, so the date caught is the first
    // date cell after it and not one further on. A dot does not match a line break, so that
    // stretch stays on one line.
    const std::regex row(
        R"(<tr[^>]*><td class="n">\d+</td><td><a href="[^"]*">([^<]*)</a></td>.*?<td>(\d\d/\d\d/\d{4})</td>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it)
      shown.push_back((*it)[1].str() + " " + (*it)[2].str());
    // Without this, a pattern that matches nothing on either side would compare two empty lists
    // and pass.
    ASSERT_FALSE(printed.empty());
    // Both lists are sorted, so this comparison is about which entries there are and how often.
    // The order of the page is looked at separately below.
    std::sort(printed.begin(), printed.end());
    std::vector<std::string> sorted_shown = shown;
    std::sort(sorted_shown.begin(), sorted_shown.end());
    EXPECT_EQ(sorted_shown, printed);
    // In date order on the page.
    auto date_key = [](const std::string& s) {
      // Each text ends in MM/DD/YYYY. Putting the last four characters before the five of month
      // and day gives a key such as 198503/21, which sorts as text in date order.
      return s.substr(s.size() - 4) + s.substr(s.size() - 10, 5);
    };
    EXPECT_TRUE(std::is_sorted(
        shown.begin(), shown.end(),
        [&](const std::string& a, const std::string& b) { return date_key(a) < date_key(b); }));
  }

  // Report 13: for each team, its members in ID order with NC and ** as marked.
  activity_fixture::write_report_date();
  {
    // Two passes here as well, this time with WORKDETL.RDX and records of 15 bytes.
    Rig first;
    EXPECT_EQ(first.run(programs::rpt13), "SORTER");
  }
  kit::write_bytes("WORKDETL.RDX", programs::sorted_records(scratch.read("WORKDETL.RDX"), 15));
  Rig second;
  second.type("N");
  second.run(programs::rpt13);
  std::map<int, std::vector<std::string>> printed_teams;
  // Carried from line to line: a heading sets the team, and the member lines after it belong to
  // that team until the next heading.
  int team = 0;
  for (const std::string& line : second.printer.lines()) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(TEAM +(\d+) - )")))
      team = std::stoi(m[1]);
    else if (std::regex_match(line, m, std::regex(R"(^     (NC|\*\*|  ) (.{20}) +\d\d\d-.*)"))) {
      // The first group is the mark, two characters wide and blank when there is none. It stays in
      // front of the name, so a wrong mark fails as surely as a wrong name.
      std::string name = m[2];
      name.erase(name.find_last_not_of(' ') + 1);
      printed_teams[team].push_back(m[1].str() + " " + name);
    }
  }
  const std::string html = pages.get("/teams").body;
  std::map<int, std::vector<std::string>> shown_teams;
  const std::regex heading(R"(<h2 id="team-\d+">(\d+)\. )"),
      row(R"(<td><a href="[^"]*">([^<]*)</a></td>.*?<td>(\*\*|NC|)[^<]*</td></tr>)");
  // Where each team's heading begins in the HTML, with the team's number. The rows do not name
  // their team, so they can only be told apart by the stretch they lie in.
  std::vector<std::pair<std::size_t, int>> starts;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), heading);
       it != std::sregex_iterator(); ++it)
    starts.emplace_back(static_cast<std::size_t>(it->position()), std::stoi((*it)[1]));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A stretch runs to the next heading, and the last one to the end of the page.
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : html.size();
    const std::string part = html.substr(starts[i].first, end - starts[i].first);
    for (auto it = std::sregex_iterator(part.begin(), part.end(), row);
         it != std::sregex_iterator(); ++it) {
      // The page leaves the cell empty where the report prints two blanks, so the empty mark is
      // made two blanks before comparing.
      const std::string mark = (*it)[2].str().empty() ? "  " : (*it)[2].str();
      shown_teams[starts[i].second].push_back(mark + " " + (*it)[1].str());
    }
  }
  ASSERT_FALSE(printed_teams.empty());
  // Not sorted first, unlike the expirations: the order of the members within a team is part of
  // the comparison.
  EXPECT_EQ(shown_teams, printed_teams);
}

// ---------------------------------------------------------------------------
// What the files hold, as the pages show it.

kit::Department hostile_department() {
  kit::Department d;
  // Puts markup, an ampersand, a byte above ASCII and two control characters in one name. The byte
  // 9A is a capital U with two dots in the DOS character set, which the pages must send as the
  // UTF-8 bytes C3 9C.
  kit::Member a = test_members::member(7, "<script>A&B\x9A\x01\x1b");
  a.ssn1 = 123;
  a.ssn2 = 45;
  a.ssn3 = 6789;
  // The texts in the private fields are unlike anything else in the department, so finding one in
  // an answer can only mean that its field was shown.
  a.licence = "LIC-SECRET-77";
  a.race = "RCX";
  a.religion = "RLGX";
  a.id_marks = "TATTOO ON LEFT ARM";
  a.eyes = "GRN";
  a.hair = "RED";
  a.height = 183;
  a.weight = 201;
  // July 12, 1950. On March 15, 1985 that birthday is still ahead, so the age is 34 and not 35.
  a.birth_date = "071250";
  a.assignment = "A";
  // A spreadsheet would take a name that begins with an equals sign for a formula, and the quotes
  // in it also try the quoting of CSV.
  kit::Member b = test_members::member(8, "=HYPERLINK(\"x\")");
  b.assignment = "B";
  d.members = {a, b};
  return d;
}

TEST(ServeContent, TextsAreEscapedAndCsvCellsGuarded) {
  kit::ScratchDir dir;
  kit::write_department(dir.path(), hostile_department());
  PageMaker pages(dir.path());
  for (const std::string& target :
       {std::string("/members/7"), std::string("/members?q=%3Cscript"), std::string("/")}) {
    const std::string html = pages.get(target).body;
    SCOPED_TRACE(target);
    // Searched for without its closing bracket, so a tag with attributes would be found too. The
    // second target brings the same text in through the query instead of the files.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find('\x1b'), std::string::npos);
    EXPECT_EQ(html.find('\x01'), std::string::npos);
  }
  EXPECT_NE(pages.get("/members/7").body.find("&lt;script&gt;A&amp;B\xC3\x9C"), std::string::npos);
  // A search text comes back escaped in the field.
  EXPECT_NE(pages.get("/members?q=%22%3E%3Cb%3E").body.find("value=\"&quot;&gt;&lt;b&gt;\""),
            std::string::npos);
  const std::string csv = pages.get("/members.csv").body;
  // Two steps can be seen in the cell: an apostrophe before the equals sign makes it plain text to
  // a spreadsheet, and each quote inside is doubled because the cell is quoted.
  EXPECT_NE(csv.find("8,\"'=HYPERLINK(\"\"x\"\")\",B"), std::string::npos) << csv;
  // HTML escapes have no place in a CSV, so the brackets and the ampersand stand as they are. The
  // character set is changed here just as on the pages.
  EXPECT_NE(csv.find("7,<script>A&B\xC3\x9C"), std::string::npos) << csv;
}

TEST(ServeContent, PrivateFieldsOnlyWhenAskedFor) {
  kit::ScratchDir dir;
  kit::write_department(dir.path(), hostile_department());
  const std::vector<std::string> secrets = {"123-45-6789",        "LIC-SECRET-77", "RCX", "RLGX",
                                            "TATTOO ON LEFT ARM", "07/12/1950",    "GRN"};
  // Both ways are needed. The run with private fields proves that the pages would print these very
  // texts, and without it the run that finds none of them would prove nothing.
  for (bool with_private : {false, true}) {
    SCOPED_TRACE(with_private ? "--private" : "without --private");
    PageMaker pages(dir.path(), with_private);
    std::string everything;
    for (const char* t : {"/", "/members", "/members/7", "/members.csv", "/teams", "/expirations",
                          "/expirations.csv", "/hours"})
      everything += pages.get(t).body;
    for (const std::string& s : secrets)
      EXPECT_EQ(everything.find(s) != std::string::npos, with_private) << s;
    // The age is shown instead of the birth date.
    EXPECT_NE(everything.find("<th scope=\"row\">Age</th><td>34</td>"), std::string::npos);

    // The download: the private columns are in the database only with --private.
    const std::string bytes = pages.get("/department.sqlite").body;
    ASSERT_GT(bytes.size(), 100u);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The copy has to come from SQLite's own allocator, because SQLITE_DESERIALIZE_FREEONCLOSE
    // hands it to SQLite to free. That is also why nothing here frees it.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    ASSERT_EQ(sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                  static_cast<sqlite3_int64>(bytes.size()),
                                  SQLITE_DESERIALIZE_FREEONCLOSE),
              SQLITE_OK);
    for (const std::string& column : web::private_columns()) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = "SELECT " + column + " FROM members";
      // Preparing a statement that names a column the table does not have fails, so no row need be
      // read to learn whether the column is there. After a failure st is null, which
      // sqlite3_finalize accepts.
      const bool present = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
      sqlite3_finalize(st);
      EXPECT_EQ(present, with_private) << column;
    }
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM members", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Both members are there, which also shows that the statements above failed for want of the
    // column and not of the table.
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

// Asked of a server whose kept answers are known current by the kernel's word of
// changes (watched) and by a look at each file.
void damaged_missing_and_replaced_files(bool watched) {
  // Runs one story on one server: kept answers, each kind of damage and its mending, and then two
  // replacements. The kept answers are the point, because a stale one would show up as the page
  // from before the last change.
  kit::ScratchDir dir;
  kit::write_department(dir.path(), hostile_department());
  Served served(dir.path(), false, web::Date{1985, 3, 15}, web::ServerOptions{}, watched);
  EXPECT_EQ(served.get("/").status, 200);
  // Noted after the first page, so that the next request can be seen to use the same snapshot.
  const int taken = served.site.snapshots_taken();
  EXPECT_EQ(served.get("/teams").status, 200);
  EXPECT_EQ(served.site.snapshots_taken(), taken) << "the files did not change";

  struct Case {
    std::string what;
    std::function<void()> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"DATA01.DAT missing", [&] { fs::remove(dir.path() / "DATA01.DAT"); },
       "FILE DATA01.DAT IS MISSING OR UNREADABLE"},
      {"DATA01.DAT a directory",
       [&] {
         // The name still exists but cannot be read as a file, so a check for existence alone
         // would let it through.
         fs::remove(dir.path() / "DATA01.DAT");
         fs::create_directory(dir.path() / "DATA01.DAT");
       },
       "FILE DATA01.DAT IS MISSING OR UNREADABLE"},
      {"DATA04.DAT empty", [&] { kit::write_bytes(dir.path() / "DATA04.DAT", ""); },
       "RECORD 1 OF DATA04.DAT IS MISSING"},
      {"DATA02.DAT a pipe",
       [&] {
         // Opening a pipe for reading waits until someone writes to it. A server that simply
         // opened the file would hang here, and the request would come back with status 0.
         fs::remove(dir.path() / "DATA02.DAT");
         ASSERT_EQ(mkfifo((dir.path() / "DATA02.DAT").c_str(), 0644), 0);
       },
       "FILE DATA02.DAT IS MISSING OR UNREADABLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchDir keep;
    // Taken before the damage, as the files are put back from here after the case.
    fs::copy(dir.path(), keep.path(), fs::copy_options::recursive);
    c.damage();
    for (const char* t : {"/", "/members/7", "/teams"}) {
      const Answer a = served.get(t);
      if (c.what.starts_with("DATA02") && std::string(t) == "/teams") {
        EXPECT_EQ(a.status, 200) << t;  // the teams need no hours
        continue;
      }
      // The pipe in place of DATA02.DAT takes away only the hours. The first page still answers
      // 200 and carries the message, while the member's page, which shows hours, gives 503. Each
      // of the other cases gives 503 on all three pages.
      EXPECT_EQ(a.status, std::string(t) == "/" && c.what.starts_with("DATA02") ? 200 : 503) << t;
      EXPECT_NE(a.body.find(c.message), std::string::npos) << t;
    }
    for (const char* name : {"DATA01.DAT", "DATA02.DAT", "DATA04.DAT"}) {
      // remove_all, because the damaged thing may be a directory or a pipe, or may not be there at
      // all. The copy needs the name to be free.
      fs::remove_all(dir.path() / name);
      fs::copy(keep.path() / name, dir.path() / name);
    }
    EXPECT_EQ(served.get("/").status, 200) << "mended";
  }

  // Replaced by another department: the next request sees the new member, though
  // the pages asked before were kept (and a kept page is the page made anew).
  const Answer kept_list = served.get("/members"), kept_member = served.get("/members/8");
  EXPECT_EQ(served.get("/members").body, kept_list.body);
  EXPECT_EQ(served.get("/members/8").body, kept_member.body);
  // Makes its pages without keeping any, so equality here means the kept pages are what the files
  // would give now.
  PageMaker fresh(dir.path());
  EXPECT_EQ(fresh.get("/members").body, kept_list.body);
  EXPECT_EQ(fresh.get("/members/8").body, kept_member.body);
  web::ServerOptions anew;
  // Asks the same of a real server with keeping turned off, so the comparison also covers what the
  // server adds on the way.
  anew.keep_answers = false;
  Served made_anew(dir.path(), false, web::Date{1985, 3, 15}, anew);
  EXPECT_EQ(made_anew.get("/members").body, kept_list.body);
  EXPECT_EQ(made_anew.get("/members/8").body, kept_member.body);
  kit::Department other = hostile_department();
  other.members[1].name = "NEWCOMER, NORA";
  kit::write_department(dir.path(), other);
  EXPECT_NE(served.get("/members").body.find("NEWCOMER, NORA"), std::string::npos);
  EXPECT_NE(served.get("/members/8").body.find("NEWCOMER, NORA"), std::string::npos);
  // Written again, every file the same size as before.
  other.members[1].name = "NEWCOMER, NOLA";
  // The new name differs from the last in a single letter, so a size alone cannot tell the two
  // states apart.
  kit::write_department(dir.path(), other);
  EXPECT_NE(served.get("/members/8").body.find("NEWCOMER, NOLA"), std::string::npos);
}

TEST(ServeContent, DamagedMissingAndReplacedFiles) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "looked at");
    damaged_missing_and_replaced_files(watched);
  }
}

// ---------------------------------------------------------------------------
// The real command.

struct RunningServe {
  // Starts the real program with its output in a pipe and returns once it has printed its address
  // or ended. port stays 0 in the second case, and said then has what it printed.
  explicit RunningServe(const std::string& args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid = fork();
    if (pid == 0) {
      // Standard output and standard error go into the same pipe, so said has the warnings and the
      // address in the order they were written.
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      // The words of args, split at blanks, after "serve".
      std::vector<std::string> words = {command::trainrec_path(), "serve"};
      std::istringstream in(args);
      for (std::string w; in >> w;) words.push_back(w);
      // Filled only once words is complete. Adding to words could move its strings, and the
      // pointers kept here would then point nowhere.
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit leaves without flushing the output buffers copied from
      // the test process, which exit would write a second time.
      _exit(127);
    }
    // The parent must let go of its writing end. Otherwise the reads below would never see the end
    // of the output if the program died before printing an address.
    close(out[1]);
    // The address line, or the end of the output.
    FILE* f = fdopen(out[0], "r");
    char line[512];
    while (fgets(line, sizeof line, f)) {
      said += line;
      std::smatch m;
      const std::string l = line;
      // The host part allows no colon, so this finds an IPv4 address or a name, and the digits
      // between the colon and the slash are the port.
      if (std::regex_search(l, m, std::regex(R"(http://[^:]+:(\d+)/)"))) {
        port = static_cast<unsigned>(std::stoul(m[1]));
        break;
      }
    }
    // Kept open while the server runs. stop reads the rest from it, and closing it earlier would
    // leave the program writing into a pipe that nobody reads.
    output = f;
  }
  // Stops it with SIGTERM; its exit status.
  int stop() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program has ended by now, so the pipe has an end and this loop finishes with the last
    // words in said.
    char line[512];
    while (fgets(line, sizeof line, output)) said += line;
    fclose(output);
    pid = -1;
    // -1 when a signal ended the program, so a caller that expects 0 learns that it did not leave
    // on its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~RunningServe() {
    // stop sets pid to -1, so it does not run twice. The test for a positive pid matters for
    // another reason as well: kill with -1 signals every process the user may signal.
    if (pid > 0) stop();
  }
  Answer get(const std::string& target) const {
    return http_exchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost:" +
                                   std::to_string(port) + "\r\nConnection: close\r\n\r\n");
  }
  pid_t pid = -1;
  unsigned port = 0;
  std::string said;
  FILE* output = nullptr;
};

TEST(ServeCommand, ServesSaysWhereAndStopsOnSigterm) {
  Demo demo;
  // Three pages in two runs, each page ended by a form feed. The title and the page number tell
  // the runs apart: pages 1 and 2 are the check list, and PAGE 1 under another title begins the
  // second run.
  const std::string printout =
      "\r\n          CHECK LIST - MANUAL            03-15-85  PAGE    1\r\n\r\n  ONE\r\n\f\r\n"
      "\r\n          CHECK LIST - MANUAL            03-15-85  PAGE    2\r\n\r\n  TWO\r\n\f\r\n"
      "\r\n          SPECIAL TEAM ASSIGNMENTS       03-15-85  PAGE    1\r\n\r\n  THREE\r\n\f\r\n";
  kit::write_bytes(demo.dir() / "PRINTER.TXT", printout);
  const fs::path run_pdf = demo.dir() / "PRINTED-1985-03-15-0800.pdf";
  ASSERT_EQ(command::trainrec("pdf " + demo.dir().string() + " -o " + run_pdf.string()).status, 0);
  RunningServe serve(demo.dir().string() + " --port 0 --as-of 031585");
  ASSERT_NE(serve.port, 0u) << serve.said;
  // Compared as a whole, so nothing may come before the address line. On loopback, that includes
  // the warning that another host brings.
  EXPECT_EQ(serve.said, "serving " + demo.dir().string() + " at http://127.0.0.1:" +
                            std::to_string(serve.port) + "/ - Ctrl+C stops\n");
  EXPECT_NE(serve.get("/").body.find("as of 03/15/1985"), std::string::npos);

  // The printed runs, newest first, each as text and as a PDF.
  const std::string printed = serve.get("/printed").body;
  const std::size_t teams = printed.find("SPECIAL TEAM ASSIGNMENTS"),
                    manual = printed.find("CHECK LIST - MANUAL");
  ASSERT_NE(teams, std::string::npos) << printed;
  // Runs are listed newest first, so the run printed last stands above the one printed before it.
  EXPECT_LT(teams, manual);
  EXPECT_NE(printed.find("<td>1-2</td>"), std::string::npos);
  const Answer text = serve.get("/printed/1.txt");
  EXPECT_EQ(text.status, 200);
  // Run 1 is the older one, since the numbers count from the start of the printout. Its text has
  // both pages and nothing of the run after it.
  EXPECT_NE(text.body.find("---- page 2 ----"), std::string::npos);
  EXPECT_EQ(text.body.find("THREE"), std::string::npos);
  const Answer pdf = serve.get("/printed/2.pdf");
  EXPECT_EQ(pdf.status, 200);
  EXPECT_TRUE(pdf.body.starts_with("%PDF-"));
  // The printout has two runs, so 3 is one past the last.
  EXPECT_EQ(serve.get("/printed/3.pdf").status, 404);
  const Answer file = serve.get("/printed/files/1");
  EXPECT_EQ(file.body, command::read(run_pdf));
  EXPECT_EQ(file.header("content-disposition"),
            "attachment; filename=\"PRINTED-1985-03-15-0800.pdf\"");

  // A damaged file: what trainrec check says, and the server goes on.
  fs::resize_file(demo.dir() / "DATA02.DAT", fs::file_size(demo.dir() / "DATA02.DAT") - 7);
  // DATA02.DAT now ends 7 bytes early. The first page must still come, with the findings of the
  // check on it.
  const Answer damaged = serve.get("/");
  EXPECT_NE(damaged.body.find("trainrec check says:"), std::string::npos)
      << damaged.body.substr(0, 3000);
  EXPECT_NE(damaged.body.find("DATA02.DAT"), std::string::npos);
  EXPECT_EQ(serve.get("/style.css").status, 200);
  EXPECT_EQ(serve.stop(), 0);
  // Looked for after stop, because that is when the last words of the program are added to said.
  EXPECT_NE(serve.said.find("stopped"), std::string::npos);
}

TEST(ServeCommand, UsageAndAnotherHost) {
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // Status 2 is for a command line that cannot be right, such as a port above 65535 or February 29
  // in 1985. Status 1 is for one that reads well but names a directory that is not there.
  const std::vector<Case> cases = {
      {"--port x", 2, "--port takes a number"},
      {"--port 70000", 2, "--port takes a number"},
      {"--as-of 022985", 2, "--as-of takes a date"},
      {"--bogus", 2, "usage: trainrec serve"},
      {"/no/such/dir", 1, "no such directory"},
      {"--host evil.com", 2,
       "--host takes localhost or a numeric IPv4 or IPv6 address, not "
       "\"evil.com\"\nusage: trainrec serve"},
  };
  for (const Case& c : cases) {
    const command::Result r = command::trainrec("serve " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
  }
  Demo demo;
  RunningServe other(demo.dir().string() + " --port 0 --host 127.0.0.2");
  EXPECT_NE(other.said.find("warning: anyone who can reach 127.0.0.2 can read the department"),
            std::string::npos)
      << other.said;
  ASSERT_NE(other.port, 0u);
  const Answer a = http_exchange(other.port,
                                 "GET / HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(other.port) +
                                     "\r\nConnection: close\r\n\r\n",
                                 "127.0.0.2");
  EXPECT_EQ(a.status, 200);
  const Answer local =
      http_exchange(other.port, "GET / HTTP/1.1\r\nHost: 127.0.0.2:" + std::to_string(other.port) +
                                    "\r\nConnection: close\r\n\r\n");
  // 0 is the status of an Answer that never got a connection.
  EXPECT_EQ(local.status, 0) << "not listening on 127.0.0.1";
  EXPECT_EQ(other.stop(), 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Under load, on loopback, bounded in count and time.

namespace {

// Returns a connected, blocking socket that the caller must close, or -1. It comes back as soon as
// the kernel has made the connection, which may be before the server accepts it.
int connect_to(unsigned port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The number is in KiB. stol skips the blanks before it and stops at the unit after it.
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// Raises the soft limit as far as the hard limit allows and never lowers it. The result may be
// less than was wanted, so a test that cannot do with less has to look again. It holds for the
// whole process from then on.
void raise_file_limit(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// What a connection reads within the time: until the server closes it, or what
// came by then.
struct Read {
  std::string bytes;
  // Also true when the read failed, as it does when the server resets the connection. False means
  // that the time ran out or poll failed.
  bool closed = false;
};
Read read_for(int fd, std::chrono::milliseconds most) {
  Read r;
  // A fixed end on a clock that is never set back. The time left is worked out anew each round, so
  // a server sending a byte now and then cannot stretch the wait.
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return r;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return r;
    char buffer[16384];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      r.closed = true;
      return r;
    }
    r.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Counts only memory that no file stands behind. The pages of a file mapped into memory are left
// out, which resident_kib would count.
long private_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("RssAnon:")) return std::stol(line.substr(8));
  return 0;
}

TEST(ServeLoad, ThousandsOfConnectionsAtOnceAndPastTheLimitA503AtOnce) {
  raise_file_limit(12000);
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // Client and server are in one process, so each connection takes two descriptors: 4,000 of them
  // need 8,000, and the rest is room for files. With less than that the test could not tell a full
  // server from a full process.
  if (files.rlim_cur < 9000) GTEST_SKIP() << "open files limited to " << files.rlim_cur;
  Demo demo;
  web::ServerOptions options;
  options.head_seconds = 30;  // the idle ones stay for the test's time
  Served served(demo.dir(), false, web::Date{1985, 3, 15}, options);
  // Asked of the server instead of assumed, as the loop below has to stop exactly one short of it.
  const unsigned limit = served.server.connection_limit();
  EXPECT_GE(limit, 4000u);
  // Every place but one taken by a connection that sends nothing: a normal
  // request still has its answer.
  std::vector<int> idle;
  // Runs to limit - 1, so a limit of 4,000 gives 3,999 idle connections and one free place.
  for (unsigned i = 0; i + 1 < limit; ++i) {
    const int fd = connect_to(served.server.port());
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  // Uses the last free place and gives it back when the connection closes.
  EXPECT_EQ(served.get("/members/107").status, 200);
  // The place taken, and the connections past it told at once, never left
  // waiting unaccepted.
  idle.push_back(connect_to(served.server.port()));
  // Gives the server time to accept the connection just made. Until then the next one could still
  // get the place, and a 503 would not be due.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.server.port()) + "\r\n\r\n";
  for (int i = 0; i < 10; ++i) {
    const int fd = connect_to(served.server.port());
    ASSERT_GE(fd, 0);
    (void)!write(fd, request.data(), request.size());
    const Read r = read_for(fd, std::chrono::seconds(5));
    EXPECT_TRUE(r.bytes.starts_with("HTTP/1.1 503 ")) << r.bytes.substr(0, 40);
    // The request does not ask for the connection to be closed, so the closing is the server's own
    // doing.
    EXPECT_TRUE(r.closed);
    close(fd);
  }
  for (int fd : idle) close(fd);
  // The places come free again.
  int status = 0;
  // The server learns of the closed connections in its own time, so this asks up to 50 times, a
  // tenth of a second apart, instead of once.
  for (int i = 0; i < 50 && status != 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = served.get("/").status;
  }
  EXPECT_EQ(status, 200);
}

TEST(ServeLoad, SlowClientsGetNoMoreThanTheirDeadlineAndHoldUpNoOne) {
  raise_file_limit(4096);
  Demo demo;
  web::ServerOptions options;
  options.head_seconds = 2;
  Served served(demo.dir(), false, web::Date{1985, 3, 15}, options);
  // Far longer than the 20 bytes the thread below sends of it, so the head is never whole on any
  // of the slow connections.
  const std::string request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.server.port()) +
      "\r\nX-Slow: " + std::string(40, 'x') + "\r\n\r\n";
  std::vector<int> slow;
  for (int i = 0; i < 300; ++i) {
    const int fd = connect_to(served.server.port());
    ASSERT_GE(fd, 0);
    slow.push_back(fd);
  }
  // Five bytes a second from each, for longer than their deadline; a normal
  // request meanwhile.
  std::atomic<bool> dribbling{true};
  std::thread trickle([&] {
    // One byte to each every 200 milliseconds for at most 20 rounds makes about 4 seconds, twice
    // the deadline of 2. A server that started its clock again at each byte would not have closed
    // them by then.
    for (std::size_t b = 0; b < 20 && dribbling; ++b) {
      // Sending to a connection the server has closed would raise SIGPIPE and end the whole test
      // run. MSG_NOSIGNAL makes it a plain error, which is ignored.
      for (int fd : slow) (void)!send(fd, request.data() + b, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto start = std::chrono::steady_clock::now();
  const Answer a = served.get("/members/107");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(a.status, 200);
  EXPECT_LT(took, std::chrono::seconds(2)) << "while they dribble";  // make bench has the figure
  // Each is closed at its deadline, whatever it keeps sending, with nothing
  // answered to a head never whole.
  int closed = 0;
  // The wait of 4 seconds is for each, but the deadlines run side by side, so by the time the
  // first is closed the others are about to be.
  for (int fd : slow) {
    const Read r = read_for(fd, std::chrono::seconds(4));
    closed += r.closed && r.bytes.empty();
  }
  // The thread is stopped and joined before the sockets are closed. Otherwise it might send to a
  // descriptor number that had already been given to something else.
  dribbling = false;
  trickle.join();
  for (int fd : slow) close(fd);
  EXPECT_EQ(closed, 300);
}

TEST(ServeLoad, TimeWaitingForAnAnswerIsNotCountedAgainstTheClient) {
  // An answer made in two and a half seconds behind a timeout of one second.
  struct Later : web::Pending {
    // Calls back from a thread of its own, as the real work would. again is moved into that
    // thread, because the parameter is gone when this function returns.
    void when_ready(std::function<void()> again) override {
      std::thread([again = std::move(again)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        again();
      }).detach();
    }
  };
  // Declared before the server, whose handler refers to it, so it outlives the server. It counts
  // how often the handler is asked.
  std::atomic<int> asked{0};
  web::Server server;
  web::ServerOptions options;
  options.port = 0;
  // Both timeouts are 1 second and the answer takes 2.5, so the connection lives only if neither
  // clock runs while the server itself is the one being waited for.
  options.idle_seconds = 1;
  options.head_seconds = 1;
  std::string error;
  ASSERT_TRUE(server.start(
      options,
      [&](const web::Request&) {
        web::Response r;
        if (asked++ == 0)
          r.pending = std::make_shared<Later>();
        else
          r.body = std::string(100000, 'a');
        return r;
      },
      error))
      << error;
  const Answer a = http_exchange(
      server.port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                         "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body.size(), 100000u);
  // Once to be told to wait and once more after the callback, when the body is given. A third call
  // would mean the server asks without having been told to.
  EXPECT_EQ(asked, 2);
}

// TMPDIR pointed at dir, made, for as long as this lives.
class TemporaryDirectoryAt {
 public:
  // The environment belongs to the whole process, so this must be made before the server or any
  // thread that reads it, and must outlive them.
  explicit TemporaryDirectoryAt(const fs::path& dir) {
    fs::create_directories(dir);
    // Copied into a string, because the text getenv points to may change with the setenv that
    // follows.
    if (const char* was = getenv("TMPDIR")) before_ = was;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TemporaryDirectoryAt() {
    if (before_)
      setenv("TMPDIR", before_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // A copy would put the variable back a second time, possibly after something else had set it.
  TemporaryDirectoryAt(const TemporaryDirectoryAt&) = delete;
  TemporaryDirectoryAt& operator=(const TemporaryDirectoryAt&) = delete;

 private:
  // Empty when TMPDIR was not set at all, which the destructor has to tell from set to an empty
  // text: the first is unset again, the second set back.
  std::optional<std::string> before_;
};

TEST(ServeLoad, TwentyDownloadsAtOnceAreWholeFromOneFileInBoundedMemory) {
  kit::ScratchDir scratch;
  const fs::path dir = scratch.path() / "dept", tmp = scratch.path() / "tmp";
  ASSERT_EQ(command::trainrec("demo " + dir.string() + " --members 5000").status, 0);
  const TemporaryDirectoryAt temporaries(tmp);
  // The names in the department before the server has run. They are compared again at the end, to
  // show that serving leaves nothing there.
  const std::set<fs::path> department_before = [&] {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
  }();
  {
    raise_file_limit(4096);
    Served served(dir);
    const unsigned port = served.server.port();
    const std::string get =
        "GET /department.sqlite HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nConnection: close\r\n\r\n";
    // HEAD makes nothing: no length to tell yet.
    const Answer head = http_exchange(port, "HEAD" + get.substr(3));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), "");
    // The missing length and this count go together: the length is known only once the database
    // has been made, and a HEAD is no reason to make it.
    EXPECT_EQ(served.site.downloads_made(), 0);

    // Twelve that never read, and twenty that read whole, at once; each reader
    // keeps only a count and the first bytes, so memory is the server's.
    const long before = private_kib();
    std::vector<int> stalled;
    for (int i = 0; i < 12; ++i) {
      const int fd = connect_to(port);
      // A small receive buffer on clients that never read: the server soon cannot send them more
      // and has to hold their answers unfinished while it serves the readers.
      int small = 4096;
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      (void)!write(fd, get.data(), get.size());
      stalled.push_back(fd);
    }
    std::atomic<long> peak{before};
    std::atomic<bool> reading{true};
    std::thread watch([&] {
      while (reading) {
        // Looks every 20 milliseconds, and only this thread writes peak. Starting it at before
        // means the difference below cannot be negative.
        peak = std::max(peak.load(), private_kib());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    struct Got {
      std::string head, first;
      bool in_body = false;
      std::uint64_t body = 0;
    };
    // Sized once and not changed afterwards, since each reader thread holds a reference to its own
    // element.
    std::vector<Got> got(20);
    std::vector<std::thread> readers;
    for (Got& g : got)
      readers.emplace_back([&, &g = g] {
        const int fd = connect_to(port);
        timeval limit{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        (void)!write(fd, get.data(), get.size());
        std::string buffer(1 << 16, '\0');
        ssize_t n;
        while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
          std::string_view part(buffer.data(), static_cast<std::size_t>(n));
          // Until the blank line is found, whatever comes is added to head. The read that
          // completes the head usually brings body bytes with it. With the blank line at 300 and
          // 1,000 bytes so far, 1,000 - 300 - 4 = 696 of them are body.
          if (!g.in_body) {
            g.head += part;
            const std::size_t end = g.head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            g.in_body = true;
            g.first = g.head.substr(end + 4, 16);
            g.body = g.head.size() - end - 4;
            g.head.resize(end);
            continue;
          }
          // That first piece may have had fewer than 16 bytes of the body, so the start is filled
          // up from the reads after it.
          if (g.first.size() < 16) g.first += part.substr(0, 16 - g.first.size());
          g.body += part.size();
        }
        close(fd);
      });
    for (std::thread& t : readers) t.join();
    // Only after all the readers are done, so the peak covers the whole time they were being
    // served.
    reading = false;
    watch.join();
    for (const Got& g : got) {
      EXPECT_TRUE(g.head.starts_with("HTTP/1.1 200 ")) << g.head.substr(0, 40);
      const std::size_t at = g.head.find("Content-Length: ");
      ASSERT_NE(at, std::string::npos) << g.head;
      // The label with its colon and blank is 16 characters long, and stoull stops at the carriage
      // return.
      EXPECT_EQ(std::stoull(g.head.substr(at + 16)), g.body) << "cut short";
      // The length is given because the mark at the start of an SQLite file ends in a NUL, which a
      // plain literal would lose.
      EXPECT_EQ(g.first, std::string("SQLite format 3\0", 16));
    }
    // The size is what gives the memory bound its meaning. Above 8 MiB, a copy for each of the 20
    // readers would come to more than 160 MiB, while the bound below is 64.
    EXPECT_GT(got[0].body, 8u << 20);
#ifndef __SANITIZE_ADDRESS__  // whose quarantine keeps what is freed
    EXPECT_LT(peak - before, 64 * 1024) << "KiB more private memory at the peak";
#endif
    EXPECT_EQ(served.site.downloads_made(), 1) << "made once for all";

    // Whole as a database, and HEAD now tells its length.
    const Answer one = served.get("/department.sqlite");
    // Written beside the department and the temporary directory, not into either, since both are
    // checked for stray files further on.
    kit::write_bytes(scratch.path() / "got.sqlite", one.body);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((scratch.path() / "got.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // SQLite answers with the single row ok when it finds the file whole, and otherwise with what
    // it found.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    EXPECT_EQ(http_exchange(port, "HEAD" + get.substr(3)).header("content-length"),
              std::to_string(got[0].body));
    // Held open until now, so everything above was done with twelve unfinished downloads standing.
    for (int fd : stalled) close(fd);

    // A department file changed: made again.
    fs::last_write_time(dir / "DATA00.DAT",
                        fs::last_write_time(dir / "DATA00.DAT") + std::chrono::seconds(1));
    // Only the time of the file was moved, not what it holds. The size is therefore the same, and
    // the count on the next line is what shows that it was made again.
    EXPECT_EQ(served.get("/department.sqlite").body.size(), got[0].body);
    EXPECT_EQ(served.site.downloads_made(), 2);
    // The server's files are its own, unnamed, outside the department.
    EXPECT_TRUE(fs::is_empty(tmp));
  }
  // Asked again after the server is gone, as it could have left something behind while stopping.
  EXPECT_TRUE(fs::is_empty(tmp));
  std::set<fs::path> department_after;
  for (const auto& e : fs::directory_iterator(dir)) department_after.insert(e.path().filename());
  EXPECT_EQ(department_after, department_before);
}

// A list too large to keep in memory (the calendar of 2,000 members runs to 4 MB)
// is made once for a state of the files into a file of the server's own and sent
// from it, to GET and HEAD alike; a file changed, it is made again; a small list
// stays in memory.
TEST(ServeLoad, AListTooLargeToKeepInMemoryIsSentFromAFileMadeOnce) {
  kit::ScratchDir scratch;
  const fs::path dir = scratch.path() / "dept", tmp = scratch.path() / "tmp";
  ASSERT_EQ(command::trainrec("demo " + dir.string() + " --members 2000").status, 0);
  const TemporaryDirectoryAt temporaries(tmp);
  {
    web::Site site(web::SiteOptions{.dir = dir, .name = "dept", .as_of = {1985, 3, 15}});
    // Asks the site directly, without a socket, because the test needs the Response itself:
    // whether it has a file, and whether two answers share the same one.
    const auto ask = [&](const char* method, const char* target) {
      return site.respond(web::Request{.method = method, .target = target});
    };
    const web::Response first = ask("GET", "/due.ics");
    // An answer has its bytes in file or in body. The large list has a file and an empty body, the
    // small one at the end just the opposite.
    ASSERT_TRUE(first.file);
    EXPECT_TRUE(first.body.empty());
    EXPECT_GT(first.file->size(), 2u << 20);
    EXPECT_EQ(first.content_type, "text/calendar; charset=utf-8");
    EXPECT_TRUE(std::count(first.headers.begin(), first.headers.end(),
                           std::pair<std::string, std::string>("Content-Disposition",
                                                               "attachment; filename=\"due.ics\"")));
    const std::string bytes = served::settled([&] { return first; }).body;
    EXPECT_TRUE(bytes.starts_with("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(bytes.ends_with("END:VCALENDAR\r\n"));
    EXPECT_EQ(bytes.size(), first.file->size());

    // Compares the pointers, so it must be the same file object and not one with the same
    // contents. For the HEAD after it this means nothing was made either.
    EXPECT_EQ(ask("GET", "/due.ics").file, first.file) << "made once";
    EXPECT_EQ(ask("HEAD", "/due.ics").file, first.file);
    // Another query gives another order of the same entries, so it may not be answered from the
    // file kept for the first.
    const web::Response sorted = ask("GET", "/due.ics?sort=name");
    ASSERT_TRUE(sorted.file);
    EXPECT_NE(sorted.file, first.file) << "an address of its own";

    fs::last_write_time(dir / "DATA01.DAT",
                        fs::last_write_time(dir / "DATA01.DAT") + std::chrono::seconds(1));
    // The size must stay the same, since only the time of DATA01.DAT has moved, but the file
    // object has to be a new one.
    const web::Response changed = ask("GET", "/due.ics");
    ASSERT_TRUE(changed.file);
    EXPECT_NE(changed.file, first.file) << "made again for the files as they now stand";
    EXPECT_EQ(changed.file->size(), first.file->size());

    const web::Response small = ask("GET", "/teams.csv");
    EXPECT_FALSE(small.file);
    EXPECT_FALSE(small.body.empty());
    EXPECT_TRUE(fs::is_empty(tmp)) << "the server's files are unnamed";
  }
}

// Requests at once for a page not yet made: the department is taken once and the
// page made once, the others waiting for it (each making its own, eight first
// requests for the calendar of 32,767 members took a gigabyte).
TEST(ServeLoad, RequestsAtOnceTakeTheDepartmentAndMakeThePageOnce) {
  kit::ScratchDir scratch;
  const fs::path dir = scratch.path() / "dept", tmp = scratch.path() / "tmp";
  ASSERT_EQ(command::trainrec("demo " + dir.string() + " --members 2000").status, 0);
  const TemporaryDirectoryAt temporaries(tmp);
  {
    web::Site site(web::SiteOptions{.dir = dir, .name = "dept", .as_of = {1985, 3, 15}});
    std::vector<std::shared_ptr<const web::FileBody>> files(8);
    std::atomic<int> ready{0};
    std::vector<std::thread> askers;
    for (auto& file : files)
      askers.emplace_back([&, &file = file] {
        // Each thread says it is there and then waits for all eight, so the requests really do
        // meet. Started one by one, the first could be done before the last had asked.
        ++ready;
        while (ready < 8) std::this_thread::yield();
        web::Response r;
        // Does what the server does with an answer that is not ready: leaves word to be called,
        // waits, and asks again from the start until there is an answer.
        do {
          r = site.respond(web::Request{.method = "GET", .target = "/due.ics"});
          if (r.pending) {
            // A new promise for each round, since one can be fulfilled only once. The callback
            // refers to it, so the thread waits here before it goes out of scope.
            std::promise<void> asked_again;
            r.pending->when_ready([&] { asked_again.set_value(); });
            asked_again.get_future().wait();
          }
        } while (r.pending);
        file = r.file;
      });
    for (std::thread& t : askers) t.join();
    // The eight requests share one reading of the department, and the loop after it checks that
    // they share one file as well.
    EXPECT_EQ(site.snapshots_taken(), 1);
    for (const auto& file : files) {
      ASSERT_TRUE(file);
      EXPECT_EQ(file, files[0]) << "one calendar made for all";
    }
  }
}

// The database a server killed outright left in the temporary directory while it
// made it goes with the start of a later server once it is a day old; nothing of
// anyone else's there goes, whatever it is called.
TEST(ServeLoad, AGoneServersTemporaryGoesAndNothingElse) {
  kit::ScratchDir scratch;
  const fs::path tmp = scratch.path() / "tmp";
  const TemporaryDirectoryAt temporaries(tmp);
  const std::vector<leftovers::Planted> table = leftovers::beside("trainrec-serve");
  {
    // The order matters: the files are planted first, then Downloads is made, and only then is the
    // directory looked at. live is held until the block ends, past that check.
    auto live = leftovers::plant(tmp, table);
    // Nothing is asked of it. Making it is what clears the directory, as the start of a server
    // would.
    web::Downloads downloads(scratch.path() / "dept");
    leftovers::expect_swept(tmp, table);
  }
}

// Downloads of many keys (every run of a printout of a run a page): a few dozen
// kept, the one asked for longest ago let go first and made again when asked.
TEST(ServeLoad, DownloadsOfManyKeysHoldFewFiles) {
  kit::ScratchDir scratch;
  // Counts the entries of the process's own descriptor directory. The descriptor used for looking
  // is counted too, but it is in both counts and drops out of the difference.
  const auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const long before = descriptors();
  web::Downloads downloads(scratch.path());
  // The key is made from n and the maker writes n as the whole content, so an answer taken from
  // the wrong file shows at once. The maker returns std::nullopt once the file is written.
  const auto ask = [&](int n) {
    return served::settled([&] {
      return downloads.answer(web::Request{.method = "GET", .target = "/printed/1.txt"},
                              "run " + std::to_string(n), {}, web::Response{}, false,
                              [n](const web::Making& into) -> std::optional<web::Response> {
                                EXPECT_EQ(platform::write_all(into.fd, std::to_string(n)), 0);
                                return std::nullopt;
                              });
    });
  };
  for (int n = 0; n < 200; ++n) ASSERT_EQ(ask(n).body, std::to_string(n));
  EXPECT_EQ(downloads.made(), 200);
  EXPECT_LT(descriptors() - before, 40) << "descriptors held by 200 downloads";
  // 170 has 29 newer keys after it and is still kept, so nothing is made. Asking for it also makes
  // it the latest used, ahead of 199.
  EXPECT_EQ(ask(170).body, "170");
  EXPECT_EQ(downloads.made(), 200) << "170 kept";
  // 31 new keys. The latest are now 230 down to 200, then 170 as the 32nd and 199 as the 33rd.
  // That 170 is still there and 199 is not puts the number kept at exactly 32, so a change to that
  // number has to change these figures too.
  for (int n = 200; n < 231; ++n) ask(n);
  EXPECT_EQ(downloads.made(), 231);
  ask(170);
  EXPECT_EQ(downloads.made(), 231) << "170, asked since, kept before those asked before it";
  ask(199);
  EXPECT_EQ(downloads.made(), 232) << "199 let go";
}

TEST(ServeLoad, AThousandConnectionsAreServedOrRefusedInBoundedMemory) {
  Demo demo;
  Served served(demo.dir());
  raise_file_limit(4096);
  const std::string request =
      "GET /members?q=smi HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.server.port()) +
      "\r\nConnection: close\r\n\r\n";
  // Has the department read once before the memory is measured, so that its cost is not counted as
  // growth under load.
  EXPECT_EQ(served.get("/").status, 200);
  const long before = resident_kib();
  std::vector<int> fds;
  for (int i = 0; i < 1000; ++i) {
    const int fd = connect_to(served.server.port());
    if (fd < 0) continue;  // refused at the door: counted below
    (void)!write(fd, request.data(), request.size());
    fds.push_back(fd);
  }
  // Every connection ends within the time: an answer, or closed unanswered.
  int answered = 0, closed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // got and done go by the same index as fds, and left counts the entries of done that are still
  // false.
  std::vector<std::string> got(fds.size());
  std::vector<bool> done(fds.size(), false);
  std::size_t left = fds.size();
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    // Built anew each round from the connections still open. which leads from a place in this
    // shorter list back to the index in fds.
    std::vector<pollfd> polled;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (!done[i]) {
        polled.push_back({fds[i], POLLIN, 0});
        which.push_back(i);
      }
    // Waits a second at most, so the deadline in the loop's condition is looked at even when
    // nothing arrives.
    if (poll(polled.data(), polled.size(), 1000) <= 0) continue;
    for (std::size_t k = 0; k < polled.size(); ++k) {
      // Any event counts, a hang-up or an error included. The read after it then returns 0 or
      // less, and the connection is counted as ended.
      if (!polled[k].revents) continue;
      const std::size_t i = which[k];
      char buffer[16384];
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        got[i].append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      done[i] = true;
      --left;
      (got[i].starts_with("HTTP/1.1 200") ? answered : closed) += 1;
    }
  }
  for (int fd : fds) close(fd);
  EXPECT_EQ(left, 0u) << "connections still open after a minute";
  // Each of the 1,000 attempts must end up in one of the three counts. If 990 connected, answered
  // and closed have to add up to 990 and the other 10 were refused. An answer that is not a 200 is
  // counted as closed.
  EXPECT_EQ(answered + closed + (1000 - static_cast<int>(fds.size())), 1000);
  EXPECT_GT(answered, 0);
  // The process also has the client's side in it, with the answers in got, so the 64 MiB cover
  // both ends of all the connections.
  EXPECT_LT(resident_kib() - before, 64 * 1024) << "KiB more resident";
  EXPECT_EQ(served.get("/").status, 200) << "the server goes on";
  std::cout << "1000 connections: " << answered << " answered, " << closed << " closed, "
            << 1000 - fds.size() << " refused\n";
}

}  // namespace
