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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textbook/heading_list.h"
#include "textbook/heading_rules.h"
#include "text/line_rules.h"

namespace books::textbook {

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

// Lays out the bytes of a text file named `file_name` (a path; only its
// last part is used).
TextBookLayout lay_out_text_book(std::string_view bytes, std::string_view file_name);

// What a text file is read by, a chunk at a time.
inline constexpr std::size_t kTextChunkBytes = 256 << 10;
// A large file is cut into segments scanned at once by a few threads, at
// most this many, ...
inline constexpr unsigned kMaxScanThreads = 8;
// ... into this many segments a thread, so that a thread held up by others
// on the machine holds up little ...
inline constexpr unsigned kSegmentsPerThread = 4;
// ... each at least this long: a smaller file is scanned sooner than
// threads are started.
inline constexpr std::uint64_t kMinSegmentBytes = 8 << 20;
// How far past its place a cut between two segments is looked for; with
// none found there the two are one.
inline constexpr std::uint64_t kSplitSearchBytes = 1 << 20;

// How a text file was scanned (for tests and benchmarks).
struct TextScanTally {
  unsigned segments = 0;       // the segments it was cut into (1: one scan from its start)
  unsigned scanned_apart = 0;  // of the segments after the first, those whose own scan was used, not scanned again
};

// How lay_out_text_file reads a file. Tests set tiny sizes.
struct TextFileReading {
  std::size_t chunk_bytes = kTextChunkBytes;  // each read (at least 4 bytes)
  unsigned threads = 0;   // the threads it is scanned on; 0: one a hardware thread (at most kMaxScanThreads)
  unsigned segments = 0;  // at most this many segments; 0: kSegmentsPerThread a thread (none on one thread)
  std::uint64_t min_segment_bytes = kMinSegmentBytes;    // the shortest segment a file is cut into
  std::uint64_t split_search_bytes = kSplitSearchBytes;  // how far a cut is looked for
  TextScanTally* tally = nullptr;                        // when set, told how the file was scanned
  // When set, called once the file's cuts are found, before any segment is
  // read: a test changes the file there, as another program may meanwhile.
  std::function<void()> cuts_found = nullptr;
};

// The same for the file open on `fd`, read a chunk at a time in bounded
// memory; none, with `error` set, when a read fails. A large file is cut
// into segments scanned at once on threads of their own, each by pread
// (a file cut short while it is read ends sooner, and raises no signal);
// the book found is the very one a single scan from the start finds.
std::optional<TextBookLayout> lay_out_text_file(int fd, std::string_view file_name, int& error,
                                                const TextFileReading& reading = {});

}  // namespace books::textbook
