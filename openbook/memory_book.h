#pragma once
// The books made from a file, as the reader is given them: each chapter a
// byte range of one file read in place (the in-memory file an EPUB is laid
// out into, or the text file itself), an EPUB chapter in parts its ranges
// joined as it is read. Nothing is written to disk, and nothing is copied; the viewer, search and
// printing read these ranges as they read any chapter file.

#include <memory>
#include <string>

#include "base/unique_fd.h"
#include "book/file_book.h"
#include "book/laid_out_book.h"
#include "textbook/text_book.h"

namespace books {

// The chapters laid out into one in-memory file, in the outline of the
// book's table of contents: each chapter is its byte ranges of that file,
// read in place. Null, with `error` set, when the file cannot be opened
// again for the book.
std::unique_ptr<FileBook> file_book_from_laid_out_file(const LaidOutFileBook& book, std::string& error);
// The chapters of the text file open on `fd`: when its headings have both
// parts (BOOK, PART, VOLUME) and chapters, each chapter stands under the
// part before it in the outline; otherwise the chapters stand flat.
std::unique_ptr<FileBook> file_book_from_text_file(base::UniqueFd fd, const textbook::TextBookLayout& layout);

}  // namespace books
