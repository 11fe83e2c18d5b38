#pragma once
// The generated chapter the benchmarks read: short prose-like lines of 10 to
// 78 characters (letters and blanks), each ended by CR LF. It is written once
// per size into reader_bench/ under the temporary directory and kept for
// later runs. READER_BENCH_CHAPTER_BYTES sets its size in bytes (a K, M or G
// suffix multiplies by 1024s); the default is 1G.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "testkit/corpus_novel.h"

namespace bench {

// The real novel some benchmarks are made from.
using testkit::corpus_novel;

inline std::uint64_t chapter_bytes() {
  const char* setting = std::getenv("READER_BENCH_CHAPTER_BYTES");
  if (setting == nullptr || *setting == '\0') return std::uint64_t{1} << 30;
  char* unit = nullptr;
  std::uint64_t bytes = std::strtoull(setting, &unit, 10);
  switch (*unit) {
    case 'G': case 'g': bytes <<= 30; break;
    case 'M': case 'm': bytes <<= 20; break;
    case 'K': case 'k': bytes <<= 10; break;
    default: break;
  }
  return std::max<std::uint64_t>(bytes, 1024);
}

// Writes the chapter to a partial file first and renames it, so an
// interrupted run never leaves a short chapter behind under the real name.
inline void generate_chapter(const std::filesystem::path& path, std::uint64_t bytes) {
  const std::filesystem::path partial = path.string() + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  std::mt19937 rng(437);
  std::uniform_int_distribution<int> length(10, 78);
  std::uniform_int_distribution<int> letter(0, 31);
  std::string block;
  std::uint64_t written = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (1 << 20)) {
      const int n = length(rng);
      for (int i = 0; i < n; ++i) {
        const int c = letter(rng);
        block += c < 26 ? static_cast<char>('a' + c) : ' ';
      }
      block += "\r\n";
    }
    const std::uint64_t take = std::min<std::uint64_t>(block.size(), bytes - written);
    // Cut only after a line end so that every line is whole.
    const std::size_t cut = take == block.size() ? block.size() : block.rfind('\n', take - 1) + 1;
    out.write(block.data(), static_cast<std::streamsize>(cut));
    written += cut;
    if (cut < take || cut == 0) break;
  }
  out.close();
  std::filesystem::rename(partial, path);
}

// The chapter's path, generated on first use.
inline const std::filesystem::path& generated_chapter() {
  static const std::filesystem::path path = [] {
    const std::uint64_t bytes = chapter_bytes();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "reader_bench";
    std::filesystem::create_directories(dir);
    const std::filesystem::path p = dir / ("chapter-" + std::to_string(bytes) + ".txt");
    if (!std::filesystem::exists(p)) generate_chapter(p, bytes);
    return p;
  }();
  return path;
}

}  // namespace bench
