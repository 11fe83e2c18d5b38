#pragma once
// The shapes of chapter a reader may open, as benchmark files of the size
// READER_BENCH_CHAPTER_BYTES gives (default 1G): short lines of common words,
// the generated chapter of generated_chapter.h, full 80-column lines, empty
// lines (CR bytes only) and a real novel repeated. Each is written once per
// size into reader_bench/ under the temporary directory and kept there.
//
// The novel is read at run time from READER_BENCH_CORPUS (a text file) or
// else from shared/corpus/pride-and-prejudice.txt beside the source tree.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/generated_chapter.h"

namespace bench {

enum class Shape { kShortWords, kGenerated, kEightyColumns, kEmptyLines, kNovel };
inline constexpr std::array<Shape, 5> kShapes = {Shape::kShortWords, Shape::kGenerated, Shape::kEightyColumns,
                                                 Shape::kEmptyLines, Shape::kNovel};

inline const char* shape_name(Shape shape) {
  switch (shape) {
    case Shape::kShortWords: return "short_words";
    case Shape::kGenerated: return "generated";
    case Shape::kEightyColumns: return "eighty_columns";
    case Shape::kEmptyLines: return "empty_lines";
    case Shape::kNovel: return "novel";
  }
  return "?";
}

// Common words; none of them holds the benchmarks' absent phrases.
inline constexpr const char* kWords[] = {
    "the", "of", "and", "to", "in", "is", "was", "that", "for", "it", "with", "as", "his", "on", "be", "at",
    "by", "this", "had", "not", "are", "but", "from", "or", "have", "an", "they", "which", "one", "you", "were",
    "her", "all", "she", "there", "would", "their", "we", "him", "been", "has", "when", "who", "will", "more",
    "no", "if", "out", "so", "said", "what", "up", "its", "about", "into", "than", "them", "can", "only", "other"};

// Appends random words to `line` until it is at least `length` long.
inline void add_words(std::string& line, std::size_t length, std::mt19937& rng) {
  while (line.size() < length) {
    if (!line.empty()) line += ' ';
    line += kWords[rng() % std::size(kWords)];
  }
}

// The next megabyte or so of a shape's text, whole lines only.
using BlockMaker = std::function<void(std::string& block)>;

// Writes blocks to a partial file first and renames it, so an interrupted
// run never leaves a short chapter behind under the real name.
inline void write_shape(const std::filesystem::path& path, std::uint64_t bytes, const BlockMaker& next_block) {
  const std::filesystem::path partial = path.string() + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  std::string block;
  std::uint64_t written = 0;
  while (written < bytes) {
    block.clear();
    next_block(block);
    const std::uint64_t take = std::min<std::uint64_t>(block.size(), bytes - written);
    out.write(block.data(), static_cast<std::streamsize>(take));
    written += take;
  }
  out.close();
  std::filesystem::rename(partial, path);
}

inline BlockMaker block_maker(Shape shape) {
  auto rng = std::make_shared<std::mt19937>(2813);
  switch (shape) {
    case Shape::kShortWords:
      // 0 to 52 characters of words: with CR LF about 28 bytes a line.
      return [rng](std::string& block) {
        while (block.size() < (1 << 20)) {
          std::string line;
          add_words(line, (*rng)() % 47, *rng);
          block += line + "\r\n";
        }
      };
    case Shape::kEightyColumns:
      return [rng](std::string& block) {
        while (block.size() < (1 << 20)) {
          std::string line;
          add_words(line, 80, *rng);
          line.resize(80);
          block += line + "\r\n";
        }
      };
    case Shape::kEmptyLines:
      return [](std::string& block) { block.assign(1 << 20, '\r'); };
    case Shape::kNovel: {
      std::ifstream in(corpus_novel(), std::ios::binary);
      if (!in) throw std::runtime_error("cannot read the novel at " + corpus_novel().string());
      auto text = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      std::erase(*text, '\r');  // LF ends only
      return [text](std::string& block) { block = *text; };
    }
    case Shape::kGenerated:
      break;
  }
  throw std::logic_error("the generated chapter has its own writer");
}

// The shape's chapter file, written on first use.
inline std::filesystem::path shape_chapter(Shape shape) {
  if (shape == Shape::kGenerated) return generated_chapter();
  const std::uint64_t bytes = chapter_bytes();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "reader_bench";
  std::filesystem::create_directories(dir);
  const std::filesystem::path p = dir / (std::string(shape_name(shape)) + "-" + std::to_string(bytes) + ".txt");
  if (!std::filesystem::exists(p)) write_shape(p, bytes, block_maker(shape));
  return p;
}

}  // namespace bench
