#pragma once
// A few threads that run jobs in the order they were handed in, each job's
// result taken back in that same order: the EPUB reader parses and lays out
// spine documents on them while its own thread reads the next ones from the
// archive. With no thread (none asked for, or none could be started) a job
// runs as it is handed in, so a caller has one way of working either way.
// An exception a job throws is kept and thrown again where its result is
// taken back.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace books {

// Job has `void run()`.
template <typename Job>
class OrderedWorkers {
 public:
  // Starts up to `threads` threads; fewer when the system refuses more.
  explicit OrderedWorkers(std::size_t threads) {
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

}  // namespace books
