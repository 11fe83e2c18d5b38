#pragma once
// A file named on the command line opened as a book: an EPUB when its
// content says so, a text file otherwise (UTF-16 and UTF-32 text converted
// to UTF-8 first); a file that is plainly binary (NUL bytes near its start,
// not in the pattern of a wide text) is refused.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "book/file_book.h"

namespace books {

struct OpenedBook {
  std::unique_ptr<FileBook> book;    // the book, or null when it cannot be read
  int exit_code = 0;                 // for a null book: 2 refused as binary, 1 unreadable
  std::string error;                 // for a null book: "FILE: why", one line
};

// The threads open_file_book reads a large book on; left as they are, the
// reader's own. Benchmarks set them to time the threaded reading beside the
// plain one.
struct FileBookThreads {
  // A text file's scan (textbook::TextFileReading::threads): 0 one a hardware thread,
  // up to textbook::kMaxScanThreads; 1 one scan from the start.
  unsigned text_scan = 0;
  // The threads that lay out an EPUB's documents beside the one reading the
  // archive (epub::EpubLimits::layout_threads: 0 none); unset, its default.
  std::optional<std::size_t> epub_layout = std::nullopt;
};

// Opens the file at `path` as a book. Running out of memory on the way is
// one more reason it cannot be read (status 1), never an abort.
OpenedBook open_file_book(const std::string& path, const FileBookThreads& threads = {});

}  // namespace books
