#pragma once
// What the path on the command line names: a book directory, a file to read
// as a book, or nothing the reader can open (with the reason, one line); and
// the book it names, opened.

#include <memory>
#include <string>

#include "book/book_files.h"
#include "book/file_book.h"
#include "reader/command_line.h"

namespace reader {

struct BookPath {
  enum class Kind { Directory, File, Error };
  Kind kind = Kind::Error;
  std::string error;  // for Kind::Error: "'PATH' does not exist", ...
};

BookPath classify_book_path(const std::string& path);

// The book the command line names, opened; or, when there is none to read,
// the status and the line the program ends with.
struct ChosenBook {
  // The book: a book directory, or one made from a text file or an EPUB;
  // both null when there is none to read.
  std::unique_ptr<books::BookDirectory> directory;
  std::unique_ptr<books::FileBook> file;
  int exit_code = 0;   // for no book: 2 for a wrong path, 1 unreadable
  std::string error;   // for no book: one line
  bool found() const { return directory || file; }
};

// Opens the book of `line` (Read or Check). Running out of memory while the
// book is opened is one more reason it cannot be read.
ChosenBook open_book(const CommandLine& line);

}  // namespace reader
