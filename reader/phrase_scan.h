#pragma once
// The search's hunt for the columns of a line where a phrase may start: where
// the line's character, upper-cased for 'a'-'z' only, equals the phrase's
// first character and the one after it equals the phrase's second. Only
// those columns need the full comparison; a column that fails this test
// would fail it too. Looking at 64 columns at a time keeps a scan through
// a long chapter close to the cost of reading it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace reader {

// The columns begin .. begin + 63 of `line` (0-based) that may start
// `phrase` (upper case, not empty), as bit (column - begin) of the result.
// Columns at or past the line's end are never marked.
std::uint64_t phrase_starts(std::string_view line, std::size_t begin, std::string_view phrase);

}  // namespace reader
