#pragma once
// A book written out as plain UTF-8 text, for pipes (`reader --text FILE |
// grep word`): each menu entry's chapter file as the viewer gets it (its
// byte range, its encoding; long lines are not wrapped), after a line with
// the entry's title. The text keeps every letter as the book has it, in
// UTF-8: a chapter in another encoding is converted, and nothing is mapped
// to the PC character set.

#include <ostream>
#include <string>

#include "book/book_files.h"
#include "book/file_book.h"

namespace books {

// Writes `book` to `out`: for each chapter of its book.cfg that names a
// file (a title with the name line of its turn, as the menu pairs them),
// the chapter's title on a line of its own, then the chapter's lines.
// False, with `error` set to one line ("NAME: why"), when book.cfg or a
// chapter cannot be read; what came before it has been written.
bool write_book_text(const BookFiles& book, std::ostream& out, std::string& error);

// The same for a book made from a file: each of its chapters in the book's
// order, after its title as the menus show it. False, with `error` set
// ("TITLE: why"), when a chapter cannot be read.
bool write_book_text(const FileBook& book, std::ostream& out, std::string& error);

}  // namespace books
