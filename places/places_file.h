#pragma once
// The text of the places file: where the reader was in each book, one line
// per book, the most recently used book first. The first line names the
// format and its version; each further line is
//
//   SIZE HASH CHAPTER TOP_LINE
//
// the book's fingerprint (its size in decimal, its hash as 16 lowercase hex
// digits) and its place (two decimal numbers), one blank between fields and
// an LF at the end of every line. Parsing is strict: only text that
// format_places() could have written parses, so a file cut short, edited by
// hand or written by something else is recognised as damaged, never half
// used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/fingerprint.h"

namespace places {

// The first line of the file, without its LF.
inline constexpr std::string_view kPlacesHeader = "reader places 1";
// How many books the file holds at most; the least recently used go first.
inline constexpr std::size_t kMaxBooks = 1000;
// How many bytes of a places file are ever read: well above what kMaxBooks
// lines take (80 bytes each at the most), far below what could hurt.
inline constexpr std::size_t kMaxPlacesFileBytes = 1 << 20;

// The largest top line a place may name: 2^40. A chapter has at most one
// line per byte, and no chapter the reader opens comes near a terabyte, so
// no real place is refused; yet a line this large leaves the reader ample
// room below 2^63 to add page heights and window sizes to it, where a
// damaged file's 9223372036854775807 would overflow.
inline constexpr std::uint64_t kMaxTopLine = std::uint64_t{1} << 40;

// Where the reader was in a book. The numbers are the reader's own (which
// chapter of the book in reading order, which line of it at the top of the
// page); this module keeps them as they are, and the reader checks them
// against the book before it uses them.
struct Place {
  std::uint64_t chapter = 0;   // the chapter's number among the book's chapters
  std::uint64_t top_line = 0;  // the chapter's line shown at the top of the page, at most kMaxTopLine
  bool operator==(const Place&) const = default;
};

// One book's line of the file.
struct PlaceEntry {
  Fingerprint book;  // whose place it is
  Place place;       // where the reader was
  bool operator==(const PlaceEntry&) const = default;
};

// The entries of a places file, most recently used first, or nothing when
// the text is not one format_places() could have written: another header or
// version, a malformed or unended line, a number with a sign or a leading
// zero or too large for 64 bits, a top line over kMaxTopLine, a book
// listed twice, more than kMaxBooks books.
std::optional<std::vector<PlaceEntry>> parse_places(std::string_view text);

// The text of a places file holding `entries` in their order. The caller
// keeps the list within kMaxBooks and free of repeated books. A top line
// over kMaxTopLine is written as kMaxTopLine, so that the file stays one
// parse_places() reads (such a line is past any chapter's end anyway).
std::string format_places(const std::vector<PlaceEntry>& entries);

// Puts `book` first in `entries` as the most recently used, in place of its
// older entry if it had one, and drops the least recently used beyond
// kMaxBooks.
void put_first(std::vector<PlaceEntry>& entries, const PlaceEntry& book);

}  // namespace places
