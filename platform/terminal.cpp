// The screen and keyboard on a real terminal through ncurses. The suite draws in
// the top-left 80 x 25 cells only; what it draws is kept in a shadow of its own so
// that a terminal made too small and then large again can be painted afresh.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/real.h"

namespace platform {

namespace {

constexpr const char* ENLARGE = "PLEASE ENLARGE THE TERMINAL TO 80 x 25";

// Set while a curses session holds the terminal, for the signal handler.
volatile std::sig_atomic_t session_open = 0;

extern "C" void leave_on_signal(int sig) {
  if (session_open) endwin();
  _exit(128 + sig);
}

// Raw mode keeps Ctrl+C from raising SIGINT; these come from outside (kill, a
// closed terminal window), and each must leave the terminal as it was found.
void catch_leaving_signals() {
  struct sigaction sa {};
  sa.sa_handler = leave_on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

// Only plain printable characters reach the terminal, so that nothing written can
// move the terminal's own cursor or change its state.
char shown(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 32 && u < 127) return c;
  return u < 32 || u == 127 ? ' ' : '?';
}

std::string extended(char scan) { return std::string{'\0', scan}; }

}  // namespace

std::string key_text(int code) {
  // The characters of the function-key table: F1 delivers code 1, F5 code 6, ...
  static constexpr char FUNCTION_KEYS[10] = {1, 2, 3, 4, 6, 14, 15, 17, 20, 21};
  if (code >= KEY_F(1) && code <= KEY_F(10)) return std::string(1, FUNCTION_KEYS[code - KEY_F(1)]);
  switch (code) {
    case KEY_BACKSPACE:
    case 127:
    case 8:
      return "\x08";
    case KEY_ENTER:
    case '\r':
    case '\n':
      return "\r";
    case KEY_UP: return extended('H');
    case KEY_DOWN: return extended('P');
    case KEY_LEFT: return extended('K');
    case KEY_RIGHT: return extended('M');
    case KEY_HOME:
    case KEY_A1: return extended('G');
    case KEY_END:
    case KEY_C1: return extended('O');
    case KEY_PPAGE:
    case KEY_A3: return extended('I');
    case KEY_NPAGE:
    case KEY_C3: return extended('Q');
    case KEY_B2: return extended('L');
    case KEY_IC: return extended('R');
    case KEY_DC: return extended('S');
    case KEY_BTAB: return extended('\x0F');
    case 0: return extended('\x03');  // Ctrl+@ is an extended key, as on the old keyboard
    case KEY_RESIZE:
    case KEY_MOUSE:
      return {};
    default:
      break;
  }
  if (code > 0 && code < 128) return std::string(1, static_cast<char>(code));
  // A byte above 127 is part of a character the suite cannot take.
  if (code >= 128 && code < 256) return {};
  return extended('\0');
}

CursesTerminal::CursesTerminal() {
  for (auto& r : cells_) r.assign(COLUMNS, ' ');
}

bool CursesTerminal::begin() {
  if (active_) return true;
  if (session_ == nullptr) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
      std::fprintf(stderr, "%s: TERM is not set; the suite needs a terminal of 80 x 25\n",
                   program_invocation_short_name);
      return false;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "%s: the suite needs a terminal for its input and output\n",
                   program_invocation_short_name);
      return false;
    }
    // newterm, unlike initscr, answers an unknown terminal type with NULL instead of
    // ending the process.
    session_ = newterm(term, stdout, stdin);
    if (session_ == nullptr) {
      std::fprintf(stderr, "%s: unknown terminal type \"%s\"\n", program_invocation_short_name,
                   term);
      return false;
    }
    set_term(session_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    if (curs_set(2) == ERR) visible_mode_ = 1;
  }
  // A session ended by end() comes back with the next refresh; the screen is
  // painted again from the shadow.
  active_ = true;
  session_open = 1;
  catch_leaving_signals();
  fits_ = fits();
  repaint();
  return true;
}

void CursesTerminal::end() {
  if (!active_) return;
  session_open = 0;
  active_ = false;
  endwin();
}

CursesTerminal::~CursesTerminal() {
  end();
  if (session_ != nullptr) {
    delscreen(session_);
    session_ = nullptr;
  }
}

bool CursesTerminal::fits() const {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  return rows >= ROWS && columns >= COLUMNS;
}

void CursesTerminal::repaint() {
  cursor_applied_ = -1;
  if (!fits_) {
    show_enlarge_message();
    return;
  }
  wclear(stdscr);  // the next refresh redraws every cell of the terminal
  for (int r = 0; r < ROWS - 1; ++r) mvwaddnstr(stdscr, r, 0, cells_[r].c_str(), COLUMNS);
  place_cursor();
}

void CursesTerminal::show_enlarge_message() {
  curs_set(0);
  cursor_applied_ = 0;
  wclear(stdscr);
  mvwaddstr(stdscr, 0, 0, ENLARGE);
  wrefresh(stdscr);
}

void CursesTerminal::place_cursor() {
  int mode = visible_ ? visible_mode_ : 0;
  // Hidden before the move and shown after it, so it never flashes elsewhere.
  if (mode == 0 && cursor_applied_ != 0) {
    curs_set(0);
    cursor_applied_ = 0;
  }
  wmove(stdscr, std::clamp(row_, 1, ROWS) - 1, std::clamp(column_, 1, COLUMNS) - 1);
  wrefresh(stdscr);
  if (mode != 0 && cursor_applied_ != mode) {
    // Some terminals' "very visible" sequence does not undo "invisible": shown
    // as normal first.
    if (cursor_applied_ <= 0 || mode == 1) curs_set(1);
    if (mode == 2) curs_set(2);
    cursor_applied_ = mode;
  }
}

void CursesTerminal::clear() {
  for (auto& r : cells_) r.assign(COLUMNS, ' ');
  row_ = column_ = 1;
  if (active_ && fits_) werase(stdscr);
}

void CursesTerminal::move(int row, int column) {
  row_ = row;
  column_ = column;
}

void CursesTerminal::show_cursor(bool visible) { visible_ = visible; }

void CursesTerminal::write(std::string_view text) {
  for (char c : text) {
    // Row 25 is never written: on a terminal of exactly 25 rows its last cell
    // would scroll the screen.
    if (row_ >= 1 && row_ < ROWS && column_ >= 1 && column_ <= COLUMNS) {
      char s = shown(c);
      cells_[row_ - 1][column_ - 1] = s;
      if (active_ && fits_)
        mvwaddch(stdscr, row_ - 1, column_ - 1, static_cast<chtype>(static_cast<unsigned char>(s)));
    }
    ++column_;
  }
}

void CursesTerminal::refresh() {
  if (!active_ || !fits_) return;
  place_cursor();
}

std::string CursesTerminal::get_key() {
  if (!active_) throw std::runtime_error("the keyboard was read with no terminal session open");
  refresh();
  for (;;) {
    errno = 0;
    int code = wgetch(stdscr);
    if (code == ERR) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the keyboard can no longer be read");
    }
    if (code == KEY_RESIZE) {
      fits_ = fits();
      repaint();
      continue;
    }
    if (!fits_) continue;  // typed while the form cannot be seen: dropped
    std::string key = key_text(code);
    if (!key.empty()) return key;
  }
}

}  // namespace platform
