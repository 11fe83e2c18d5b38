#pragma once
// EPUB files read as books: the ZIP container, its package document and
// table of contents, and every spine document laid out as plain text. The
// file is only read: nothing is extracted, fetched or written, and every
// size is capped so that a hostile file fails cleanly.

#include <cstddef>
#include <optional>
#include <string>

#include "books/epub_zip.h"
#include "books/laid_out_book.h"

namespace books {

struct EpubResult {
  std::optional<LaidOutBook> book;  // the laid-out book, when it could be read
  std::string error;                // otherwise why not: one line, no file name
};

// True when the file's content says it is an EPUB: a ZIP archive whose
// "mimetype" entry reads "application/epub+zip". The name is not trusted.
bool is_epub(int fd);

// Reads and lays out the EPUB open on `fd` (still owned by the caller).
EpubResult read_epub(int fd);

// The caps read_epub keeps; tests lower them to reach them with small files.
struct EpubLimits {
  ZipLimits zip;                                   // entries, sizes and ratio of the ZIP
  std::size_t max_text = std::size_t{512} << 20;   // bytes of laid-out text held in memory
};
EpubResult read_epub(int fd, const EpubLimits& limits);

}  // namespace books
