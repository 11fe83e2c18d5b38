/*
 * Loops over pread, which leaves the descriptor's own offset alone, until the count is met or the
 * file ends.
 */
#include "base/read_fully.h"

#include <unistd.h>

#include <cerrno>

namespace base {

ssize_t read_fully(int fd, char* into, std::size_t n, std::uint64_t at) {
  std::size_t have = 0;
  while (have < n) {
    // With n 10 and 4 bytes got, the next pass asks for 6 at at + 4.
    const ssize_t got = ::pread(fd, into + have, n - have, static_cast<off_t>(at + have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(have);
}

std::string read_string(int fd, std::uint64_t at, std::size_t n, int* error) {
  std::string bytes(n, '\0');
  const ssize_t got = read_fully(fd, bytes.data(), n, at);
  if (got < 0 && error != nullptr) *error = errno;
  // Drops the unread zero-filled tail.
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace base
