#pragma once
// Reading a stretch of a file whole: pread again after an interrupted or a
// short read, so that fewer bytes than asked mean the file's end.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Reads up to `n` bytes at `at` into `into`, fewer only at the file's end;
// -1 with errno set when a read fails.
ssize_t read_fully(int fd, char* into, std::size_t n, std::uint64_t at);

// The same into a string of the bytes read: fewer than `n` only at the
// file's end, none when the read fails (`*error` then gets errno, when given).
std::string read_string(int fd, std::uint64_t at, std::size_t n, int* error = nullptr);

}  // namespace base
