// Chapter finding in a text file over the fuzz bytes: whatever the bytes,
// the layout has at least one chapter, the chapters lie inside the file in
// order without overlapping, every title is one line of valid UTF-8, the
// menu made from them has at most twenty entries that fit the screen, and
// reading the file by small chunks (the first byte picks their size), and
// scanning it cut into segments on a few threads (the second byte picks
// how many, and how far a cut is looked for), finds the very same book as
// reading it whole.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/unique_fd.h"
#include "openbook/memory_book.h"
#include "book/menu_layout.h"
#include "book/menu_layout_testing.h"
#include "charset/columns.h"
#include "textbook/text_book.h"
#include "fuzz/laid_out_checks.h"
#include "charset/utf8_decode.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool valid_utf8_line(std::string_view text) {
  charset::Utf8Decoder decoder;
  for (char c : text) {
    if (c == '\n' || c == '\r') return false;
    if (decoder.feed(static_cast<std::uint8_t>(c)) == charset::Utf8Decoder::Step::kInvalid) return false;
  }
  return !decoder.mid_sequence();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const books::textbook::TextBookLayout book = books::textbook::lay_out_text_book(bytes, "fuzz.txt");
  require(!book.chapters.empty());
  std::uint64_t previous_end = 0;
  std::vector<std::string> titles;
  for (const books::textbook::TextChapter& chapter : book.chapters) {
    require(chapter.begin >= previous_end && chapter.begin <= chapter.end && chapter.end <= size);
    require(valid_utf8_line(chapter.title));
    previous_end = chapter.end;
    titles.push_back(chapter.title);
  }
  require(valid_utf8_line(book.title) && valid_utf8_line(book.author));
  const std::vector<books::testing::MenuEntry> entries = books::testing::menu_entries(titles);
  require(entries.size() <= books::kMaxEntries && entries.back().last + 1 == titles.size());
  for (const books::testing::MenuEntry& entry : entries) require(charset::pc_columns(entry.title) <= books::kEntryColumns);

  const int fd = memfd_create("text-book-fuzz", MFD_CLOEXEC);
  require(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size));
  // The book the reader is given: every chapter reached by one entry of
  // menus the screen can show.
  const std::unique_ptr<books::FileBook> file_book =
      books::file_book_from_text_file(base::UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, 0)), book);
  require(file_book->chapter_count() == titles.size());
  fuzz::require_outline(file_book->outline(), titles.size());
  const std::uint8_t chunk_pick = size > 0 ? data[0] : 0;
  const std::uint8_t segment_pick = size > 1 ? data[1] : 0;
  const books::textbook::TextFileReading by_chunks{.chunk_bytes = 4u + chunk_pick % 61u};
  const books::textbook::TextFileReading in_segments{.chunk_bytes = 4u + chunk_pick % 61u,
                                           .threads = 1u + segment_pick % 3u,
                                           .segments = 2u + segment_pick % 15u,
                                           .min_segment_bytes = 1,
                                           .split_search_bytes = segment_pick < 128 ? 32u : books::textbook::kSplitSearchBytes};
  for (const books::textbook::TextFileReading& how : {by_chunks, in_segments}) {
    int error = 0;
    const auto read = books::textbook::lay_out_text_file(fd, "fuzz.txt", error, how);
    require(read.has_value() && read->title == book.title && read->author == book.author);
    require(read->encoding == book.encoding && read->rules.wrap == book.rules.wrap);
    require(read->chapters.size() == book.chapters.size());
    for (std::size_t i = 0; i < book.chapters.size(); ++i) {
      const books::textbook::TextChapter& a = book.chapters[i];
      const books::textbook::TextChapter& b = read->chapters[i];
      require(a.begin == b.begin && a.end == b.end && a.title == b.title);
    }
  }
  ::close(fd);
  return 0;
}
