// The name-and-address entry and the pages of the lists by shift.
#include "reports/personnel/personnel.h"

#include <algorithm>

#include "framework/forms.h"
#include "records/handoff.h"
#include "reports/frame/page.h"
#include "reports/frame/run.h"

namespace personnel {

void print_address_entry(framework::Printout& out, const records::PersonRecord& person) {
  // 1. Name, street and the telephone number, "AAA-EEE-NNNN" each part padded
  //    with zeros.
  out.at(9, person.name).at(31, person.street);
  const std::string phone = person.telephone();
  // Both views point into phone, which has to outlive them. In "AAA-EEE-NNNN" the area code starts
  // at offset 0 and the exchange at 4; dropping those four characters moves the start from column
  // 63 to 67, so the exchange and number stay in line with full numbers.
  const std::string_view area = std::string_view(phone).substr(0, 3),
                         exchange = std::string_view(phone).substr(4, 3);
  if (area != "000")
    out.at(63, phone).end_line();
  else if (exchange != "000")
    out.at(67, std::string_view(phone).substr(4)).end_line();
  // 2. City, state and ZIP; a ZIP of 0 is left blank.
  char zip[5];
  // zip has no terminating null, so it is used with its length of 5 throughout.
  framework::zero_pad_into(person.zip, zip);
  if (std::string_view(zip, 5) == "00000") std::fill(zip, zip + 5, ' ');
  out.at(31, person.city).text("  ").text(person.state).text("  ").text({zip, 5}).end_line();
  // 3. An empty line.
  out.end_line();
}

template <typename Count>
void ShiftPages<Count>::begin() {
  in_shift_ = false;
  shift_.clear();
  frame_.page = frame_.lines = 0;
  frame_.entries = 0;
}

template <typename Count>
void ShiftPages<Count>::entry(std::string_view shift) {
  if (in_shift_ && shift == shift_) return;
  // The total line has to come first, while frame_.entries still holds the old shift's count;
  // shift_ and the page number change before heading(), which may print both.
  if (in_shift_) total_line();
  in_shift_ = true;
  // This copies the text: the caller's view may point into a person record that the next read
  // overwrites.
  shift_ = shift;
  frame_.page = 0;
  frame_.entries = 0;
  heading();
}

template <typename Count>
void ShiftPages<Count>::counted() {
  frame_.lines += layout_.entry_lines;
  frame_.entries += 1;
  if (frame_.lines > PAGE_LIMIT) heading();
}

template <typename Count>
void ShiftPages<Count>::end() {
  total_line();
}

template <typename Count>
void ShiftPages<Count>::heading() {
  // The page is begun before heading_ runs, since heading_ may print page().
  frame::begin_page(out_, frame_);
  out_.end_line();
  heading_();
  // The counter is assigned, not added up from what heading_ prints, so a longer heading needs a
  // new heading_lines too.
  frame_.lines = layout_.heading_lines;
}

template <typename Count>
void ShiftPages<Count>::total_line() {
  if (layout_.totals) frame::print_total_line(out_, frame_, 9);
}

// The member bodies are in this source file and the header declares these two instantiations
// extern, so another Count type needs its own line here.
template class ShiftPages<float>;
template class ShiftPages<int16_t>;

void sort_listed_members(
    framework::Console& con, const SortedList& list,
    const std::function<std::string(const records::PersonRecord&)>& record_of) {
  frame::show_please_wait(con);
  records::RandomFile data01, idx;
  records::open_data_file(con, data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, idx, "DATA01.IDX", records::INDEX_LENGTH);
  records::WorkFileWriter work(con, list.file);
  records::IndexWalk walk(con, idx, data01);
  records::PersonRecord person;
  while (walk.next(person)) {
    std::string record = record_of(person);
    // Longer records are cut as well as short ones filled, which keeps every record at the length
    // SORTER and open_sorted are given.
    record.resize(list.length, ' ');
    work.append(record);
  }
  work.finish();
  framework::clear_screen(con);
  records::hand_to_sorter(con, list.file, list.program, list.kind, list.length);
}

void open_sorted(framework::Console& con, const SortedList& list, records::ReportDate& date,
                 records::RandomFile& work) {
  date = records::read_report_date();
  records::open_data_file(con, work, std::string(records::work_file_name(list.file)), list.length);
}

}  // namespace personnel
