// Certifications or EMS certifications that expire in a range of dates, and the
// CSV twin over the same list.
#include "tools/web/html.h"
#include "tools/web/pages/lists.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

std::string expirations_form(const ExpirySearch& search, const Date& as_of) {
  const FormField kind{
      .label = "Kind",
      .name = "kind",
      .type = "select",
      .value = {},
      .choices = {{.value = "cert", .text = "certifications", .selected = !search.ems},
                  {.value = "ems", .text = "EMS certifications", .selected = search.ems}}};
  const FormField from{.label = "From",
                       .name = "from",
                       .type = "date",
                       .value = iso_text(search.from),
                       .choices = {}};
  const FormField to{
      .label = "To", .name = "to", .type = "date", .value = iso_text(search.to), .choices = {}};
  return search_form({.action = "/expirations", .fields = {kind, from, to}, .button = "Show"},
                     as_of);
}

}  // namespace

Response expirations_page(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  const Asked& a = r.asked;
  if (!s.problem.empty()) return unreadable(r, "Expirations", s.problem);
  const ExpirySearch search = expiry_search(a);
  const std::vector<Expiry> all = expiries(s, search.ems);
  const std::vector<const Expiry*> in_range = expiring(all, search);
  const Query fields = {{"kind", search.ems ? "ems" : "cert"},
                        {"from", iso_text(search.from)},
                        {"to", iso_text(search.to)},
                        {"as_of", iso_text(a.as_of)}};
  std::string body;
  if (!search.notice.empty())
    body += "<p class=\"notice\" role=\"alert\">" + escaped(search.notice) + "</p>\n";
  body += expirations_form(search, a.as_of);
  body += "<p>" + std::to_string(in_range.size()) +
          (search.ems ? " EMS certifications" : " certifications") + " expire from " +
          shown_date(search.from) + " to " + shown_date(search.to) + ". " +
          link("/expirations.csv" + query_text(fields), "Download as CSV") + "</p>\n";
  body += expiry_table(in_range, search.ems, a);
  return html_page(r, search.ems ? "EMS expirations" : "Expirations", body);
}

Response expirations_csv(const PageRequest& r) {
  const Snapshot& s = *r.snapshot;
  if (!s.problem.empty()) return plain(503, s.problem);
  const ExpirySearch search = expiry_search(r.asked);
  const bool ems = search.ems;
  const std::vector<Expiry> all = expiries(s, ems);
  std::string out = ems ? "id,name,type,cert_no,expires,expires_iso\r\n"
                        : "id,name,level,expires,expires_iso\r\n";
  for (const Expiry* e : expiring(all, search))
    out += std::to_string(e->member->id) + "," + csv_cell(utf8(e->member->name)) + "," +
           csv_cell(utf8(e->level)) + "," + (ems ? csv_cell(utf8(e->number)) + "," : "") +
           csv_cell(utf8(e->stored)) + "," + (e->date ? iso_text(*e->date) : "") + "\r\n";
  return download(std::move(out), "text/csv; charset=utf-8",
                  ems ? "ems-expirations.csv" : "expirations.csv");
}

}  // namespace web
