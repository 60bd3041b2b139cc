/*
 * Stands in for the terminal, printer and program starter in memory, so that a program can be run
 * from a script. Keys are queued beforehand and handed out in order, and a start is only recorded.
 * The screen draws into one grid of cells and copies it to a second at each refresh.
 */
#include "platform/scripted.h"

#include <algorithm>

#include "platform/programs.h"

namespace platform {

ScriptedScreen::ScriptedScreen() {
  clear();
  // The clear that fills the grid is not one the program asked for.
  clears_ = 0;
  shown_ = cells_;
}

void ScriptedScreen::refresh() { shown_ = cells_; }

void ScriptedScreen::clear() {
  for (auto& r : cells_) r.assign(COLUMNS, ' ');
  row_ = column_ = 1;
  ++clears_;
}

void ScriptedScreen::move(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScriptedScreen::show_cursor(bool visible) { visible_ = visible; }

void ScriptedScreen::write(std::string_view text) {
  for (char c : text) {
    if (row_ == 25) row25_written_ = true;
    // Text outside the grid is dropped but still moves the column, and nothing wraps: "ABC" from
    // column 79 of 80 stores A and B and leaves the column at 81.
    if (row_ >= 1 && row_ <= ROWS && column_ >= 1 && column_ <= COLUMNS)
      cells_[row_ - 1][column_ - 1] = c;
    ++column_;
  }
}

std::string ScriptedScreen::row(int r) const { return cells_.at(r - 1); }

std::string ScriptedScreen::text_at(int r, int c, int n) const {
  return cells_.at(r - 1).substr(c - 1, n);
}

std::string ScriptedScreen::dump() const {
  std::string s;
  for (const auto& r : cells_) s += r + "\n";
  return s;
}

void ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) keys_.push_back({std::string(1, c)});
}

void ScriptedKeyboard::key(std::string k) { keys_.push_back({std::move(k)}); }

void ScriptedKeyboard::type_ahead(std::string_view text) {
  for (char c : text) keys_.push_back({std::string(1, c), true});
}

std::string ScriptedKeyboard::get_key() {
  // Throws where a real keyboard would wait for ever.
  if (keys_.empty()) throw KeysExhausted();
  std::string k = std::move(keys_.front().key);
  keys_.pop_front();
  return k;
}

// Stops at the first key not marked as typed ahead; marked keys queued behind it stay.
void ScriptedKeyboard::drop_typed_keys() {
  while (!keys_.empty() && keys_.front().ahead) keys_.pop_front();
}

// "A\r\n\r\nB" gives "A", "" and "B"; a line end closing the bytes adds no empty line after it.
std::vector<std::string> MemoryPrinter::lines() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes_.size()) {
    std::size_t end = bytes_.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(bytes_.substr(start));
      break;
    }
    out.push_back(bytes_.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

bool ScriptedStarter::start(std::string_view name) {
  if (!is_suite_program(name)) return false;
  if (std::find(missing.begin(), missing.end(), name) != missing.end()) return false;
  started.emplace_back(name);
  return true;
}

}  // namespace platform
