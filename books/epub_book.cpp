#include "books/epub_book.h"

namespace books {

// Placeholder until the EPUB reader lands: no file is taken for an EPUB.
bool is_epub(int) { return false; }

EpubResult read_epub(int) { return EpubResult{std::nullopt, "EPUB books cannot be read yet"}; }

}  // namespace books
