#include "reports/activity/activity.h"

#include <cmath>

#include "framework/forms.h"

namespace activity {

std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> names = {
      "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
      "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  if (month < 1 || month > 12) return {};
  return names[month - 1];
}

std::array<std::string, 4> category_heading_texts(const records::ParamsRecord& params) {
  std::array<std::string, 4> texts;
  for (int g = 0; g < 4; ++g) {
    for (int k = 0; k < 7; ++k) {
      if (k > 0) texts[g] += "     ";
      texts[g] += params.categories[g * 7 + k];
    }
  }
  return texts;
}

void start_up(framework::Console& con, ActivityFiles& files, bool rate_report) {
  records::open_data_file(con, files.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, files.idx, "DATA01.IDX", records::INDEX_LENGTH);
  records::open_data_file(con, files.data02, "DATA02.DAT", records::ACTIVITY_LENGTH);
  if (rate_report) records::open_data_file(con, files.data05, "DATA05.DAT", records::RATES_LENGTH);

  records::RandomFile eodctl;
  records::open_data_file(con, eodctl, "EODCTL.DAT", records::CONTROL_LENGTH);
  files.entry_count = records::entry_count(eodctl);
  eodctl.close();

  records::RandomFile data00;
  records::open_data_file(con, data00, "DATA00.DAT", records::PARAMS_LENGTH);
  records::ParamsRecord params;
  records::read_needed_params(con, data00, params);
  files.heading_texts = category_heading_texts(params);
  data00.close();

  files.date = records::read_report_date();
}

void print_title_line(framework::Printout& out, std::string_view title,
                      const records::ReportDate& date, float page) {
  out.at(11, title).at(58, "DATE ").text(date.dashed());
  out.at(73, "PAGE ").number(page, framework::digit_mask(3)).end_line();
}

void start_activity_page(framework::Printout& out, records::PageFrame& frame,
                         std::string_view title, const records::ReportDate& date) {
  if (frame.first_page_done) out.form_feed();
  frame.first_page_done = true;
  frame.page += 1;
  print_title_line(out, title, date, frame.page);
}

void print_group_heading(framework::Printout& out, const ActivityFiles& files, int group) {
  out.at(17, files.heading_texts[group - 1]).end_line();
  out.at(18, CATEGORY_NUMBER_TEXTS[group - 1]).end_line();
  out.empty_lines(1);
}

void print_level_name(framework::Printout& out, int level) { out.at(4, LEVEL_NAMES[level - 1]); }

void print_hours(framework::Printout& out, const std::array<float, 7>& hours) {
  out.numbers_at(15, 9, hours, "####.#");
}

void print_amounts(framework::Printout& out, const std::array<float, 7>& amounts,
                   std::string_view mask) {
  out.numbers_at(14, 9, amounts, mask);
}

void print_hours_totals(framework::Printout& out, const std::array<float, 3>& totals) {
  out.at(4, "TOTALS - LEVEL I").at(22, totals[0], "##,###.#");
  out.at(35, "LEVEL II").at(45, totals[1], "##,###.#");
  out.at(59, "LEVEL III").at(70, totals[2], "##,###.#").end_line();
}

void print_amount_totals(framework::Printout& out, const std::array<float, 3>& totals) {
  out.at(21, totals[0], "###,###.##").at(44, totals[1], "###,###.##");
  out.at(69, totals[2], "###,###.##");
}

void leave_after_message(framework::Console& con, framework::Printout& out, std::string_view text) {
  framework::show_message(con, text);
  con.keyboard.drop_typed_keys();
  framework::wait_key(con);
  records::leave_to_menu(con, out);
}

void enter_month(framework::Console& con, int& month) {
  for (;;) {
    float current = 1;
    float chosen = framework::enter_number(con, 7, 45, 2, 1, 12, current);
    if (con.exit_code == framework::EXIT_ACCEPTED) {
      month = static_cast<int>(chosen);
      std::string name(month_name(month));
      name.resize(9, ' ');  // as wide as SEPTEMBER, so no earlier name shows through
      framework::show_at(con, 7, 51, name);
      return;
    }
    if (con.exit_code == framework::EXIT_F1 || con.exit_code == framework::EXIT_BACK) return;
  }
}

void print_name_block(framework::Printout& out, const records::PersonRecord& person) {
  out.at(2, person.name).end_line();
  out.empty_lines(1);
}

void read_ahead_member(const ActivityFiles& files, std::size_t position) {
  records::IndexEntry entry;
  if (!records::read_index(files.idx, position, entry)) return;
  auto fetch = [](std::string_view rec) {
    for (std::size_t at = 0; at < rec.size(); at += 64) __builtin_prefetch(rec.data() + at);
  };
  fetch(files.data01.record(entry.record));
  if (entry.record == 0) return;
  const std::size_t group = records::group_start(entry.record);
  for (int level = 1; level <= 3; ++level) {
    fetch(files.data02.record(records::level_record(group, level, 1)));
    fetch(files.data02.record(records::level_record(group, level, 15)));
  }
}

void read_member_activity(framework::Console& con, framework::Printout& out,
                          const ActivityFiles& files, const records::PersonRecord& person,
                          std::size_t n, std::string_view& rec) {
  rec = files.data02.record(n);
  // A file cut under the pages: the values read from it since are zeros, and the
  // page is not finished.
  if (!rec.empty() && !files.data02.faulted()) return;
  records::leave_if_changed(con);
  leave_after_message(con, out,
                      "ACTIVITY RECORDS OF ID NO " + framework::trim_number(person.id) +
                          " ARE MISSING - PRESS ANY KEY");
}

}  // namespace activity
