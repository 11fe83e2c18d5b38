#include "console/terminal/terminal_platform.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "charset/cp437.h"
#include "console/terminal/colour_map.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_signals.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace console {
namespace {

// How long one blocking key wait lasts; SIGWINCH cuts it short.
constexpr int kKeyPollMs = 100;
// Esc alone must arrive at once, not after curses' default second.
constexpr int kEscDelayMs = 25;

bool codeset_is_utf8() {
  std::string codeset = nl_langinfo(CODESET);
  codeset.erase(std::remove(codeset.begin(), codeset.end(), '-'), codeset.end());
  std::transform(codeset.begin(), codeset.end(), codeset.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return codeset == "utf8";
}

// In a C locale curses shows every non-ASCII glyph as a blank, so a locale
// without UTF-8 is replaced by C.UTF-8.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (codeset_is_utf8()) return;
  if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C.utf8");
}

// A terminfo string without its padding marks ("$<5>"), which only curses
// understands; empty when the terminal lacks it.
std::string terminfo_string(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text(value);
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

// What the crash handler writes: leave the alternate screen, show the cursor,
// reset the attributes.
std::string reset_sequence() {
  std::string leave = terminfo_string("rmcup");
  std::string cursor = terminfo_string("cnorm");
  std::string plain = terminfo_string("sgr0");
  return (leave.empty() ? "\033[?1049l" : leave) + (cursor.empty() ? "\033[?25h" : cursor) +
         (plain.empty() ? "\033[0m" : plain);
}

void define_extra_keys() {
  for (const KeySequence& k : extra_key_sequences()) {
    // Only where the terminal description has not bound the string already
    // (to this key, or to one decode_input also reads, like KEY_FIND).
    if (key_defined(k.sequence) == 0) define_key(k.sequence, k.key_code);
  }
}

}  // namespace

TerminalPlatform::TerminalPlatform(Speaker& speaker, ScreenFit fit) : speaker_(speaker), fit_(fit) {
  use_utf8_locale();
  tty_ = std::fopen("/dev/tty", "r+");
  if (tty_ == nullptr) throw std::runtime_error("no terminal to draw on (/dev/tty)");
  if (tcgetattr(fileno(tty_), &saved_termios_) != 0) {
    std::fclose(tty_);
    throw std::runtime_error("the controlling terminal cannot be set up");
  }
  curses_screen_ = newterm(nullptr, tty_, tty_);
  if (curses_screen_ == nullptr) {
    std::fclose(tty_);
    throw std::runtime_error("the terminal type is unknown to curses");
  }
  set_term(curses_screen_);
  active_ = true;
  arm_terminal_restore(fileno(tty_), saved_termios_, reset_sequence());
  take_over();
  for (std::size_t b = 0; b < glyphs_.size(); ++b) {
    wchar_t glyph = static_cast<wchar_t>(charset::cp437_to_unicode(static_cast<std::uint8_t>(b)));
    // A glyph the terminal's locale would not draw one column wide would
    // shift the rest of its row.
    glyphs_[b] = wcwidth(glyph) == 1 ? glyph : L'?';
  }
  define_extra_keys();
  repaint();
}

TerminalPlatform::~TerminalPlatform() { restore(); }

// The terminal modes the program runs in: every key as typed (raw: Ctrl-C,
// Ctrl-S, Ctrl-Q and Ctrl-Z arrive as characters), no echo, CR kept apart
// from LF, function keys decoded, Esc after 25 ms. An update is written out
// whole, in one piece: curses would otherwise look for typed keys every few
// rows and write out what it has each time, a dozen small writes a page.
void TerminalPlatform::take_over() {
  set_escdelay(kEscDelayMs);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);
  termios modes{};
  if (tcgetattr(fileno(tty_), &modes) == 0 && (modes.c_iflag & (IXON | IXOFF)) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);  // Ctrl-S and Ctrl-Q are keys
    tcsetattr(fileno(tty_), TCSANOW, &modes);
    def_prog_mode();
  }
  curs_set(1);
  if (has_colors() && start_color() == OK) {
    use_default_colors();  // the blank margins keep the terminal's own colours
    colours_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  }
}

void TerminalPlatform::restore() {
  if (!active_) return;
  active_ = false;
  endwin();
  delscreen(curses_screen_);
  curses_screen_ = nullptr;
  // endwin has put back the modes curses found; these are the ones the
  // program found, should anything have changed them in between.
  tcsetattr(fileno(tty_), TCSADRAIN, &saved_termios_);
  // Only now: a fatal signal on the way here still finds the terminal to
  // restore, and restoring it twice does no harm.
  disarm_terminal_restore();
  std::fclose(tty_);
  tty_ = nullptr;
}

void TerminalPlatform::show(const ScreenModel& screen) {
  model_ = screen;
  if (!active_) return;
  if (take_resize_signal()) {
    follow_resize();
    return;
  }
  // A screen of another size may fit where the last did not, or the reverse.
  if (current_layout() != layout_) {
    repaint();
    return;
  }
  draw_changes();
}

TerminalSize TerminalPlatform::size() const {
  if (!active_) return {};
  return {COLS, LINES};
}

ScreenLayout TerminalPlatform::current_layout() const {
  if (fit_ == ScreenFit::kClassic) return layout_for(COLS, LINES);
  // A screen drawn for a taller terminal shows its top rows until the
  // program draws it for this one: keys must still reach a prompt on it.
  const TerminalSize size{COLS, LINES};
  const bool fits = size.columns >= std::max(kSmallestTerminal.columns, model_.columns()) &&
                    size.rows >= kSmallestTerminal.rows;
  return {fits, 0, 0};
}

bool TerminalPlatform::key_waiting() {
  while (pending_.empty() && active_ && poll_input(0)) {
  }
  return !pending_.empty();
}

PcKey TerminalPlatform::read_key() {
  while (pending_.empty()) {
    if (!active_) throw PlatformStop{0};
    if (size_changed_) {
      size_changed_ = false;
      return PcKey::resized();
    }
    poll_input(kKeyPollMs);
  }
  PcKey key = pending_.front();
  pending_.pop_front();
  return key;
}

// Reads at most one input within timeout_ms and deals with it: a key goes to
// pending_, a resize or Ctrl-Z is handled here. False when nothing came.
bool TerminalPlatform::poll_input(int timeout_ms) {
  if (take_resize_signal()) follow_resize();
  wtimeout(stdscr, timeout_ms);
  wint_t value = 0;
  int got = wget_wch(stdscr, &value);
  if (got == ERR) {
    if (take_resize_signal()) follow_resize();
    // A terminal that has gone away reads as no key at once, for ever: end
    // as a hang-up would, also when SIGHUP is ignored (as under nohup).
    if (terminal_hung_up()) throw PlatformStop{SIGHUP};
    return false;
  }
  DecodedInput input = decode_input(got == KEY_CODE_YES, static_cast<std::uint32_t>(value));
  switch (input.kind) {
    case InputKind::kKey:
      if (layout_.fits) {
        pending_.push_back(input.key);
        for (std::uint8_t i = 0; i < input.more_count; ++i) pending_.push_back(input.more[i]);
      } else {
        leave_from_notice(input.key);
      }
      break;
    case InputKind::kSuspend: suspend(); break;
    case InputKind::kResize: follow_resize(); break;
    case InputKind::kIgnored: break;
  }
  return true;
}

bool TerminalPlatform::terminal_hung_up() const {
  pollfd tty{fileno(tty_), POLLIN, 0};
  return ::poll(&tty, 1, 0) > 0 && (tty.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A key typed while the size notice shows: Esc or q ends the program as its
// own way out does, Ctrl-C as SIGINT does; the platform gives the terminal
// back as it unwinds. Other keys are dropped.
void TerminalPlatform::leave_from_notice(PcKey key) {
  switch (notice_key(key)) {
    case NoticeKey::kQuit: throw PlatformStop{0};
    case NoticeKey::kInterrupt: throw PlatformStop{SIGINT};
    case NoticeKey::kDropped: break;
  }
}

void TerminalPlatform::delay(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    if (active_ && take_resize_signal()) follow_resize();
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
    timespec sleep{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    nanosleep(&sleep, nullptr);  // SIGWINCH cuts it short, to follow the resize
  }
}

void TerminalPlatform::bell() {
  if (active_) beep();
}

void TerminalPlatform::follow_resize() {
  winsize size{};
  if (ioctl(fileno(tty_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
    size_changed_ = fit_ == ScreenFit::kFitTerminal;
  }
  repaint();
}

// Draws everything again on a cleared terminal: after start, a resize or a
// resume.
void TerminalPlatform::repaint() {
  layout_ = current_layout();
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  clearok(curscr, TRUE);
  drawn_.invalidate();
  if (layout_.fits) {
    draw_changes();
  } else {
    draw_notice();
  }
}

void TerminalPlatform::draw_changes() {
  if (!layout_.fits) return;
  if (fit_ == ScreenFit::kFitTerminal) placed_ = screen_on_terminal(model_, size());
  const ScreenModel& drawn = fit_ == ScreenFit::kFitTerminal ? placed_ : model_;
  for (CellPosition at : drawn_.take_changes(drawn)) draw_cell(drawn, at.column, at.row);
  wmove(stdscr, layout_.top + drawn.cursor_row() - 1, layout_.left + drawn.cursor_column() - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::draw_notice() {
  const TerminalSize needed = fit_ == ScreenFit::kFitTerminal ? kSmallestTerminal : TerminalSize{};
  std::vector<std::string> lines = size_notice(COLS, LINES, needed);
  int row = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (const std::string& line : lines) {
    if (row >= LINES) break;
    const int width = static_cast<int>(line.size());
    mvwaddnstr(stdscr, row, std::max(0, (COLS - width) / 2), line.c_str(), COLS);
    ++row;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::draw_cell(const ScreenModel& screen, int column, int row) {
  const Cell& cell = screen.cell(column, row);
  const CellStyle style = style_for(cell.attr, colours_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blink) attrs |= A_BLINK;
  const short pair = style.coloured ? pair_for(style.fg, style.bg) : 0;
  const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
  cchar_t out;
  setcchar(&out, text, attrs, pair, nullptr);
  // The bottom-right cell of the terminal reports an error although it is
  // drawn (the cursor cannot move past it).
  mvwadd_wch(stdscr, layout_.top + row - 1, layout_.left + column - 1, &out);
}

// Colour pairs are made as combinations turn up; with more combinations than
// the terminal has pairs, the rest show in the terminal's default colours.
short TerminalPlatform::pair_for(int fg, int bg) {
  short& pair = pairs_[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    if (init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg)) == OK) {
      pair = next_pair_++;
    }
  }
  return pair;
}

// Ctrl-Z: give the terminal back and stop as any terminal program does; on
// `fg` take it again and draw the screen as it was.
void TerminalPlatform::suspend() {
  def_prog_mode();
  endwin();
  struct sigaction plain {}, previous {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTSTP, &plain, &previous);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t old_mask;
  sigprocmask(SIG_UNBLOCK, &set, &old_mask);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTSTP, &previous, nullptr);
  reset_prog_mode();
  follow_resize();
}

}  // namespace console
