// The HTTP server under the department's web view: libmicrohttpd, with its
// limits on connections, memory and time, behind one small class. Every request
// is checked (refusal) before the handler sees it, and every answer carries the
// headers that keep a browser from running, framing or sniffing anything.
//
// The server's own threads only move bytes: they answer at once from the answers
// kept, refuse, and send. Everything else (a page made, a download built) is done
// by workers while the connection waits suspended, so a slow page never holds up
// the connections beside it and time spent waiting for a worker never counts
// against a client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace web {

// The bytes of a large answer: a file of the server's own, open for reading,
// shared by every answer that sends it, closed when the last of them is sent.
class FileBody {
 public:
  FileBody(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileBody();
  FileBody(const FileBody&) = delete;
  FileBody& operator=(const FileBody&) = delete;
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

// Whether an answer made earlier is still the one to give: asked by the server's
// own threads at every request of a kept answer, so it must be quick.
class Keep {
 public:
  virtual ~Keep() = default;
  virtual bool current() const = 0;
};

// An answer still being made (a download being built): the worker goes on to
// other requests, and the request is asked again once the answer can be had.
class Pending {
 public:
  virtual ~Pending() = default;
  // Calls again once, from any thread, when the request may be asked again; at
  // once when it already may.
  virtual void when_ready(std::function<void()> again) = 0;
};

// An answer being made that requests wait for: ready once finish is called, the
// requests waiting asked again then, and those that come later at once.
class Awaited : public Pending {
 public:
  void when_ready(std::function<void()> again) override;
  void finish();

 private:
  std::mutex mutex_;
  bool done_ = false;
  std::vector<std::function<void()>> waiting_;
};

struct Response {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // added to the standard ones
  // In place of body: the bytes of a file, sent from it.
  std::shared_ptr<const FileBody> file{};
  // An answer to HEAD of a download not made: the headers without a length.
  bool length_unknown = false;
  // Set: the answer is not ready, and the rest is not looked at.
  std::shared_ptr<Pending> pending{};
  // Set: the same answer goes to every GET and HEAD of the same target for as long
  // as keep says it is current, made into the library's form once.
  std::shared_ptr<const Keep> keep{};
};

// A request that passed the checks: method GET or HEAD, and the target in origin
// form ("/members?q=SMI"), as sent.
struct Request {
  std::string method;
  std::string target;
};

using Handler = std::function<Response(const Request&)>;

struct ServerOptions {
  std::string address = "127.0.0.1";  // also ::1 when this is the loopback address
  unsigned port = 8085;               // 0: a free port
  // Served at once; more are answered 503 as they come. The limit of open files is
  // raised as far as the system allows, and this lowered to what it leaves.
  unsigned connections = 4096;
  unsigned memory_per_connection = 16 * 1024;  // for the request's line and headers
  // From a connection's start, or the end of its last answer, its next request
  // line and headers are whole within so many seconds, whatever the pace; and so
  // a connection that sends nothing is closed after them too.
  unsigned head_seconds = 5;
  // A connection that neither sends nor takes a byte for so long is closed (a
  // reader that has stopped reading).
  unsigned idle_seconds = 20;
  unsigned threads = 4;  // moving bytes
  unsigned workers = 4;  // making answers
  // Answers marked keep are reused (false: every answer is made anew, the plain
  // twin of keeping).
  bool keep_answers = true;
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
  // from the workers, several at once.
  bool start(const ServerOptions& options, Handler handler, std::string& error);
  // The port listened on (the one taken for port 0).
  unsigned port() const;
  // The addresses listened on, as "127.0.0.1" and "::1".
  const std::vector<std::string>& addresses() const;
  // How many connections are served at once (the option, or less when the limit
  // of open files is lower).
  unsigned connection_limit() const;
  // Stops listening, answers 503 to every request still waiting for a worker and
  // closes every connection.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace web
