#pragma once
// A book's identity by its content, so that a moved or renamed file keeps its
// place: the file's size and one hash of its first and last 4 KiB. The hash is
// 64-bit FNV-1a, written here, so the same bytes give the same fingerprint on
// every machine and in every later version. A file of up to 8 KiB is hashed
// whole, each byte once.

#include <cstdint>
#include <optional>

namespace places {

// How many bytes of each end of the file the hash reads.
inline constexpr std::uint64_t kFingerprintSampleBytes = 4096;

struct Fingerprint {
  std::uint64_t size = 0;  // the file's size in bytes
  std::uint64_t hash = 0;  // FNV-1a of its first and last kFingerprintSampleBytes
  bool operator==(const Fingerprint&) const = default;
};

// 64-bit FNV-1a over [data, data + size), continued from `hash`: one hash
// over several pieces is the hash of the pieces joined.
inline constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
std::uint64_t fnv1a(const unsigned char* data, std::uint64_t size, std::uint64_t hash = kFnvOffsetBasis);

// The fingerprint of the regular file open for reading on `fd`. Reads at most
// 2 x kFingerprintSampleBytes with pread (the file offset is left as it was;
// the descriptor stays the caller's). Gives nothing when `fd` is not a
// regular file or a read fails; a file that shrinks while it is read is
// hashed as far as it goes.
std::optional<Fingerprint> fingerprint(int fd);

}  // namespace places
