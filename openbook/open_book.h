#pragma once
// A file named on the command line opened as a book: an EPUB when its
// content says so, a text file otherwise (UTF-16 and UTF-32 text converted
// to UTF-8 first); a file that is plainly binary (NUL bytes near its start,
// not in the pattern of a wide text) is refused.

#include <memory>
#include <string>

#include "book/file_book.h"

namespace books {

struct OpenedBook {
  std::unique_ptr<FileBook> book;    // the book, or null when it cannot be read
  int exit_code = 0;                 // for a null book: 2 refused as binary, 1 unreadable
  std::string error;                 // for a null book: "FILE: why", one line
};

// Opens the file at `path` as a book. Running out of memory on the way is
// one more reason it cannot be read (status 1), never an abort.
OpenedBook open_file_book(const std::string& path);

}  // namespace books
