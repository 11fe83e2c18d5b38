#pragma once
// `reader --check DIR`: looks a book over the way its writer would want
// before handing it out, without a terminal. Every problem is one line,
// "book.cfg:LINE: message" or "FILE:LINE: message", and a last line sums
// them up.

#include <ostream>

#include "book/book_files.h"

namespace books {

// Writes the problems of `book` to `out` and returns how many there were.
// book.cfg is read as the program reads it (read_book_config); a read that
// fails is the one problem. Then three checks, one after the other:
// book.cfg's own lines (title box, options, chapter titles, tabs), the line
// its file names start on, and the text of every chapter file it names.
// `out` is flushed at the end. The check stops at the first line `out` does
// not take, reading nothing more of the book: `out` is then bad, and the
// count is of the problems found till then, the one not written among them.
int check_book(const BookFiles& book, std::ostream& out);

}  // namespace books
