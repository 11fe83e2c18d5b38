#pragma once
// `reader --check DIR`: looks a book over the way its writer would want
// before handing it out, without a terminal. Every problem is one line,
// "book.cfg:LINE: message" or "FILE:LINE: message", and a last line sums
// them up.

#include <ostream>

#include "books/book_files.h"

namespace reader {

// Writes the problems of `book` to `out` and returns how many there were.
int check_book(const books::BookFiles& book, std::ostream& out);

}  // namespace reader
