// The department's web view: the route table (routes.h) over one function a page
// (pages/). Each page is made from the department's files as they stand at the
// request; nothing in a URL names a file: members are found by ID, report runs by
// number, files by the list the site made itself.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "tools/web/department.h"
#include "tools/web/downloads.h"
#include "tools/web/http.h"
#include "tools/web/pages/page.h"
#include "tools/web/printed.h"
#include "tools/web/watch.h"

namespace web {

class Site {
 public:
  explicit Site(SiteOptions options);
  Response respond(const Request& request);
  // How many times the whole-department figures were taken.
  int snapshots_taken() const { return cache_.taken(); }
  // How many downloads were made.
  int downloads_made() const { return downloads_.made(); }

 private:
  SiteOptions options_;
  SnapshotCache cache_;
  FilesCache files_;
  PdfChecks pdf_checks_;
  Downloads downloads_;
  ChangeWatch watch_;
  // Pages made from one state of the files, by address: dropped when the state
  // they were made of goes.
  class KeptPages {
   public:
    std::optional<Response> find(const std::shared_ptr<const void>& of, const std::string& target);
    void keep(const std::shared_ptr<const void>& of, const std::string& target,
              const Response& page);

    // At most so many bytes of pages, none over a quarter of them: the server's
    // memory stays bounded whatever is asked.
    static constexpr std::size_t MOST_BYTES = 8 << 20;

   private:
    std::size_t bytes_ = 0;
    std::mutex mutex_;
    std::shared_ptr<const void> of_;
    std::unordered_map<std::string, Response> pages_;
  };
  // The pages made of the snapshot, and those made of the files.
  KeptPages department_pages_, member_pages_;
  // The kept pages being made, by address: a request for one waits for it rather
  // than making it again beside it (the due list of the most members, made by
  // every worker at once, took a gigabyte).
  class PageMaking;
  std::mutex making_mutex_;
  std::unordered_map<std::string, std::shared_ptr<PageMaking>> making_;
};

// The fields of a member's record that are private: left out of every page and
// download unless the site is given them.
const std::vector<std::string>& private_columns();

}  // namespace web
