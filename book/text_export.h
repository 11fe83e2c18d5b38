#pragma once
// A book written out as plain UTF-8 text, for pipes (`reader --text FILE |
// grep word`): each menu entry's chapter file as the viewer gets it (its
// byte range, its encoding; long lines are not wrapped), after a line with
// the entry's title. The text keeps every letter as the book has it, in
// UTF-8: a chapter in another encoding is converted, and nothing is mapped
// to the PC character set.

#include <ostream>
#include <string>
#include <string_view>

#include "book/book_files.h"
#include "book/file_book.h"

namespace books {

// The error a write that fails leaves: `out` does not say why, its owner
// may (see base/fd_output.h).
inline constexpr std::string_view kNotWritten = "the text cannot be written out";

// Writes `book` to `out`: for each chapter of its book.cfg that names a
// file (a title with the name line of its turn, as the menu pairs them),
// the chapter's title on a line of its own, then the chapter's lines.
// False, with `error` set to one line ("NAME: why"), when book.cfg or a
// chapter cannot be read; what came before it has been written. False,
// with `error` set to kNotWritten and `out` bad, when a write to `out`
// fails: the stream is looked at after every line, and nothing more of the
// book is read after the first write that fails.
bool write_book_text(const BookFiles& book, std::ostream& out, std::string& error);

// The same for a book made from a file: each of its chapters in the book's
// order, after its title as the menus show it. False, with `error` set
// ("TITLE: why"), when a chapter cannot be read, or to kNotWritten when a
// write to `out` fails, which ends it as for a book directory.
bool write_book_text(const FileBook& book, std::ostream& out, std::string& error);

}  // namespace books
