#pragma once
// A fixed-size queue for exactly one producer thread and one consumer thread,
// without locks: the audio callback takes the speaker's changes from it and
// can never be made to wait by the program's thread. push() fails instead of
// growing when the queue is full.

#include <array>
#include <atomic>
#include <cstddef>

namespace console {

template <typename T, std::size_t Capacity>
class SpscQueue {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when the queue is full; the item is not stored.
  bool push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    items_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);  // publishes the item
    return true;
  }

  // Consumer side. False when the queue is empty.
  bool pop(T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = items_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);  // frees the slot
    return true;
  }

 private:
  std::array<T, Capacity> items_{};
  // Counters only grow; their difference is the fill. Kept apart so the two
  // threads do not share a cache line.
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace console
