/*
 * Builds a memfd by appending pieces, tracks its size and first error, and gives the descriptor
 * away once sealed.
 */
#include "base/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/read_fully.h"
#include "base/write_fully.h"

namespace base {

MemoryFileWriter::MemoryFileWriter(std::string_view name)
    : fd_(memfd_create(std::string(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
  if (!fd_.ok()) error_ = errno;
}

bool MemoryFileWriter::write(std::string_view piece) {
  if (!ok()) return false;
  std::size_t done = 0;
  error_ = write_fully(fd_.get(), piece, &done);
  // Counts the bytes that went in before a failure too, so size_ matches the file even after a
  // partial write.
  size_ += done;
  return ok();
}

std::string MemoryFileWriter::read(std::uint64_t at, std::size_t count) const {
  return read_string(fd_.get(), at, count);
}

UniqueFd MemoryFileWriter::seal() {
  if (!ok()) return UniqueFd();
  fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
  // Leaves fd_ at -1, so a later non-empty write fails with EBADF.
  return std::move(fd_);
}

}  // namespace base
