/*
 * Loops over write(2) from the descriptor's current offset; empty input makes no call and returns
 * 0.
 */
#include "base/write_fully.h"

#include <unistd.h>

#include <cerrno>

namespace base {

int write_fully(int fd, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0) {
      error = EIO;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (written != nullptr) *written = done;
  return error;
}

}  // namespace base
