#pragma once
// Looking at text eight bytes at a time, as one 64-bit word: the scans of
// the EPUB layout use it to pass over runs of ordinary bytes quickly and
// look closely only where something happens.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace books::epub::eight_bytes {

// The word-at-a-time scans are written for little-endian words; elsewhere
// the callers take their byte-by-byte path.
constexpr bool kUsable = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The eight bytes of `text` from `at` (at + 8 <= text.size()).
inline std::uint64_t load(std::string_view text, std::size_t at) {
  std::uint64_t bytes;
  std::memcpy(&bytes, text.data() + at, 8);
  return bytes;
}

// Flags (the high bit) the bytes of `bytes` equal to `c`. Every such byte
// is flagged and the lowest flag is exact; a flag above a true one may be
// false (on a byte one more than c).
inline std::uint64_t equal_to(std::uint64_t bytes, char c) {
  const std::uint64_t v = bytes ^ (kOnes * static_cast<unsigned char>(c));
  return (v - kOnes) & ~v & kHighs;
}

// The index of the byte of the lowest flag in `flags` (not 0).
inline std::size_t first_flagged(std::uint64_t flags) { return static_cast<std::size_t>(std::countr_zero(flags)) / 8; }

// True when every byte of `text` is below 0x80.
inline bool all_ascii(std::string_view text) {
  std::size_t at = 0;
  if constexpr (kUsable) {
    std::uint64_t highs = 0;
    for (; at + 8 <= text.size(); at += 8) highs |= load(text, at);
    if ((highs & kHighs) != 0) return false;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
  return true;
}

}  // namespace books::epub::eight_bytes
