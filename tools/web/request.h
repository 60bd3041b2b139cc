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

// The head of a request as the server received it: the target as sent (path and
// query, still percent-encoded).
struct RequestHead {
  std::string method;
  std::string target;
  std::optional<std::string> host;
  std::size_t header_bytes = 0;  // names and values of every header
  bool has_body = false;         // a Content-Length above 0, or body bytes
  bool has_transfer_encoding = false;
};

// The status a request is refused with before any page is looked at, with the
// reason in a few words; nothing when it may go on. hosts are the Host values
// that name the address served.
struct Refusal {
  int status = 0;
  std::string reason;
};
std::optional<Refusal> refusal(const RequestHead& head, const std::vector<std::string>& hosts);

// The Host values a browser sends for an address and port: "127.0.0.1:8085" and
// "localhost:8085" for loopback, "[::1]:8085", or the address given.
std::vector<std::string> host_names(const std::string& address, unsigned port);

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
