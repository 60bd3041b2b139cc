// The screen and keyboard on a real terminal through ncurses. The suite draws in
// the top-left 80 x 24 cells only; what it draws is kept in a shadow of its own so
// that a terminal made too small and then large again can be painted afresh. The
// keyboard's bytes are read here and decoded by decode_key, so that an escape
// sequence that is no key of ours is dropped as a whole.
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/real.h"
#include "platform/signals.h"

namespace platform {

namespace {

constexpr const char* ENLARGE = "PLEASE ENLARGE THE TERMINAL TO 80 x 24";
// How long the rest of an escape sequence may take to come: a lone ESC is the Esc
// key once this has passed.
constexpr int ESCAPE_DELAY_MS = 50;

// Set while a curses session holds the terminal, for the signal handler.
volatile std::sig_atomic_t session_open = 0;
volatile std::sig_atomic_t resized = 0;

// What gives the terminal back from a signal handler, where curses cannot be
// called: the terminal settings from before the session, and the bytes that end
// its screen (cursor to the last row, cursor shown, normal keypad and screen).
struct termios shell_settings {};
char leave_bytes[512];
volatile std::size_t leave_length = 0;

void rescue_terminal() {
  if (!session_open) return;
  session_open = 0;
  write_all(STDOUT_FILENO, {leave_bytes, leave_length});
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &shell_settings);
}

extern "C" void note_resize(int) { resized = 1; }

// A capability's bytes with its padding ("$<5>") left out; empty when missing.
std::string capability_bytes(const char* value) {
  std::string out;
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The bytes of leave_bytes for the terminal's present size.
void prepare_leave_bytes() {
  std::string bytes;
  bytes += capability_bytes(tigetstr("sgr0"));
  char* bottom = tigetstr("cup");
  if (bottom != nullptr && bottom != reinterpret_cast<char*>(-1))
    bytes += capability_bytes(tiparm(bottom, LINES - 1, 0));
  bytes += capability_bytes(tigetstr("cnorm"));
  bytes += capability_bytes(tigetstr("rmcup"));
  bytes += "\r";
  bytes += capability_bytes(tigetstr("rmkx"));
  SignalHold hold;
  leave_length = 0;
  std::size_t n = std::min(bytes.size(), sizeof leave_bytes);
  std::memcpy(leave_bytes, bytes.data(), n);
  leave_length = n;
}

bool can_place_cursor() {
  char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<char*>(-1) && cup[0] != '\0';
}

// Only plain printable characters reach the terminal, so that nothing written can
// move the terminal's own cursor or change its state.
char shown(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 32 && u < 127) return c;
  return u < 32 || u == 127 ? ' ' : '?';
}

}  // namespace

CursesTerminal::CursesTerminal() {
  for (auto& r : cells_) r.assign(COLUMNS, ' ');
}

bool CursesTerminal::begin() {
  if (active_) return true;
  if (session_ == nullptr) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
      std::fprintf(stderr, "%s: TERM is not set; the suite needs a terminal of 80 x 24\n",
                   program_invocation_short_name);
      return false;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "%s: the suite needs a terminal for its input and output\n",
                   program_invocation_short_name);
      return false;
    }
    tcgetattr(STDOUT_FILENO, &shell_settings);
    // The size is asked of the terminal itself, whatever LINES and COLUMNS say.
    use_env(FALSE);
    use_tioctl(TRUE);
    // newterm, unlike initscr, answers an unknown terminal type with NULL instead of
    // ending the process.
    session_ = newterm(term, stdout, stdin);
    if (session_ == nullptr) {
      std::fprintf(stderr, "%s: unknown terminal type \"%s\"\n", program_invocation_short_name,
                   term);
      return false;
    }
    set_term(session_);
    if (!can_place_cursor()) {
      endwin();
      delscreen(session_);
      session_ = nullptr;
      tcsetattr(STDOUT_FILENO, TCSADRAIN, &shell_settings);
      std::fprintf(stderr, "%s: terminal type \"%s\" cannot place the cursor\n",
                   program_invocation_short_name, term);
      return false;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);  // the key sequences of the description are then the ones sent
    intrflush(stdscr, FALSE);
    typeahead(-1);  // the keyboard is read here, never by curses
    if (curs_set(2) == ERR) visible_mode_ = 1;
    keys_ = terminal_key_sequences();

    catch_ending_signals();
    set_terminal_rescue(rescue_terminal);
    struct sigaction sa {};
    sa.sa_handler = note_resize;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);  // no SA_RESTART: the wait for a key looks at once
  }
  // A session ended by end() comes back with the next refresh; the screen is
  // painted again from the shadow.
  SignalHold hold;
  active_ = true;
  fits_ = fits();
  repaint();
  prepare_leave_bytes();
  session_open = 1;
  return true;
}

void CursesTerminal::end() {
  if (!active_) return;
  SignalHold hold;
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
  return rows >= MIN_ROWS && columns >= MIN_COLUMNS;
}

void CursesTerminal::resize() {
  SignalHold hold;
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  fits_ = fits();
  repaint();
  prepare_leave_bytes();
}

void CursesTerminal::repaint() {
  cursor_applied_ = -1;
  if (!fits_) {
    show_enlarge_message();
    return;
  }
  wclear(stdscr);  // the next refresh redraws every cell of the terminal
  for (int r = 0; r < MIN_ROWS; ++r) mvwaddnstr(stdscr, r, 0, cells_[r].c_str(), COLUMNS);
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
  wmove(stdscr, std::clamp(row_, 1, std::min(ROWS, LINES)) - 1,
        std::clamp(column_, 1, COLUMNS) - 1);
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
  SignalHold hold;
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
  SignalHold hold;
  for (char c : text) {
    // Row 25 is never written: on a terminal of exactly 25 rows its last cell
    // would scroll the screen, and a terminal of 24 rows has none.
    if (row_ >= 1 && row_ <= MIN_ROWS && column_ >= 1 && column_ <= COLUMNS) {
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
  SignalHold hold;
  place_cursor();
}

bool CursesTerminal::read_input(int timeout_ms) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return false;
  if (ready < 0) throw std::runtime_error("the keyboard can no longer be read");
  if (ready == 0) return false;
  char bytes[256];
  ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) throw std::runtime_error("the keyboard can no longer be read");
  input_.append(bytes, static_cast<std::size_t>(n));
  return true;
}

std::string CursesTerminal::get_key() {
  if (!active_) throw std::runtime_error("the keyboard was read with no terminal session open");
  refresh();
  for (;;) {
    if (resized) {
      resized = 0;
      resize();
      continue;
    }
    if (input_.empty()) {
      read_input(-1);
      continue;
    }
    DecodedKey decoded = decode_key(input_, keys_, true);
    if (decoded.used == 0) {
      // An escape sequence begun: the rest comes at once, or it was the Esc key.
      if (read_input(ESCAPE_DELAY_MS) || resized) continue;
      decoded = decode_key(input_, keys_, false);
    }
    input_.erase(0, decoded.used);
    if (decoded.key.empty()) continue;
    if (!fits_) {
      // Typed while the form cannot be seen: dropped, but F1 (Ctrl+A) is the way out.
      if (decoded.key == "\x01")
        throw std::runtime_error("ended by F1: the terminal is smaller than 80 x 24");
      continue;
    }
    return decoded.key;
  }
}

void CursesTerminal::drop_typed_keys() {
  if (!active_) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  input_.clear();
}

}  // namespace platform
