#pragma once
// The layout of a book.cfg, which is read by line number: lines 1-5 the
// title box (34 characters of each show), line 6 the sound option, line 7
// the layout option, lines 8-27 twenty chapter titles, and from line 28 one
// file name per chapter. The reader reads it and the book check looks it
// over, both by these numbers; a book made from a file has none, and its
// menus take the same sizes from here.

#include <cstddef>
#include <string_view>

#include "charset/screen_columns.h"

namespace books::config {

// The file a book directory describes itself in.
inline constexpr std::string_view kConfigName = "book.cfg";

inline constexpr int kTitleLines = 5;
inline constexpr std::size_t kTitleColumns = 34;  // of a title line, what shows
inline constexpr int kSoundLine = 6;
inline constexpr int kLayoutLine = 7;
inline constexpr int kFirstTitleLine = 8;
inline constexpr int kChapters = 20;
inline constexpr int kLastTitleLine = kFirstTitleLine + kChapters - 1;
inline constexpr int kFirstNameLine = kLastTitleLine + 1;
// Of a chapter title line, what the reader keeps for its menu entry.
inline constexpr std::size_t kChapterTitleKept = 68;

// The chapter menu's box stands in the right half of the screen: a title
// with a blank each side inside the frame, and a shadow column left of the
// frame. A title fits the half when its framed box does; the box is centred
// there only when its shadow fits the half too.
inline constexpr std::size_t kMenuHalfColumns = charset::kScreenColumns / 2;
inline constexpr std::size_t kMenuFrameColumns = 4;   // a blank and a frame line each side
inline constexpr std::size_t kMenuShadowColumns = 1;  // left of the frame
inline constexpr std::size_t kRightHalfTitle = kMenuHalfColumns - kMenuFrameColumns;
inline constexpr std::size_t kCentredTitle = kRightHalfTitle - kMenuShadowColumns;

// The option lines, compared exactly.
inline constexpr std::string_view kNoSound = "no sound";
inline constexpr std::string_view kCenter = "center";

}  // namespace books::config
