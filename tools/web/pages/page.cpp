// The answers the pages are made of.
#include "tools/web/pages/page.h"

#include "tools/check/check.h"
#include "tools/web/html.h"
#include "tools/web/pages/pieces.h"

namespace web {

// An empty return means asked is filled and the caller goes on. A Response returned means asked
// was not touched, since both refusals come before the first assignment. notice is written only
// when the date is not understood and is never cleared here, so pass a fresh Asked.
std::optional<Response> take_apart(std::string_view target, const Date& as_of, Asked& asked) {
  std::optional<std::vector<std::string>> segments = path_segments(target);
  if (!segments) return plain(404, "no such page");
  std::optional<Query> query = query_fields(target);
  if (!query) return plain(400, "the query of the address is not understood");
  asked.segments = std::move(*segments);
  asked.query = std::move(*query);
  // Without a "?" find gives npos and substr takes the whole target; "/due?shift=A" gives "/due".
  asked.path = std::string(target.substr(0, target.find('?')));
  asked.as_of = as_of;
  // An empty value, as a date field left blank sends it, keeps the default date without a notice.
  // A date that does not parse keeps it too, but says so; the notice holds the text as typed, and
  // html_page escapes it.
  if (const std::string a = query_value(asked.query, "as_of"); !a.empty()) {
    if (std::optional<Date> d = parse_date(a))
      asked.as_of = *d;
    else
      asked.notice = "The date \"" + a +
                     "\" is not understood (MMDDYY or YYYY-MM-DD): " + shown_date(as_of) +
                     " is shown.";
  }
  return std::nullopt;
}

Response plain(int status, std::string text) {
  return Response{.status = status,
                  .content_type = "text/plain; charset=utf-8",
                  .body = std::move(text) + "\n",
                  .headers = {}};
}

namespace {

// The notice of an as-of date far past the department's newest date, with a
// link to this page as of that date; empty when it is not.
std::string far_past_notice(const PageRequest& r) {
  const Asked& a = r.asked;
  // A snapshot that holds no newest date ends the matter: the directory is asked only when the
  // request came without a snapshot.
  const std::optional<Date> newest =
      r.snapshot ? (r.snapshot->desk.newest ? std::optional<Date>((*r.snapshot->desk.newest))
                                            : std::nullopt)
                 : newest_date(r.options.dir);
  if (!newest || !desk::far_past((a.as_of), (*newest))) return {};
  // The old as_of is dropped before the new one is added, so the link carries one as_of and keeps
  // the other fields, such as a chosen shift or month.
  Query q;
  for (const auto& field : a.query)
    if (field.first != "as_of") q.push_back(field);
  q.emplace_back("as_of", iso_text(*newest));
  const std::string words = desk::span_words(day_number(a.as_of) - day_number(*newest));
  return "<p class=\"notice\" role=\"note\">The department's records end on " +
         shown_date(*newest) + " (the newest date a member's record holds), " + words +
         " before the as-of date " + shown_date(a.as_of) +
         ": everything is counted from the as-of date. <a href=\"" +
         escaped(a.path + query_text(q)) + "\">Show this page as of " + shown_date(*newest) +
         "</a>.</p>\n";
}

}  // namespace

// body goes in as it is, so whoever builds it must have escaped the texts in it; only the query's
// notice is escaped here. The far-past notice stands first, then the query's notice, then body.
Response html_page(const PageRequest& r, std::string title, const std::string& body, int status) {
  const Asked& a = r.asked;
  const std::string b =
      far_past_notice(r) +
      (a.notice.empty() ? std::string()
                        : "<p class=\"notice\" role=\"alert\">" + escaped(a.notice) + "</p>\n") +
      body;
  const PageFrame frame{.title = std::move(title),
                        .department = r.options.name,
                        .as_of = shown_date(a.as_of),
                        .as_of_iso = iso_text(a.as_of),
                        .path = a.path,
                        .keep = a.query};
  return Response{.status = status,
                  .content_type = "text/html; charset=utf-8",
                  .body = page(frame, b),
                  .headers = {}};
}

// name is put between the quotes unchanged, so it must hold no quote or line break.
Response download(std::string bytes, std::string type, std::string name) {
  return Response{.status = 200,
                  .content_type = std::move(type),
                  .body = std::move(bytes),
                  .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
}

// Built through download with no bytes, so the headers of an attachment sent from a file cannot
// drift from those of one made in memory.
Response download_kind(std::string type, std::string name) {
  return download({}, std::move(type), std::move(name));
}

// r.downloads is null by default and is used unchecked, so the route must have set it. The target
// handed on is the path without the query: a query field that changes the content has to show in
// key.
Response download_answer(const PageRequest& r, const std::string& key, const Sources& sources,
                         const Response& kind, bool named, Make make) {
  return r.downloads->answer(Request{.method = std::string(r.method), .target = r.asked.path}, key,
                             sources, kind, named, std::move(make));
}

// The check of the directory runs anew at each call. problem and the findings are escaped here, so
// callers pass plain text.
std::string problem_html(const PageRequest& r, const std::string& problem) {
  std::string out = "<div class=\"notice\" role=\"alert\"><p>" + escaped(problem) + "</p>";
  const std::vector<std::string> findings = trainrec::check_department(r.options.dir);
  if (!findings.empty()) {
    out += "<p>trainrec check says:</p><ul>";
    // At most 20 findings are listed and the rest counted: 23 findings give 20 lines and "and 3
    // more".
    for (std::size_t i = 0; i < findings.size() && i < 20; ++i)
      out += "<li>" + escaped(findings[i]) + "</li>";
    if (findings.size() > 20)
      out += "<li>and " + std::to_string(findings.size() - 20) + " more</li>";
    out += "</ul>";
  }
  return out + "</div>\n";
}

Response unreadable(const PageRequest& r, const std::string& title, const std::string& problem) {
  return html_page(r, title, problem_html(r, problem), 503);
}

// The early return also spares an undamaged department the check that problem_html runs. The notes
// are joined unescaped, "a; b", because problem_html escapes the whole sentence.
std::string notes_html(const PageRequest& r, const Snapshot& s) {
  if (s.notes.empty()) return {};
  std::string words;
  for (const std::string& n : s.notes) words += (words.empty() ? "" : "; ") + n;
  return problem_html(r, "Figures passed over damaged records: " + words);
}

Response not_found_page(const PageRequest& r) {
  return html_page(
      r, "No such page",
      "<p>The server has no page at this address. The pages are named in the "
      "navigation above; " +
          link("/" + query_text({{"as_of", iso_text(r.asked.as_of)}}), "what needs doing") +
          " is the first.</p>\n",
      404);
}

}  // namespace web
