// The place part's measures: how far into a chapter and a book the page
// stands, as the status line shows it (place_measure.h).

#include "reader/place_measure.h"

#include <algorithm>
#include <cmath>

namespace reader {

namespace {

// Just below 1: what a place short of the end may show at most.
constexpr double kShortOfTheEnd = 0.999;

}  // namespace

double chapter_fraction(const PagePlace& page) {
  if (page.end_on_page) return 1.0;
  double fraction = 0.0;
  if (page.lines && *page.lines > 0) {
    fraction = static_cast<double>(page.top_line - 1) / static_cast<double>(*page.lines);
  } else if (page.bytes > 0) {
    fraction = static_cast<double>(page.top_offset) / static_cast<double>(page.bytes);
  }
  return std::clamp(fraction, 0.0, kShortOfTheEnd);
}

double book_fraction(std::uint64_t bytes_before, std::uint64_t chapter_bytes, double chapter_fraction,
                     std::uint64_t book_bytes) {
  // Avoids dividing by zero when the book has no bytes.
  if (book_bytes == 0) return chapter_fraction;
  const double done = static_cast<double>(bytes_before) + chapter_fraction * static_cast<double>(chapter_bytes);
  return std::clamp(done / static_cast<double>(book_bytes), 0.0, 1.0);
}

int whole_percent(double fraction) {
  if (fraction >= 1.0) return 100;
  // Negative input counts as 0, and 0.999 gives 99.
  return std::min(99, static_cast<int>(std::floor(std::max(0.0, fraction) * 100.0)));
}

}  // namespace reader
