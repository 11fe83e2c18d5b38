#pragma once
// The reader's state in named parts, each grouped by what it serves: the menu
// on screen and the book shell behind it, the viewer's page flags and
// autoscroll, the phrase search, the place in a book made from a file, and
// the screen's size. Reader holds one of each (the line window has its own
// header, line_window.h); the procedures that work on them stay on Reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "book/book_config.h"
#include "book/book_files.h"
#include "book/file_book.h"
#include "console/bounded_string.h"
#include "reader/book_places.h"

namespace reader {

// How big the screen is drawn.
enum class ScreenSize {
  kFitTerminal,  // the terminal's height (80 x 24 at least), the 80-column text centred
  kClassic,      // always 80 x 25, however large the terminal
};

// The book shell's menu: what book.cfg (or a book made from a file's outline)
// gave for the title box and the entries on screen, and which chapter is
// opened from it. The entries' texts and the highlight (MENUSTR, MC) are the
// menu kit's.
struct MenuState {
  // The five title lines, centred in place to TITLELENGTH; [0] unused.
  std::array<console::BoundedString<books::config::kTitleColumns>, books::config::kTitleLines + 1> TITLESTR{};
  std::uint8_t TITLELENGTH = 0;  // width of the title block (at least 4)
  std::uint8_t TOTAL = 0;        // menu entries: the chapters, then QUIT
  // Longest entry text before padding; at least 4, the length of "QUIT".
  std::uint8_t MAXLENGTH = 4;
  bool CENTER = false;  // book.cfg line 7 is "center": entries are centred
  // Chapter file names of a book directory, first 12 characters;
  // FILENAME[i] belongs to menu entry i. Slot 1 holds "book.cfg" while that
  // is opened. A book made from a file leaves them empty: its chapters are
  // known by index (open_chapter).
  std::array<console::BoundedString<books::kDosNameLength>, books::config::kChapters + 1> FILENAME{};
  // The whole file-name line, for names longer than the 12 characters a
  // DOS name has.
  std::array<console::BoundedString<255>, books::config::kChapters + 1> full_name{};
  std::int16_t CC = 0;  // the FILENAME index that CHECKFILE opens (a book directory)

  // A book made from a file: the chapter (its index in the book's order) that
  // INFILE holds or held last, and a chapter the viewer was left in that is
  // not the entry it was opened from (a search went on into it), which the
  // menus then land on.
  std::size_t open_chapter = 0;
  std::optional<std::size_t> landing;

  // Sets TITLELENGTH to the widest title line (at least MAXLENGTH) and
  // centres every line of TITLESTR to it, an odd blank on the right.
  void centre_title();
};

// The viewer's own flags between its procedures.
struct ViewerState {
  // Show the first page as soon as a page of lines is in; set by the chapter
  // menu, cleared when that first page is drawn.
  bool FIRSTTIME = true;
  // Autoscroll's delay unit in ms for the chosen speed, kept while the speed
  // lasts; a step waits ten.
  int AMOUNT = 0;
};

// A place in a book made from a file: a chapter (its index in the book's
// order), a line of it (1-based) and a column (1-based).
struct BookPlace {
  std::size_t chapter = 0;
  std::int64_t line = 1;
  int column = 1;
  friend bool operator==(const BookPlace&, const BookPlace&) = default;
};

// The phrase search: the phrase, the scan's state between its steps and the
// match screen, and the match shown.
struct SearchState {
  console::BoundedString<70> SEARCHSTR;  // the phrase, upper-cased after entry
  bool FOUND = false;  // SUBSEARCH's answer: the whole phrase matched at HOLD
  int HOLD = 0;        // 1-based column of the candidate match in THING[DC]
  // Lines drawn after the matching one on the match screen (negative when
  // none fit before LIMIT); on a cancel the viewer's page ends at slot
  // DC + STOP, or at DC when STOP is negative.
  int STOP = 0;
  // The match being shown: the chapter line it starts in, and the last slot
  // holding a part of it (DC, unless a book made from a file's phrase ran on
  // across line ends).
  std::int64_t match_line = 0;
  int match_last_slot = 0;
  // A book made from a file: the match the reader stopped at last; N goes on
  // after it while it is on the page.
  std::optional<BookPlace> last_match;
  // A book made from a file: a key pressed while the search scanned has
  // stopped it; cleared as each search starts and once the status line has
  // said so.
  bool stopped = false;
};

// Where the reader is in a book made from a file, for the status line's
// place and the place kept between chapters and runs; a book directory's
// screens never use it.
struct PlaceState {
  explicit PlaceState(const books::FileBook* file_book) : book(file_book) {}

  // The book's chapters, the places left in them, the store the place is
  // kept in between runs.
  BookPlaces book;
  bool in_viewer = false;  // FIRSTINFO is showing a chapter (a search may move it to another)
  // The chapter (its index in the book) of the page the viewer showed last,
  // and that page's top line.
  std::optional<std::size_t> shown_chapter;
  std::int64_t shown_top_line = 1;
  bool resume_page = false;  // DISPLAY starts on the page open_at_kept_place fitted, not the first
};

// The screen's size: how it is chosen, and when a resize redraws at once.
struct ScreenState {
  explicit ScreenState(ScreenSize chosen) : size(chosen) {}

  const ScreenSize size;  // follow the terminal's size, or keep 80 x 25
  // The viewer is waiting for a key (or autoscrolling) with its page drawn:
  // a resize then redraws the page at once.
  bool viewing = false;
};

}  // namespace reader
