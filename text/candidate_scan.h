#pragma once
// The case-blind hunt for where a phrase may stand, in two uses that share
// one 64-byte chunk scan: the raw-byte hunt for the lines a phrase search
// must look at closely (`PhraseFilter`), and the columns of a line the search
// compares in full (`phrase_starts`).
//
// A line whose bytes hold no case-blind copy of the phrase, no byte of 0x80
// or above (which decoding could turn into other characters) and no Ctrl-Z
// cannot show a match, so the search may pass it over without reading it
// into a slot. The scan looks at 64 bytes a step (32 a load where the
// processor has AVX2, 16 with SSE2) and checks the whole phrase only where
// its first two characters stand; looking at 64 columns at a time keeps a
// search through a long chapter close to the cost of reading it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

class PhraseFilter {
 public:
  // True for a phrase this filter can judge by raw bytes: every byte in
  // 0x20..0x7E, so that a match never spans a line end and decoding a pure
  // ASCII line changes none of its characters.
  static bool handles(std::string_view phrase);

  // `phrase` as the search compares it: 'A'-'Z' match either case, 'a'-'z'
  // match nothing, every other byte only itself. An empty phrase matches
  // nothing.
  explicit PhraseFilter(std::string_view phrase);

  // The first byte in [begin, end) that may make its line need a close look:
  // the start of a case-blind copy of the phrase, a byte of 0x80 or above, a
  // Ctrl-Z, or the start of a copy of as much of the phrase as fits before
  // `end` (the rest may follow in the next block). `end` when there is none.
  // A phrase that matches nothing has no copies.
  const char* first_stop(const char* begin, const char* end) const;

 private:
  // Whether the phrase starts at `at`, comparing only what lies before `end`.
  bool starts_at(const char* at, const char* end) const;

  std::string folds_;   // per phrase byte: 0x20 for a letter, else 0
  std::string values_;  // per phrase byte: what a matching byte is, folded
  bool never_ = false;  // the phrase holds a character that matches nothing
};

// The columns begin .. begin + 63 of `line` (0-based) that may start
// `phrase` (upper case, not empty), as bit (column - begin) of the result:
// where the line's character, upper-cased for 'a'-'z' only, equals the
// phrase's first character and the one after it equals the phrase's second.
// Only those columns need the full comparison. Columns at or past the line's
// end are never marked; a lower-case letter among the phrase's first two
// characters marks none.
std::uint64_t phrase_starts(std::string_view line, std::size_t begin, std::string_view phrase);

}  // namespace text
