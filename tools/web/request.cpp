// The request taken apart: limits, Host, path and query.
#include "tools/web/request.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace web {

namespace {

// Checks a request's head against the server's limits and host names, and cuts its target into
// path segments and query fields, with no state kept between calls. refusal compares the host a
// request names with the list that host_names builds; both sides go through canonical_host, so
// plain string equality is enough. path_segments and query_fields cut at the separators first and
// decode each piece afterwards, so an escaped separator cannot move a cut. path_segments needs a
// target in origin form, which origin_target gives.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool same_text_any_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

namespace {

constexpr std::string_view HTTP_SCHEME = "http://";

bool absolute_form(std::string_view target) {
  return target.size() >= HTTP_SCHEME.size() &&
         same_text_any_case(target.substr(0, HTTP_SCHEME.size()), HTTP_SCHEME);
}

// The authority of a target in absolute form: what stands between the scheme
// and the path or query.
std::string_view authority(std::string_view target) {
  // Only for a target that absolute_form accepts: substr throws when the target is shorter than
  // the scheme.
  const std::string_view rest = target.substr(HTTP_SCHEME.size());
  return rest.substr(0, rest.find_first_of("/?"));
}

}  // namespace

// The first check that fails decides the status, so the order matters for a request that breaks
// several rules.
std::optional<Refusal> refusal(const RequestHead& head, const std::vector<std::string>& hosts) {
  // What the checks below read must be all that was sent.
  if (head.unread_bytes > 0) return Refusal{400, "a NUL or stray white space in the request"};
  if (head.odd_header_name) return Refusal{400, "a blank or control byte in a header's name"};
  if (head.method != "GET" && head.method != "HEAD") return Refusal{405, "only GET and HEAD"};
  if (head.has_transfer_encoding) return Refusal{400, "a request with Transfer-Encoding"};
  if (head.has_body) return Refusal{400, "a request with a body"};
  if (head.target.size() > MOST_TARGET_BYTES) return Refusal{414, "the address is too long"};
  if (head.header_bytes > MOST_HEADER_BYTES) return Refusal{431, "the headers are too long"};
  if (head.hosts.size() > 1) return Refusal{400, "more than one Host header"};
  // A page of another site that the browser was made to send here (DNS
  // rebinding) names that site as the Host: it reads nothing.
  std::optional<std::string> host;
  if (absolute_form(head.target)) {
    host = canonical_host(authority(head.target));
    if (!host) return Refusal{400, "the address names no host"};
  } else if (!head.hosts.empty()) {
    host = canonical_host(head.hosts[0]);
  }
  // A missing Host, one that canonical_host cannot read and one not in the list all end here. The
  // port counts: "localhost" alone becomes "localhost:80", which a server on 8085 refuses.
  if (!host || std::find(hosts.begin(), hosts.end(), *host) == hosts.end())
    return Refusal{421, "this server does not serve that host"};
  return std::nullopt;
}

// Both branches leave the name in name and what follows it in rest, so the port is read in one
// place: "LOCALHOST:08085" gives "localhost" and ":08085", then "localhost:8085".
std::optional<std::string> canonical_host(std::string_view host) {
  std::string name;
  std::string_view rest;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string inside(host.substr(1, close - 1));
    in6_addr address{};
    if (inet_pton(AF_INET6, inside.c_str(), &address) != 1) return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
      inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);
      name = text;
    } else {
      inet_ntop(AF_INET6, &address, text, sizeof text);
      name = "[" + std::string(text) + "]";
    }
    rest = host.substr(close + 1);
  } else {
    const std::size_t colon = host.find(':');
    const std::string_view given = host.substr(0, colon);
    // An IPv6 address without brackets is refused: "::1" has nothing before its first colon, and
    // "fe80::1" fails below, as ":1" is no port number.
    if (given.empty()) return std::nullopt;
    for (char c : given) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return std::nullopt;
      name += lower(c);
    }
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
  }
  unsigned port = 80;
  if (!rest.empty()) {
    if (rest[0] != ':') return std::nullopt;
    const std::string_view digits = rest.substr(1);
    // Five digits stay below 100000, so the sum cannot overflow before the range check.
    if (digits.size() > 5) return std::nullopt;
    // A colon with no digits after it keeps the default: "h:" gives "h:80".
    if (!digits.empty()) {
      port = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<unsigned>(c - '0');
      }
      if (port > 65535) return std::nullopt;
    }
  }
  return name + ":" + std::to_string(port);
}

std::vector<std::string> host_names(const std::string& address, unsigned port) {
  const std::string p = ":" + std::to_string(port);
  // A colon in the address means IPv6, which needs brackets before the port can follow: "::1" with
  // 8085 becomes "[::1]:8085".
  const std::optional<std::string> given =
      canonical_host((address.find(':') != std::string::npos ? "[" + address + "]" : address) + p);
  if (address == "localhost" || (given && (*given == "127.0.0.1" + p || *given == "[::1]" + p)))
    return {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
  return {given.value_or(address + p)};
}

std::string origin_target(std::string_view target) {
  if (!absolute_form(target)) return std::string(target);
  const std::string_view rest = target.substr(HTTP_SCHEME.size());
  const std::size_t at = rest.find_first_of("/?");
  if (at == std::string_view::npos) return "/";
  return (rest[at] == '?' ? "/" : "") + std::string(rest.substr(at));
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_blank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both hex digits must lie inside the text: for "%2e" i + 2 is 2, below the size of 3, while
      // "%2" is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      // What an escape gives is not decoded again: "%252e" becomes "%2e", not ".".
      i += 2;
    } else if (c == '+' && plus_is_blank) {
      // Only a plus sent as such becomes a blank; "%2B" took the branch above and stays "+".
      c = ' ';
    }
    const auto byte = static_cast<unsigned char>(c);
    // Tested after decoding, so a raw control byte and an escaped one are both refused. Bytes from
    // 128 pass here; path_segments refuses them itself.
    if (byte < 32 || byte == 127) return std::nullopt;
    out += c;
  }
  return out;
}

std::optional<std::vector<std::string>> path_segments(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> segments;
  if (path == "/") return segments;
  std::size_t from = 1;
  for (;;) {
    // find gives npos for the last segment; min turns that into the end of the path, which ends
    // the loop below.
    const std::size_t end = std::min(path.find('/', from), path.size());
    std::optional<std::string> segment = percent_decode(path.substr(from, end - from), false);
    if (!segment || segment->empty() || *segment == "." || *segment == "..") return std::nullopt;
    for (char c : *segment) {
      const auto byte = static_cast<unsigned char>(c);
      // A "/" can only come from "%2F" here, as the path was cut at the plain ones. Refusing it
      // keeps each segment a single name.
      if (byte > 126 || c == '/' || c == '\\') return std::nullopt;
    }
    segments.push_back(std::move(*segment));
    if (end == path.size()) break;
    from = end + 1;
    if (from == path.size()) return std::nullopt;  // a path ending in "/"
  }
  return segments;
}

std::optional<Query> query_fields(std::string_view target) {
  Query fields;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return fields;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty fields are skipped before the count: "a=1&&b=2" has two fields.
    if (field.empty()) continue;
    // Tested before a field is added, so sixteen fields pass and a seventeenth refuses the whole
    // query.
    if (fields.size() == MOST_QUERY_FIELDS) return std::nullopt;
    // The first "=" divides the field: "a=b=c" is the name "a" with the value "b=c".
    const std::size_t eq = field.find('=');
    std::optional<std::string> name = percent_decode(field.substr(0, eq), true);
    std::optional<std::string> value =
        eq == std::string_view::npos ? std::string() : percent_decode(field.substr(eq + 1), true);
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

// A field that is absent and one with an empty value give the same result.
std::string query_value(const Query& query, std::string_view name) {
  for (const auto& [n, v] : query)
    if (n == name) return v;
  return {};
}

// Leading zeros are accepted: "007" gives 7. The limit of five digits also keeps the sum within an
// int.
std::optional<int> id_number(std::string_view segment) {
  if (segment.empty() || segment.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : segment) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

}  // namespace web
