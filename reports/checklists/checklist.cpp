// The printed list of the check lists, the walk over the members they pick, and
// the expiration-date lists with their date form and two phases around SORTER.
#include "reports/checklists/checklist.h"

#include <vector>

#include "framework/forms.h"
#include "records/sortreq.h"
#include "reports/frame/page.h"
#include "reports/frame/run.h"

namespace checklists {

namespace {

constexpr float LINES_PER_PAGE = 54;
constexpr int TOTAL_COLUMN = 9;

}  // namespace

void ListPrinter::start() {
  frame_.page = frame_.lines = frame_.entries = 0;
  heading_();
}

void ListPrinter::line_printed() {
  frame_.lines += 1;
  frame_.entries += 1;
  if (frame_.lines > LINES_PER_PAGE) heading_();
}

void ListPrinter::finish() { frame::print_total_line(out_, frame_, TOTAL_COLUMN); }

void open_member_files(framework::Console& con, MemberFiles& files) {
  records::open_data_file(con, files.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, files.idx, "DATA01.IDX", records::INDEX_LENGTH);
}

void print_as_of(framework::Printout& out, const records::ReportDate& date, std::string_view text) {
  out.at(6, "AS OF ").at(12, date.dashed() + ",").at(22, text).end_line();
}

std::string date_digits(float value) { return framework::zero_pad(value, 6); }

std::string printed_date(std::string_view yymmdd) {
  std::string d(yymmdd.substr(0, 6));
  d.resize(6, ' ');
  return framework::date_text(d.substr(2, 4) + d.substr(0, 2));
}

std::array<std::string, 6> DateRange::texts() const {
  std::array<std::string, 6> t;
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = framework::zero_pad(fields[i], 2);
  return t;
}

std::string range_line(const std::array<std::string, 6>& texts) {
  std::string line;
  for (const std::string& t : texts) line += (line.empty() ? "\"" : ",\"") + t + "\"";
  return line + "\r\n";
}

std::array<std::string, 6> parse_range_line(std::string_view line) {
  std::array<std::string, 6> texts;
  std::size_t at = 0;
  for (std::string& text : texts) {
    std::size_t open = line.find('"', at);
    if (open == std::string_view::npos) break;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) break;
    text.assign(line.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return texts;
}

namespace {

using framework::Console;

const framework::Form FORM_B = {
    .fields = 6,
    .texts = {{1, 2, "FORM-B"},
              {1, 71, "F1 = MENU"},
              {11, 33, "EXPIRATION DATES"},
              {12, 33, "FROM"},
              {12, 46, "TO"},
              {14, 31, "__/__/__    __/__/__"}},
};

// The six fields of the date form, all on one row, two digits each.
constexpr int DATE_ROW = 14;
struct DateField {
  int column;
  float low, high;
};
constexpr std::array<DateField, 6> DATE_FIELDS = {{
    {31, 1, 12},
    {34, 1, 31},
    {37, 0, 99},
    {43, 1, 12},
    {46, 1, 31},
    {49, 0, 99},
}};
constexpr int FROM_YEAR = 3, TO_YEAR = 6;

// The one line of TESTDATE.DAT: six texts of two characters in quotes, five
// commas and the line end.
constexpr std::size_t RANGE_LINE_LENGTH = 31;

// A range end, YYMMDD, from the month, day and year fields that start at first.
float range_end(const DateRange& range, std::size_t first) {
  return range.fields[first + 2] * 10000 + range.fields[first] * 100 + range.fields[first + 1];
}

// Field n (1..6) of the date form. The function keys but F1 ask it again, and so
// does "-", as a date has no sign. An accepted value is shown as two digits, and
// the year of either end makes that end of the range.
void take_date_field(Console& con, DateRange& range, int n) {
  const DateField& f = DATE_FIELDS[n - 1];
  float& value = range.fields[n - 1];
  for (;;) {
    float before = value;
    framework::enter_number(con, DATE_ROW, f.column, 2, f.low, f.high, value);
    if (con.exit_code > framework::EXIT_F1) continue;  // F2 to F10, Ctrl+W
    if (con.exit_code == framework::EXIT_NEGATIVE) {
      value = before;
      continue;
    }
    if (con.exit_code != framework::EXIT_ACCEPTED) return;  // Backspace at the start, F1
    framework::show_at(con, DATE_ROW, f.column, framework::zero_pad(value, 2));
    if (n == FROM_YEAR) range.from = range_end(range, 0);
    if (n == TO_YEAR) range.to = range_end(range, 3);
    return;
  }
}

// F1 on the date form: back to the menu, whose date is no longer needed; no form
// feed, as the paper stands at the top of a page already.
[[noreturn]] void leave_date_form(Console& con) {
  framework::clear_screen(con);
  records::delete_report_date();
  framework::Printout out(con);
  frame::leave_for_menu(con, out, {.eject = frame::Eject::NEVER});
}

// The date form and its six fields; a from date later than the to date sends the
// entry back to the to-month field, until the range is whole.
void enter_range(Console& con, const ExpirationList& list, DateRange& range) {
  framework::paint_form(con, FORM_B);
  framework::show_at(con, 3, list.form_title_column, list.title);
  std::vector<framework::FieldHandler> fields;
  for (int n = 1; n <= FORM_B.fields; ++n)
    fields.push_back([&con, &range, n] { take_date_field(con, range, n); });
  framework::run_fields(con, FORM_B, fields, [&] {
    if (con.exit_code == framework::EXIT_F1) leave_date_form(con);
    if (con.field_no == TO_YEAR && con.exit_code == framework::EXIT_ACCEPTED &&
        range.from > range.to)
      con.field_no = TO_YEAR - 3;  // the loop goes on with the to month
    return true;
  });
}

// The extraction phase: the range, TESTDATE.DAT for the printing phase, the work
// record of every member in the range in DATA01.DAT record order, and SORTER.
[[noreturn]] void extract(Console& con, const ExpirationList& list) {
  DateRange range;
  do {
    enter_range(con, list, range);
  } while (framework::ask_yes_no(con, 17, 30, "DATES CORRECT (Y/N) _") == "N");
  frame::show_please_wait(con);

  records::RandomFile data01;
  records::open_data_file(con, data01, "DATA01.DAT", records::PERSON_LENGTH);
  {
    records::WorkFileWriter dates(con, records::WorkFile::TESTDATE_DAT);
    dates.append(range_line(range.texts()));
    dates.finish();
  }
  records::WorkFileWriter work(con, records::WorkFile::WORKDETL_DAT);
  records::PersonRecord person;
  records::RecordWalk walk(con, data01);
  while (walk.next(person)) {
    const std::string* expires = list.expiry(person);
    if (!expires) continue;
    float value = records::date_value(*expires);
    if (!range.holds(value)) continue;
    work.append(list.work_record(person, date_digits(value)));
  }
  work.finish();
  data01.close();

  frame::show_please_wait(con);
  records::hand_to_sorter(con, records::WorkFile::WORKDETL_DAT, list.program, '1',
                          list.record_length);
}

// The range texts carried over from the extraction phase, and TESTDATE.DAT gone.
std::array<std::string, 6> take_range_texts() {
  std::array<std::string, 6> texts;
  {
    records::RandomFile file;
    if (file.open("TESTDATE.DAT", RANGE_LINE_LENGTH)) texts = parse_range_line(file.record(1));
  }
  records::delete_work_file(records::WorkFile::TESTDATE_DAT);
  return texts;
}

// The printing phase: the sorted work file as a list, again for every "Y"; "N"
// ejects the last page and removes the work file.
void print_sorted(Console& con, const ExpirationList& list) {
  records::ReportDate date = records::peek_report_date();
  std::array<std::string, 6> range = take_range_texts();
  records::RandomFile work;
  records::open_data_file(con, work, "WORKDETL.DAT", list.record_length);

  framework::Printout out(con);
  frame::PageFrame frame;
  ListPrinter printer(out, frame, [&] {
    frame::start_page(out, frame, list.page_title_column, list.title, date);
    out.at(9, "THE FOLLOWING PERSON(S) HAVE AN EXPIRATION DATE THAT FALLS BETWEEN").end_line();
    out.at(10, range[0] + "-" + range[1] + "-" + range[2]).at(19, "AND");
    out.at(23, range[3] + "-" + range[4] + "-" + range[5] + ":").end_line();
    out.end_line();
    out.at(9, "NAME");
    list.print_captions(out);
    out.end_line().end_line();
    frame.lines = 7;  // a page holds 48 members
  });
  const frame::RunFor what{.from = range[0] + "-" + range[1] + "-" + range[2],
                           .to = range[3] + "-" + range[4] + "-" + range[5]};
  frame::print_until_no(con, frame::Closing::OVER_WAIT, date, what, [&] {
    frame::show_please_wait(con);
    printer.start();
    for (std::size_t r = 1; r <= work.count(); ++r) {
      std::string_view record = work.record(r);
      out.at(9, record.substr(static_cast<std::size_t>(list.name_at - 1), 20));
      list.print_detail(out, record);
      out.end_line();
      printer.line_printed();
    }
    printer.finish();
  });
  out.form_feed();
  work.close();
  records::delete_work_file(records::WorkFile::WORKDETL_DAT);
}

}  // namespace

void run_expiration_list(Console& con, const ExpirationList& list) {
  framework::setup_function_keys(con);
  con.screen.move(1, 1);
  if (records::sorted_records_ready(con, list.program, '1', records::WorkFile::WORKDETL_DAT,
                                    list.record_length))
    print_sorted(con, list);
  extract(con, list);
}

}  // namespace checklists
