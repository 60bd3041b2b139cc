// The site: a request taken apart, its route found, what the route needs given
// to its page, and the page kept when the route keeps it.
#include "tools/web/site.h"

#include "tools/export/export.h"
#include "tools/web/request.h"
#include "tools/web/routes.h"

namespace web {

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
    : options_(std::move(options)), cache_(options_.dir), files_(options_.dir) {}

Response Site::respond(const Request& request) {
  Asked asked;
  if (std::optional<Response> refused = take_apart(request.target, options_.as_of, asked))
    return *refused;
  PageRequest page{.options = options_,
                   .asked = asked,
                   .number = 0,
                   .segment = {},
                   .snapshot = nullptr,
                   .files = nullptr,
                   .pdf_checks = nullptr};
  const Route* route = find_route(asked.segments, page.number, page.segment);
  if (!route) return plain(404, "no such page");
  std::shared_ptr<const void> of;  // what a kept page is made of
  if (route->needs == Needs::SNAPSHOT) of = page.snapshot = cache_.get();
  if (route->needs == Needs::FILES) of = page.files = files_.get();
  if (route->needs == Needs::PRINTOUT) page.pdf_checks = &pdf_checks_;
  if (route->keeping == Keeping::MADE_ANEW) return route->page(page);
  // The pages are kept, by their address, as long as the files they were made of
  // stay as they are: a page asked again is not made again.
  KeptPages& kept = route->needs == Needs::FILES ? member_pages_ : department_pages_;
  if (std::optional<Response> made = kept.find(of, request.target)) return *made;
  Response made = route->page(page);
  if (made.status == 200) kept.keep(of, request.target, made);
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
