#include "base/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/read_fully.h"

namespace base {

MemoryFileWriter::MemoryFileWriter(std::string_view name)
    : fd_(memfd_create(std::string(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
  if (!fd_.ok()) error_ = errno;
}

bool MemoryFileWriter::write(std::string_view piece) {
  std::size_t done = 0;
  while (ok() && done < piece.size()) {
    const ssize_t wrote = ::write(fd_.get(), piece.data() + done, piece.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) error_ = wrote < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(wrote);
  }
  size_ += done;
  return ok();
}

std::string MemoryFileWriter::read(std::uint64_t at, std::size_t count) const {
  return read_string(fd_.get(), at, count);
}

UniqueFd MemoryFileWriter::seal() {
  if (!ok()) return UniqueFd();
  fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
  return std::move(fd_);
}

}  // namespace base
