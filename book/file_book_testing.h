#pragma once
// Test helpers that read a book made from a file as its readers do: each
// chapter's bytes as the viewer, search and --text read them (its byte
// ranges joined by its rules, text/ruled_bytes.h), and the whole book as
// chapter strings in the book's order.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/unique_fd.h"
#include "book/file_book.h"
#include "book/laid_out_book_testing.h"
#include "text/ruled_bytes.h"

namespace books::testing {

// The bytes chapter `chapter` of `book` is read from; throws when it does
// not open or cannot be read.
inline std::string chapter_bytes(const FileBook& book, std::size_t chapter) {
  const OpenedFile file = book.open_chapter(chapter);
  if (!file.ok()) throw std::runtime_error("chapter " + std::to_string(chapter) + " does not open");
  const base::UniqueFd fd(file.fd);
  std::string bytes;
  char block[1 << 14];
  for (ssize_t got; (got = text::read_ruled(fd.get(), file.rules, block, sizeof block, bytes.size())) != 0;) {
    if (got < 0) throw std::runtime_error("chapter " + std::to_string(chapter) + " cannot be read");
    bytes.append(block, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The book's title (as its outline holds it) and its chapters in the
// book's order, each titled as its menu entry shows it; no author (the
// title box holds it) and no structure (the outline is the book's own).
inline LaidOutBook read_chapters(const FileBook& book) {
  LaidOutBook read{book.outline().title, "", {}, {}};
  for (std::size_t chapter = 0; chapter < book.chapter_count(); ++chapter)
    read.chapters.push_back({book.chapter_title(chapter), chapter_bytes(book, chapter)});
  return read;
}

}  // namespace books::testing
