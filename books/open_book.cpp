#include "books/open_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "books/epub_book.h"
#include "books/memory_book.h"
#include "books/text_book.h"
#include "text/read_fully.h"

namespace books {
namespace {

constexpr std::size_t kBinaryProbe = 8192;  // how far from the start a NUL marks a binary file

FileBook failed(const std::string& path, int exit_code, const std::string& why) {
  return {nullptr, exit_code, path + ": " + why};
}

// True when the first bytes hold a NUL: no text file does.
bool looks_binary(int fd, int& error) {
  char head[kBinaryProbe];
  const ssize_t got = text::read_fully(fd, head, sizeof head, 0);
  if (got < 0) {
    error = errno;
    return false;
  }
  return std::memchr(head, 0, static_cast<std::size_t>(got)) != nullptr;
}

FileBook open_epub(int fd, const std::string& path) {
  const EpubResult read = read_epub(fd);
  ::close(fd);
  if (!read.book) return failed(path, 1, read.error);
  std::string error;
  auto book = MemoryBook::from_laid_out(*read.book, error);
  if (!book) return failed(path, 1, error);
  return {std::move(book), 0, {}};
}

FileBook open_text(int fd, const std::string& path) {
  // The chapters are found by one scan of the file, read a chunk at a time;
  // they are read from the file itself afterwards.
  int error = 0;
  const std::optional<TextBookLayout> layout = lay_out_text_file(fd, path, error);
  if (!layout) {
    ::close(fd);
    return failed(path, 1, std::strerror(error));
  }
  std::string why;
  auto book = MemoryBook::from_text_file(fd, *layout, why);
  if (!book) return failed(path, 1, why);
  return {std::move(book), 0, {}};
}

}  // namespace

FileBook open_file_book(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failed(path, 1, std::strerror(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(path, 1, "not a regular file");
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (is_epub(fd)) return open_epub(fd, path);
  int error = 0;
  const bool binary = looks_binary(fd, error);
  if (error != 0) {
    ::close(fd);
    return failed(path, 1, std::strerror(error));
  }
  if (binary) {
    ::close(fd);
    return failed(path, 2, "binary data: neither a text file nor an EPUB");
  }
  return open_text(fd, path);
}

}  // namespace books
