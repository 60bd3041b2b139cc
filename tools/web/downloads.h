// The large answers of the web view (the department as SQLite, a report run's
// text or PDF, a PDF of a run of the suite): each made once for a state of the
// files it is made of, into a temporary file of the server's own in the system's
// temporary directory (never the department's), and sent from that file to every
// client that asks while the files stay as they are. One is made at a time, by a
// thread of its own; a request for a download being made waits for it without
// holding a worker. A file no longer current is let go at once (it has no name:
// its room is freed when its last answer is sent), and so is the one asked for
// longest ago past a few dozen kept, and every file when the server stops. HEAD
// never makes one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/http.h"

namespace web {

// The file a download is made into, open for writing at fd; named path while it
// is made when the maker asked for a name (SQLite opens a database by name),
// unnamed from its start otherwise.
struct Making {
  int fd = -1;
  std::string path;
};

// Writes a download into the file: nothing when it is made, or the answer to give
// instead (404, 503) while the files stay as they are.
using Make = std::function<std::optional<Response>(const Making&)>;

// What a download is made of: its files as they stood, each one's device, inode,
// size and time.
using Sources = std::vector<FileState>;
Sources file_states(const std::vector<std::filesystem::path>& files);

class Downloads {
 public:
  // Temporary files go to the system's temporary directory, or /tmp when that is
  // dir (the department's) or inside it.
  explicit Downloads(const std::filesystem::path& dir);
  ~Downloads();  // after the download being made, if any
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // The answer to a request for the download key made of sources: kind (its
  // status, type and headers) with the bytes of the file made for these sources;
  // to GET when there is none, a pending answer while it is made by make (named:
  // with a name while it is made); to HEAD, kind without a length.
  Response answer(const Request& request, const std::string& key, const Sources& sources,
                  const Response& kind, bool named, Make make);
  // A page too large to keep in memory (a list's twin at the most members runs to
  // tens of megabytes): made, its body is put into a file of the server's own and
  // kept for key while its sources stand, and the answer is sent from the file
  // (as it is when no file can be made). kept gives it again, nothing when there
  // is none current. It counts among the downloads kept.
  Response keep(const std::string& key, const Sources& sources, Response made);
  std::optional<Response> kept(const std::string& key, const Sources& sources);
  // How many downloads were made.
  int made() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The department in dir as an SQLite database (the export's), written into the
// file by its name.
Make department_database(std::filesystem::path dir, bool include_private);
// A file as it stands, copied.
Make copy_of(std::filesystem::path file);

}  // namespace web
