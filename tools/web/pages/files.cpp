// The files the site serves whole: its style sheet and the department as SQLite
// (made once for each state of the department's files, in a file of its own).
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
  return download_answer(r, "department.sqlite", department_state(r.options.dir),
                         download_kind("application/vnd.sqlite3", "department.sqlite"), true,
                         department_database(r.options.dir, r.options.include_private));
}

}  // namespace web
