// The place in a book opened from a file, on the viewer's status line: the
// percentage after the key hints, and the = (or Ctrl-G) line that names the
// chapter and its place in the book.

#include <algorithm>
#include <string>

#include <utility>

#include "reader/reader.h"

namespace reader {

namespace {

// The status line's columns the key hints leave free hold the percentage,
// right-aligned in kPercentColumns ending at column kPercentLastColumn (the
// last column stays blank, as the first five are).
constexpr int kPercentColumns = 4;
constexpr int kPercentLastColumn = 79;

std::string percent_text(int percent) { return std::to_string(percent) + "%"; }

}  // namespace

PagePlace Reader::page_place(std::size_t number) {
  const LineWindow& w = window;
  PagePlace page;
  page.top_line = window.top_line();
  const bool end_in_window = w.LIMIT != LineWindow::kEndNotSeen;
  if (end_in_window) place_.book.set_lines(number, std::max<std::int64_t>(0, w.base()) + w.LIMIT);
  page.end_on_page = end_in_window && w.DC >= w.LIMIT;
  page.lines = place_.book.lines_of(number);
  page.bytes = place_.book.bytes_of(number);
  if (!page.lines && !page.end_on_page) {
    // The file stands after the window's last line for its next forward
    // move: it is put back there. The skip back to the top line reads at
    // most a stride of lines past the last line start the file remembers.
    const text::TextFile::Position resume = INFILE.tell();
    INFILE.rewind();
    INFILE.skip_lines(static_cast<std::uint64_t>(page.top_line - 1));
    page.top_offset = INFILE.tell().offset;
    INFILE.seek(resume);
  }
  return page;
}

void Reader::show_where(bool details) {
  if (!place_.in_viewer || !from_file()) return;
  const std::size_t number = menu.open_chapter;
  // A search that stopped at a match in another chapter left this one
  // where its page last stood.
  if (place_.shown_chapter && *place_.shown_chapter != number)
    place_.book.keep(*place_.shown_chapter, place_.shown_top_line);
  place_.shown_chapter = number;
  place_.shown_top_line = window.top_line();
  const double in_chapter = chapter_fraction(page_place(number));
  if (details) {
    const double in_book = book_fraction(place_.book.bytes_before(number), place_.book.bytes_of(number), in_chapter,
                                         place_.book.book_bytes());
    const std::string place = "  chapter " + std::to_string(number + 1) + " of " + std::to_string(place_.book.count()) +
                              " at " + percent_text(whole_percent(in_chapter)) + ", the book at " +
                              percent_text(whole_percent(in_book));
    // The title gives way to the numbers where the line is short of room.
    std::string title = chapter_title();
    const std::size_t room = static_cast<std::size_t>(kPercentLastColumn) - 1 - place.size();
    if (title.size() > room) title.resize(room);
    status_line(" " + title + place, kit_.WINTEXT);
    return;
  }
  // A search stopped by a key says so until the next key; a store problem
  // still to tell waits for the redraw after that.
  const std::string note = std::exchange(search.stopped, false) ? "Search stopped." : place_.book.take_note();
  if (note.empty()) {
    MENUBAR();
  } else {
    std::string line = " " + note;
    line.resize(std::min<std::size_t>(line.size(), kPercentLastColumn - kPercentColumns - 1));
    status_line(line, kit_.WINTEXT);
  }
  std::string percent = percent_text(whole_percent(in_chapter));
  percent.insert(0, static_cast<std::size_t>(kPercentColumns) - percent.size(), ' ');
  status_window();
  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.GOTOXY(kPercentLastColumn - kPercentColumns + 1, 1);
  con_.write(percent);
  page_window();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
}

}  // namespace reader
