#pragma once
// Files that live in memory only (memfd): the books made from a file serve
// their book.cfg and their chapters from them, and nothing reaches the disk.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace base {

// An in-memory file written piece by piece, then sealed against any change
// and handed on. Written text leaves the process's own memory as it goes:
// the EPUB layout writes each document into it as soon as it is laid out.
class MemoryFileWriter {
 public:
  explicit MemoryFileWriter(std::string_view name);

  // False once making or writing the file failed; error() says why.
  bool ok() const { return error_ == 0; }
  int error() const { return error_; }  // errno-style reason, or 0
  // Appends `piece`; false (and ok() false from then on) when it failed.
  bool write(std::string_view piece);
  std::uint64_t size() const { return size_; }
  // Reads `count` bytes from `at` of what was written (fewer at the end).
  std::string read(std::uint64_t at, std::size_t count) const;
  // Seals the file and hands it on (an invalid descriptor when !ok()).
  UniqueFd seal();

 private:
  UniqueFd fd_;              // the file, until sealed
  std::uint64_t size_ = 0;   // bytes written
  int error_ = 0;            // the first failure's reason
};

}  // namespace base
