/*
 * Prepares the data an activity report needs and prints the pieces its page is built from.
 * start_up must come first: it opens the data files, which stay open in ActivityFiles, and fills
 * in the entry count, heading texts and date that the lookups and print functions use later. On a
 * page the calls run from title and period lines through group headings and level lines to the
 * totals, each continuing where the printout stands. An empty amount mask selects the layout with
 * hours only.
 */
#include "reports/activity/activity.h"

#include "framework/forms.h"

namespace activity {

std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> names = {
      "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
      "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  // Keeps the index within 0 to 11; a month still at its initial 0 gives an empty name.
  if (month < 1 || month > 12) return {};
  return names[month - 1];
}

std::array<std::string, 4> category_heading_texts(const records::ParamsRecord& params) {
  std::array<std::string, 4> texts;
  for (int g = 0; g < 4; ++g) {
    for (int k = 0; k < 7; ++k) {
      if (k > 0) texts[g] += "     ";
      // Group g starts at index 7g, so g = 1 and k = 3 take index 10, the eleventh code.
      texts[g] += params.categories[g * 7 + k];
    }
  }
  return texts;
}

void start_up(framework::Console& con, ActivityFiles& files, bool rate_report) {
  framework::setup_function_keys(con);
  records::open_data_file(con, files.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, files.idx, "DATA01.IDX", records::INDEX_LENGTH);
  records::open_data_file(con, files.data02, "DATA02.DAT", records::ACTIVITY_LENGTH);
  // Without rates DATA05.DAT stays unopened, so callers read rates only under the same condition.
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

// The month changes only on an accepted entry; after F1 or Backspace it keeps its earlier value,
// so callers test exit_code first.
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

namespace {

void print_title_line(framework::Printout& out, std::string_view title,
                      const records::ReportDate& date, float page) {
  out.at(11, title).at(58, "DATE ").text(date.dashed());
  out.at(73, "PAGE ").number(page, framework::digit_mask(3)).end_line();
}

}  // namespace

void start_activity_page(framework::Printout& out, frame::PageFrame& frame,
                         std::string_view title, const records::ReportDate& date) {
  // Must precede the title line, which prints the page number counted on here.
  frame::begin_page(out, frame);
  print_title_line(out, title, date, frame.page);
}

void print_period_lines(framework::Printout& out, Period period, int month) {
  if (period == Period::ANNUAL) {
    // Three lines, as many as the monthly branch takes, so what follows starts at the same height.
    out.empty_lines(3);
    return;
  }
  out.empty_lines(1);
  out.at(15, "FOR MONTH OF ").text(month_name(month)).end_line();
  out.empty_lines(1);
}

void print_group_heading(framework::Printout& out, const ActivityFiles& files, int group) {
  out.at(17, files.heading_texts[group - 1]).end_line();
  out.at(18, CATEGORY_NUMBER_TEXTS[group - 1]).end_line();
  out.empty_lines(1);
}

void print_level_name(framework::Printout& out, int level) { out.at(4, LEVEL_NAMES[level - 1]); }

void print_level_figures(framework::Printout& out, const std::array<float, 7>& hours,
                         const std::array<float, 7>& amounts, std::string_view amount_mask) {
  out.numbers_at(15, 9, hours, "####.#");
  if (amount_mask.empty()) {
    out.end_line().empty_lines(2);
    return;
  }
  // Hours and amounts with one empty line take three lines, as do hours with two, so a level has
  // the same height in either layout.
  out.numbers_at(14, 9, amounts, amount_mask);
  out.end_line().empty_lines(1);
}

void print_totals(framework::Printout& out, const std::array<float, 3>& hours,
                  const std::array<float, 3>& amounts, std::string_view amount_mask) {
  out.at(4, "TOTALS - LEVEL I").at(22, hours[0], "##,###.#");
  out.at(35, "LEVEL II").at(45, hours[1], "##,###.#");
  out.at(59, "LEVEL III").at(70, hours[2], "##,###.#").end_line();
  if (amount_mask.empty()) return;
  // Starting one column left of the hours puts the decimal points under each other: 21 + 7 and 22
  // + 6 both give column 28.
  out.at(21, amounts[0], "###,###.##").at(44, amounts[1], "###,###.##");
  out.at(69, amounts[2], "###,###.##");
}

}  // namespace activity
