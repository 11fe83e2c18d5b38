#pragma once
// EPUB files read as books: the ZIP container, its package document and
// table of contents, and every spine document laid out as plain text. The
// file is only read: nothing is extracted, fetched or written, and every
// size is capped so that a hostile file fails cleanly.

#include <cstddef>
#include <optional>
#include <string>

#include "epub/epub_xml.h"
#include "epub/epub_zip.h"
#include "book/laid_out_book.h"

namespace books::epub {

struct EpubFileResult {
  std::optional<LaidOutFileBook> book;  // the book laid out into one file, when it could be read
  std::string error;                    // otherwise why not: one line, no file name
};

// The caps read_epub_into_file keeps; tests lower them to reach them with
// small files.
struct EpubLimits {
  ZipLimits zip;                                   // entries, sizes and ratio of the ZIP
  std::size_t max_text = std::size_t{512} << 20;   // bytes of laid-out text held in memory
  // The least the book's entity text and kept attribute values may expand
  // to (more for a larger file: ExpansionBudget).
  std::size_t least_expansion = ExpansionBudget::kLeast;
  // The least number of nodes the documents' markup may ask for together.
  std::size_t least_nodes = ExpansionBudget::kLeastNodes;
  // The most threads that parse and lay out spine documents beside the one
  // that reads the archive (fewer on fewer cores; 0: that one does it all).
  // Past about four, reading the archive is the slower part.
  std::size_t layout_threads = 4;
};

// What a file that starts like a ZIP archive is, told by its content, not
// its name. An EPUB when its "mimetype" entry reads "application/epub+zip";
// else a damaged EPUB when its bytes name a part of one anywhere
// ("mimetype", "META-INF/container.xml", a ".opf"), with the reason it
// cannot be read; else some other ZIP archive, no book at all.
struct ZipKind {
  enum class Kind { kEpub, kDamagedEpub, kOtherZip };
  Kind kind = Kind::kOtherZip;
  std::string reason;  // for kDamagedEpub: why it cannot be read, one line
};
ZipKind zip_kind(ZipArchive& zip, int fd);

// Reads and lays out the EPUB in `zip`, opened with `limits.zip`: the
// archive's directory is read once, for telling its kind and for reading it.
// Each spine document is parsed, laid out and written into one in-memory
// file, its tree and text let go, before the next is read.
EpubFileResult read_epub_into_file(ZipArchive& zip, const EpubLimits& limits);

}  // namespace books::epub
