#pragma once
// How a file or a document is told to be binary data rather than text: a
// NUL byte near its start, which no text file and no markup holds.

#include <cstddef>
#include <string_view>

namespace base {

// How far from the start a NUL byte marks binary data.
inline constexpr std::size_t kBinaryProbe = 8192;

// True when the first kBinaryProbe bytes of `bytes` hold a NUL.
inline bool looks_binary(std::string_view bytes) {
  return bytes.substr(0, kBinaryProbe).find('\0') != std::string_view::npos;
}

}  // namespace base
