// The site: a request taken apart, its route found, what the route needs given
// to its page, and the page kept when the route keeps it.
#include "tools/web/site.h"

#include <malloc.h>

#include <atomic>
#include <chrono>

#include "tools/export/export.h"
#include "tools/web/request.h"
#include "tools/web/routes.h"

namespace fs = std::filesystem;

namespace web {

namespace {

// A page kept while the files it was made of stay as they are: looked at file by
// file; or, with a watch of the directory, while the watch has told no change
// since the page was begun, and file by file all the same at most every
// LOOK_AGAIN (the kernel tells nothing of a change made from another machine to
// a directory it shares). /members/107 on 10,000 members: 31 -> 15.5 us of the
// server's processor a request.
class FilesKeep : public Keep {
 public:
  FilesKeep(fs::path dir, std::vector<FileState> state, ChangeWatch* watch, std::uint64_t changes)
      : dir_(std::move(dir)), state_(std::move(state)), watch_(watch), changes_(changes) {}
  bool current() const override {
    if (!watch_) return department_state(dir_) == state_;
    if (watch_->changes() != changes_) return false;
    const long long now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now - looked_.load(std::memory_order_relaxed) < LOOK_AGAIN) return true;
    looked_.store(now, std::memory_order_relaxed);
    return department_state(dir_) == state_;
  }

 private:
  // In the steady clock's ticks (ns).
  static constexpr long long LOOK_AGAIN = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
  fs::path dir_;
  std::vector<FileState> state_;
  ChangeWatch* watch_;
  std::uint64_t changes_;
  mutable std::atomic<long long> looked_{
      std::chrono::steady_clock::now().time_since_epoch().count()};
};

}  // namespace

// A kept page being made from one state of the files, and the requests waiting
// for it: asked again once it is made, they find it kept.
class Site::PageMaking : public Awaited {
 public:
  explicit PageMaking(std::shared_ptr<const void> of) : made_of(std::move(of)) {}
  const std::shared_ptr<const void> made_of;
};

const std::vector<std::string>& private_columns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c;
    for (const exporter::MemberColumn& m : exporter::member_columns())
      if (m.is_private) c.push_back(m.name);
    return c;
  }();
  return columns;
}

Site::Site(SiteOptions options)
    : options_(std::move(options)),
      cache_(options_.dir),
      files_(options_.dir),
      downloads_(options_.dir),
      watch_(options_.dir) {}

Response Site::respond(const Request& request) {
  // Before any file is looked at: a change from here on is a change to what the
  // page is made of.
  ChangeWatch* watch = watch_.watching() && options_.watch ? &watch_ : nullptr;
  const std::uint64_t changes = watch ? watch->changes() : 0;
  Asked asked;
  if (std::optional<Response> refused = take_apart(request.target, options_.as_of, asked))
    return *refused;
  PageRequest page{.options = options_,
                   .asked = asked,
                   .number = 0,
                   .segment = {},
                   .snapshot = nullptr,
                   .files = nullptr,
                   .pdf_checks = nullptr,
                   .downloads = &downloads_,
                   .method = request.method};
  const Route* route = find_route(asked.segments, page.number, page.segment);
  if (!route) return plain(404, "no such page");
  std::shared_ptr<const void> of;  // what a kept page is made of
  if (route->needs == Needs::SNAPSHOT) of = page.snapshot = cache_.get();
  if (route->needs == Needs::FILES) of = page.files = files_.get();
  if (route->needs == Needs::PRINTOUT) page.pdf_checks = &pdf_checks_;
  if (route->keeping == Keeping::MADE_ANEW || !of) return route->page(page);
  // The pages are kept, by their address, as long as the files they were made of
  // stay as they are: a page asked again is not made again.
  KeptPages& kept = route->needs == Needs::FILES ? member_pages_ : department_pages_;
  // And the server gives them again while the files stay as they were.
  const std::shared_ptr<const Keep> keep = std::make_shared<FilesKeep>(
      options_.dir, page.files ? page.files->state : page.snapshot->state, watch, changes);
  if (std::optional<Response> made = kept.find(of, request.target)) {
    made->keep = keep;
    return *made;
  }
  // One too large to keep in memory is kept in a file of the server's own, sent
  // from there (never held in memory for a client that reads slowly).
  const Sources& sources = page.files ? page.files->state : page.snapshot->state;
  const std::string key = "page " + request.target;
  if (std::optional<Response> filed = downloads_.kept(key, sources)) return *filed;
  const auto making = std::make_shared<PageMaking>(of);
  {
    std::lock_guard<std::mutex> lock(making_mutex_);
    std::shared_ptr<PageMaking>& now = making_[request.target];
    if (now && now->made_of == of) {
      Response wait;
      wait.pending = now;
      return wait;
    }
    now = making;
  }
  // Made or not (a page that throws), the requests waiting are asked again.
  struct Done {
    Site& site;
    const std::string& target;
    const std::shared_ptr<PageMaking>& making;
    ~Done() {
      {
        std::lock_guard<std::mutex> lock(site.making_mutex_);
        if (const auto it = site.making_.find(target);
            it != site.making_.end() && it->second == making)
          site.making_.erase(it);
      }
      making->finish();
    }
  } done{*this, request.target, making};
  Response made = route->page(page);
  if (made.status == 200 && !made.file && made.body.size() > KeptPages::MOST_BYTES / 4) {
    made = downloads_.keep(key, sources, std::move(made));
  } else if (made.status == 200) {
    kept.keep(of, request.target, made);
    made.keep = keep;
  }
  // What making the page took and let go (the list of what needs doing, a table's
  // cells, the text as it grew) goes back to the system, or the worker's heap
  // would keep it. A kept page is made once for a state of the files.
  ::malloc_trim(0);
  return made;
}

std::optional<Response> Site::KeptPages::find(const std::shared_ptr<const void>& of,
                                              const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (of_ != of) {
    pages_.clear();
    bytes_ = 0;
    of_ = of;
    return std::nullopt;
  }
  const auto it = pages_.find(target);
  if (it == pages_.end()) return std::nullopt;
  return it->second;
}

void Site::KeptPages::keep(const std::shared_ptr<const void>& of, const std::string& target,
                           const Response& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (of_ != of) return;
  const std::size_t size = target.size() + page.body.size();
  if (size > MOST_BYTES / 4) return;
  if (bytes_ + size > MOST_BYTES) {
    pages_.clear();
    bytes_ = 0;
  }
  if (pages_.emplace(target, page).second) bytes_ += size;
}

}  // namespace web
