// The web view's request: a target (path and query, as sent) and a Host, taken
// apart and answered over a small department. Whatever they hold, a path that
// passes names no file ("." and "..", a separator or a control byte never
// pass), a query field holds no control byte, a foreign Host is refused, and the
// answer is a page, a refusal or a download, never a crash, with no text of the
// files unescaped.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz.h"
#include "tools/kit/kit.h"
#include "tools/web/request.h"
#include "tools/web/site.h"

namespace {

std::filesystem::path department;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  std::atexit([] { std::filesystem::remove_all(dir); });
  department = dir;
  kit::Department d;
  kit::Member m;
  m.id = 7;
  m.name = "<script>x</script>";
  m.assignment = "A";
  kit::Member n;
  n.id = 12;
  n.name = "SMITH, ANN";
  n.assignment = "B";
  d.members = {m, n};
  kit::write_department(department, d);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = bytes.find('\n');
  const std::string target(bytes.substr(0, line_end));
  const std::string host(line_end == std::string_view::npos ? "" : bytes.substr(line_end + 1));

  if (const auto segments = web::path_segments(target)) {
    for (const std::string& s : *segments) {
      fuzz::require(!s.empty() && s != "." && s != "..",
                    "no empty, \".\" or \"..\" segment passes");
      for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        fuzz::require(b >= 32 && b <= 126 && c != '/' && c != '\\',
                      "a segment holds printable ASCII and no separator");
      }
    }
  }
  if (const auto query = web::query_fields(target)) {
    fuzz::require(query->size() <= web::MOST_QUERY_FIELDS, "a query has at most 16 fields");
    for (const auto& [name, value] : *query)
      for (char c : name + value) {
        const auto b = static_cast<unsigned char>(c);
        fuzz::require(b >= 32 && b != 127, "a query field holds no control byte");
      }
  }

  const std::vector<std::string> hosts = web::host_names("127.0.0.1", 8085);
  web::RequestHead head{.method = "GET",
                        .target = target,
                        .hosts = {host},
                        .header_bytes = host.size(),
                        .has_body = false,
                        .has_transfer_encoding = false,
                        .odd_header_name = false,
                        .unread_bytes = 0};
  const auto refused = web::refusal(head, hosts);
  // A Host is served in any of its spellings, and only then.
  const std::optional<std::string> spelled = web::canonical_host(host);
  const bool named = spelled && std::find(hosts.begin(), hosts.end(), *spelled) != hosts.end();
  if (!named && strncasecmp(target.c_str(), "http://", 7) != 0)
    fuzz::require(refused.has_value(), "a Host that is not the address served is refused");

  static web::Site site(web::SiteOptions{.dir = department,
                                         .name = "fuzz",
                                         .as_of = web::Date{1985, 3, 15},
                                         .include_private = false});
  const web::Response r = site.respond(web::Request{"GET", target});
  fuzz::require(r.status == 200 || r.status == 400 || r.status == 404 || r.status == 503,
                "a page, a refusal or a department that cannot be read");
  if (r.content_type.starts_with("text/html"))
    fuzz::require(r.body.find("<script") == std::string::npos, "no text of the files unescaped");
  return 0;
}
