// The EPUB reader over the fuzz bytes as a file: whatever the ZIP, package,
// table of contents and markup hold, it ends with a book whose every line
// fits the screen, or with a one-line reason, within the fuzzer's time and
// memory limits.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "epub/epub_book.h"
#include "fuzz/laid_out_checks.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("epub-fuzz", MFD_CLOEXEC);
  require(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0);
    done += static_cast<std::size_t>(n);
  }
  books::is_epub(fd);
  const books::EpubResult result = books::read_epub(fd);
  if (result.book) {
    fuzz::require_readable(*result.book);
  } else {
    require(!result.error.empty() && result.error.find('\n') == std::string::npos);
  }
  ::close(fd);
  return 0;
}
