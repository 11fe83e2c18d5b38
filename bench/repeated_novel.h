#pragma once
// The corpus novel's text repeated to the chapter's size (bench::chapter_bytes()):
// a huge text file of many headings, opened as a book of twenty entries.
// Written once per size into reader_bench/ under the temporary directory.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/generated_chapter.h"

namespace bench {

// The licence lines ("*** START OF", "*** END OF") are left out, or the
// first footer would end the book there.
inline const std::filesystem::path& repeated_novel() {
  namespace fs = std::filesystem;
  static const fs::path path = [] {
    const fs::path made = fs::temp_directory_path() / "reader_bench" /
                          ("repeated-novel-" + std::to_string(chapter_bytes()) + ".txt");
    if (fs::exists(made)) return made;
    std::ifstream in(corpus_novel(), std::ios::binary);
    std::string text;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("***", 0) != 0) text += line + "\n";
    }
    if (text.empty()) throw std::runtime_error("cannot read the novel " + corpus_novel().string());
    fs::create_directories(made.parent_path());
    std::ofstream out(made.string() + ".partial", std::ios::binary);
    for (std::uint64_t written = 0; written < chapter_bytes(); written += text.size()) out << text;
    out.close();
    fs::rename(made.string() + ".partial", made);
    return made;
  }();
  return path;
}

}  // namespace bench
