#pragma once
// How far into a chapter and into a book the page stands, as the status line
// shows it: a fraction from 0 to 1 and a whole percentage that reaches 100
// only at the very end, so "100%" always means nothing more to read.

#include <cstdint>
#include <optional>

namespace reader {

// What the viewer knows of the page's place in its chapter.
struct PagePlace {
  bool end_on_page = false;             // the chapter's last line is on the page
  std::int64_t top_line = 1;            // the chapter line (1-based) on the page's top row
  std::optional<std::int64_t> lines;    // the chapter's line count, once its end was seen
  std::uint64_t top_offset = 0;         // the byte where the top line begins in the chapter
  std::uint64_t bytes = 0;              // the chapter's size in bytes
};

// The share of the chapter above the page's top line: 1 when the page shows
// the chapter's end; else the lines above the top line against the
// chapter's lines once they are counted, and until then the bytes above it
// against the chapter's bytes. Lines are what the reader pages through, so
// they are the measure once known; counting them early would read the whole
// chapter (a text file of a gigabyte is one), while the top line's byte
// offset is at hand and measures the same text, weighting each line by its
// length. Below 1 whenever the end is not on the page.
double chapter_fraction(const PagePlace& page);

// The share of the book before the page: the chapters before it and the
// chapter's fraction of its own bytes, against the book's bytes.
double book_fraction(std::uint64_t bytes_before, std::uint64_t chapter_bytes, double chapter_fraction,
                     std::uint64_t book_bytes);

// A fraction as a whole percentage, rounded down: 100 only for 1.
int whole_percent(double fraction);

}  // namespace reader
