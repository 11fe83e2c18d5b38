#pragma once
// The layout of a book.cfg, which is read by line number: lines 1-5 the
// title box (34 characters of each show), line 6 the sound option, line 7
// the layout option, lines 8-27 twenty chapter titles, and from line 28 one
// file name per chapter. The reader reads it, the books made in memory
// write it, and the book check looks it over, all by these numbers.

#include <cstddef>
#include <string_view>

namespace books::config {

// The name the file is opened by, in every book.
inline constexpr std::string_view kFileName = "book.cfg";

inline constexpr int kTitleLines = 5;
inline constexpr std::size_t kTitleColumns = 34;  // of a title line, what shows
inline constexpr int kSoundLine = 6;
inline constexpr int kLayoutLine = 7;
inline constexpr int kFirstTitleLine = 8;
inline constexpr int kChapters = 20;
inline constexpr int kLastTitleLine = kFirstTitleLine + kChapters - 1;
inline constexpr int kFirstNameLine = kLastTitleLine + 1;

// The option lines, compared exactly.
inline constexpr std::string_view kNoSound = "no sound";
inline constexpr std::string_view kCenter = "center";

}  // namespace books::config
