// The router and the pages of the department's web view.
#include "tools/web/site.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "tools/export/export.h"
#include "tools/web/html.h"
#include "tools/web/request.h"

namespace fs = std::filesystem;

namespace web {

namespace {

constexpr std::size_t MEMBERS_A_PAGE = 50;
constexpr std::size_t SHOWN_ON_FIRST_PAGE = 25;  // of each list on "/"
const std::array<const char*, 12> SLOT_MONTHS = {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                                 "Jan", "Feb", "Mar", "Apr", "May", "Jun"};
const std::array<const char*, 12> MONTH_NAMES = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
const std::array<const char*, 3> LEVELS = {"Level I", "Level II", "Level III"};

// What one request asks, taken apart.
struct Asked {
  std::vector<std::string> segments;
  Query query;
  Date as_of;
  std::string notice;  // a field of the query that was not understood
  std::string path;
  std::string method;              // GET or HEAD
  Downloads* downloads = nullptr;  // where the large answers are made
};

Response plain(int status, std::string text) {
  return Response{.status = status,
                  .content_type = "text/plain; charset=utf-8",
                  .body = std::move(text) + "\n",
                  .headers = {}};
}

std::string trimmed(std::string_view text) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const std::size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

// A text of the files as plain UTF-8 (for CSV cells and chart labels).
std::string utf8(std::string_view bytes) { return exporter::field_text(bytes); }

std::string td(std::string_view html, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + std::string(html) + "</td>";
}
std::string th(std::string_view text, bool number = false) {
  return std::string(number ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">") +
         std::string(text) + "</th>";
}

std::string link(std::string_view href, std::string_view html) {
  return "<a href=\"" + escaped(href) + "\">" + std::string(html) + "</a>";
}

std::string member_href(int id, const Asked& a) {
  return "/members/" + std::to_string(id) + query_text({{"as_of", iso_text(a.as_of)}});
}

std::string phone_text(float area, float exchange, float line) {
  if (area == 0 && exchange == 0 && line == 0) return {};
  return "(" + framework::zero_pad(area, 3) + ") " + framework::zero_pad(exchange, 3) + "-" +
         framework::zero_pad(line, 4);
}

// The date value of a date MMDDYY as the expiration lists compare them: the
// number YYMMDD, 0 for a blank date.
float date_value(std::string_view mmddyy) {
  std::string d(mmddyy.substr(0, std::min<std::size_t>(6, mmddyy.size())));
  d.resize(6, ' ');
  return records::number_text(d.substr(4, 2) + d.substr(0, 4));
}
float date_value(const Date& d) {
  return static_cast<float>((d.year % 100) * 10000 + d.month * 100 + d.day);
}

// A certification's state on the as-of date, in words.
std::string state_words(const std::optional<Date>& expires, const Date& as_of, bool& expired) {
  expired = false;
  if (!expires) return "no date";
  const long days = day_number(*expires) - day_number(as_of);
  if (days < 0) {
    expired = true;
    return "expired " + std::to_string(-days) + (days == -1 ? " day ago" : " days ago");
  }
  if (days == 0) return "expires today";
  return "expires in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

// One certification that expires: a member's certification or EMS certification.
struct Expiry {
  const MemberLine* member = nullptr;
  std::string level;
  std::string number;  // the EMS certificate number
  std::string stored;  // MMDDYY as stored
  float value = 0;     // YYMMDD
  std::optional<Date> date;
};

// The certifications of listed members that an expiration list looks at: a
// certification date, or an EMS date of a member who holds an EMS level.
std::vector<Expiry> expiries(const Snapshot& s, bool ems) {
  std::vector<Expiry> out;
  for (const MemberLine& m : s.members) {
    if (m.deleted) continue;
    if (ems && m.ems_level == "   ") continue;
    const std::string& stored = ems ? m.ems_expires : m.cert_expires;
    out.push_back(Expiry{.member = &m,
                         .level = ems ? m.ems_level : m.cert_level,
                         .number = ems ? m.ems_number : std::string(),
                         .stored = stored,
                         .value = date_value(stored),
                         .date = file_date(stored)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Expiry& a, const Expiry& b) {
    if (a.value != b.value) return a.value < b.value;
    return a.member->name < b.member->name;
  });
  return out;
}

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

class Pages {
 public:
  Pages(const SiteOptions& o, const Helpers& h, std::shared_ptr<const Snapshot> s, FilesCache& f,
        const Asked& a, std::shared_ptr<const DepartmentFiles> d = nullptr)
      : options(o),
        helpers(h),
        snapshot(std::move(s)),
        files(f),
        asked(a),
        department(std::move(d)) {}

  Response route();

 private:
  const SiteOptions& options;
  const Helpers& helpers;
  std::shared_ptr<const Snapshot> snapshot;  // the whole department, for the pages that need it
  FilesCache& files;
  const Asked& asked;
  std::shared_ptr<const DepartmentFiles> department;  // the files a kept page is made of, if asked

  PageFrame frame(std::string title) const {
    return PageFrame{.title = std::move(title),
                     .department = options.name,
                     .as_of = shown_date(asked.as_of),
                     .as_of_iso = iso_text(asked.as_of),
                     .path = asked.path,
                     .keep = asked.query};
  }
  Response html(std::string title, const std::string& body, int status = 200) const {
    std::string b = asked.notice.empty() ? body
                                         : "<p class=\"notice\" role=\"alert\">" +
                                               escaped(asked.notice) + "</p>\n" + body;
    return Response{.status = status,
                    .content_type = "text/html; charset=utf-8",
                    .body = page(frame(std::move(title)), b),
                    .headers = {}};
  }
  // The page of a department that cannot be read: what is wrong and what trainrec
  // check says of it, in words; the server goes on.
  std::string problem_html(const std::string& problem) const {
    std::string out = "<div class=\"notice\" role=\"alert\"><p>" + escaped(problem) + "</p>";
    if (helpers.check) {
      const std::vector<std::string> findings = helpers.check(options.dir);
      if (!findings.empty()) {
        out += "<p>trainrec check says:</p><ul>";
        for (std::size_t i = 0; i < findings.size() && i < 20; ++i)
          out += "<li>" + escaped(findings[i]) + "</li>";
        if (findings.size() > 20)
          out += "<li>and " + std::to_string(findings.size() - 20) + " more</li>";
        out += "</ul>";
      }
    }
    return out + "</div>\n";
  }
  Response unreadable(const std::string& title, const std::string& problem) const {
    return html(title, problem_html(problem), 503);
  }
  // Damage the figures passed over, as the reports note it, with what trainrec
  // check says.
  std::string notes_html(const Snapshot& s) const {
    if (s.notes.empty()) return {};
    std::string words;
    for (const std::string& n : s.notes) words += (words.empty() ? "" : "; ") + n;
    return problem_html("Figures passed over damaged records: " + words);
  }
  // The status, type and headers of a download sent from a file.
  static Response download_kind(std::string type, std::string name) {
    return Response{.status = 200,
                    .content_type = std::move(type),
                    .body = {},
                    .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
  }
  Response download(std::string bytes, std::string type, std::string name) const {
    return Response{.status = 200,
                    .content_type = std::move(type),
                    .body = std::move(bytes),
                    .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
  }

  Response overview();
  Response members(bool csv);
  Response member(int id);
  Response expirations(bool csv);
  Response hours();
  Response teams();
  Response printed();
  Response printed_run(const std::string& which);
  Response printed_file(const std::string& which);
  Response database();

  std::string expiry_table(const std::vector<const Expiry*>& list, bool ems) const;
  std::string member_list(const std::vector<const MemberLine*>& list, std::string_view caption,
                          bool with_more) const;
};

Response Pages::route() {
  const std::vector<std::string>& s = asked.segments;
  if (s.empty()) return overview();
  if (s.size() == 1) {
    if (s[0] == "style.css")
      return Response{.status = 200,
                      .content_type = "text/css; charset=utf-8",
                      .body = std::string(style_sheet()),
                      .headers = {}};
    if (s[0] == "members") return members(false);
    if (s[0] == "members.csv") return members(true);
    if (s[0] == "expirations") return expirations(false);
    if (s[0] == "expirations.csv") return expirations(true);
    if (s[0] == "hours") return hours();
    if (s[0] == "teams") return teams();
    if (s[0] == "printed") return printed();
    if (s[0] == "department.sqlite") return database();
  }
  if (s.size() == 2 && s[0] == "members")
    if (std::optional<int> id = id_number(s[1])) return member(*id);
  if (s.size() == 2 && s[0] == "printed") return printed_run(s[1]);
  if (s.size() == 3 && s[0] == "printed" && s[1] == "files") return printed_file(s[2]);
  return plain(404, "no such page");
}

std::string Pages::member_list(const std::vector<const MemberLine*>& list, std::string_view caption,
                               bool with_more) const {
  std::string out = "<p>" + std::to_string(list.size()) + " " + escaped(caption) + "</p>";
  if (list.empty()) return out + "\n";
  out += "<ul>";
  const std::size_t shown = with_more ? std::min(list.size(), SHOWN_ON_FIRST_PAGE) : list.size();
  for (std::size_t i = 0; i < shown; ++i)
    out += "<li>" + link(member_href(list[i]->id, asked), file_text(list[i]->name)) + " (ID " +
           std::to_string(list[i]->id) + ", " + file_text(list[i]->shift) + ")</li>";
  if (shown < list.size()) out += "<li>and " + std::to_string(list.size() - shown) + " more</li>";
  return out + "</ul>\n";
}

std::string Pages::expiry_table(const std::vector<const Expiry*>& list, bool ems) const {
  if (list.empty()) return "<p>None.</p>\n";
  std::string out = "<table><thead><tr>" + th("Name") + th("ID", true) +
                    th(ems ? "Type" : "Level") + (ems ? th("Cert. no.") : "") + th("Expires") +
                    th("State") + "</tr></thead><tbody>";
  for (const Expiry* e : list) {
    bool expired = false;
    const std::string words = state_words(e->date, asked.as_of, expired);
    out += std::string("<tr") + (expired ? " class=\"expired\"" : "") + ">" +
           td(link(member_href(e->member->id, asked), file_text(e->member->name))) +
           td(std::to_string(e->member->id), true) + td(file_text(e->level)) +
           (ems ? td(file_text(e->number)) : "") +
           td(e->date ? shown_date(*e->date) : file_text(e->stored)) + td(escaped(words)) + "</tr>";
  }
  return out + "</tbody></table>\n";
}

Response Pages::overview() {
  const std::shared_ptr<const Snapshot> snap = snapshot;
  const Snapshot& s = *snap;
  if (!s.problem.empty()) return unreadable("The department at a glance", s.problem);
  std::string body = notes_html(s);
  const long today = day_number(asked.as_of);

  body += "<h2 id=\"expirations\">Certifications expired and expiring</h2>\n";
  for (bool ems : {false, true}) {
    const std::vector<Expiry> all = expiries(s, ems);
    std::array<std::vector<const Expiry*>, 4> buckets;  // expired, 30, 60, 90 days
    for (const Expiry& e : all) {
      if (!e.date) continue;
      const long days = day_number(*e.date) - today;
      if (days < 0)
        buckets[0].push_back(&e);
      else if (days <= 30)
        buckets[1].push_back(&e);
      else if (days <= 60)
        buckets[2].push_back(&e);
      else if (days <= 90)
        buckets[3].push_back(&e);
    }
    const char* kind = ems ? "EMS certifications" : "Certifications";
    body += std::string("<h3>") + kind + "</h3>\n<ul class=\"counts\">";
    const char* names[] = {"expired", "expire within 30 days", "expire in 31 to 60 days",
                           "expire in 61 to 90 days"};
    for (int b = 0; b < 4; ++b)
      body += "<li>" + std::to_string(buckets[b].size()) + " " + names[b] + "</li>";
    body += "</ul>\n";
    for (int b = 1; b < 4; ++b) {
      if (buckets[b].empty()) continue;
      std::vector<const Expiry*> shown(
          buckets[b].begin(),
          buckets[b].begin() + static_cast<long>(std::min(buckets[b].size(), SHOWN_ON_FIRST_PAGE)));
      body +=
          std::string("<h4>") + kind + " that " + names[b] +
          (shown.size() < buckets[b].size() ? " (the first " + std::to_string(shown.size()) + ")"
                                            : "") +
          "</h4>\n" + expiry_table(shown, ems);
    }
    if (!buckets[0].empty()) {
      std::vector<const Expiry*> shown(
          buckets[0].end() - static_cast<long>(std::min(buckets[0].size(), SHOWN_ON_FIRST_PAGE)),
          buckets[0].end());
      body +=
          std::string("<h4>") + kind + " expired" +
          (shown.size() < buckets[0].size() ? " (the latest " + std::to_string(shown.size()) + ")"
                                            : "") +
          "</h4>\n" + expiry_table(shown, ems);
    }
    body += "<p>" +
            link("/expirations" +
                     query_text({{"kind", ems ? "ems" : "cert"}, {"as_of", iso_text(asked.as_of)}}),
                 std::string("All ") + (ems ? "EMS " : "") + "expirations in a range of dates") +
            "</p>\n";
  }

  body += "<h2>Check lists</h2>\n";
  std::vector<const MemberLine*> no_manual, mcs1, mcs2, no_hours;
  const unsigned so_far = (1u << record_slot(asked.as_of)) - 1;
  for (const MemberLine& m : s.members) {
    if (m.deleted) continue;
    if (m.manual_issued != "Y") no_manual.push_back(&m);
    if (m.mcs1 != "Y") mcs1.push_back(&m);
    if (m.mcs2 != "Y") mcs2.push_back(&m);
    if ((m.hour_slots & so_far) == 0) no_hours.push_back(&m);
  }
  body += "<h3>The manual not issued</h3>\n" + member_list(no_manual, "members", true);
  body += "<h3>MCS evaluation " + file_text(s.params.mcs1) + " not done</h3>\n" +
          member_list(mcs1, "members", true);
  body += "<h3>MCS evaluation " + file_text(s.params.mcs2) + " not done</h3>\n" +
          member_list(mcs2, "members", true);
  body += "<h3>No hours in the record year so far</h3>\n";
  if (!s.activity_problem.empty())
    body += problem_html(s.activity_problem);
  else
    body += member_list(
        no_hours,
        "members with no hours from July to " + std::string(MONTH_NAMES[asked.as_of.month - 1]),
        true);

  body += "<h2>The record year's hours and dollars</h2>\n";
  if (s.activity_problem.empty()) {
    std::vector<std::string> labels(SLOT_MONTHS.begin(), SLOT_MONTHS.end());
    std::vector<ChartSeries> series(3);
    std::string table = "<table><thead><tr>" + th("Month") + th(LEVELS[0], true) +
                        th(LEVELS[1], true) + th(LEVELS[2], true) + th("Dollars", true) +
                        "</tr></thead><tbody>";
    for (int slot = 1; slot <= 12; ++slot) {
      const std::array<float, 3> h = level_totals(s.month_hours[slot - 1]);
      const std::array<float, 3> d = level_totals(s.month_amounts[slot - 1]);
      table += "<tr><th scope=\"row\">" + std::string(SLOT_MONTHS[slot - 1]) + "</th>";
      for (int l = 0; l < 3; ++l) {
        series[l].name = LEVELS[l];
        series[l].values.push_back(h[l]);
        table += td(hours_total_text(h[l]), true);
      }
      table += td(amount_total_text(d[0] + d[1] + d[2]), true) + "</tr>";
    }
    const std::array<float, 3> yh = level_totals(s.year_hours), yd = level_totals(s.year_amounts);
    table += "<tr><th scope=\"row\">Year</th>" + td(hours_total_text(yh[0]), true) +
             td(hours_total_text(yh[1]), true) + td(hours_total_text(yh[2]), true) +
             td(amount_total_text(yd[0] + yd[1] + yd[2]), true) + "</tr></tbody></table>\n";
    body += bar_chart("Hours by month and level", labels, series) + table;
  } else {
    body += problem_html(s.activity_problem);
  }

  body += "<h2>Members by shift</h2>\n";
  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members)
    if (std::find(shifts.begin(), shifts.end(), m.shift) == shifts.end()) shifts.push_back(m.shift);
  std::sort(shifts.begin(), shifts.end());
  body += "<table><thead><tr>" + th("Shift") + th("Listed", true) + th("Deleted", true) +
          "</tr></thead><tbody>";
  std::size_t all_listed = 0, all_deleted = 0;
  for (const std::string& shift : shifts) {
    std::size_t listed = 0, deleted = 0;
    for (const MemberLine& m : s.members)
      if (m.shift == shift) ++(m.deleted ? deleted : listed);
    all_listed += listed;
    all_deleted += deleted;
    const std::string name = trimmed(shift).empty() ? "(none)" : file_text(shift);
    body +=
        "<tr><th scope=\"row\">" +
        link("/members" + query_text({{"shift", utf8(shift)}, {"as_of", iso_text(asked.as_of)}}),
             name) +
        "</th>" + td(std::to_string(listed), true) + td(std::to_string(deleted), true) + "</tr>";
  }
  body += "<tr><th scope=\"row\">All</th>" + td(std::to_string(all_listed), true) +
          td(std::to_string(all_deleted), true) + "</tr></tbody></table>\n";
  return html("The department at a glance", body);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool name_holds(std::string_view name, std::string_view part) {
  return std::search(name.begin(), name.end(), part.begin(), part.end(),
                     [](char a, char b) { return lower(a) == lower(b); }) != name.end();
}

Response Pages::members(bool csv) {
  const std::shared_ptr<const Snapshot> snap = snapshot;
  const Snapshot& s = *snap;
  if (!s.problem.empty()) {
    if (csv) return plain(503, s.problem);
    return unreadable("Members", s.problem);
  }
  const std::string q = trimmed(query_value(asked.query, "q"));
  const std::string shift = query_value(asked.query, "shift");
  std::string sort = query_value(asked.query, "sort");
  if (sort != "name" && sort != "seniority") sort = "id";
  std::vector<const MemberLine*> found;
  const std::optional<int> id = id_number(q);
  for (const MemberLine& m : s.members) {
    if (!shift.empty() && m.shift_text != trimmed(shift)) continue;
    if (!q.empty() && !(id && m.id == *id) && !name_holds(m.name_text, q)) continue;
    found.push_back(&m);
  }
  if (sort == "name")
    std::stable_sort(found.begin(), found.end(),
                     [](const MemberLine* a, const MemberLine* b) { return a->name < b->name; });
  if (sort == "seniority")
    std::stable_sort(found.begin(), found.end(), [](const MemberLine* a, const MemberLine* b) {
      return records::number_text(a->seniority) < records::number_text(b->seniority);
    });

  if (csv) {
    std::string out = "id,name,shift,rank,seniority,street,city,telephone,status\r\n";
    for (const MemberLine* m : found) {
      out += std::to_string(m->id) + "," + csv_cell(utf8(m->name)) + "," +
             csv_cell(utf8(m->shift)) + "," + csv_cell(utf8(m->rank)) + "," +
             csv_cell(utf8(m->seniority)) + "," + csv_cell(utf8(m->street)) + "," +
             csv_cell(utf8(m->city)) + "," +
             csv_cell(phone_text(m->area_code, m->exchange, m->line_number)) + "," +
             (m->deleted ? "deleted" : "listed") + "\r\n";
    }
    return download(std::move(out), "text/csv; charset=utf-8", "members.csv");
  }

  std::size_t page_no = 1;
  if (const std::string p = query_value(asked.query, "page"); !p.empty())
    if (std::optional<int> n = id_number(p)) page_no = static_cast<std::size_t>(*n);
  const std::size_t pages =
      std::max<std::size_t>(1, (found.size() + MEMBERS_A_PAGE - 1) / MEMBERS_A_PAGE);
  page_no = std::min(page_no, pages);

  std::vector<std::string> shifts;
  for (const MemberLine& m : s.members) {
    const std::string t = trimmed(m.shift_text);
    if (!t.empty() && std::find(shifts.begin(), shifts.end(), t) == shifts.end())
      shifts.push_back(t);
  }
  std::sort(shifts.begin(), shifts.end());
  std::string body =
      "<form class=\"search\" method=\"get\" action=\"/members\" role=\"search\">"
      "<div><label for=\"q\">Name or ID number</label><br><input id=\"q\" name=\"q\" "
      "type=\"search\" value=\"" +
      escaped(q) +
      "\"></div><div><label for=\"shift\">Shift</label><br><select id=\"shift\" name=\"shift\">"
      "<option value=\"\">all</option>";
  for (const std::string& sh : shifts)
    body += "<option" + std::string(sh == trimmed(shift) ? " selected" : "") + ">" + escaped(sh) +
            "</option>";
  body +=
      "</select></div><div><label for=\"sort\">Order</label><br><select id=\"sort\" name=\"sort\">";
  for (const char* o : {"id", "name", "seniority"})
    body += "<option value=\"" + std::string(o) + "\"" + (sort == o ? " selected" : "") + ">by " +
            o + "</option>";
  body += "</select></div><input type=\"hidden\" name=\"as_of\" value=\"" + iso_text(asked.as_of) +
          "\"><div><button type=\"submit\">Search</button></div></form>\n";

  const std::vector<std::pair<std::string, std::string>> fields = {
      {"q", q}, {"shift", shift}, {"sort", sort}, {"as_of", iso_text(asked.as_of)}};
  body += "<p>" + std::to_string(found.size()) + (found.size() == 1 ? " member" : " members") +
          (pages > 1 ? ", page " + std::to_string(page_no) + " of " + std::to_string(pages) : "") +
          ". " + link("/members.csv" + query_text(fields), "Download as CSV") + "</p>\n";
  if (!found.empty()) {
    body += "<table><thead><tr>" + th("ID", true) + th("Name") + th("Shift") + th("Rank") +
            th("Seniority", true) + th("Telephone") + th("Status") + "</tr></thead><tbody>";
    for (std::size_t i = (page_no - 1) * MEMBERS_A_PAGE;
         i < found.size() && i < page_no * MEMBERS_A_PAGE; ++i) {
      const MemberLine& m = *found[i];
      body += "<tr>" + td(std::to_string(m.id), true) +
              td(link(member_href(m.id, asked), file_text(m.name))) + td(file_text(m.shift)) +
              td(file_text(m.rank)) + td(file_text(m.seniority), true) +
              td(escaped(phone_text(m.area_code, m.exchange, m.line_number))) +
              td(m.deleted ? "deleted" : "listed") + "</tr>";
    }
    body += "</tbody></table>\n";
  }
  if (pages > 1) {
    body += "<nav aria-label=\"Pages of members\"><p>";
    auto with_page = [&](std::size_t n) {
      auto f = fields;
      f.emplace_back("page", std::to_string(n));
      return "/members" + query_text(f);
    };
    if (page_no > 1) body += link(with_page(page_no - 1), "Previous page") + " ";
    if (page_no < pages) body += link(with_page(page_no + 1), "Next page");
    body += "</p></nav>\n";
  }
  return html("Members", body);
}

Response Pages::member(int id) {
  const int slot = record_slot(asked.as_of);
  const MemberPage m = read_member(department ? *department : *files.get(), id, slot);
  if (!m.problem.empty()) return unreadable("Member " + std::to_string(id), m.problem);
  if (!m.found)
    return html("Member " + std::to_string(id),
                "<p>No member has ID number " + std::to_string(id) + ".</p>\n", 404);
  const records::PersonRecord& p = m.person;
  std::string body;
  const std::string title = "Member " + std::to_string(id) + ": " + utf8(p.name);
  if (p.deleted())
    body += "<p class=\"deleted\" role=\"note\">This member is deleted: the reports leave " +
            file_text(p.name) + " out.</p>\n";

  auto row = [](std::string_view caption, const std::string& html_value) {
    return "<tr><th scope=\"row\">" + std::string(caption) + "</th><td>" + html_value +
           "</td></tr>";
  };
  auto date_cell = [](std::string_view mmddyy) {
    const std::optional<Date> d = file_date(mmddyy);
    return d ? shown_date(*d) : file_text(mmddyy);
  };
  auto number_date = [](float v) {
    if (v <= 0) return std::string();
    const std::string t = framework::zero_pad(v, 6);
    const std::optional<Date> d = file_date(t);
    return d ? shown_date(*d) : escaped(t);
  };
  std::string record;
  record += "<h2>Record</h2>\n<table class=\"record\"><tbody>";
  record += row("Name", file_text(p.name));
  record += row("Address", file_text(p.street) + ", " + file_text(p.city) + " " +
                               file_text(p.state) + " " + framework::zero_pad(p.zip, 5));
  record += row("Telephone", escaped(phone_text(p.area_code, p.exchange, p.line_number)));
  record += row("Rank", file_text(p.rank));
  record += row("Shift (assignment)", file_text(p.assignment));
  record += row("Superior", file_text(p.superior));
  record += row("Seniority", file_text(p.seniority));
  record += row("Entered fire service", date_cell(p.service_date));
  record += row("Appointed", date_cell(p.appointed_date));
  record += row("Manual issued", file_text(p.manual_issued) + " " + date_cell(p.manual_date));
  record += row("MCS evaluation " + file_text(m.params.mcs1), file_text(p.mcs1_done));
  record += row("MCS evaluation " + file_text(m.params.mcs2), file_text(p.mcs2_done));
  record += row("EMS certificate number", file_text(p.ems_number));
  record += row("Past departments", file_text(p.past_departments));
  record += row("Degree", file_text(p.degree) + " " + file_text(p.degree_type) + " " +
                              file_text(p.college) + " " + number_date(p.degree_date));
  record += row("Skills", file_text(p.skills));
  record += row("Goals", file_text(p.goals));
  record += row("Preferred", file_text(p.preferred));
  for (int k = 0; k < 8; ++k)
    if (p.dates[k] > 0) record += row(file_text(m.params.captions[k]), number_date(p.dates[k]));
  const std::optional<Date> born = file_date(p.birth_date);
  if (born) {
    int age = asked.as_of.year - born->year;
    if (std::pair(asked.as_of.month, asked.as_of.day) < std::pair(born->month, born->day)) --age;
    record += row("Age", std::to_string(age));
  }
  if (options.include_private) {
    record += row("Social security number", framework::zero_pad(p.ssn1, 3) + "-" +
                                                framework::zero_pad(p.ssn2, 2) + "-" +
                                                framework::zero_pad(p.ssn3, 4));
    record += row("Birth date", date_cell(p.birth_date));
    record += row("Driver's licence", file_text(p.licence));
    record += row("Height", framework::trim_number(p.height));
    record += row("Weight", framework::trim_number(p.weight));
    record += row("Eyes", file_text(p.eyes));
    record += row("Hair", file_text(p.hair));
    record += row("Race", file_text(p.race));
    record += row("Religion", file_text(p.religion));
    record += row("Identifying marks", file_text(p.id_marks));
  }
  record += "</tbody></table>\n";

  body += "<h2>Certifications</h2>\n<table><thead><tr>" + th("Certification") + th("Level") +
          th("Expires") + th("State") + "</tr></thead><tbody>";
  for (bool ems : {false, true}) {
    if (ems && p.ems_level == "   ") {
      body += "<tr><td>EMS</td><td colspan=\"3\">none</td></tr>";
      continue;
    }
    const std::string& stored = ems ? p.ems_expires : p.cert_expires;
    bool expired = false;
    const std::string words = state_words(file_date(stored), asked.as_of, expired);
    body += std::string("<tr") + (expired ? " class=\"expired\"" : "") + ">" +
            td(ems ? "EMS" : "Certification") + td(file_text(ems ? p.ems_level : p.cert_level)) +
            td(date_cell(stored)) + td(escaped(words)) + "</tr>";
  }
  body += "</tbody></table>\n";

  std::string hours;
  // The hours: month by month and level, then the cells of the reports by
  // individual for the as-of month and the year to it.
  hours += "<h2 id=\"hours\">Hours in the record year</h2>\n";
  std::vector<std::string> labels(SLOT_MONTHS.begin(), SLOT_MONTHS.end());
  std::vector<ChartSeries> series(3);
  std::string by_month = "<table class=\"by-month\"><thead><tr>" + th("Month");
  for (int l = 0; l < 3; ++l) by_month += th(LEVELS[l], true);
  by_month += "</tr></thead><tbody>";
  for (int s = 1; s <= 12; ++s) {
    const std::array<float, 3> h = level_totals(m.slot_hours[s - 1]);
    by_month += "<tr><th scope=\"row\">" + std::string(SLOT_MONTHS[s - 1]) + "</th>";
    for (int l = 0; l < 3; ++l) {
      series[l].name = LEVELS[l];
      series[l].values.push_back(h[l]);
      by_month += td(hours_total_text(h[l]), true);
    }
    by_month += "</tr>";
  }
  by_month += "</tbody></table>\n";
  hours += bar_chart("Hours of " + utf8(p.name) + " by month and level", labels, series) + by_month;

  const std::string month = MONTH_NAMES[asked.as_of.month - 1];
  const std::string to_date = "July to " + month;
  hours += "<h3>By level and category</h3>\n<table class=\"cells\"><thead><tr>" + th("Level") +
           th("Category") + th(month + " hours", true) + th(month + " dollars", true) +
           th(to_date + " hours", true) + th(to_date + " dollars", true) +
           th("Record year hours", true) + th("Record year dollars", true) + "</tr></thead><tbody>";
  for (int l = 0; l < 3; ++l) {
    for (int c = 0; c < 28; ++c) {
      if (m.year_hours[l][c] == 0) continue;
      hours += "<tr>" + td(LEVELS[l]) +
               td(std::to_string(c + 1) + " " + file_text(m.params.categories[c])) +
               td(hours_text(m.month_hours[l][c]), true) +
               td(amount_text(m.month_amounts[l][c]), true) +
               td(hours_text(m.to_date_hours[l][c]), true) +
               td(amount_text(m.to_date_amounts[l][c]), true) +
               td(hours_text(m.year_hours[l][c]), true) +
               td(amount_text(m.year_amounts[l][c]), true) + "</tr>";
    }
    hours += "<tr class=\"total\"><th scope=\"row\" colspan=\"2\">Total " + std::string(LEVELS[l]) +
             "</th>" + td(hours_total_text(m.month_totals[l]), true) +
             td(amount_total_text(m.month_amount_totals[l]), true) +
             td(hours_total_text(m.to_date_totals[l]), true) +
             td(amount_total_text(m.to_date_amount_totals[l]), true) +
             td(hours_total_text(m.year_totals[l]), true) +
             td(amount_total_text(m.year_amount_totals[l]), true) + "</tr>";
  }
  hours += "</tbody></table>\n";
  body += hours;
  body += "<h2>Special teams</h2>\n<table><thead><tr>" + th("Team") + th("Assigned") +
          th("Certified") + "</tr></thead><tbody>";
  bool any_team = false;
  for (int t = 1; t <= records::TEAM_COUNT; ++t) {
    const bool assigned =
        std::find(p.teams.begin(), p.teams.end(), static_cast<float>(t)) != p.teams.end();
    const float date = m.achieve.team_date(t);
    if (!assigned && date <= 0) continue;
    any_team = true;
    body += "<tr>" + td(file_text(m.teams.name_of(t))) + td(assigned ? "yes" : "no") +
            td(date > 0 ? number_date(date) : "not certified") + "</tr>";
  }
  if (!any_team) body += "<tr><td colspan=\"3\">none</td></tr>";
  body += "</tbody></table>\n";

  body += "<h2>Achievement dates</h2>\n";
  std::string achieved;
  for (int k = 1; k < records::FIRST_TEAM_LEVEL; ++k)
    if (m.achieve.date_of_level(k) > 0)
      achieved += "<tr>" + td(escaped(records::LEVEL_CAPTIONS[k - 1])) +
                  td(number_date(m.achieve.date_of_level(k))) + "</tr>";
  body += achieved.empty() ? "<p>None.</p>\n"
                           : "<table><thead><tr>" + th("Level") + th("Reached") +
                                 "</tr></thead><tbody>" + achieved + "</tbody></table>\n";

  body += record;
  return html(title, body);
}

Response Pages::expirations(bool csv) {
  const std::shared_ptr<const Snapshot> snap = snapshot;
  const Snapshot& s = *snap;
  if (!s.problem.empty()) return csv ? plain(503, s.problem) : unreadable("Expirations", s.problem);
  const bool ems = query_value(asked.query, "kind") == "ems";
  Date from = asked.as_of, to = date_of_day(day_number(asked.as_of) + 90);
  std::string notice;
  if (const std::string f = query_value(asked.query, "from"); !f.empty()) {
    if (std::optional<Date> d = parse_date(f))
      from = *d;
    else
      notice += "The date \"" + f + "\" is not understood (MMDDYY or YYYY-MM-DD). ";
  }
  if (const std::string t = query_value(asked.query, "to"); !t.empty()) {
    if (std::optional<Date> d = parse_date(t))
      to = *d;
    else
      notice += "The date \"" + t + "\" is not understood (MMDDYY or YYYY-MM-DD). ";
  }
  const float low = date_value(from), high = date_value(to);
  const std::vector<Expiry> all = expiries(s, ems);
  std::vector<const Expiry*> in_range;
  for (const Expiry& e : all)
    if (e.value >= low && e.value <= high) in_range.push_back(&e);

  if (csv) {
    std::string out = ems ? "id,name,type,cert_no,expires,expires_iso\r\n"
                          : "id,name,level,expires,expires_iso\r\n";
    for (const Expiry* e : in_range) {
      out += std::to_string(e->member->id) + "," + csv_cell(utf8(e->member->name)) + "," +
             csv_cell(utf8(e->level)) + "," + (ems ? csv_cell(utf8(e->number)) + "," : "") +
             csv_cell(utf8(e->stored)) + "," + (e->date ? iso_text(*e->date) : "") + "\r\n";
    }
    return download(std::move(out), "text/csv; charset=utf-8",
                    ems ? "ems-expirations.csv" : "expirations.csv");
  }
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"kind", ems ? "ems" : "cert"},
      {"from", iso_text(from)},
      {"to", iso_text(to)},
      {"as_of", iso_text(asked.as_of)}};
  std::string body;
  if (!notice.empty()) body += "<p class=\"notice\" role=\"alert\">" + escaped(notice) + "</p>\n";
  body +=
      "<form class=\"search\" method=\"get\" action=\"/expirations\"><div><label "
      "for=\"kind\">Kind</label><br>"
      "<select id=\"kind\" name=\"kind\"><option value=\"cert\"" +
      std::string(ems ? "" : " selected") + ">certifications</option><option value=\"ems\"" +
      (ems ? " selected" : "") +
      ">EMS certifications</option></select></div><div><label for=\"from\">From</label><br><input "
      "id=\"from\" "
      "name=\"from\" type=\"date\" value=\"" +
      iso_text(from) +
      "\"></div><div><label for=\"to\">To</label><br>"
      "<input id=\"to\" name=\"to\" type=\"date\" value=\"" +
      iso_text(to) +
      "\"></div><input type=\"hidden\" "
      "name=\"as_of\" value=\"" +
      iso_text(asked.as_of) + "\"><div><button type=\"submit\">Show</button></div></form>\n";
  body += "<p>" + std::to_string(in_range.size()) +
          (ems ? " EMS certifications" : " certifications") + " expire from " + shown_date(from) +
          " to " + shown_date(to) + ". " +
          link("/expirations.csv" + query_text(fields), "Download as CSV") + "</p>\n";
  body += expiry_table(in_range, ems);
  return html(ems ? "EMS expirations" : "Expirations", body);
}

Response Pages::hours() {
  const std::shared_ptr<const Snapshot> snap = snapshot;
  const Snapshot& s = *snap;
  if (!s.problem.empty()) return unreadable("Hours", s.problem);
  if (!s.activity_problem.empty()) return unreadable("Hours", s.activity_problem);
  int month = asked.as_of.month;
  if (const std::string mm = query_value(asked.query, "month"); !mm.empty()) {
    const std::optional<int> n = id_number(mm);
    if (!n || *n > 12)
      return html("Hours",
                  "<p class=\"notice\" role=\"alert\">There is no month \"" + escaped(mm) +
                      "\": 1 to 12.</p>\n",
                  400);
    month = *n;
  }
  const int slot = records::month_slot(month);
  const LevelTable& mh = s.month_hours[slot - 1];
  const LevelTable& ma = s.month_amounts[slot - 1];
  std::string body = notes_html(s);
  body +=
      "<form class=\"search\" method=\"get\" action=\"/hours\"><div><label "
      "for=\"month\">Month</label><br>"
      "<select id=\"month\" name=\"month\">";
  for (int k = 1; k <= 12; ++k)
    body += "<option value=\"" + std::to_string(k) + "\"" + (k == month ? " selected" : "") + ">" +
            MONTH_NAMES[k - 1] + "</option>";
  body += "</select></div><input type=\"hidden\" name=\"as_of\" value=\"" + iso_text(asked.as_of) +
          "\"><div><button type=\"submit\">Show</button></div></form>\n";

  std::vector<std::string> labels(SLOT_MONTHS.begin(), SLOT_MONTHS.end());
  std::vector<ChartSeries> series(3);
  for (int l = 0; l < 3; ++l) {
    series[l].name = LEVELS[l];
    for (int k = 1; k <= 12; ++k) series[l].values.push_back(level_totals(s.month_hours[k - 1])[l]);
  }
  body += bar_chart("The department's hours by month and level", labels, series);
  const std::string name = MONTH_NAMES[month - 1];
  body += "<table class=\"cells\"><thead><tr>" + th("Level") + th("Category") +
          th(name + " hours", true) + th(name + " dollars", true) + th("Year hours", true) +
          th("Year dollars", true) + "</tr></thead><tbody>";
  const std::array<float, 3> mt = level_totals(mh), mat = level_totals(ma),
                             yt = level_totals(s.year_hours), yat = level_totals(s.year_amounts);
  for (int l = 0; l < 3; ++l) {
    for (int c = 0; c < 28; ++c)
      body += "<tr>" + td(LEVELS[l]) +
              td(std::to_string(c + 1) + " " + file_text(s.params.categories[c])) +
              td(hours_text(mh[l][c]), true) + td(amount_text(ma[l][c]), true) +
              td(hours_text(s.year_hours[l][c]), true) +
              td(amount_text(s.year_amounts[l][c]), true) + "</tr>";
    body += "<tr class=\"total\"><th scope=\"row\" colspan=\"2\">Total " + std::string(LEVELS[l]) +
            "</th>" + td(hours_total_text(mt[l]), true) + td(amount_total_text(mat[l]), true) +
            td(hours_total_text(yt[l]), true) + td(amount_total_text(yat[l]), true) + "</tr>";
  }
  body += "</tbody></table>\n";
  return html("Hours by level and category", body);
}

Response Pages::teams() {
  const std::shared_ptr<const Snapshot> snap = snapshot;
  const Snapshot& s = *snap;
  if (!s.problem.empty()) return unreadable("Special teams", s.problem);
  std::string body =
      "<p>Each team lists the members assigned to it or certified for it. "
      "<strong>NC</strong>: assigned but not certified. <strong>**</strong>: certified but not "
      "assigned.</p>\n";
  for (int t = 1; t <= records::TEAM_COUNT; ++t) {
    std::vector<const MemberLine*> team;
    for (const MemberLine& m : s.members) {
      if (m.deleted) continue;
      const bool assigned =
          std::find(m.teams.begin(), m.teams.end(), static_cast<float>(t)) != m.teams.end();
      if (assigned || m.team_dates[t - 1] > 0) team.push_back(&m);
    }
    std::stable_sort(team.begin(), team.end(),
                     [](const MemberLine* a, const MemberLine* b) { return a->id < b->id; });
    body += "<h2>" + std::to_string(t) + ". " + file_text(s.teams.name_of(t)) + "</h2>\n";
    if (team.empty()) {
      body += "<p>No member.</p>\n";
      continue;
    }
    body += "<table><thead><tr>" + th("ID", true) + th("Name") + th("Telephone") + th("Certified") +
            th("Assignment") + th("Mark") + "</tr></thead><tbody>";
    for (const MemberLine* m : team) {
      const bool assigned =
          std::find(m->teams.begin(), m->teams.end(), static_cast<float>(t)) != m->teams.end();
      const float date = m->team_dates[t - 1];
      const char* mark = !assigned  ? "** certified, not assigned"
                         : date > 0 ? ""
                                    : "NC assigned, not certified";
      std::string when;
      if (date > 0) {
        const std::string d = framework::zero_pad(date, 6);
        const std::optional<Date> dd = file_date(d);
        when = dd ? shown_date(*dd) : escaped(d);
      }
      body += "<tr>" + td(std::to_string(m->id), true) +
              td(link(member_href(m->id, asked), file_text(m->name))) +
              td(escaped(phone_text(m->area_code, m->exchange, m->line_number))) + td(when) +
              td(file_text(m->shift)) + td(mark) + "</tr>";
    }
    body += "</tbody></table>\n<p>" + std::to_string(team.size()) + " members</p>\n";
  }
  return html("Special teams", body);
}

// The PDFs of trainrec run in the directory, by name: the list the links number.
std::vector<std::string> run_pdfs(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("PRINTED-") && name.ends_with(".pdf") && it->is_regular_file(ec) &&
        !it->is_symlink(ec))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

Response Pages::printed() {
  std::string body;
  if (!helpers.printed_runs) return plain(404, "no such page");
  const PrintedRuns runs = helpers.printed_runs(options.dir);
  body += "<h2>Report runs in PRINTER.TXT</h2>\n";
  if (!runs.error.empty()) {
    body += "<p class=\"notice\">" + escaped(runs.error) + "</p>\n";
  } else if (runs.runs.empty()) {
    body += "<p>Nothing has been printed.</p>\n";
  } else {
    body += "<table><thead><tr>" + th("Run", true) + th("Report") + th("Pages") + th("Open") +
            "</tr></thead><tbody>";
    for (std::size_t i = runs.runs.size(); i-- > 0;) {
      const PrintedRun& r = runs.runs[i];
      const std::string n = std::to_string(i + 1);
      body +=
          "<tr>" + td(n, true) + td(escaped(r.title)) +
          td(std::to_string(r.first_page) + "-" + std::to_string(r.last_page)) +
          td(link("/printed/" + n + ".txt", "text") + " " + link("/printed/" + n + ".pdf", "PDF")) +
          "</tr>";
    }
    body += "</tbody></table>\n";
  }
  body += "<h2>PDFs of the runs of the suite</h2>\n";
  const std::vector<std::string> pdfs = run_pdfs(options.dir);
  if (pdfs.empty())
    body += "<p>None.</p>\n";
  else {
    body += "<ul>";
    for (std::size_t i = 0; i < pdfs.size(); ++i)
      body += "<li>" + link("/printed/files/" + std::to_string(i + 1), escaped(pdfs[i])) + "</li>";
    body += "</ul>\n";
  }
  return html("Printed reports", body);
}

Response Pages::printed_run(const std::string& which) {
  const bool pdf = which.ends_with(".pdf");
  if (!pdf && !which.ends_with(".txt")) return plain(404, "no such page");
  const std::optional<int> n = id_number(which.substr(0, which.size() - 4));
  if (!n || !helpers.printed_runs || !helpers.printed_pages) return plain(404, "no such page");
  // Made from the runs the printout holds when it is made: which pages run n
  // has, or that it has none.
  Make make = [h = helpers, dir = options.dir, run = static_cast<std::size_t>(*n),
               pdf](const Making& into) -> std::optional<Response> {
    const PrintedRuns runs = h.printed_runs(dir);
    if (!runs.error.empty()) return plain(503, runs.error);
    if (run > runs.runs.size()) return plain(404, "no such report run");
    const PrintedRun& r = runs.runs[run - 1];
    std::string error;
    if (!h.printed_pages(dir, r.first_page, r.last_page, pdf, into.fd, error))
      return plain(503, error);
    return std::nullopt;
  };
  const Response kind =
      pdf ? download_kind("application/pdf", "report-run-" + std::to_string(*n) + ".pdf")
          : Response{.status = 200,
                     .content_type = "text/plain; charset=utf-8",
                     .body = {},
                     .headers = {}};
  return asked.downloads->answer(Request{asked.method, asked.path}, "printed/" + which,
                                 file_states({options.dir / "PRINTER.TXT"}), kind, false,
                                 std::move(make));
}

Response Pages::printed_file(const std::string& which) {
  const std::optional<int> n = id_number(which);
  const std::vector<std::string> pdfs = run_pdfs(options.dir);
  if (!n || static_cast<std::size_t>(*n) > pdfs.size()) return plain(404, "no such file");
  const std::string& name = pdfs[static_cast<std::size_t>(*n - 1)];
  const fs::path file = options.dir / name;
  return asked.downloads->answer(Request{asked.method, asked.path}, "printed/files/" + name,
                                 file_states({file}), download_kind("application/pdf", name), false,
                                 copy_of(file));
}

Response Pages::database() {
  return asked.downloads->answer(Request{asked.method, asked.path}, "department.sqlite",
                                 department_state(options.dir),
                                 download_kind("application/vnd.sqlite3", "department.sqlite"),
                                 true, department_database(options.dir, options.include_private));
}

}  // namespace

const std::vector<std::string>& private_columns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c;
    for (const exporter::MemberColumn& m : exporter::member_columns())
      if (m.is_private) c.push_back(m.name);
    return c;
  }();
  return columns;
}

Site::Site(SiteOptions options, Helpers helpers)
    : options_(std::move(options)),
      helpers_(std::move(helpers)),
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
  std::optional<std::vector<std::string>> segments = path_segments(request.target);
  if (!segments) return plain(404, "no such page");
  std::optional<Query> query = query_fields(request.target);
  if (!query) return plain(400, "the query of the address is not understood");
  asked.segments = std::move(*segments);
  asked.query = std::move(*query);
  asked.path = request.target.substr(0, request.target.find('?'));
  asked.as_of = options_.as_of;
  asked.method = request.method;
  asked.downloads = &downloads_;
  if (const std::string a = query_value(asked.query, "as_of"); !a.empty()) {
    if (std::optional<Date> d = parse_date(a))
      asked.as_of = *d;
    else
      asked.notice = "The date \"" + a +
                     "\" is not understood (MMDDYY or YYYY-MM-DD): " + shown_date(options_.as_of) +
                     " is shown.";
  }
  // The pages are kept, by their address, as long as the files they were made of
  // stay as they are: a page asked again is not made again.
  const std::string first = asked.segments.empty() ? std::string() : asked.segments[0];
  const bool whole_department =
      asked.segments.size() <= 1 &&
      (first.empty() || first == "members" || first == "members.csv" || first == "expirations" ||
       first == "expirations.csv" || first == "hours" || first == "teams");
  const bool member = asked.segments.size() == 2 && first == "members";
  if (!whole_department && !member)
    return Pages(options_, helpers_, nullptr, files_, asked).route();
  KeptPages& kept = member ? member_pages_ : department_pages_;
  std::shared_ptr<const Snapshot> snap = member ? nullptr : cache_.get();
  std::shared_ptr<const DepartmentFiles> department = member ? files_.get() : nullptr;
  std::shared_ptr<const void> of =
      member ? std::shared_ptr<const void>(department) : std::shared_ptr<const void>(snap);
  // And the server gives them again while the files stay as they were.
  const std::shared_ptr<const Keep> keep = std::make_shared<FilesKeep>(
      options_.dir, member ? department->state : snap->state, watch, changes);
  if (std::optional<Response> page = kept.find(of, request.target)) {
    page->keep = keep;
    return *page;
  }
  Response made = Pages(options_, helpers_, snap, files_, asked, department).route();
  if (made.status == 200) {
    kept.keep(of, request.target, made);
    made.keep = keep;
  }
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
