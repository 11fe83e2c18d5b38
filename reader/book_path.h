#pragma once
// What the path on the command line names: a book directory, a file to read
// as a book, or nothing the reader can open (with the reason, one line).

#include <string>

namespace reader {

struct BookPath {
  enum class Kind { Directory, File, Error };
  Kind kind = Kind::Error;
  std::string error;  // for Kind::Error: "'PATH' does not exist", ...
};

BookPath classify_book_path(const std::string& path);

}  // namespace reader
