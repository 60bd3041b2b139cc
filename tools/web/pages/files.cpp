// The files the site serves whole: its style sheet and the department as SQLite.
#include <sqlite3.h>

#include <mutex>

#include "tools/export/export.h"
#include "tools/web/html.h"
#include "tools/web/pages/page.h"

namespace web {

Response style_sheet_file(const PageRequest&) {
  return Response{.status = 200,
                  .content_type = "text/css; charset=utf-8",
                  .body = std::string(style_sheet()),
                  .headers = {}};
}

Response database_file(const PageRequest& r) {
  exporter::Database db;
  std::vector<std::string> skipped;
  std::string error;
  {
    std::lock_guard<std::mutex> lock(file_open_mutex());
    if (!exporter::fill(db.handle(), r.options.dir, skipped, error, r.options.include_private))
      return plain(503, error);
  }
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db.handle(), "main", &size, 0);
  if (!data) return plain(503, "the database cannot be made");
  std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  return download(std::move(bytes), "application/vnd.sqlite3", "department.sqlite");
}

}  // namespace web
