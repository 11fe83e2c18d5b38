#pragma once
// Test helpers for the books made from a file: a book of chapters given as
// strings, made as the program makes an EPUB's book, from one file its
// chapters were written into (file_book_from_laid_out_file).

#include <memory>
#include <string>

#include "book/file_book.h"
#include "book/laid_out_book_testing.h"
#include "openbook/memory_book.h"

namespace books::testing {

// The laid-out chapters, in the outline of the book's structure; null, with
// `error` set, when the book cannot be made.
inline std::unique_ptr<FileBook> file_book_from_laid_out(const LaidOutBook& book, std::string& error) {
  return file_book_from_laid_out_file(in_one_file(book), error);
}

}  // namespace books::testing
