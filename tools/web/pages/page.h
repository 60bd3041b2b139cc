// A page of the department's web view is one free function from what its route
// gives it (PageRequest) to the answer. This header declares every page and the
// answers the pages are made of; the route table (tools/web/routes.h) says which
// page answers which address and what it needs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/downloads.h"
#include "tools/web/http.h"
#include "tools/web/printed.h"
#include "tools/web/request.h"

namespace web {

struct SiteOptions {
  std::filesystem::path dir;
  std::string name;  // the department as the pages name it (the directory given)
  Date as_of;        // when the query names none
  bool include_private = false;
  // Kept answers known current through the kernel's word of changes to the
  // directory; false: by a look at each file at every request, the plain twin.
  bool watch = true;
};

// What one request asks, taken apart.
struct Asked {
  std::vector<std::string> segments;
  Query query;
  Date as_of;
  std::string notice;  // a field of the query that was not understood
  std::string path;
};

// The path and query of a target taken apart, the as-of date that of the query
// or as_of; the answer instead when the site never serves the path (404) or
// does not understand the query (400).
std::optional<Response> take_apart(std::string_view target, const Date& as_of, Asked& asked);

// What a page is made from: the site's options, the request, the part of the
// path its route's pattern leaves open, and what the route needs.
struct PageRequest {
  const SiteOptions& options;
  const Asked& asked;
  int number = 0;            // of "{n}" in the pattern: a member's ID, a run's number
  std::string_view segment;  // of "{n}" or "{*}", as the path has it
  std::shared_ptr<const Snapshot> snapshot;      // the whole department
  std::shared_ptr<const DepartmentFiles> files;  // the department's files, open
  PdfChecks* pdf_checks = nullptr;               // what the PDFs of the printout show
  Downloads* downloads = nullptr;                // where the large answers are made
  std::string_view method = "GET";               // or HEAD
};
using PageFunction = Response (*)(const PageRequest&);

// The answers of pages.
Response plain(int status, std::string text);
// The whole page around body, with the notice of a query field not understood
// and, when the as-of date is far past the department's newest date, a notice
// that says so and offers that date.
Response html_page(const PageRequest& r, std::string title, const std::string& body,
                   int status = 200);
// An attachment of the server's name.
Response download(std::string bytes, std::string type, std::string name);
// The status, type and headers of an attachment sent from a file of downloads.
Response download_kind(std::string type, std::string name);
// The answer of downloads to the request for the download key made of sources
// (Downloads::answer).
Response download_answer(const PageRequest& r, const std::string& key, const Sources& sources,
                         const Response& kind, bool named, Make make);
// What is wrong with a department that cannot be read, with what trainrec check
// says of it, in words; the server goes on.
std::string problem_html(const PageRequest& r, const std::string& problem);
Response unreadable(const PageRequest& r, const std::string& title, const std::string& problem);
// Damage the figures passed over, as the reports note it, with what trainrec
// check says.
std::string notes_html(const PageRequest& r, const Snapshot& s);

// The pages, each in pages/ beside this header, and each list's twins: the HTML
// page and its CSV and JSON over the same list.
Response overview_page(const PageRequest& r);      // overview.cpp
Response due_page(const PageRequest& r);           // due.cpp
Response due_csv(const PageRequest& r);            // due.cpp
Response due_json(const PageRequest& r);           // due.cpp
Response due_calendar(const PageRequest& r);       // due.cpp
Response members_page(const PageRequest& r);       // members.cpp
Response members_csv(const PageRequest& r);        // members.cpp
Response members_json(const PageRequest& r);       // members.cpp
Response member_page(const PageRequest& r);        // member.cpp
Response expirations_page(const PageRequest& r);   // expirations.cpp
Response expirations_csv(const PageRequest& r);    // expirations.cpp
Response expirations_json(const PageRequest& r);   // expirations.cpp
Response hours_page(const PageRequest& r);         // hours.cpp
Response shift_hours_page(const PageRequest& r);   // shift_hours.cpp
Response shift_hours_csv(const PageRequest& r);    // shift_hours.cpp
Response shift_hours_json(const PageRequest& r);   // shift_hours.cpp
Response member_hours_page(const PageRequest& r);  // member_hours.cpp
Response member_hours_csv(const PageRequest& r);   // member_hours.cpp
Response member_hours_json(const PageRequest& r);  // member_hours.cpp
Response teams_page(const PageRequest& r);         // teams.cpp
Response teams_csv(const PageRequest& r);          // teams.cpp
Response teams_json(const PageRequest& r);         // teams.cpp
Response printed_page(const PageRequest& r);       // printed.cpp
Response printed_csv(const PageRequest& r);        // printed.cpp
Response printed_json(const PageRequest& r);       // printed.cpp
Response printed_run_text(const PageRequest& r);   // printed.cpp
Response printed_run_pdf(const PageRequest& r);    // printed.cpp
Response printed_file(const PageRequest& r);       // printed.cpp
Response style_sheet_file(const PageRequest& r);   // files.cpp
Response database_file(const PageRequest& r);      // files.cpp
Response not_found_page(const PageRequest& r);     // page.cpp: any other address

}  // namespace web
