#pragma once
// A few threads that run jobs in the order they were handed in, each job's
// result taken back in that same order: the EPUB reader parses and lays out
// spine documents on them while its own thread reads the next ones from the
// archive. With no thread (none asked for, or none could be started) a job
// runs as it is handed in, so a caller has one way of working either way.
// An exception a job throws is kept and thrown again where its result is
// taken back. A SharedAllowance bounds what the running jobs hold at once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace books::epub {

// Job has `void run()`.
template <typename Job>
class OrderedWorkers {
 public:
  // Starts up to `threads` threads (see start()).
  explicit OrderedWorkers(std::size_t threads = 0) { start(threads); }
  // Starts up to `threads` threads, fewer when the system refuses more;
  // only while none runs and no job is in hand. A process that has started
  // a thread allocates memory more slowly from then on (the allocator
  // locks), so a caller may start them only once there is work for them.
  void start(std::size_t threads) {
    try {
      for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      // The threads started do the work; with none, submit() does it.
    }
  }
  ~OrderedWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // The threads that run the jobs; with none, submit() runs each.
  std::size_t threads() const { return threads_.size(); }

  // Jobs handed in and not yet taken back.
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
  }
  bool empty() const { return size() == 0; }

  void submit(std::unique_ptr<Job> job) {
    Slot slot{std::move(job), false, nullptr};
    if (threads_.empty()) {
      perform(slot);
      slot.done = true;
    }
    {
      std::lock_guard lock(mutex_);
      slots_.push_back(std::move(slot));
    }
    queued_.notify_one();
  }

  // The oldest job not yet taken back, once it has run (not empty()).
  std::unique_ptr<Job> take_oldest() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return slots_.front().done; });
    Slot slot = std::move(slots_.front());
    slots_.pop_front();
    if (started_ > 0) --started_;
    lock.unlock();
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(slot.job);
  }

 private:
  struct Slot {
    std::unique_ptr<Job> job;
    bool done;                     // it has run
    std::exception_ptr failure;    // what its run threw, or null
  };

  static void perform(Slot& slot) {
    try {
      slot.job->run();
    } catch (...) {
      slot.failure = std::current_exception();
    }
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      queued_.wait(lock, [this] { return stopping_ || started_ < slots_.size(); });
      if (stopping_) return;
      // A deque keeps its elements in place as others come and go at its ends.
      Slot& slot = slots_[started_++];
      lock.unlock();
      perform(slot);
      lock.lock();
      slot.done = true;
      finished_.notify_all();
    }
  }

  mutable std::mutex mutex_;           // guards everything below
  std::condition_variable queued_;     // a job was handed in, or the workers stop
  std::condition_variable finished_;   // a job has run
  std::deque<Slot> slots_;             // jobs handed in and not taken back, oldest first
  std::size_t started_ = 0;            // slots from the front a thread has taken up
  bool stopping_ = false;              // the threads end, leaving queued jobs unrun
  std::vector<std::thread> threads_;   // the workers
};

// Units (nodes of parsed trees) that jobs hold while they run on worker
// threads: a job waits while what is held and its own units would pass the
// allowance, unless it is the oldest job not yet taken back. So what is
// held passes the allowance only by the oldest job's own units, and no job
// waits for ever: the oldest has been started (the jobs are started in
// order), does not wait, and once it is taken back the next is the oldest.
// Only for jobs on worker threads: a job run as it is handed in would wait
// for its turn on the thread that gives it. Once closed (the jobs left are
// not wanted), nothing more is held and no job waits.
class SharedAllowance {
 public:
  explicit SharedAllowance(std::size_t units) : units_(units) {}

  // Holds `units` for the job handed in as number `job` (from 0), once
  // there is room; false, holding nothing, when the allowance is closed.
  bool acquire(std::size_t job, std::size_t units) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || job <= oldest_ || held_ + units <= units_; });
    if (closed_) return false;
    held_ += units;
    return true;
  }
  void release(std::size_t units) {
    {
      std::lock_guard lock(mutex_);
      held_ -= units;
    }
    changed_.notify_all();
  }
  // The job taken back next is number `job`.
  void oldest_is(std::size_t job) {
    {
      std::lock_guard lock(mutex_);
      oldest_ = job;
    }
    changed_.notify_all();
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;                  // guards the counts below
  std::condition_variable changed_;   // units were released, or the oldest job changed
  const std::size_t units_;           // what may be held at once
  std::size_t held_ = 0;              // what the running jobs hold
  std::size_t oldest_ = 0;            // the number of the job taken back next
  bool closed_ = false;               // no job is wanted any more
};

// Closes an allowance when it goes out of scope: made after the workers
// whose jobs wait on it, it is gone before they are joined, so a job still
// waiting for room then ends instead of keeping the join waiting.
class AllowanceCloser {
 public:
  explicit AllowanceCloser(SharedAllowance& allowance) : allowance_(allowance) {}
  ~AllowanceCloser() { allowance_.close(); }
  AllowanceCloser(const AllowanceCloser&) = delete;
  AllowanceCloser& operator=(const AllowanceCloser&) = delete;

 private:
  SharedAllowance& allowance_;  // the allowance it closes
};

// Holds units of a SharedAllowance for as long as it lives (held() false
// when the allowance was closed instead).
class HeldUnits {
 public:
  HeldUnits(SharedAllowance& allowance, std::size_t job, std::size_t units)
      : allowance_(allowance), units_(units), held_(allowance.acquire(job, units)) {}
  ~HeldUnits() {
    if (held_) allowance_.release(units_);
  }
  HeldUnits(const HeldUnits&) = delete;
  HeldUnits& operator=(const HeldUnits&) = delete;
  bool held() const { return held_; }

 private:
  SharedAllowance& allowance_;  // where they are held
  std::size_t units_;           // how many
  bool held_;                   // they are held: the allowance was not closed
};

}  // namespace books::epub
