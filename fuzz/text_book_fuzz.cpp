// Chapter finding in a text file over the fuzz bytes: whatever the bytes,
// the layout has at least one chapter, the chapters lie inside the file in
// order without overlapping, every title is one line of valid UTF-8, and
// the menu made from them has at most twenty entries that fit the screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "books/menu_layout.h"
#include "books/text_book.h"
#include "text/utf8_decode.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool valid_utf8_line(std::string_view text) {
  text::Utf8Decoder decoder;
  for (char c : text) {
    if (c == '\n' || c == '\r') return false;
    if (decoder.feed(static_cast<std::uint8_t>(c)) == text::Utf8Decoder::Step::kInvalid) return false;
  }
  return !decoder.mid_sequence();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const books::TextBookLayout book = books::lay_out_text_book(bytes, "fuzz.txt");
  require(!book.chapters.empty());
  std::uint64_t previous_end = 0;
  std::vector<std::string> titles;
  for (const books::TextChapter& chapter : book.chapters) {
    require(chapter.begin >= previous_end && chapter.begin <= chapter.end && chapter.end <= size);
    require(valid_utf8_line(chapter.title));
    previous_end = chapter.end;
    titles.push_back(chapter.title);
  }
  require(valid_utf8_line(book.title) && valid_utf8_line(book.author));
  const std::vector<books::MenuEntry> entries = books::menu_entries(titles);
  require(entries.size() <= books::kMaxEntries && entries.back().last + 1 == titles.size());
  for (const books::MenuEntry& entry : entries) require(books::pc_columns(entry.title) <= books::kEntryColumns);
  return 0;
}
