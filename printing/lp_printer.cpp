#include "printing/lp_printer.h"

#include "printing/lp_message.h"
#include "printing/running_lp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace printing {
namespace {

using Clock = std::chrono::steady_clock;

std::string errno_text(int err) { return std::strerror(err); }

// Holds SIGPIPE back on this thread while it writes to lp, so a pipe that lp
// has closed gives EPIPE instead of killing the reader. A SIGPIPE the writes
// raise is taken off the pending set before the old mask comes back; one that
// was pending before (blocked by someone else) is left alone.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &old_mask_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHold() {
    if (!was_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_only_, nullptr, &no_wait) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipe_only_;
  sigset_t old_mask_;
  bool was_pending_ = false;
};

// posix_spawn's file actions and attributes, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // lp reads the job from one pipe and writes its messages into another (the
  // reader owns the screen, and keeps lp's first error line for its status
  // line); its standard output goes nowhere. It starts with no signal
  // blocked and every signal at its default, whatever the reader itself
  // blocks or ignores.
  void configure(int stdin_fd, int stderr_fd) {
    posix_spawn_file_actions_adddup2(&actions_, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, stderr_fd, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
#endif
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

std::string not_found() { return "printer command lp not found"; }

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

LpPrinter::~LpPrinter() {
  if (in_job_) end_job();
}

void LpPrinter::begin_job(std::string_view title) {
  if (in_job_) end_job();
  in_job_ = true;
  failure_.clear();
  stopped_lp_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  start_lp(title);
}

void LpPrinter::start_lp(std::string_view title) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    fail("cannot open a pipe to lp: " + errno_text(errno));
    return;
  }
  int err_fds[2];
  if (pipe2(err_fds, O_CLOEXEC) != 0) {
    fail("cannot open a pipe from lp: " + errno_text(errno));
    close(fds[0]);
    close(fds[1]);
    return;
  }
  lp_errors_.clear();
  SpawnSetup setup;
  setup.configure(fds[0], err_fds[1]);
  // The title is one argument as it stands: no shell sees it. It cannot hold
  // a NUL, so it ends at the first one.
  std::string title_arg(title.substr(0, title.find('\0')));
  std::string args[] = {"lp", "-s", "-t", title_arg};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int err = posix_spawnp(&pid, "lp", setup.actions(), setup.attr(), argv.data(), environ);
  close(fds[0]);
  close(err_fds[1]);
  if (err != 0) {
    close(fds[1]);
    close(err_fds[0]);
    fail(err == ENOENT ? not_found() : "cannot start lp: " + errno_text(err));
    return;
  }
  pid_ = pid;
  register_running_lp(pid);
  pipe_fd_ = fds[1];
  error_fd_ = err_fds[0];
  // Non-blocking, so a stalled lp is noticed instead of hanging the reader,
  // and its messages are read as far as they have come.
  set_nonblocking(pipe_fd_);
  set_nonblocking(error_fd_);
}

void LpPrinter::write(std::string_view text) {
  if (!in_job_ || !failure_.empty()) return;
  if (buffer_.size() + text.size() > kBufferSize) flush();
  if (!failure_.empty()) return;
  if (text.size() >= kBufferSize) {
    write_all(text);
    return;
  }
  buffer_.append(text);
}

void LpPrinter::flush() {
  if (buffer_.empty() || !failure_.empty()) return;
  write_all(buffer_);
  buffer_.clear();
}

bool LpPrinter::write_all(std::string_view bytes) {
  if (pipe_fd_ < 0) return false;
  SigpipeHold hold;
  Clock::time_point last_progress = Clock::now();
  while (!bytes.empty()) {
    ssize_t n = ::write(pipe_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      last_progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_progress);
      if (idle >= limits_.stall) {
        // A half-sent job must not be printed: lp is stopped, not left to
        // submit what it has.
        fail("lp stopped taking the job");
        kill(pid_, SIGTERM);
        stopped_lp_ = true;
        return false;
      }
      wait_for_lp(pipe_fd_, static_cast<int>((limits_.stall - idle).count()));
      continue;
    }
    fail(n < 0 && errno == EPIPE ? "lp stopped reading the job" : "cannot write to lp: " + errno_text(errno));
    return false;
  }
  return true;
}

void LpPrinter::fail(std::string why) {
  if (failure_.empty()) failure_ = std::move(why);
  buffer_.clear();
}

PrintResult LpPrinter::end_job() {
  if (!in_job_) return PrintResult{false, "no print job was started"};
  flush();
  in_job_ = false;
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  return reap();
}

PrintResult LpPrinter::reap() {
  if (pid_ < 0) return PrintResult{false, failure_};
  const pid_t pid = std::exchange(pid_, -1);
  const Clock::time_point deadline = Clock::now() + limits_.finish;
  auto pause = std::chrono::milliseconds(1);
  bool killed = false;
  int status = 0;
  for (;;) {
    // Looked at without reaping: lp stays registered for a fatal signal's
    // handler until it is a zombie, whose id no new process can take.
    siginfo_t info{};
    int done = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (killed ? 0 : WNOHANG));
    if (done == 0 && info.si_pid == pid) {
      forget_running_lp();
      waitpid(pid, &status, 0);
      break;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      // Someone else reaped it (SIGCHLD ignored): its verdict is unknown.
      forget_running_lp();
      status = 0;
      break;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      killed = stopped_lp_ = true;
      if (failure_.empty()) failure_ = "lp did not finish the job";
      continue;
    }
    wait_for_lp(-1, static_cast<int>(pause.count()));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  // What lp wrote before it ended is all in the pipe now.
  read_lp_errors();
  if (error_fd_ >= 0) close(error_fd_);
  error_fd_ = -1;
  return verdict(status);
}

// Waits up to timeout_ms for room in the job's pipe (when job_fd is not -1),
// reading lp's messages as they come meanwhile, so that lp never blocks on a
// full stderr pipe.
void LpPrinter::wait_for_lp(int job_fd, int timeout_ms) {
  pollfd ready[2] = {{job_fd, POLLOUT, 0}, {error_fd_, POLLIN, 0}};
  if (poll(ready, 2, timeout_ms) > 0 && ready[1].revents != 0) read_lp_errors();
}

// Takes whatever lp has written on stderr so far; the first kErrorLimit bytes
// are kept, the rest read and dropped. At its end the pipe is closed.
void LpPrinter::read_lp_errors() {
  char chunk[4096];
  while (error_fd_ >= 0) {
    const ssize_t n = read(error_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // nothing more for now
    if (n == 0) {
      close(error_fd_);
      error_fd_ = -1;
      return;
    }
    const std::size_t room = kErrorLimit - std::min(kErrorLimit, lp_errors_.size());
    lp_errors_.append(chunk, std::min(room, static_cast<std::size_t>(n)));
  }
}

// lp's own word comes first: its exit status, or a signal that we did not
// send; then what went wrong on our side of the pipe.
PrintResult LpPrinter::verdict(int status) const {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return PrintResult{false, not_found()};
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::string own_word = lp_reason(lp_errors_, kReasonWidth);
    if (!own_word.empty()) return PrintResult{false, std::move(own_word)};
    return PrintResult{false, "lp refused the job (exit status " + std::to_string(WEXITSTATUS(status)) + ")"};
  }
  if (WIFSIGNALED(status) && !stopped_lp_) {
    return PrintResult{false, "lp was stopped by signal " + std::to_string(WTERMSIG(status))};
  }
  if (!failure_.empty()) return PrintResult{false, failure_};
  return PrintResult{};
}

}  // namespace printing
