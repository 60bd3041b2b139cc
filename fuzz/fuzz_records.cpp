// A department's records read into every record type. The first byte of an input
// picks a file of a small whole department, the second a report; the rest of the
// input takes that file's place. Every read routine reads it, and the report runs
// over the department: it must end by starting a program (the menu) or wait for
// a key, never fail otherwise, and print only lines of at most 80 columns without
// control bytes.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console.h"
#include "fuzz.h"
#include "platform/scripted.h"
#include "records/achieve.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/layout.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;

using records::File;

// The file an input's first byte picks (the corpus keeps this order).
constexpr File FILES[] = {File::PERSONNEL, File::INDEX, File::ACTIVITY,     File::CONTROL,
                          File::PARAMS,    File::RATES, File::ACHIEVEMENTS, File::TEAMS};
static_assert(std::size(FILES) == records::FILE_COUNT);

struct Report {
  void (*program)(framework::Console&);
  const char* keys;  // to its printout and back to the menu
};
constexpr Report REPORTS[] = {
    {programs::rpt01, "N"},           {programs::rpt19, "03YN\x01"}, {programs::rpt20, "03YN\x01"},
    {programs::rpt21, "03N\x01"},     {programs::rpt22, "03N\x01"},  {programs::rpt23, "YN\x01"},
    {programs::rpt24, "N00045N\x01"}, {programs::rpt25, "N"},        {programs::rpt26, "YN"},
    {programs::rpt03, "N"},           {programs::rpt07, "N"},        {programs::rpt08, "1\x01"},
    {programs::rpt11, "N"},           {programs::rpt12, "YN\x01"},   {programs::rpt15, "02N"},
};

std::array<std::string, std::size(FILES)> whole;  // each file's bytes in the whole department

kit::Department department() {
  kit::Department d;
  for (int c = 0; c < 28; ++c) d.params.categories[c] = "C" + std::to_string(100 + c);
  d.team_names[2] = "HIGH ANGLE";
  for (int id : {45, 123, 7}) {
    kit::Member m;
    m.id = id;
    m.name = "MEMBER " + std::to_string(id);
    m.street = "1 MAIN ST";
    m.area_code = 312;
    m.exchange = 555;
    m.teams[0] = 3;
    m.ems_level = "EMT";
    m.cert_level = "FF I";
    m.cert_expires = "040185";
    d.members.push_back(m);
    std::array<std::string, 35> dates;
    dates[0] = "061284";
    dates[22] = "070184";
    d.achievements.push_back(dates);
    kit::Activity a;
    for (int s = 1; s <= 12; ++s) a.set(1 + s % 3, 1 + (id + s) % 28, s, 10 * s + id);
    d.activity.push_back(a);
    kit::Rates r;
    r.rates.fill("10.25");
    d.rates.push_back(r);
  }
  return d;
}

// Every read routine over the file as the department file of that record length.
void read_every_way(File file) {
  const records::FileLayout& layout = records::layout_of(file);
  records::RandomFile f;
  if (!f.open(std::string(layout.name), layout.length)) return;
  for (std::size_t n = 0; n <= f.count() + 1; ++n) {
    if (layout.length == records::PERSON_LENGTH) {
      records::PersonRecord p;
      if (!records::read_person(f, n, p)) records::unpack_person(p);
    } else if (layout.length == records::INDEX_LENGTH) {
      records::IndexEntry e;
      records::read_index(f, n, e);
    } else if (layout.length == records::ACTIVITY_LENGTH) {
      const std::string_view rec = f.record(n);
      records::RecordHours hours;
      if (rec.size() >= 511) {
        records::slot_hours(rec, 1, 12, hours);
        records::SevenCells cells;
        records::add_month_cells(rec, 8, 1, 12, nullptr, cells);
      }
    } else if (layout.length == records::ACHIEVE_LENGTH) {
      records::AchieveRecord a;
      records::read_achieve(f, n, a);
    } else if (layout.length == records::TEAMS_LENGTH) {
      records::TeamsRecord t;
      records::read_teams(f, n, t);
    } else if (layout.length == records::PARAMS_LENGTH) {
      records::ParamsRecord p;
      records::read_params(f, n, p);
      records::RatesRecord r;
      records::read_rates(f, n, r);
    }
  }
  if (layout.length == records::CONTROL_LENGTH) records::read_control(f);
  if (layout.length == records::INDEX_LENGTH) {
    for (int count : {0, 1, 3, static_cast<int>(f.count()), 32767})
      for (float id : {1.0f, 45.0f, 99999.0f})
        records::find_id(f, static_cast<int16_t>(count), records::id_key(id));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = (fs::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  std::atexit([] { std::filesystem::remove_all(dir); });
  kit::write_department(".", department());
  for (std::size_t i = 0; i < std::size(FILES); ++i) {
    std::ifstream in(std::string(records::file_name(FILES[i])), std::ios::binary);
    whole[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  const std::size_t which = data[0] % std::size(FILES);
  const Report& report = REPORTS[data[1] % std::size(REPORTS)];
  const File file = FILES[which];
  const std::string name(records::file_name(file));
  kit::write_bytes(name, std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");

  read_every_way(file);

  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::MemoryPrinter printer;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};
  keys.type(report.keys);
  try {
    report.program(con);
    fuzz::require(false, "a report ends by starting another program");
  } catch (const framework::ProgramEnded& ended) {
    fuzz::require(ended.next == "HRMENU", "a report goes back to the menu");
  } catch (const platform::KeysExhausted&) {
    // Waits for a key the script does not have: a message stands, or an entry.
  }
  fuzz::require(!screen.row25_written(), "row 25 is never written");
  fuzz::require_printed_lines(printer.bytes());

  kit::write_bytes(name, whole[which]);
  return 0;
}
