#include "books/open_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "books/binary_probe.h"
#include "books/epub_book.h"
#include "books/memory_book.h"
#include "books/text_book.h"
#include "books/unique_fd.h"
#include "text/read_fully.h"

namespace books {
namespace {

FileBook failed(const std::string& path, int exit_code, const std::string& why) {
  return {nullptr, exit_code, path + ": " + why};
}

// True when the file's first bytes hold a NUL: no text file does.
bool file_looks_binary(int fd, int& error) {
  char head[kBinaryProbe];
  const ssize_t got = text::read_fully(fd, head, sizeof head, 0);
  if (got < 0) {
    error = errno;
    return false;
  }
  return looks_binary(std::string_view(head, static_cast<std::size_t>(got)));
}

FileBook open_epub(ZipArchive& zip, const std::string& path) {
  const EpubFileResult read = read_epub_into_file(zip, EpubLimits{});
  if (!read.book) return failed(path, 1, read.error);
  std::string error;
  auto book = MemoryBook::from_laid_out_file(*read.book, error);
  if (!book) return failed(path, 1, error);
  return {std::move(book), 0, {}};
}

FileBook open_text(UniqueFd fd, const std::string& path) {
  // The chapters are found by one scan of the file, read a chunk at a time;
  // they are read from the file itself afterwards.
  int error = 0;
  const std::optional<TextBookLayout> layout = lay_out_text_file(fd.get(), path, error);
  if (!layout) return failed(path, 1, std::strerror(error));
  std::string why;
  auto book = MemoryBook::from_text_file(std::move(fd), *layout, why);
  if (!book) return failed(path, 1, why);
  return {std::move(book), 0, {}};
}

}  // namespace

FileBook open_file_book(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) return failed(path, 1, std::strerror(errno));
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return failed(path, 1, "not a regular file");
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  if (starts_like_zip(fd.get())) {
    // The archive is opened once: what tells its kind also reads it.
    ZipArchive zip(fd.get(), EpubLimits{}.zip);
    if (is_epub(zip)) return open_epub(zip, path);
  }
  int error = 0;
  const bool binary = file_looks_binary(fd.get(), error);
  if (error != 0) return failed(path, 1, std::strerror(error));
  if (binary) return failed(path, 2, "binary data: neither a text file nor an EPUB");
  return open_text(std::move(fd), path);
}

}  // namespace books
