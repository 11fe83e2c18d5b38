#pragma once
// Where lines begin, remembered for every stride-th line as a file is read,
// so that skipping far ahead (or back to a far line from the start) can jump
// instead of scanning. Memory is bounded: when the index is full it keeps
// every second entry and doubles its stride.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace text {

class LineIndex {
 public:
  struct Entry {
    std::uint64_t line;    // lines before this one
    std::uint64_t offset;  // byte offset where it begins
  };

  // The stride an index starts with. The reader's line window moves by the
  // same number of lines (Reader::kShift is defined as this), so the line a
  // backward move skips to from the chapter's start is always remembered.
  static constexpr std::uint64_t kFirstStride = 300;

  explicit LineIndex(std::size_t capacity) : capacity_(capacity) {}

  // Called at every line start that reading passes; remembers the due ones.
  void note(std::uint64_t line, std::uint64_t offset) {
    if (line >= next_due_) remember(line, offset);
  }
  // The next line number whose start note() would remember.
  std::uint64_t next_due() const { return next_due_; }

  // The furthest remembered start at or before `target` that lies beyond
  // `current`, if any.
  std::optional<Entry> furthest(std::uint64_t current, std::uint64_t target) const;

  void clear();
  std::uint64_t stride() const { return stride_; }
  std::size_t size() const { return entries_.size(); }

 private:
  void remember(std::uint64_t line, std::uint64_t offset);
  void thin_out();

  std::size_t capacity_;
  std::uint64_t stride_ = kFirstStride;
  std::uint64_t next_due_ = kFirstStride;
  // Sorted by line; every line is a multiple of stride_.
  std::vector<Entry> entries_;
};

}  // namespace text
