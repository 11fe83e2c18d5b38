#pragma once
// EPUB files read as books: the ZIP container, its package document and
// table of contents, and every spine document laid out as plain text. The
// file is only read: nothing is extracted, fetched or written, and every
// size is capped so that a hostile file fails cleanly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/memory_file.h"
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
  std::size_t max_text = std::size_t{512} << 20;   // bytes of laid-out text held in memory, whatever the file
  // The laid-out text a book may hold is bounded by the file's size too
  // (laid_out_text_bound): `text_per_file_byte` bytes of it for each byte
  // of the file, and never less than `least_text`. A real EPUB lays out to
  // a few times its size (its text deflates about threefold, its markup
  // takes room the text does not, its images take room and give none):
  // the bundled guide (2.1 times) and test books (0.03 to 0.2: small
  // documents beside their package and navigation) and a novel made as the
  // benchmark makes one (2.7 times in one document, 2.2 times for thirty
  // copies of a document per chapter) lay out to under 3 times theirs. 40
  // is more than ten times the most of those, room for a plain book that
  // deflates unusually well, or one of wide tables; and it stays below the
  // 100 times a ZIP entry or the whole archive may unpack to. So a small
  // file of tabs or blank runs in <pre>, each expanding eightfold or more
  // once laid out, holds no more than that. The floor of 64 MiB, the size
  // from which the archive's own ratio is checked, keeps every book of up
  // to 1.6 MiB free of the bound: a small book of long tables still opens.
  std::size_t text_per_file_byte = 40;
  std::size_t least_text = std::size_t{64} << 20;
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
// The same, the text written into `file` (new, empty), which is sealed and
// handed on in the book; refused, the file keeps what was written before
// the refusal, for a caller to see how much that was.
EpubFileResult read_epub_into_file(ZipArchive& zip, const EpubLimits& limits, base::MemoryFileWriter& file);

// The most bytes of laid-out text a book from a file of `file_size` bytes
// may hold: `limits.text_per_file_byte` times the file's size, at least
// `limits.least_text` and never past `limits.max_text`. The text is
// counted as it goes into the book's in-memory file (tabs expanded, blank
// runs kept, the line end between documents), so the file never grows
// past it: the book is refused first.
std::size_t laid_out_text_bound(std::uint64_t file_size, const EpubLimits& limits);

}  // namespace books::epub
