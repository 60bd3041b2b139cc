// libmicrohttpd behind web::Server: one daemon an address, each with a pool of
// threads over epoll, a cap on connections and on the memory and idle time of
// each. The request's target is taken as sent (the URI log callback), so that the
// site decodes it itself and a decoded "/" or NUL never passes unseen.
#include "tools/web/http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "tools/web/request.h"

namespace web {

namespace {

struct RequestState {
  std::string target;
  bool checked = false;  // the head passed the checks; the answer comes at the end
  bool refused = false;  // answered at once, the connection closed after it
};

struct HeaderCount {
  std::size_t bytes = 0;
  bool body = false;
  bool transfer_encoding = false;
};

MHD_Result count_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* count = static_cast<HeaderCount*>(cls);
  count->bytes += std::strlen(key) + (value ? std::strlen(value) : 0);
  if (strcasecmp(key, "Transfer-Encoding") == 0) count->transfer_encoding = true;
  if (strcasecmp(key, "Content-Length") == 0 && value && std::strtoull(value, nullptr, 10) > 0)
    count->body = true;
  return MHD_YES;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& standard_headers() {
  static const std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Security-Policy",
       "default-src 'none'; style-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
       "base-uri 'none'; form-action 'self'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Cache-Control", "no-store"},
  };
  return headers;
}

struct Server::State {
  Handler handler;
  std::vector<MHD_Daemon*> daemons;
  std::vector<std::string> addresses;
  std::vector<std::string> hosts;  // the Host values of the address served
  unsigned port = 0;

  static void* on_uri(void*, const char* uri, MHD_Connection*) {
    auto* r = new RequestState;
    r->target = uri ? uri : "";
    return r;
  }

  static void on_completed(void*, MHD_Connection*, void** request, MHD_RequestTerminationCode) {
    delete static_cast<RequestState*>(*request);
    *request = nullptr;
  }

  static MHD_Result send(MHD_Connection* connection, const Response& answer) {
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.content_type.c_str());
    for (const auto& [name, value] : standard_headers())
      MHD_add_response_header(response, name.c_str(), value.c_str());
    for (const auto& [name, value] : answer.headers)
      MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
  }

  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char*,
                               const char* method, const char*, const char*, size_t* upload_size,
                               void** request) {
    auto* self = static_cast<State*>(cls);
    auto* r = static_cast<RequestState*>(*request);
    if (!r) return MHD_NO;
    if (r->refused) {  // body bytes of a request already refused: dropped
      *upload_size = 0;
      return MHD_YES;
    }
    if (r->checked) {
      // An answer queued before the end of the request closes the connection, so a
      // page waits for this last call, which keeps it open for the next request.
      *upload_size = 0;
      const std::string method_text = method ? method : "";
      return send(connection, self->handler(Request{method_text, r->target}));
    }
    HeaderCount count;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, count_header, &count);
    RequestHead head{.method = method ? method : "",
                     .target = r->target,
                     .host = std::nullopt,
                     .header_bytes = count.bytes,
                     .has_body = count.body || *upload_size > 0,
                     .has_transfer_encoding = count.transfer_encoding};
    if (const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host"))
      head.host = host;
    if (std::optional<Refusal> refused = refusal(head, self->hosts)) {
      Response answer{.status = refused->status,
                      .content_type = "text/plain; charset=utf-8",
                      .body = refused->reason + "\n",
                      .headers = {{"Connection", "close"}}};
      if (refused->status == 405) answer.headers.emplace_back("Allow", "GET, HEAD");
      *upload_size = 0;
      r->refused = true;
      return send(connection, answer);
    }
    r->checked = true;
    return MHD_YES;
  }
};

Server::Server() : state_(std::make_unique<State>()) {}
Server::~Server() { stop(); }

namespace {

// The socket address of a numeric address and port; false when it is neither
// IPv4 nor IPv6.
bool socket_address(const std::string& address, unsigned port, sockaddr_storage& out, bool& v6) {
  std::memset(&out, 0, sizeof out);
  auto* v4addr = reinterpret_cast<sockaddr_in*>(&out);
  if (inet_pton(AF_INET, address.c_str(), &v4addr->sin_addr) == 1) {
    v4addr->sin_family = AF_INET;
    v4addr->sin_port = htons(static_cast<uint16_t>(port));
    v6 = false;
    return true;
  }
  auto* v6addr = reinterpret_cast<sockaddr_in6*>(&out);
  if (inet_pton(AF_INET6, address.c_str(), &v6addr->sin6_addr) == 1) {
    v6addr->sin6_family = AF_INET6;
    v6addr->sin6_port = htons(static_cast<uint16_t>(port));
    v6 = true;
    return true;
  }
  return false;
}

}  // namespace

bool Server::start(const ServerOptions& options, Handler handler, std::string& error) {
  State& s = *state_;
  s.handler = std::move(handler);
  const bool loopback = options.address == "127.0.0.1" || options.address == "localhost";
  std::vector<std::string> wanted = {loopback ? "127.0.0.1" : options.address};
  if (loopback) wanted.push_back("::1");
  unsigned port = options.port;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    sockaddr_storage address;
    bool v6 = false;
    if (!socket_address(wanted[i], port, address, v6)) {
      error = "not a numeric IPv4 or IPv6 address: " + wanted[i];
      return false;
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (v6) flags |= MHD_USE_IPv6;
    MHD_Daemon* d = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &State::on_request, &s, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, options.threads,
        MHD_OPTION_CONNECTION_LIMIT, options.connections, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(options.memory_per_connection), MHD_OPTION_CONNECTION_TIMEOUT,
        options.idle_seconds, MHD_OPTION_URI_LOG_CALLBACK, &State::on_uri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &State::on_completed, nullptr, MHD_OPTION_LISTEN_BACKLOG_SIZE,
        1024u, MHD_OPTION_END);
    if (!d) {
      // The loopback of IPv6 may be missing on a machine: IPv4 alone serves.
      if (i > 0) continue;
      error = "cannot listen on " + wanted[i] + " port " + std::to_string(port) + ": " +
              std::strerror(errno);
      return false;
    }
    if (i == 0) {
      const MHD_DaemonInfo* info = MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT);
      port = info ? info->port : port;
    }
    s.daemons.push_back(d);
    s.addresses.push_back(wanted[i]);
  }
  s.port = port;
  s.hosts = host_names(options.address, port);
  return true;
}

unsigned Server::port() const { return state_->port; }
const std::vector<std::string>& Server::addresses() const { return state_->addresses; }

void Server::stop() {
  for (MHD_Daemon* d : state_->daemons) MHD_stop_daemon(d);
  state_->daemons.clear();
}

}  // namespace web
