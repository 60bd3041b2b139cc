// The downloads made once for each state of their files, in files of the
// server's own.
#include "tools/web/downloads.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/temporaries.h"
#include "platform/write.h"
#include "tools/export/export.h"

namespace fs = std::filesystem;

namespace web {

Sources file_states(const std::vector<fs::path>& files) {
  Sources states;
  for (const fs::path& file : files) states.push_back(file_state(file));
  return states;
}

namespace {

using Clock = std::chrono::steady_clock;

// A failure of the server's own (no room for the file) is tried again after so
// long; one the maker gave stands while the files do.
constexpr auto TRY_AGAIN = std::chrono::seconds(5);

// What the server's temporaries are named by: trainrec-serve.trainrec-Xy12Ab.
constexpr std::string_view TEMPORARY_STEM = "trainrec-serve";

// At most so many downloads are kept, the one asked for longest ago let go first
// (made again when asked again): a client that asks for every run of a printout
// of a run a page holds no descriptor or room of the temporary directory for each.
constexpr std::size_t MOST_KEPT = 32;

// A download being made, and the requests waiting for it.
class Build : public Awaited {
 public:
  Build(std::string k, Sources s, bool n, Make m)
      : key(std::move(k)), sources(std::move(s)), named(n), make(std::move(m)) {}

  const std::string key;
  const Sources sources;
  const bool named;
  const Make make;
};

// What was made for a state of the files: the file, or the answer given instead.
struct Made {
  Sources sources;
  std::shared_ptr<const FileBody> file;
  std::optional<Response> instead;
  std::optional<Response> kind;  // a page kept: its status, type and headers
  std::optional<Clock::time_point> try_again;  // a failure of the server's own
  std::uint64_t asked = 0;                     // when last asked for, in asks
};

Response plain(int status, std::string text) {
  return Response{.status = status,
                  .content_type = "text/plain; charset=utf-8",
                  .body = std::move(text) + "\n",
                  .headers = {}};
}

fs::path temporary_directory(const fs::path& department) {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec || !tmp.is_absolute()) tmp = "/tmp";
  const fs::path a = fs::weakly_canonical(tmp, ec), d = fs::weakly_canonical(department, ec);
  const auto [end, _] = std::mismatch(d.begin(), d.end(), a.begin(), a.end());
  if (end == d.end()) tmp = "/tmp";  // the department's directory or one inside it
  return tmp;
}

}  // namespace

struct Downloads::State {
  fs::path directory;  // of the temporary files
  std::mutex mutex;
  std::condition_variable wake;
  std::map<std::string, Made> made;
  std::map<std::string, std::shared_ptr<Build>> building;  // the latest asked for each key
  std::deque<std::shared_ptr<Build>> queue;
  std::thread maker;
  bool stopping = false;
  int count = 0;
  std::uint64_t asks = 0;

  // Kept for its key, the download asked for longest ago let go past MOST_KEPT.
  void keep(const std::string& key, Made done) {
    done.asked = ++asks;
    made[key] = std::move(done);
    if (made.size() <= MOST_KEPT) return;
    auto oldest = made.begin();
    for (auto it = made.begin(); it != made.end(); ++it)
      if (it->second.asked < oldest->second.asked) oldest = it;
    made.erase(oldest);
  }

  void run() {
    for (;;) {
      std::shared_ptr<Build> build;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        build = std::move(queue.front());
        queue.pop_front();
        const auto it = building.find(build->key);
        if (it == building.end() || it->second != build) {  // asked again for newer files
          lock.unlock();
          build->finish();
          continue;
        }
      }
      Made done = make(*build);
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = building.find(build->key);
            it != building.end() && it->second == build) {
          building.erase(it);
          keep(build->key, std::move(done));
        }
        ++count;
      }
      build->finish();
    }
  }

  // The suite's temporary, locked while this server lives: one a server killed
  // outright left while it built a database goes with a later server's start.
  int temporary(std::string& name) const {
    name = (directory / platform::temporary_pattern(TEMPORARY_STEM)).string();
    return platform::make_temporary_file(name.data());
  }

  Made make(const Build& build) const {
    Made out{.sources = build.sources, .file = nullptr, .instead = std::nullopt, .kind = {},
             .try_again = {}};
    std::string name;
    const int fd = temporary(name);
    if (fd < 0) {
      out.instead = plain(503, "no temporary file can be made in " + directory.string() + ": " +
                                   std::strerror(errno));
      out.try_again = Clock::now() + TRY_AGAIN;
      return out;
    }
    if (!build.named) ::unlink(name.c_str());
    out.instead = build.make(Making{fd, build.named ? name : std::string()});
    if (build.named) ::unlink(name.c_str());
    struct stat st {};
    if (!out.instead && ::fstat(fd, &st) != 0) {
      out.instead =
          plain(503, std::string("the download cannot be read back: ") + std::strerror(errno));
      out.try_again = Clock::now() + TRY_AGAIN;
    }
    if (out.instead) {
      ::close(fd);
      return out;
    }
    out.file = std::make_shared<FileBody>(fd, static_cast<std::uint64_t>(st.st_size));
    return out;
  }
};

Downloads::Downloads(const fs::path& dir) : state_(std::make_shared<State>()) {
  state_->directory = temporary_directory(dir);
  platform::remove_leftovers(state_->directory.string(),
                             [](std::string_view stem) { return stem == TEMPORARY_STEM; });
}

Downloads::~Downloads() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
  }
  if (state_->maker.joinable()) state_->maker.join();
  // Requests still waiting are let go: the server asks again and finds nothing.
  for (const std::shared_ptr<Build>& b : state_->queue) b->finish();
  for (const auto& [key, b] : state_->building) b->finish();
}

Response Downloads::answer(const Request& request, const std::string& key, const Sources& sources,
                           const Response& kind, bool named, Make make) {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (const auto it = s.made.find(key); it != s.made.end()) {
    Made& m = it->second;
    m.asked = ++s.asks;
    const bool stale = m.sources != sources || (m.try_again && Clock::now() >= *m.try_again);
    if (!stale && m.instead) return *m.instead;
    if (!stale) {
      Response r = kind;
      r.file = m.file;
      return r;
    }
    s.made.erase(it);  // no longer current: let go
  }
  if (request.method == "HEAD") {
    Response r = kind;
    r.length_unknown = true;
    return r;
  }
  std::shared_ptr<Build>& build = s.building[key];
  if (!build || build->sources != sources) {
    build = std::make_shared<Build>(key, sources, named, std::move(make));
    s.queue.push_back(build);
    s.wake.notify_one();
    if (!s.maker.joinable()) s.maker = std::thread([&s] { s.run(); });
  }
  Response r;
  r.pending = build;
  return r;
}

Response Downloads::keep(const std::string& key, const Sources& sources, Response made) {
  State& s = *state_;
  std::string name;
  const int fd = s.temporary(name);
  if (fd < 0) return made;
  ::unlink(name.c_str());
  if (platform::write_all(fd, made.body) != 0) {
    ::close(fd);
    return made;
  }
  const auto size = static_cast<std::uint64_t>(made.body.size());
  made.body = std::string();  // its memory goes now, not when the answer is sent
  made.file = std::make_shared<FileBody>(fd, size);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.keep(key, Made{.sources = sources, .file = made.file, .instead = std::nullopt, .kind = made,
                   .try_again = {}});
  return made;
}

std::optional<Response> Downloads::kept(const std::string& key, const Sources& sources) {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.made.find(key);
  if (it == s.made.end() || !it->second.kind) return std::nullopt;
  if (it->second.sources != sources) {
    s.made.erase(it);  // no longer current: let go
    return std::nullopt;
  }
  it->second.asked = ++s.asks;
  return it->second.kind;
}

int Downloads::made() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->count;
}

Make department_database(fs::path dir, bool include_private) {
  return [dir = std::move(dir), include_private](const Making& into) -> std::optional<Response> {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(into.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      return plain(503, "the database cannot be made: " + why);
    }
    std::vector<std::string> skipped;
    std::string error;
    bool filled = exporter::fill(db, dir, skipped, error, include_private, &file_open_mutex());
    if (sqlite3_close(db) != SQLITE_OK && filled) {
      filled = false;
      error = "the database cannot be written";
    }
    if (!filled) return plain(503, error);
    return std::nullopt;
  };
}

Make copy_of(fs::path file) {
  return [file = std::move(file)](const Making& into) -> std::optional<Response> {
    // Not held up by a named pipe put in the file's place.
    const int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (from < 0 || ::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (from >= 0) ::close(from);
      return plain(503, file.filename().string() + " cannot be read");
    }
    std::string error;
    std::string buffer(1 << 16, '\0');
    for (;;) {
      const ssize_t n = ::read(from, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = std::strerror(errno);
      if (n <= 0) break;
      if (const int e = platform::write_all(
              into.fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        error = std::strerror(e);
        break;
      }
    }
    ::close(from);
    if (!error.empty()) return plain(503, file.filename().string() + " cannot be copied: " + error);
    return std::nullopt;
  };
}

}  // namespace web
