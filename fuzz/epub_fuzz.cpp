// The EPUB reader over the fuzz bytes as a file, opened as the program
// opens a file that starts like a ZIP archive: whatever the ZIP, package,
// table of contents and markup hold, it ends with the book the reader is
// given, every line of it fitting the screen and its outline making menus
// the screen can show, or with a one-line reason safe to print, within the
// fuzzer's time and memory limits.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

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
  fuzz::open_as_epub(fd);
  ::close(fd);
  return 0;
}
