#include "reader/book_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace reader {

BookPath classify_book_path(const std::string& path) {
  struct stat info {};
  const std::string quoted = "'" + path + "'";
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {BookPath::Kind::Error, quoted + " does not exist"};
    return {BookPath::Kind::Error, quoted + ": " + std::strerror(errno)};
  }
  if (S_ISDIR(info.st_mode)) return {BookPath::Kind::Directory, {}};
  if (S_ISREG(info.st_mode)) return {BookPath::Kind::File, {}};
  return {BookPath::Kind::Error, quoted + " is neither a book directory nor a file"};
}

}  // namespace reader
