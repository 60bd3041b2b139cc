// libmicrohttpd behind web::Server: one daemon an address, each with a pool of
// threads over epoll that move bytes, and workers of our own that make answers
// while their connection waits suspended. The request's target is taken as sent
// (the URI log callback), so that the site decodes it itself and a decoded "/"
// or NUL never passes unseen.
//
// What the library leaves to us: it stops accepting at its connection limit, so
// connections would wait unseen in the kernel's backlog; its limit is set as high
// as the open files allow and ours, below it, answers 503 at once. Its timeout
// counts from the last byte, so a client sending a byte now and then is never
// closed; a watch of our own gives the request line and headers a deadline from
// the connection's start (it tells us nothing of the first byte) or from the end
// of the answer before.
#include "tools/web/http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "tools/web/request.h"

namespace web {

void Awaited::when_ready(std::function<void()> again) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!done_) {
    waiting_.push_back(std::move(again));
    return;
  }
  lock.unlock();
  again();
}

void Awaited::finish() {
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    waiting.swap(waiting_);
  }
  for (const std::function<void()>& again : waiting) again();
}

FileBody::~FileBody() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A connection as the watch sees it: its socket and the deadline of the head of
// its next request.
struct Link {
  int fd = -1;
  std::atomic<long long> head_deadline{0};  // on the steady clock in ms; 0: none
  Link* prev = nullptr;
  Link* next = nullptr;
};

// An answer in the library's form, destroyed (its reference given back) when the
// last holder lets it go.
struct Made {
  explicit Made(MHD_Response* r, int s) : response(r), status(s) {}
  ~Made() { MHD_destroy_response(response); }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  MHD_Response* response;
  int status;
};

// One request from its line on.
struct RequestState {
  std::string target;           // as sent
  bool checked = false;         // the head passed the checks; the answer comes at the end
  bool refused = false;         // answered at once, the connection closed after it
  std::shared_ptr<Made> ready;  // made by a worker, queued when the connection is resumed
};

struct HeaderWalk {
  std::size_t bytes = 0;       // names and values
  std::size_t line_bytes = 0;  // each header as "Name: value" and CR LF
  std::vector<std::string> hosts;
  bool body = false;
  bool transfer_encoding = false;
  bool odd_name = false;
};

MHD_Result walk_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* walk = static_cast<HeaderWalk*>(cls);
  const std::size_t key_size = std::strlen(key), value_size = value ? std::strlen(value) : 0;
  walk->bytes += key_size + value_size;
  walk->line_bytes += key_size + 2 + value_size + 2;
  for (const char* c = key; *c; ++c)
    if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7f) walk->odd_name = true;
  if (strcasecmp(key, "Host") == 0) walk->hosts.emplace_back(value ? value : "");
  if (strcasecmp(key, "Transfer-Encoding") == 0) walk->transfer_encoding = true;
  if (strcasecmp(key, "Content-Length") == 0 && value && std::strtoull(value, nullptr, 10) > 0)
    walk->body = true;
  return MHD_YES;
}

ssize_t no_bytes(void*, uint64_t, char*, size_t) { return MHD_CONTENT_READER_END_OF_STREAM; }

MHD_Response* library_response(const Response& answer) {
  MHD_Response* response = nullptr;
  if (answer.file) {
    const int fd = fcntl(answer.file->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    response = MHD_create_response_from_fd_at_offset64(answer.file->size(), fd, 0);
    if (!response) ::close(fd);
  } else if (answer.length_unknown) {
    response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, no_bytes, nullptr, nullptr);
  } else {
    response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  }
  if (!response) return nullptr;
  MHD_add_response_header(response, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : standard_headers())
    MHD_add_response_header(response, name.c_str(), value.c_str());
  for (const auto& [name, value] : answer.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  return response;
}

std::shared_ptr<Made> made_of(const Response& answer) {
  MHD_Response* response = library_response(answer);
  return response ? std::make_shared<Made>(response, answer.status) : nullptr;
}

Response plain_answer(int status, const std::string& text) {
  return Response{.status = status,
                  .content_type = "text/plain; charset=utf-8",
                  .body = text + "\n",
                  .headers = {{"Connection", "close"}}};
}

// The answer past the connection limit, written into the socket as it is
// accepted, before the library has read or written a byte of it.
const std::string& busy_answer() {
  static const std::string bytes = [] {
    const std::string body = "the server is busy: try again in a moment\n";
    std::string head =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\nRetry-After: 1\r\n";
    for (const auto& [name, value] : standard_headers()) head += name + ": " + value + "\r\n";
    return head + "\r\n" + body;
  }();
  return bytes;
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
  ServerOptions options;
  Handler handler;
  std::vector<MHD_Daemon*> daemons;
  std::vector<std::string> addresses;
  std::vector<std::string> hosts;  // the Host values of the address served
  unsigned port = 0;
  unsigned limit = 0;  // connections served at once
  std::atomic<unsigned> live{0};

  // Every connection open, for the watch of the heads' deadlines.
  std::mutex links_mutex;
  Link* links = nullptr;
  std::thread watch;
  std::condition_variable watch_wake;
  bool watch_stop = false;

  // The answers kept, by target.
  struct Kept {
    std::shared_ptr<Made> made;
    std::shared_ptr<const Keep> keep;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t MOST_KEPT_BYTES = 16 << 20;  // none over a quarter of it
  std::shared_mutex kept_mutex;
  std::unordered_map<std::string, Kept> kept;
  std::size_t kept_bytes = 0;

  // The workers and what they have to do: a request whose connection is
  // suspended until its answer is made.
  struct Job {
    MHD_Connection* connection = nullptr;
    RequestState* request = nullptr;
    Request asked;
  };
  struct Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    std::unordered_set<std::shared_ptr<Job>> waiting;  // on a pending answer
    bool stopping = false;
  };
  std::shared_ptr<Workers> workers = std::make_shared<Workers>();
  std::vector<std::thread> worker_threads;

  // ---- connections

  static void on_connection(void* cls, MHD_Connection* connection, void** socket_context,
                            MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<State*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* link = new Link;
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      link->fd = info ? info->connect_fd : -1;
      *socket_context = link;
      if (self->live.fetch_add(1) + 1 > self->limit) {
        // Past the limit: told at once, and closed by the library as it sees the
        // socket shut.
        const std::string& busy = busy_answer();
        (void)!::send(link->fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(link->fd, SHUT_RDWR);
      } else {
        link->head_deadline = now_ms() + 1000LL * self->options.head_seconds;
      }
      std::lock_guard<std::mutex> lock(self->links_mutex);
      link->next = self->links;
      if (self->links) self->links->prev = link;
      self->links = link;
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      auto* link = static_cast<Link*>(*socket_context);
      if (!link) return;
      {
        // Before the library closes the socket: the watch never shuts a number
        // that another file has taken since.
        std::lock_guard<std::mutex> lock(self->links_mutex);
        if (link->prev) link->prev->next = link->next;
        if (link->next) link->next->prev = link->prev;
        if (self->links == link) self->links = link->next;
      }
      self->live.fetch_sub(1);
      delete link;
      *socket_context = nullptr;
    }
  }

  static Link* link_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Link*>(info->socket_context) : nullptr;
  }

  // Shuts every connection whose head is late; the library then closes it.
  void watch_heads() {
    std::unique_lock<std::mutex> lock(links_mutex);
    while (!watch_stop) {
      watch_wake.wait_for(lock, std::chrono::milliseconds(200));
      const long long now = now_ms();
      for (Link* l = links; l; l = l->next) {
        const long long deadline = l->head_deadline.load(std::memory_order_relaxed);
        if (deadline != 0 && deadline <= now) {
          l->head_deadline = 0;
          ::shutdown(l->fd, SHUT_RDWR);
        }
      }
    }
  }

  // ---- requests

  static void* on_uri(void*, const char* uri, MHD_Connection*) {
    auto* r = new RequestState;
    r->target = uri ? uri : "";
    return r;
  }

  static void on_completed(void* cls, MHD_Connection* connection, void** request,
                           MHD_RequestTerminationCode) {
    auto* self = static_cast<State*>(cls);
    delete static_cast<RequestState*>(*request);
    *request = nullptr;
    // The next request of the connection has its own time for its head.
    if (Link* link = link_of(connection))
      link->head_deadline = now_ms() + 1000LL * self->options.head_seconds;
  }

  static MHD_Result queue(MHD_Connection* connection, const Made& made) {
    return MHD_queue_response(connection, static_cast<unsigned>(made.status), made.response);
  }

  static MHD_Result send_now(MHD_Connection* connection, const Response& answer) {
    const std::shared_ptr<Made> made = made_of(answer);
    return made ? queue(connection, *made) : MHD_NO;
  }

  // The checks of the head: what the library read of it, and what it did not.
  static RequestHead head_of(MHD_Connection* connection, const RequestState& r, const char* method,
                             const char* version, size_t upload_size) {
    HeaderWalk walk;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, walk_header, &walk);
    RequestHead head{.method = method ? method : "",
                     .target = r.target,
                     .hosts = std::move(walk.hosts),
                     .header_bytes = walk.bytes,
                     .has_body = walk.body || upload_size > 0,
                     .has_transfer_encoding = walk.transfer_encoding,
                     .odd_header_name = walk.odd_name,
                     .unread_bytes = 0};
    // The head as a client writes it, one blank between the parts of the line and
    // after each colon, CR LF at each end, against the bytes the library took:
    // more were sent than reached us when a NUL cut a text short.
    const std::size_t written = head.method.size() + 1 + r.target.size() + 1 +
                                std::strlen(version ? version : "") + 2 + walk.line_bytes + 2;
    const MHD_ConnectionInfo* size =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size && size->header_size > written) head.unread_bytes = size->header_size - written;
    return head;
  }

  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char*,
                               const char* method, const char* version, const char*,
                               size_t* upload_size, void** request) {
    auto* self = static_cast<State*>(cls);
    auto* r = static_cast<RequestState*>(*request);
    if (!r) return MHD_NO;
    if (r->refused) {  // body bytes of a request already refused: dropped
      *upload_size = 0;
      return MHD_YES;
    }
    if (r->ready) {  // made by a worker
      const MHD_Result queued = queue(connection, *r->ready);
      r->ready.reset();
      return queued;
    }
    if (!r->checked) {
      if (Link* link = link_of(connection)) link->head_deadline = 0;
      const RequestHead head = head_of(connection, *r, method, version, *upload_size);
      if (std::optional<Refusal> refused = refusal(head, self->hosts)) {
        Response answer = plain_answer(refused->status, refused->reason);
        if (refused->status == 405) answer.headers.emplace_back("Allow", "GET, HEAD");
        *upload_size = 0;
        r->refused = true;
        return send_now(connection, answer);
      }
      // An answer queued before the end of the request closes the connection, so
      // the answer waits for this last call, which keeps it open for the next.
      r->checked = true;
      return MHD_YES;
    }
    *upload_size = 0;
    std::string target = origin_target(r->target);
    if (self->options.keep_answers)
      if (std::optional<MHD_Result> queued = self->queue_kept(connection, target)) return *queued;
    auto job = std::make_shared<Job>();
    job->connection = connection;
    job->request = r;
    job->asked = Request{method ? method : "", std::move(target)};
    MHD_suspend_connection(connection);
    self->post(std::move(job));
    return MHD_YES;
  }

  // ---- the answers kept

  std::optional<MHD_Result> queue_kept(MHD_Connection* connection, const std::string& target) {
    {
      std::shared_lock<std::shared_mutex> lock(kept_mutex);
      const auto it = kept.find(target);
      if (it == kept.end()) return std::nullopt;
      if (it->second.keep->current()) return queue(connection, *it->second.made);
    }
    std::unique_lock<std::shared_mutex> lock(kept_mutex);
    const auto it = kept.find(target);
    if (it != kept.end() && !it->second.keep->current()) {
      kept_bytes -= it->second.bytes;
      kept.erase(it);
    }
    return std::nullopt;
  }

  void keep(const std::string& target, const Response& answer, const std::shared_ptr<Made>& made) {
    const std::size_t bytes = target.size() + answer.body.size();
    if (bytes > MOST_KEPT_BYTES / 4) return;
    std::unique_lock<std::shared_mutex> lock(kept_mutex);
    if (const auto it = kept.find(target); it != kept.end()) {
      kept_bytes -= it->second.bytes;
      kept.erase(it);
    }
    if (kept_bytes + bytes > MOST_KEPT_BYTES) {
      kept.clear();
      kept_bytes = 0;
    }
    kept.emplace(target, Kept{made, answer.keep, bytes});
    kept_bytes += bytes;
  }

  // ---- the workers

  void post(std::shared_ptr<Job> job) {
    std::lock_guard<std::mutex> lock(workers->mutex);
    workers->queue.push_back(std::move(job));
    workers->wake.notify_one();
  }

  void work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(workers->mutex);
        workers->wake.wait(lock, [&] { return workers->stopping || !workers->queue.empty(); });
        if (workers->stopping) return;
        job = std::move(workers->queue.front());
        workers->queue.pop_front();
      }
      Response answer = handler(job->asked);
      if (answer.pending) {
        {
          std::lock_guard<std::mutex> lock(workers->mutex);
          if (workers->stopping) {
            workers->queue.push_back(job);  // let go by stop
            continue;
          }
          workers->waiting.insert(job);
        }
        answer.pending->when_ready([weak = std::weak_ptr<Workers>(workers), job] {
          const std::shared_ptr<Workers> w = weak.lock();
          if (!w) return;
          std::lock_guard<std::mutex> lock(w->mutex);
          if (w->waiting.erase(job) == 0) return;
          w->queue.push_back(job);
          w->wake.notify_one();
        });
        continue;
      }
      std::shared_ptr<Made> made = made_of(answer);
      if (!made) made = made_of(plain_answer(500, "the answer cannot be made"));
      if (made && answer.keep && options.keep_answers) keep(job->asked.target, answer, made);
      resume(*job, std::move(made));
    }
  }

  static void resume(Job& job, std::shared_ptr<Made> made) {
    job.request->ready = std::move(made);
    MHD_resume_connection(job.connection);
  }

  void stop_workers() {
    std::vector<std::shared_ptr<Job>> left;
    {
      std::lock_guard<std::mutex> lock(workers->mutex);
      workers->stopping = true;
      workers->wake.notify_all();
    }
    for (std::thread& t : worker_threads) t.join();
    worker_threads.clear();
    {
      std::lock_guard<std::mutex> lock(workers->mutex);
      left.assign(workers->queue.begin(), workers->queue.end());
      left.insert(left.end(), workers->waiting.begin(), workers->waiting.end());
      workers->queue.clear();
      workers->waiting.clear();
    }
    for (const std::shared_ptr<Job>& job : left)
      resume(*job, made_of(plain_answer(503, "the server is stopping")));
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

// The open files this process may have: the limit raised to the most allowed.
rlim_t open_files() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur;
}

}  // namespace

bool Server::start(const ServerOptions& options, Handler handler, std::string& error) {
  State& s = *state_;
  s.options = options;
  s.handler = std::move(handler);
  // Open files left for the library's connections: the rest serve the site's own
  // files, the epoll sets and the listening sockets. Ours stay below the
  // library's so that a connection past them is still accepted and refused.
  constexpr rlim_t FOR_FILES = 128, FOR_REFUSING = 256;
  const rlim_t files = std::min<rlim_t>(open_files(), 1u << 20);
  const rlim_t sockets = files > 2 * FOR_FILES ? files - FOR_FILES : files / 2;
  s.limit = static_cast<unsigned>(std::min<rlim_t>(
      options.connections, sockets > 2 * FOR_REFUSING ? sockets - FOR_REFUSING : sockets / 2));
  const auto library_limit = static_cast<unsigned>(sockets);

  const bool loopback = options.address == "127.0.0.1" || options.address == "localhost";
  std::vector<std::string> wanted = {loopback ? "127.0.0.1" : options.address};
  if (loopback) wanted.push_back("::1");
  unsigned port = options.port;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    sockaddr_storage address;
    bool v6 = false;
    if (!socket_address(wanted[i], port, address, v6)) {
      error = "not a numeric IPv4 or IPv6 address: " + wanted[i];
      stop();
      return false;
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (v6) flags |= MHD_USE_IPv6;
    MHD_Daemon* d = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &State::on_request, &s, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, options.threads,
        MHD_OPTION_CONNECTION_LIMIT, library_limit, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(options.memory_per_connection), MHD_OPTION_CONNECTION_TIMEOUT,
        options.idle_seconds, MHD_OPTION_URI_LOG_CALLBACK, &State::on_uri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &State::on_completed, &s, MHD_OPTION_NOTIFY_CONNECTION,
        &State::on_connection, &s, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u, MHD_OPTION_END);
    if (!d) {
      // The loopback of IPv6 may be missing on a machine: IPv4 alone serves.
      if (i > 0) continue;
      error = "cannot listen on " + wanted[i] + " port " + std::to_string(port) + ": " +
              std::strerror(errno);
      stop();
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
  s.watch_stop = false;
  s.watch = std::thread([&s] { s.watch_heads(); });
  for (unsigned i = 0; i < std::max(1u, options.workers); ++i)
    s.worker_threads.emplace_back([&s] { s.work(); });
  return true;
}

unsigned Server::port() const { return state_->port; }
const std::vector<std::string>& Server::addresses() const { return state_->addresses; }
unsigned Server::connection_limit() const { return state_->limit; }

void Server::stop() {
  State& s = *state_;
  s.stop_workers();
  {
    std::lock_guard<std::mutex> lock(s.links_mutex);
    s.watch_stop = true;
    s.watch_wake.notify_all();
  }
  if (s.watch.joinable()) s.watch.join();
  for (MHD_Daemon* d : s.daemons) MHD_stop_daemon(d);
  s.daemons.clear();
  std::unique_lock<std::shared_mutex> lock(s.kept_mutex);
  s.kept.clear();
  s.kept_bytes = 0;
}

}  // namespace web
