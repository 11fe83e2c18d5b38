#include "console/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace console {
namespace {

// Signal-handler state: written by handlers or before a handler may read it.
volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_resized = 0;

// The crash handler reads this only while g_crash_armed is true, and it is
// written only while g_crash_armed is false.
struct CrashRestore {
  int fd = -1;
  termios saved{};
  char reset[128] = {};
  std::size_t reset_length = 0;
};
CrashRestore g_crash;
std::atomic<bool> g_crash_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

extern "C" void on_stop_signal(int sig) { g_stop_signal = sig; }

extern "C" void on_resize_signal(int) { g_resized = 1; }

extern "C" void on_crash_signal(int sig) {
  if (g_crash_armed.load()) {
    ssize_t ignored = write(g_crash.fd, g_crash.reset, g_crash.reset_length);
    (void)ignored;
    tcsetattr(g_crash.fd, TCSANOW, &g_crash.saved);
  }
  // SA_RESETHAND has put back the default action; the signal is delivered
  // again once this handler returns (or at once, where it is not blocked).
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocked read returns with EINTR
  sigaction(sig, &action, nullptr);
}

}  // namespace

void install_terminal_signal_handlers() {
  for (int sig : kStopSignals) install(sig, on_stop_signal, 0);
  install(SIGWINCH, on_resize_signal, 0);
  for (int sig : kCrashSignals) install(sig, on_crash_signal, SA_RESETHAND);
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

int pending_stop_signal() { return g_stop_signal; }

bool take_resize_signal() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void arm_crash_restore(int fd, const termios& saved, std::string_view reset_sequence) {
  g_crash_armed.store(false);
  g_crash.fd = fd;
  g_crash.saved = saved;
  g_crash.reset_length = std::min(reset_sequence.size(), sizeof g_crash.reset);
  std::copy_n(reset_sequence.data(), g_crash.reset_length, g_crash.reset);
  g_crash_armed.store(true);
}

void disarm_crash_restore() { g_crash_armed.store(false); }

}  // namespace console
