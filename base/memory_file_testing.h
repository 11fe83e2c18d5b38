#pragma once
// For tests: an in-memory file of given bytes, made by the writer the
// program uses.

#include <cerrno>
#include <string_view>
#include <vector>

#include "base/memory_file.h"

namespace base::testing {

// An in-memory file holding `pieces` one after another, sealed against
// change; -1 with errno set on failure.
inline int memory_file(std::string_view name, const std::vector<std::string_view>& pieces) {
  MemoryFileWriter file(name);
  for (const std::string_view piece : pieces) file.write(piece);
  if (!file.ok()) {
    errno = file.error();
    return -1;
  }
  return file.seal().release();
}

}  // namespace base::testing
