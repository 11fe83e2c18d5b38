#pragma once
// Reading a stretch of a file whole: pread again after an interrupted or a
// short read, so that fewer bytes than asked mean the file's end.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace base {

// Reads up to `n` bytes at `at` into `into`, fewer only at the file's end;
// -1 with errno set when a read fails.
ssize_t read_fully(int fd, char* into, std::size_t n, std::uint64_t at);

}  // namespace base
