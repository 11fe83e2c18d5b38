/*
 * Opens a path as a book, judging its form by its bytes and not by its name. A ZIP archive is
 * tried first and laid out as an EPUB; otherwise the head of the file decides between wide text,
 * which is converted to UTF-8 in memory, binary data, which is refused, and plain text. Failures
 * come back as a null book with an exit code and a message that starts with the path. The code is
 * 2 when the content is recognised as another kind of file and 1 for other failures.
 */
#include "openbook/open_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "base/binary_probe.h"
#include "epub/epub_book.h"
#include "openbook/memory_book.h"
#include "textbook/text_book.h"
#include "base/unique_fd.h"
#include "text/encoding.h"
#include "base/read_fully.h"

namespace books {
namespace {

OpenedBook failed(const std::string& path, int exit_code, const std::string& why) {
  return {nullptr, exit_code, path + ": " + why};
}

// The file's first bytes, by which its form is judged.
std::string read_head(int fd, int& error) {
  return base::read_string(fd, 0, base::kBinaryProbe, &error);
}

OpenedBook open_epub(books::epub::ZipArchive& zip, const std::string& path, const FileBookThreads& threads) {
  books::epub::EpubLimits limits;
  // Without a caller's choice the thread count stays at the EpubLimits default.
  if (threads.epub_layout) limits.layout_threads = *threads.epub_layout;
  const epub::EpubFileResult read = epub::read_epub_into_file(zip, limits);
  if (!read.book) return failed(path, 1, read.error);
  std::string error;
  // The book gets its own duplicate of the text's descriptor, so it outlives the local result it
  // was made from.
  auto book = file_book_from_laid_out_file(*read.book, error);
  if (!book) return failed(path, 1, error);
  return {std::move(book), 0, {}};
}

OpenedBook open_text(base::UniqueFd fd, const std::string& path, const FileBookThreads& threads) {
  // The chapters are found by one scan of the file, read a chunk at a time;
  // they are read from the file itself afterwards.
  int error = 0;
  const std::optional<books::textbook::TextBookLayout> layout =
      books::textbook::lay_out_text_file(fd.get(), path, error, {.threads = threads.text_scan});
  if (!layout) return failed(path, 1, std::strerror(error));
  // The scan has finished with the descriptor by now; ownership passes to the book, which reads
  // its chapters from it.
  return {file_book_from_text_file(std::move(fd), *layout), 0, {}};
}

// A UTF-16 or UTF-32 text: converted to UTF-8 in memory, then read as any
// text file is.
OpenedBook open_wide_text(base::UniqueFd fd, const std::string& path, const text::WideText& wide,
                        const FileBookThreads& threads) {
  // Only this copy is kept: the original descriptor closes when this function returns.
  base::UniqueFd utf8(memfd_create("reader-text", MFD_CLOEXEC));
  if (!utf8.ok()) return failed(path, 1, std::strerror(errno));
  if (const int error = text::convert_wide_text(fd.get(), wide, utf8.get()); error != 0)
    return failed(path, 1, std::strerror(error));
  // The user's path is passed on, so later errors name that file and not the in-memory one.
  return open_text(std::move(utf8), path, threads);
}

OpenedBook open_any_file_book(const std::string& path, const FileBookThreads& threads) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before the file type can be
  // checked; O_NOCTTY keeps a terminal from becoming the controlling one.
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) return failed(path, 1, std::strerror(errno));
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return failed(path, 1, "not a regular file");
  // The flag was needed only for the open, so it is cleared before the descriptor is read or
  // handed to a book.
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  // The archive works on a borrowed descriptor, so fd stays owned here until the EPUB is laid out.
  if (books::epub::starts_like_zip(fd.get())) {
    // The archive is opened once: what tells its kind also reads it.
    books::epub::ZipArchive zip(fd.get(), books::epub::EpubLimits{}.zip);
    const epub::ZipKind kind = epub::zip_kind(zip, fd.get());
    switch (kind.kind) {
      case epub::ZipKind::Kind::kEpub: return open_epub(zip, path, threads);
      case epub::ZipKind::Kind::kDamagedEpub: return failed(path, 1, kind.reason);
      case epub::ZipKind::Kind::kOtherZip: return failed(path, 2, "a ZIP archive, not an EPUB");
    }
  }
  int error = 0;
  const std::string head = read_head(fd.get(), error);
  if (error != 0) return failed(path, 1, std::strerror(error));
  // This must come before the binary check: ASCII letters in UTF-16 carry a zero byte each, which
  // can pass for binary data.
  if (const std::optional<text::WideText> wide = text::wide_text(head))
    return open_wide_text(std::move(fd), path, *wide, threads);
  if (base::looks_binary(head)) return failed(path, 2, "binary data: neither a text file nor an EPUB");
  return open_text(std::move(fd), path, threads);
}

}  // namespace

OpenedBook open_file_book(const std::string& path, const FileBookThreads& threads) {
  // Running out of memory becomes an ordinary failed result; other exceptions still reach the
  // caller. Unwinding closes the descriptors held by UniqueFd.
  try {
    return open_any_file_book(path, threads);
  } catch (const std::bad_alloc&) {
    return failed(path, 1, "out of memory");
  }
}

}  // namespace books
