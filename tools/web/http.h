// The HTTP server under the department's web view: libmicrohttpd, with its
// limits on connections, memory and time, behind one small class. Every request
// is checked (refusal) before the handler sees it, and every answer carries the
// headers that keep a browser from running, framing or sniffing anything.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace web {

struct Response {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // added to the standard ones
};

// A request that passed the checks: method GET or HEAD, and the target as sent.
struct Request {
  std::string method;
  std::string target;
};

using Handler = std::function<Response(const Request&)>;

struct ServerOptions {
  std::string address = "127.0.0.1";           // also ::1 when this is the loopback address
  unsigned port = 8085;                        // 0: a free port
  unsigned connections = 256;                  // at once; more are closed when accepted
  unsigned memory_per_connection = 32 * 1024;  // for the request's line and headers
  unsigned idle_seconds = 10;  // a connection that sends nothing for so long is closed
  unsigned threads = 4;
};

// The headers of every answer.
const std::vector<std::pair<std::string, std::string>>& standard_headers();

class Server {
 public:
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts listening; the reason in error when it cannot. The handler is called
  // from the server's threads, several at once.
  bool start(const ServerOptions& options, Handler handler, std::string& error);
  // The port listened on (the one taken for port 0).
  unsigned port() const;
  // The addresses listened on, as "127.0.0.1" and "::1".
  const std::vector<std::string>& addresses() const;
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace web
