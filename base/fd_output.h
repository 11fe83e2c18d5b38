#pragma once
// Output to a file descriptor through a std::ostream that keeps the reason
// a write failed: std::ostream only says that it failed, and errno is
// overwritten by whatever runs after the write. The buffer below writes
// with write(2), keeps the errno of the first write that fails, and takes
// nothing from then on, so the stream turns bad at that write and stays
// bad.

#include <cstddef>
#include <streambuf>
#include <vector>

namespace base {

class FdOutputBuffer : public std::streambuf {
 public:
  // Writes to `fd` (not owned: the caller closes it) in blocks of up to
  // `block` bytes.
  explicit FdOutputBuffer(int fd, std::size_t block = kBlock);
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
  // What is still in the buffer is not written: the owner flushes the
  // stream first, to learn whether it could be written.
  ~FdOutputBuffer() override = default;

  // The errno of the first write that failed, or 0 while none has.
  int error() const { return error_; }

  static constexpr std::size_t kBlock = 64 << 10;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Writes what the buffer holds and empties it; false once a write has failed.
  bool drain();
  // Writes all `count` bytes, a write at a time; false, with error_ set,
  // when one fails.
  bool write_all(const char* bytes, std::size_t count);

  int fd_;
  std::vector<char> buffer_;
  int error_ = 0;  // the errno of the first failed write, or 0
};

}  // namespace base
