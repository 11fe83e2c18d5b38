#include "base/fd_output.h"

#include "base/write_fully.h"

namespace base {

FdOutputBuffer::FdOutputBuffer(int fd, std::size_t block) : fd_(fd), buffer_(block == 0 ? 1 : block) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool FdOutputBuffer::write_all(const char* bytes, std::size_t count) {
  if (error_ == 0) error_ = write_fully(fd_, std::string_view(bytes, count));
  // After a failure the buffer has no room: every byte put comes to
  // overflow or xsputn, which take none.
  if (error_ != 0) setp(nullptr, nullptr);
  return error_ == 0;
}

bool FdOutputBuffer::drain() {
  if (error_ != 0) return false;
  if (!write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()))) return false;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdOutputBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (error_ != 0 || count <= 0) return 0;
  const auto size = static_cast<std::size_t>(count);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    traits_type::copy(pptr(), bytes, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // More than the buffer has room for: what it holds goes first, then
  // these bytes straight from the caller.
  if (!drain()) return 0;
  if (size < buffer_.size()) {
    traits_type::copy(pptr(), bytes, size);
    pbump(static_cast<int>(size));
    return count;
  }
  return write_all(bytes, size) ? count : 0;
}

int FdOutputBuffer::sync() { return drain() ? 0 : -1; }

}  // namespace base
