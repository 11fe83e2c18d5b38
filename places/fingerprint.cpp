#include "places/fingerprint.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace places {

namespace {

inline constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Reads [offset, end) of the file into the hash, a sample buffer at a time;
// false when a read fails. Stops early at the file's end.
bool hash_range(int fd, std::uint64_t offset, std::uint64_t end, std::uint64_t& hash) {
  std::array<unsigned char, kFingerprintSampleBytes> buffer;
  while (offset < end) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - offset));
    const ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    hash = fnv1a(buffer.data(), static_cast<std::uint64_t>(got), hash);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

std::uint64_t fnv1a(const unsigned char* data, std::uint64_t size, std::uint64_t hash) {
  for (std::uint64_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= kFnvPrime;
  }
  return hash;
}

std::optional<Fingerprint> fingerprint(int fd) {
  struct stat about;
  if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) return std::nullopt;
  Fingerprint print;
  print.size = static_cast<std::uint64_t>(about.st_size);
  print.hash = kFnvOffsetBasis;
  // The head, then the tail where it does not overlap the head.
  const std::uint64_t head_end = std::min(print.size, kFingerprintSampleBytes);
  const std::uint64_t tail_begin = std::max(head_end, print.size - std::min(print.size, kFingerprintSampleBytes));
  if (!hash_range(fd, 0, head_end, print.hash)) return std::nullopt;
  if (!hash_range(fd, tail_begin, print.size, print.hash)) return std::nullopt;
  return print;
}

}  // namespace places
