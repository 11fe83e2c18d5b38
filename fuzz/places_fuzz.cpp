// The places file's parser over arbitrary bytes. Text it accepts must be
// exactly what format_places() writes for the list it gave (so nothing is
// half read or silently changed), hold at most kMaxBooks books, none twice,
// no top line over kMaxTopLine (the reader adds to it), and stay a valid file once another book is put first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "places/places_file.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = places::parse_places(text);
  if (!entries) return 0;
  require(places::format_places(*entries) == text);
  require(entries->size() <= places::kMaxBooks);
  for (const places::PlaceEntry& entry : *entries) require(entry.place.top_line <= places::kMaxTopLine);
  for (std::size_t i = 0; i < entries->size(); ++i)
    for (std::size_t j = i + 1; j < entries->size(); ++j) require(!((*entries)[i].book == (*entries)[j].book));
  // A book the file may or may not know, put first: still a valid file.
  const places::PlaceEntry next{{size, size * 31}, {1, 2}};
  places::put_first(*entries, next);
  require(entries->front() == next);
  require(entries->size() <= places::kMaxBooks);
  const auto again = places::parse_places(places::format_places(*entries));
  require(again && *again == *entries);
  return 0;
}
