// What a request to the department's web view asks for, taken apart without
// touching the file system: the method and headers checked against the server's
// limits, the path cut into its parts and the query into its fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

// The limits of a request: longer gets 414 (the request line) or 431 (the headers).
inline constexpr std::size_t MOST_TARGET_BYTES = 2048;
inline constexpr std::size_t MOST_HEADER_BYTES = 8192;
inline constexpr std::size_t MOST_QUERY_FIELDS = 16;

// The head of a request as the server received it: the target as sent (origin
// form "/members?q=x" or absolute form "http://127.0.0.1:8085/members?q=x", still
// percent-encoded).
struct RequestHead {
  std::string method;
  std::string target;
  std::vector<std::string> hosts;  // the value of every Host header, in order
  std::size_t header_bytes = 0;    // names and values of every header
  bool has_body = false;           // a Content-Length above 0, or body bytes
  bool has_transfer_encoding = false;
  bool odd_header_name = false;  // a header name holding a blank or a control byte
  // Bytes of the request line and headers that reached no method, target, version,
  // name or value: hidden behind a NUL, or white space past the one blank due.
  std::size_t unread_bytes = 0;
};

// The status a request is refused with before any page is looked at, with the
// reason in a few words; nothing when it may go on. hosts are the Host values
// that name the address served (host_names); a target in absolute form names the
// host itself, and the Host header is then not looked at but for its count.
struct Refusal {
  int status = 0;
  std::string reason;
};
std::optional<Refusal> refusal(const RequestHead& head, const std::vector<std::string>& hosts);

// The Host values that name an address and port, each as canonical_host gives
// it: "127.0.0.1:8085", "localhost:8085" and "[::1]:8085" for loopback, or the
// address given.
std::vector<std::string> host_names(const std::string& address, unsigned port);

// A Host value (or the authority of a target) in one spelling for each address
// and port: the name in lower case, an IPv6 address as inet_ntop writes it
// ("[0:0:0:0:0:0:0:1]" is "[::1]", an IPv4 address mapped into IPv6 is the IPv4
// address), the port as a number (80 when none is given). Nothing when it is not
// a name or address with an optional port.
std::optional<std::string> canonical_host(std::string_view host);

// The target in origin form: as sent, or the path and query of the absolute form
// ("http://127.0.0.1:8085/members" gives "/members", "http://h:1" gives "/").
std::string origin_target(std::string_view target);

// A percent-encoded text decoded ("+" is a blank in a query); nothing when an
// escape is broken or decodes to a control byte (NUL among them).
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_blank);

// The path of a target cut into its segments, decoded: "/members/107" gives
// {"members", "107"}, "/" gives {}. Nothing for a path the site never serves: one
// that does not start with "/", holds an empty segment ("//"), a "." or ".."
// segment (also as %2e), a "\", a byte outside printable ASCII, or a broken escape.
std::optional<std::vector<std::string>> path_segments(std::string_view target);

// The fields of the query of a target ("?q=SMI&page=2"), decoded, in order; a
// field without "=" has an empty value. Nothing when an escape is broken, a field
// holds a control byte, or there are more than MOST_QUERY_FIELDS.
using Query = std::vector<std::pair<std::string, std::string>>;
std::optional<Query> query_fields(std::string_view target);

// The first value of name in a query, or empty.
std::string query_value(const Query& query, std::string_view name);

// A member's ID number (or a page or run number) in a path segment or field: one
// to five digits, 1 to 99999.
std::optional<int> id_number(std::string_view segment);

}  // namespace web
