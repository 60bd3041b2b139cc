// The real platform pieces that run without a terminal: the key decoding, the
// names that may be started, the printer file and the refusals of the starter.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/real.h"

namespace {

using namespace std::string_literals;

TEST(KeyText, FunctionKeysControlKeysAndExtendedKeys) {
  struct Case {
    int code;
    std::string key;
  } cases[] = {
      {KEY_F(1), "\x01"},  {KEY_F(2), "\x02"},  {KEY_F(3), "\x03"},   {KEY_F(4), "\x04"},
      {KEY_F(5), "\x06"},  {KEY_F(6), "\x0e"},  {KEY_F(7), "\x0f"},   {KEY_F(8), "\x11"},
      {KEY_F(9), "\x14"},  {KEY_F(10), "\x15"},
      {1, "\x01"},  // Ctrl+A acts as F1
      {3, "\x03"},  // Ctrl+C is a key, not an interrupt
      {23, "\x17"}, {27, "\x1b"},
      {KEY_BACKSPACE, "\x08"}, {127, "\x08"}, {8, "\x08"},
      {KEY_ENTER, "\r"}, {'\r', "\r"}, {'\n', "\r"},
      {KEY_UP, "\0H"s},  {KEY_DOWN, "\0P"s}, {KEY_LEFT, "\0K"s}, {KEY_RIGHT, "\0M"s},
      {KEY_HOME, "\0G"s}, {KEY_END, "\0O"s}, {KEY_PPAGE, "\0I"s}, {KEY_NPAGE, "\0Q"s},
      {KEY_IC, "\0R"s},  {KEY_DC, "\0S"s},
      {KEY_F(11), "\0\0"s}, {KEY_SLEFT, "\0\0"s},  // keys of no meaning are extended keys
      {'Y', "Y"}, {'y', "y"}, {'0', "0"}, {' ', " "},
      {KEY_RESIZE, ""}, {0xC3, ""},  // no key: a resize, half of a UTF-8 character
  };
  for (const Case& c : cases) EXPECT_EQ(platform::key_text(c.code), c.key) << "code " << c.code;
}

TEST(SuiteProgram, OnlyTheSuiteNamesMayBeStarted) {
  for (const char* name : {"HRMENU", "MAINSEL", "SORTER", "RPT01", "RPT09", "RPT10", "RPT15",
                           "RPT19", "RPT26"})
    EXPECT_TRUE(platform::is_suite_program(name)) << name;
  for (const char* name : {"", "hrmenu", "RPT00", "RPT16", "RPT18", "RPT27", "RPT1", "RPT011",
                           "RPTA1", "sh", "../HRMENU", "/bin/sh", "HRMENU "})
    EXPECT_FALSE(platform::is_suite_program(name)) << name;
}

// A fresh directory made current for one test.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char pattern[] = "/tmp/platform_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path old_, dir_;
};

using FilePrinterTest = InTempDir;

TEST_F(FilePrinterTest, AppendsTheExactBytesToWhatIsThere) {
  { std::ofstream("PRINTER.TXT", std::ios::binary) << "OLD\r\n"; }
  {
    platform::FilePrinter printer;
    EXPECT_TRUE(printer.write("LINE 1\r\n"));
    EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\nLINE 1\r\n");  // out at once, not at the end
    EXPECT_TRUE(printer.write("\f\r\n"s + "A\0B\x8e"s));
  }
  platform::FilePrinter second;  // the next program goes on after the first
  EXPECT_TRUE(second.write("END\r\n"));
  EXPECT_EQ(contents("PRINTER.TXT"), "OLD\r\nLINE 1\r\n\f\r\nA\0B\x8e"s + "END\r\n");
}

TEST_F(FilePrinterTest, TheFileIsNotHandedToTheNextProgram) {
  platform::FilePrinter printer;
  ASSERT_TRUE(printer.write("X"));
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target != dir_ / "PRINTER.TXT") continue;
    ++found;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(FilePrinterTest, AFileThatCannotBeOpenedIsAFailedWrite) {
  std::filesystem::create_directory("PRINTER.TXT");
  platform::FilePrinter printer;
  EXPECT_FALSE(printer.write("LINE\r\n"));
  EXPECT_FALSE(printer.write("LINE\r\n"));
}

TEST(ExecStarter, RefusesNamesOutsideTheSuiteWithoutTouchingTheTerminal) {
  platform::CursesTerminal terminal;  // never begun: a start attempt would use it
  platform::ExecStarter starter(terminal);
  for (const char* name : {"sh", "/bin/sh", "../bin/HRMENU", "RPT16", "suite_tests", ""})
    EXPECT_FALSE(starter.start(name)) << name;
}

}  // namespace
