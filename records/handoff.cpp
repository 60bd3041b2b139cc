// The hand-off file HDRREC.DAT.
#include "records/handoff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace records {

namespace {
constexpr const char* HANDOFF_FILE = HAND_OFF_FILE.data();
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

void remove_hand_off_leftovers() {
  platform::remove_leftovers({}, [](std::string_view stem) { return stem == HANDOFF_FILE; });
}

}  // namespace records
