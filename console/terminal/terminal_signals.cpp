#include "console/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace console {
namespace {

// Signal-handler state, the only mutable globals here: a handler can reach
// nothing else.

// Set by the SIGWINCH handler, taken by the platform.
volatile std::sig_atomic_t g_resized = 0;

// The terminal to restore. The handler reads g_restore only while
// g_restore_armed is true, and it is written only while that is false.
struct TerminalRestore {
  int fd = -1;              // the terminal's descriptor
  termios saved{};          // its modes before the program took it
  char reset[128] = {};     // the bytes that leave the program's screen
  std::size_t reset_length = 0;
};
TerminalRestore g_restore;
std::atomic<bool> g_restore_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// main's cleanup, run after the terminal is back.
std::atomic<void (*)()> g_cleanup{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

// Every signal whose default action ends the process, but the real-time ones
// (their numbers are known only at run time) and SIGKILL, which no handler
// sees.
constexpr int kFatalSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
    SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

extern "C" void on_fatal_signal(int sig) {
  if (g_restore_armed.load()) {
    ssize_t ignored = write(g_restore.fd, g_restore.reset, g_restore.reset_length);
    (void)ignored;
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
  }
  if (void (*cleanup)() = g_cleanup.load()) cleanup();
  // SA_RESETHAND has put back the default action; every signal is blocked
  // while the handler runs, so this one is let through alone and ends the
  // process here.
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

extern "C" void on_resize_signal(int) { g_resized = 1; }

}  // namespace

std::vector<int> fatal_signals() {
  std::vector<int> signals(std::begin(kFatalSignals), std::end(kFatalSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

void install_terminal_signal_handlers() {
  for (int sig : fatal_signals()) {
    struct sigaction action {}, previous {};
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // as nohup or the shell left it
    action.sa_handler = on_fatal_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);  // a bit of an int, though written unsigned
    sigaction(sig, &action, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = on_resize_signal;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  sigaction(SIGWINCH, &resize, nullptr);
}

void reraise(int sig) {
  if (sig <= 0) return;
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void set_fatal_signal_cleanup(void (*cleanup)()) { g_cleanup.store(cleanup); }

bool take_resize_signal() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void arm_terminal_restore(int fd, const termios& saved, std::string_view reset_sequence) {
  g_restore_armed.store(false);
  g_restore.fd = fd;
  g_restore.saved = saved;
  g_restore.reset_length = std::min(reset_sequence.size(), sizeof g_restore.reset);
  std::copy_n(reset_sequence.data(), g_restore.reset_length, g_restore.reset);
  g_restore_armed.store(true);
}

void disarm_terminal_restore() { g_restore_armed.store(false); }

}  // namespace console
