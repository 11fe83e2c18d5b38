#pragma once
// A plain text file read as a book. One scan over its bytes finds what the
// menu needs: a Project Gutenberg licence header and footer (left out), the
// header's "Title:" and "Author:" lines, the encoding, whether lines must
// wrap, and the chapters: a chapter starts at a heading line that stands
// alone between blank lines ("CHAPTER", "BOOK", "PART", "VOLUME" or
// "LETTER", or the same capitalised, with a number in digits, Roman numerals
// or words, and maybe a title after it; or a Roman numeral alone, when at
// least two of them stand in order), or at a title after a blank line that
// a line of '=', '-' or '*' of about its length underlines. With fewer than
// two headings the whole text is one chapter, titled by the file's name.
// Without a "Title:" line, a first line of at most 60 characters with a
// blank line after it titles the book. The text itself is not copied: a
// chapter is a byte range of the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_rules.h"

namespace books {

struct TextChapter {
  std::uint64_t begin = 0;  // its first byte in the file
  std::uint64_t end = 0;    // past its last byte
  std::string title;        // UTF-8, one line
};

struct TextBookLayout {
  std::string title;   // UTF-8: the "Title:" line, else the opening title line, else the file name without extension
  std::string author;  // UTF-8: the "Author:" line, or ""
  std::vector<TextChapter> chapters;  // in file order, at least one
  text::LineRules rules;  // how every chapter's lines are read (range aside)
  std::string encoding;   // the encoding's name, as detected
};

// More headings than this are read as text of the chapter before them:
// the chapter list stays bounded whatever the file holds.
inline constexpr std::size_t kMaxTextChapters = 100000;

// Lays out the bytes of a text file named `file_name` (a path; only its
// last part is used).
TextBookLayout lay_out_text_book(std::string_view bytes, std::string_view file_name);

// What a text file is read by, a chunk at a time.
inline constexpr std::size_t kTextChunkBytes = 256 << 10;

// The same for the file open on `fd`, read a chunk at a time in bounded
// memory (tests read by tiny chunks, at least 4 bytes); none, with `error`
// set, when a read fails.
std::optional<TextBookLayout> lay_out_text_file(int fd, std::string_view file_name, int& error,
                                                std::size_t chunk_bytes = kTextChunkBytes);

// True when `line` (without its line end) is a chapter heading.
bool is_chapter_heading(std::string_view line);
// True when `line` is a heading of a part of the book ("BOOK", "PART" or
// "VOLUME"), which stands above the "CHAPTER" and "LETTER" headings.
bool is_part_heading(std::string_view line);

}  // namespace books
