#include "text/ruled_bytes.h"

#include <sys/types.h>

#include <algorithm>

#include "base/read_fully.h"

namespace text {
namespace {

std::uint64_t span_length(std::uint64_t begin, std::uint64_t end) { return end > begin ? end - begin : 0; }

// One read of the ruled bytes, piece by piece: the range, then each joined
// span after its line end.
class RuledRead {
 public:
  RuledRead(int fd, char* into, std::size_t size, std::uint64_t offset)
      : fd_(fd), into_(into), size_(size), offset_(offset) {}

  // Takes what the read wants of the file's bytes [begin, end), which stand
  // next in the ruled bytes.
  void span(std::uint64_t begin, std::uint64_t end) {
    const std::uint64_t length = span_length(begin, end);
    const std::uint64_t wanted = offset_ + done_;
    if (wanting() && wanted >= start_ && wanted - start_ < length) {
      const std::uint64_t from = wanted - start_;
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - done_, length - from));
      const ssize_t got = base::read_fully(fd_, into_ + done_, count, begin + from);
      if (got < 0) {
        failed_ = true;
      } else {
        done_ += static_cast<std::size_t>(got);
        // The file ends inside the span: nothing after it is read.
        ended_ = static_cast<std::size_t>(got) < count;
      }
    }
    start_ += length;
  }
  // Takes the line end that joins the next span.
  void line_end() {
    if (wanting() && offset_ + done_ == start_) into_[done_++] = '\n';
    ++start_;
  }
  ssize_t result() const { return failed_ && done_ == 0 ? -1 : static_cast<ssize_t>(done_); }

 private:
  bool wanting() const { return done_ < size_ && !failed_ && !ended_; }

  const int fd_;
  char* const into_;
  const std::size_t size_;      // the most bytes wanted
  const std::uint64_t offset_;  // where in the ruled bytes the read starts
  std::uint64_t start_ = 0;     // where the next piece starts in the ruled bytes
  std::size_t done_ = 0;        // bytes read into into_
  bool failed_ = false;         // a read failed (errno says why)
  bool ended_ = false;          // the file ended before a span did
};

}  // namespace

ssize_t read_ruled(int fd, const LineRules& rules, char* into, std::size_t size, std::uint64_t offset) {
  RuledRead read(fd, into, size, offset);
  read.span(rules.begin, rules.end);
  if (rules.joined) {
    for (const ByteSpan& part : *rules.joined) {
      read.line_end();
      read.span(part.begin, part.end);
    }
  }
  return read.result();
}

std::uint64_t ruled_size(const LineRules& rules, std::uint64_t file_size) {
  const auto in_file = [&](std::uint64_t begin, std::uint64_t end) {
    return span_length(std::min(begin, file_size), std::min(end, file_size));
  };
  std::uint64_t size = in_file(rules.begin, rules.end);
  if (rules.joined) {
    for (const ByteSpan& part : *rules.joined) size += 1 + in_file(part.begin, part.end);
  }
  return size;
}

}  // namespace text
