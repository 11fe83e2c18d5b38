#pragma once
// What the menus of a book made from a file show, in the measures of a
// book.cfg: the five lines of the title box (the title over up to three
// centred lines cut at word boundaries, "by AUTHOR" below), each entry's
// title as one line cut to fit the right half of the screen, and the
// "FIRST - LAST" title of an entry that stands for a group of chapters.
// Every width is measured in screen columns (charset/columns.h).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_config.h"

namespace books {

inline constexpr std::size_t kTitleBoxColumns = config::kTitleColumns;  // a title line's capacity
inline constexpr std::size_t kTitleBoxLines = config::kTitleLines;
inline constexpr std::size_t kMaxEntries = config::kChapters;  // the menu's chapter entries
// The widest entry whose menu box and its shadow stand centred in the right
// half of the screen.
inline constexpr std::size_t kEntryColumns = config::kCentredTitle;

// The title box: title and author may be empty.
std::array<std::string, kTitleBoxLines> title_box(std::string_view title, std::string_view author);
// Up to `most` lines of a title box holding `text`, cut at word boundaries.
std::vector<std::string> title_lines(std::string_view text, std::size_t most);
// The five lines of a title box with `lines` in their middle.
std::array<std::string, kTitleBoxLines> centred_title_box(const std::vector<std::string>& lines);

// A title as a menu entry shows it: one line, cut to the entry width.
std::string menu_title(std::string_view title);
// The entry of a group of chapters, "FIRST - LAST", each end cut to its
// share of the width when both do not fit.
std::string group_title(std::string_view first, std::string_view last);

}  // namespace books
