// The department's web view: one router over one function a page. Each page is
// made from the department's files as they stand at the request; nothing in a
// URL names a file: members are found by ID, report runs by number, files by the
// list the site made itself.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/downloads.h"
#include "tools/web/http.h"
#include "tools/web/watch.h"

namespace web {

// A report run of the printout, as its outline names it.
struct PrintedRun {
  std::string title;                   // UTF-8
  long first_page = 0, last_page = 0;  // from 1, as trainrec pages numbers them
};
struct PrintedRuns {
  std::string error;             // why the printout cannot be read; empty when read
  std::vector<PrintedRun> runs;  // in the printout's order
};

// What the site takes from the commands beside it.
struct Helpers {
  // What trainrec check says of the department in a directory, a line a finding.
  std::function<std::vector<std::string>(const std::filesystem::path&)> check;
  // The report runs of DIR/PRINTER.TXT.
  std::function<PrintedRuns(const std::filesystem::path&)> printed_runs;
  // Pages first to last of DIR/PRINTER.TXT as text (as trainrec pages shows
  // them) or as a PDF, written to the descriptor; false, with the reason in
  // error, when they cannot be made.
  std::function<bool(const std::filesystem::path&, long first, long last, bool pdf, int fd,
                     std::string& error)>
      printed_pages;
};

struct SiteOptions {
  std::filesystem::path dir;
  std::string name;  // the department as the pages name it (the directory given)
  Date as_of;        // when the query names none
  bool include_private = false;
  // Kept answers known current through the kernel's word of changes to the
  // directory; false: by a look at each file at every request, the plain twin.
  bool watch = true;
};

class Site {
 public:
  Site(SiteOptions options, Helpers helpers);
  Response respond(const Request& request);
  // How many times the whole-department figures were taken.
  int snapshots_taken() const { return cache_.taken(); }
  // How many downloads were made.
  int downloads_made() const { return downloads_.made(); }

 private:
  SiteOptions options_;
  Helpers helpers_;
  SnapshotCache cache_;
  FilesCache files_;
  Downloads downloads_;
  ChangeWatch watch_;
  // Pages made from one state of the files, by address: dropped when the state
  // they were made of goes.
  class KeptPages {
   public:
    std::optional<Response> find(const std::shared_ptr<const void>& of, const std::string& target);
    void keep(const std::shared_ptr<const void>& of, const std::string& target,
              const Response& page);

   private:
    // At most so many bytes of pages, none over a quarter of them: the server's
    // memory stays bounded whatever is asked.
    static constexpr std::size_t MOST_BYTES = 8 << 20;
    std::size_t bytes_ = 0;
    std::mutex mutex_;
    std::shared_ptr<const void> of_;
    std::unordered_map<std::string, Response> pages_;
  };
  KeptPages department_pages_, member_pages_;
};

// The fields of a member's record that are private: left out of every page and
// download unless the site is given them.
const std::vector<std::string>& private_columns();

}  // namespace web
