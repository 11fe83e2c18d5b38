#include "printing/running_lp.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>

namespace printing {
namespace {

// The registered lp, or -1.
std::atomic<pid_t> g_running_lp{-1};
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr int kGraceSteps = 50;  // of 1 ms each, for lp to end on SIGTERM

}  // namespace

void register_running_lp(pid_t pid) { g_running_lp.store(pid); }

void forget_running_lp() { g_running_lp.store(-1); }

void end_running_lp() {
  const pid_t pid = g_running_lp.exchange(-1);
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const timespec step{0, 1'000'000};
  for (int i = 0; i < kGraceSteps; ++i) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || done < 0) return;  // reaped, or not ours to reap
    nanosleep(&step, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace printing
