// rpt19_printout: prints report 19 for March over every member of the department
// in DIR into DIR/PRINTER.TXT (the run noted in DIR/PRINTER.LOG), in-process, as
// the operator would from the menu (month 03, "Y" for all personnel, "N" to the
// closing question, F1).
// usage: rpt19_printout DIR
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/console.h"
#include "platform/real.h"
#include "platform/scripted.h"
#include "reports/programs.h"

int main(int argc, char** argv) {
  std::error_code ec;
  if (argc != 2 || (std::filesystem::current_path(argv[1], ec), ec)) {
    std::fprintf(stderr, "usage: rpt19_printout DIR\n");
    return 2;
  }
  std::ofstream("HDRREC.DAT", std::ios::binary) << "\"03\",\"15\",\"85\"\r\n";
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keyboard;
  platform::FilePrinter printer;
  platform::ScriptedStarter starter;
  keyboard.type("03YN\x01");
  framework::Console con{screen, keyboard, printer, starter, "RPT19"};
  try {
    programs::rpt19(con);
  } catch (const framework::ProgramEnded& end) {
    if (end.next == "HRMENU") return 0;
  } catch (const platform::KeysExhausted&) {
  }
  std::fprintf(stderr, "rpt19_printout: the report stopped: %s\n", screen.row(24).c_str());
  return 1;
}
