// The hand-off file and the page frame of the reports.
#include "records/pageframe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "records/files.h"

namespace records {

namespace {
constexpr const char* HANDOFF_FILE = "HDRREC.DAT";
}

ReportDate parse_report_date(std::string_view line) {
  // Three texts of at most two characters, each in quotes, separated by commas,
  // and nothing else but the line end: any other line is damaged, and gives the
  // empty date of a missing file.
  if (line.ends_with("\r\n"))
    line.remove_suffix(2);
  else if (line.ends_with('\n'))
    line.remove_suffix(1);
  ReportDate date;
  std::string* fields[3] = {&date.month, &date.day, &date.year};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at >= line.size() || line[at++] != ',')) return {};
    if (at >= line.size() || line[at] != '"') return {};
    std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos || close - at - 1 > 2) return {};
    fields[i]->assign(line.substr(at + 1, close - at - 1));
    at = close + 1;
  }
  if (at != line.size()) return {};
  return date;
}

ReportDate peek_report_date() {
  // Never waits: a named pipe in the file's place is no file.
  int fd = ::open(HANDOFF_FILE, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};  // started by hand: the report prints without a date
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  // The line the menu writes is 16 bytes; a longer file is damaged all the same.
  char bytes[64];
  std::size_t got = 0;
  for (;;) {
    ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof bytes) break;
  }
  ::close(fd);
  return parse_report_date(std::string_view(bytes, got));
}

// A name only: a link goes, never what it leads to, and a directory stays.
void delete_report_date() { ::unlink(HANDOFF_FILE); }

ReportDate read_report_date() {
  ReportDate date = peek_report_date();
  delete_report_date();
  return date;
}

void start_page(framework::Printout& out, PageFrame& frame, int title_column,
                std::string_view title, const ReportDate& date) {
  if (frame.first_page_done) out.form_feed();
  frame.first_page_done = true;
  out.end_line();
  frame.page += 1;
  out.at(title_column, title).at(60, date.dashed()).at(70, "PAGE").at(75, frame.page, "####");
  out.end_line();
  out.end_line();
}

void print_total_line(framework::Printout& out, const PageFrame& frame, int column) {
  out.end_line();
  out.at(column, frame.entries, "####").at(column + 5, "- TOTAL").end_line();
}

void leave_to_menu(framework::Console& con, framework::Printout& out) {
  out.form_feed();
  framework::start_menu(con);
}

void show_please_wait(framework::Console& con) {
  framework::clear_screen(con);
  framework::show_at(con, 12, 36, "PLEASE WAIT");
  con.screen.refresh();  // on the terminal before the work starts
}

std::string ask_print_another(framework::Console& con) {
  // Only a key pressed after the question answers it: what was printed is sent
  // on, then the keys typed while the report printed are dropped. The same for a
  // key that takes the message of a file that changed.
  framework::flush_printer(con);
  con.keyboard.drop_typed_keys();
  leave_if_changed(con);
  if (!con.damage.empty()) {
    std::string told = con.damage + ", SEE trainrec check";
    told.resize(std::min<std::size_t>(told.size(), 80));
    framework::show_message(con, told);
    con.damage.clear();
  }
  return framework::ask_yes_no(con, 12, 31, "PRINT ANOTHER REPORT (Y/N) _");
}

void print_until_no(framework::Console& con, const std::function<void()>& print, Question where) {
  do {
    print();
    if (where == Question::ON_CLEARED_SCREEN) framework::clear_screen(con);
  } while (ask_print_another(con) == "Y");
}

}  // namespace records
