#include "books/open_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "books/epub_book.h"
#include "books/memory_book.h"
#include "books/text_book.h"
#include "text/encoding.h"
#include "text/read_fully.h"

namespace books {
namespace {

constexpr std::size_t kBinaryProbe = 8192;  // how far from the start a NUL marks a binary file

FileBook failed(const std::string& path, int exit_code, const std::string& why) {
  return {nullptr, exit_code, path + ": " + why};
}

// The file's first bytes, by which its form is judged.
std::string read_head(int fd, int& error) {
  std::string head(kBinaryProbe, '\0');
  const ssize_t got = text::read_fully(fd, head.data(), head.size(), 0);
  if (got < 0) error = errno;
  head.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return head;
}

// True when the first bytes hold a NUL: no text file in a byte encoding does.
bool looks_binary(std::string_view head) { return head.find('\0') != std::string_view::npos; }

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

// A UTF-16 or UTF-32 text: converted to UTF-8 in memory, then read as any
// text file is.
FileBook open_wide_text(int fd, const std::string& path, const text::WideText& wide) {
  const int utf8 = memfd_create("reader-text", MFD_CLOEXEC);
  const int error = utf8 < 0 ? errno : text::convert_wide_text(fd, wide, utf8);
  ::close(fd);
  if (error != 0) {
    if (utf8 >= 0) ::close(utf8);
    return failed(path, 1, std::strerror(error));
  }
  return open_text(utf8, path);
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
  const std::string head = read_head(fd, error);
  if (error != 0) {
    ::close(fd);
    return failed(path, 1, std::strerror(error));
  }
  if (const std::optional<text::WideText> wide = text::wide_text(head)) return open_wide_text(fd, path, *wide);
  if (looks_binary(head)) {
    ::close(fd);
    return failed(path, 2, "binary data: neither a text file nor an EPUB");
  }
  return open_text(fd, path);
}

}  // namespace books
