#pragma once
// The public-domain novel that tests and benchmarks read real prose from.
// It is not part of the repository: it lies in the shared corpus beside the
// source tree, or where READER_BENCH_CORPUS names it. Its text is read at
// run time and never copied into the project.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace testkit {

// Where the novel is: READER_BENCH_CORPUS names a text file, else the
// shared corpus beside the source tree (READER_SOURCE_DIR) is read.
inline std::filesystem::path corpus_novel() {
  if (const char* set = std::getenv("READER_BENCH_CORPUS"); set != nullptr && *set != '\0') return set;
  return std::filesystem::path(READER_SOURCE_DIR) / ".." / "shared" / "corpus" / "pride-and-prejudice.txt";
}

// The novel's bytes, or none when it is not there.
inline std::optional<std::string> corpus_novel_text() {
  std::ifstream in(corpus_novel(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testkit
