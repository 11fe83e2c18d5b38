#pragma once
// The reader program: the book shell (start-up, book.cfg, chapter menu, exit),
// the chapter viewer over its line window (page, status line, key loop,
// autoscroll, help, printing) and the phrase search. All of the program's
// state lives in one Reader, grouped in the named parts of reader_state.h, so
// a test can run a fresh reader in-process on a headless console and read its
// screen, sounds, printer output and exit code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/bounded_string.h"
#include "console/console.h"
#include "menumake/menumake.h"
#include "music/music.h"
#include "reader/book_places.h"
#include "reader/line_window.h"
#include "reader/place_measure.h"
#include "reader/reader_state.h"
#include "book/book_config.h"
#include "book/book_files.h"
#include "book/file_book.h"
#include "book/outline.h"
#include "printing/printer.h"
#include "text/line_index.h"
#include "text/text_file.h"

namespace reader {

using console::BoundedString;

// How a run of the program ended: its exit code, and for a run-time error the
// message to print once the terminal is restored.
struct ProgramEnd {
  int code = 0;
  std::string message;
  // A line told on standard error once the terminal is back, which leaves
  // the exit status as it is: why the book's place was not kept at the end.
  std::string note = {};
};

class Reader {
 public:
  // Reads a book directory: book.cfg gives the menu, each chapter opens by
  // the name its line there gives.
  Reader(console::Platform& platform, const books::BookFiles& book, printing::Printer& printer,
         ScreenSize size = ScreenSize::kFitTerminal);
  // Reads a book made from a file: its outline gives the menus, and every
  // chapter is known by its index in the book's order.
  Reader(console::Platform& platform, const books::FileBook& book, printing::Printer& printer,
         ScreenSize size = ScreenSize::kFitTerminal);
  // The console calls back into the reader when the terminal is resized.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Runs the program until it ends and returns how it ended. A PlatformStop
  // from the platform (a signal, a test script run dry) passes through.
  ProgramEnd run();

  // ---- The reader's state in named parts, each explained where it is
  // declared (reader_state.h, line_window.h); the place in a book made from a
  // file and the screen's size are private, below.
  MenuState menu;      // the book shell's menu: title box, entries, the chapter opened from it
  LineWindow window;   // the chapter's line window: THING, DC, LIMIT, FILECOUNT, MORE, LESS
  ViewerState viewer;  // the viewer's first-page flag and autoscroll speed
  SearchState search;  // the phrase search and the match shown

  // The key register: the last key read, and the command the viewer's key
  // tests pass on to the tests after them; kNeutral when a handler is done
  // with it. It outlives each call: the viewer's loop runs until a handler
  // leaves Esc in it.
  std::uint8_t U = menumake::kNeutral;

  // The file being read: book.cfg during start-up, then the open chapter.
  // Blocks of 64 KiB scan as fast as larger ones, and a jump back to a far
  // line (a backward move of the window) then reads only one small block.
  text::TextFile INFILE{text::TextFile::Options{.block_size = 64 * 1024}};
  printing::Printer& LST;  // where printed chapters go

  // Keeps the place of a book opened from a file between runs in `store`
  // (before run()); without it places are kept for the run alone.
  void remember_places_in(BookPlaceStore store) { place_.book.use_store(std::move(store)); }
  // Why the book's place was not kept as the run ended, by its own end or
  // by a signal (PlatformStop): a line for standard error; empty when it
  // was kept, or there was none to keep.
  const std::string& end_note() const { return end_note_; }

  console::Console& con() { return con_; }
  music::Music& sound() { return music_; }
  menumake::MenuMake& kit() { return kit_; }

  // ---- Book shell (startup.cpp, checkfile.cpp, program_end.cpp, main_menu.cpp).
  // Sets the start-up colours, the sound switch and the menu's first choice,
  // reads book.cfg (GETCFG), completes the menu (ADDCFG) and plays the
  // rising cue; a book made from a file has no book.cfg, and its menu is
  // filled from its outline's top level (fill_menu). Nothing is drawn
  // unless book.cfg cannot be read.
  void startup();
  // Opens book.cfg (through CHECKFILE, which ends the program when it
  // cannot) and reads it: the five title lines centred to TITLELENGTH, the
  // sound and layout options, the non-empty chapter titles into MENUSTR
  // (TOTAL of them, MAXLENGTH the longest) and one file name per title.
  // A read error ends the program with the error's code.
  void GETCFG();
  // Adds the QUIT entry and pads every entry (LENGTHEN) to MAXLENGTH + 2
  // characters with a blank before its text.
  void ADDCFG();
  // The same with `last` (QUIT, or a part menu's BACK) as the last entry.
  void add_last_entry(std::string_view last);
  // Pads menu entry `entry` with blanks to MAXLENGTH + 2 characters (at most
  // an entry's capacity): after its text, or on both sides with the odd
  // blank on the right when CENTER is set.
  void LENGTHEN(std::size_t entry);
  // Opens INFILE on FILENAME[CC] (its whole name first when longer) and
  // returns true. When it cannot be opened it shows "CANNOT READ FILE:" with
  // the name: for a chapter it waits for a key, clears the screen and returns
  // false; for book.cfg it shows the second, white-on-black screen, waits for
  // a key and ends the program through EXITPROC. A book directory's alone:
  // a book made from a file opens its chapters by index (open_book_chapter).
  bool CHECKFILE();
  // Ends the program with status 0: closes INFILE, plays the falling cue and
  // leaves the whole screen cleared white on black.
  [[noreturn]] void EXITPROC();
  // Draws the menu screen (hint frame, title box, chapter menu) and runs the
  // menu: QUIT (or Esc) ends the program; a chapter that opens is read in
  // the viewer (FIRSTINFO) until the reader leaves it. INFILE is closed on
  // return, with MC on the entry chosen. A book made from a file runs its
  // outline's menus instead (file_book_menu).
  void MAINMENU();
  // Draws the menu screen (hint frame, title box, entries 1..TOTAL of
  // MENUSTR) and runs the menu, which returns with MC on the entry chosen.
  void show_menu();

  // ---- The menus of a book made from a file (part_menu.cpp): every level
  // of its outline, the top one included, is drawn and run the same way.
  // Makes the menu on screen the entries of `level`: the title box from
  // `box` centred (TITLESTR, TITLELENGTH), one entry per outline entry in
  // MENUSTR (TOTAL, MAXLENGTH), then `last` (QUIT or BACK). MC is left alone.
  void fill_menu(const std::vector<books::OutlineEntry>& level,
                 const std::array<std::string, books::kTitleBoxLines>& box, std::string_view last);
  // The book's menu: the top level of its outline with QUIT, run once as
  // MAINMENU runs a book directory's (QUIT or Esc ends the program).
  void file_book_menu();
  // Opens entry MC of the menu of `level`: a part in its own menu
  // (part_menu), a chapter in the viewer; INFILE is closed on return, and
  // a chapter the viewer was left in that is not the one chosen (a search
  // went on into it) is set to land on.
  void open_entry(const std::vector<books::OutlineEntry>& level);
  // Runs the menu of `part`'s entries, with a title box naming the book and
  // the part and BACK as the last entry, opening entries until BACK or Esc
  // is chosen; MC is then back on the part. The menu it was opened from is
  // filled again from its own level before it is shown.
  void part_menu(const books::OutlineEntry& part);
  // While a chapter to land on is set (menu.landing), highlights the entry of
  // `level` (the menu on screen) that is or holds it and opens a part's
  // menu to land there; false when `level` does not hold it.
  bool land_in(const std::vector<books::OutlineEntry>& level);
  // Opens chapter `chapter` of the book made from a file in INFILE and
  // returns true; when it cannot be opened it shows "CANNOT READ FILE:"
  // with its title as CHECKFILE does for a chapter and returns false.
  bool open_book_chapter(std::size_t chapter);
  // The open chapter's title as the PC text the screen shows: its outline
  // entry's for a book made from a file, its menu entry's for a directory.
  std::string chapter_title() const;
  // True for a book made from a file, whose search runs through the whole
  // book and whose place is kept.
  bool from_file() const { return file_book_ != nullptr; }

  // ---- Chapter window (window_moves.cpp), page and status line
  // (page_and_status_line.cpp).
  // Loads the window from the chapter's first line: the loading notice is
  // shown, then up to slots() lines are read; a first page is drawn as soon
  // as it is in when FIRSTTIME is set (FIRSTDISPLAY). At the chapter's end
  // LIMIT and FILECOUNT are the lines read and MORE is false; else MORE is
  // set and LIMIT stays kEndNotSeen. Ends with the key hints shown.
  void GETFIRST();
  // Draws slots 1..DC as the first page in the page colours with the rising
  // cue, and sends the screen out at once so that it shows during the rest
  // of the load; clears FIRSTTIME.
  void FIRSTDISPLAY();
  // When MORE, the window moves forward: the last slots() - kShift slots
  // become the first, up to kShift more lines are read after them, DC goes
  // down and FILECOUNT up by kShift and LESS is set. Meeting the end sets
  // LIMIT to the last slot read, clears MORE and shows the key hints. Keys
  // typed meanwhile are dropped. Nothing is redrawn.
  void GETMORE();
  // When LESS, the window moves back by up to kShift lines: it is reloaded
  // from the chapter's start so that DC, raised by the same amount, stays on
  // the same line. MORE is set, LIMIT is kEndNotSeen again, LESS stays only
  // while lines before slot 1 remain. Keys typed meanwhile are dropped.
  void GETLESS();
  // Clears the active (page) window and draws the page whose bottom row is
  // slot DC: slots DC - page() + 1 .. DC, or from slot 1 while DC is
  // smaller than a page. DC is first pulled back to LIMIT.
  void DOSOMETHING();
  // Shows the blinking loading notice on the status line and sends the
  // screen out; leaves the page window active in the page colours.
  void WAIT();
  // Wraps the status colours into 0-15 and shows the key hints on the status
  // line; leaves the page window active in the page colours.
  void MENUBAR();
  // The End key: moves the window forward until it holds the chapter's last
  // line, with DC on LIMIT, as stepping DC down one line at a time would.
  void go_to_end();
  // Loads the window for the current page height so that chapter line `top`
  // is on the page's top row, with DC on the page's bottom row; near the
  // chapter's end the page is its last page instead.
  void refit_window(std::int64_t top);

  // ---- Viewer (viewer.cpp, autoscroll.cpp, help.cpp, print.cpp).
  // Shows the chapter just opened in INFILE (GETFIRST, with the first page
  // drawn during the load), runs the key loop (DISPLAY) until the reader
  // leaves, and plays the falling cue.
  void FIRSTINFO();
  // The viewer's key loop: draws the first page with the three-tone cue,
  // then reads a key, clicks, applies the key table to U, redraws the page
  // ending at DC and moves the window when DC passed a threshold; ends on
  // Esc (after that redraw) or Q (at once). The screen reaches the terminal
  // at each key read.
  void DISPLAY();
  // Autoscroll while U holds a digit 1-9: scrolls at that digit's speed
  // (AUTO2) and again at a new digit's; ends with U neutral when another key
  // stopped it.
  void AUTOMATIC();
  // Moves DC down one line per step, redrawing the page with a click and
  // waiting ten AMOUNT units, until a key is typed. A key typed during the
  // waits is left unread (U keeps the digit); one waiting at the start of a
  // step is read into U, upper-cased, an extended key as its scan code.
  void AUTO2();
  // Draws the help page's frame white on blue over the whole screen, with a
  // black status row, and leaves the 78 x 22 text window inside it active.
  void PLAINBOX();
  // Shows the help page with the rising cue, waits for a key (dropping keys
  // typed before), and returns to the page window with the key hints drawn,
  // the page area cleared and U neutral.
  void HELP();
  // Asks whether to print (ask_to_print) and, on Y, sends the chapter.
  void PRINTIT();
  // The print box and its answer: true on Y, with the page area cleared;
  // any other key declines with the falling cue.
  bool ask_to_print();
  // The whole chapter from its first line, as one job, each line cut to 70
  // characters and ended by CR LF; INFILE is left where it stood.
  void send_chapter_to_printer();
  // Tells on the status line that the chapter was not printed, and why.
  void show_print_failure(const std::string& why);

  // ---- Search (search.cpp; the scan itself in match_scan.h).
  // Reloads the window from the chapter's start (GETFIRST), asks for the
  // phrase in a box, upper-cases it and scans for it (CHECKFORMATCH); ends
  // with U neutral and DC on the slot the viewer's next page ends at.
  void SEARCH();
  // Scans the window from slot 1 to the chapter's end, moving it forward as
  // it goes, and shows each match (show_match); a cancel leaves DC on the
  // match screen's last row. At the end it shows "Nothing found." and waits
  // for a key, with DC at LIMIT + 1.
  void CHECKFORMATCH();
  // Sets FOUND when the rest of SEARCHSTR matches THING[DC] case-blind from
  // column HOLD on (its first character already matched there).
  void SUBSEARCH();
  // Shows the match at slot DC, column HOLD: up to ten lines above it, the
  // lines holding the match (DC .. match_last_slot) reversed, the page
  // filled below them (STOP lines after DC) and the key hints for the
  // search, which name the chapter in a book made from a file; true when
  // the reader pressed Enter to go on.
  bool show_match();
  // The box that asks for the phrase; SEARCHSTR is what was typed,
  // upper-cased. Leaves the whole screen cleared with the loading notice on
  // the status line.
  void ask_for_phrase();
  // Clears the page and shows "Nothing found." until a key, with its cues.
  void announce_nothing_found();

  // ---- Search through a book made from a file (book_search.cpp), its
  // chapters taken in the book's order.
  // S: asks for the phrase and searches the book from the current page's
  // top line (search_book_from).
  void search_book();
  // N: the last phrase again, from just after the match shown last while it
  // is on the page, else from the current page's top line; asks for a
  // phrase when there is none yet.
  void search_again();
  // Searches from `origin` (in the window) to the book's end through the
  // chapters after it, showing each match; then offers to go on from the
  // book's start to `origin`. A cancel at a match leaves the reader on its
  // page in its chapter (menu.open_chapter on it, search.last_match set);
  // a search that ends finds nothing more, says so and returns to the page
  // whose top line `top` is, in the chapter `origin` is in. A key pressed
  // while it scans stops it (search_stop_pressed): the reader returns to
  // that page and the status line says "Search stopped.".
  void search_book_from(const BookPlace& origin, std::int64_t top);
  // Polled while a book made from a file's search scans (between chapters,
  // window moves and raw blocks): true once a key has been pressed to stop
  // the search, that key read and dropped; search.stopped holds it.
  bool search_stop_pressed();

  // ---- The screen's size (screen_size.cpp). The menu, help and
  // missing-file screens are the 80 x 25 composition, centred on a larger
  // terminal and with one blank row (their spare row) left out on an 80 x 24
  // one. The viewer's screen is as tall as the terminal: the page above the
  // status line, 80 columns wide and centred. At 80 x 25 both are the same
  // screen.
  // Rows of the viewer's screen: the terminal's, but at least 24; 25 when classic.
  int screen_rows() const;
  // Makes the screen the 80 x 25 composition with `spare_row` as the row a
  // terminal one row short leaves out.
  void use_composition_screen(int spare_row);
  // Makes the screen the viewer's for the terminal now, with the window's
  // page one row shorter; true when the page height changed, which leaves
  // the window's slots to be loaded again.
  bool use_page_screen();
  // The viewer's screen again after another screen: made for the terminal
  // now, the window refitted to the same top line when the page height
  // changed meanwhile.
  void back_to_page_screen();
  // While the viewer waits: when the terminal's size calls for another page
  // height, the screen is made again, keeping the top line, and redrawn.
  void fit_page();
  // The top row of the search and print prompt boxes: their 80 x 25 place,
  // moved down to keep the composition centred on a taller screen.
  std::uint8_t prompt_top() const;

  // ---- Where the reader is in a book opened from a file (place_line.cpp,
  // place_keeping.cpp); a book directory's screens never show any of it.
  // Recalls the book's place from the store and highlights the menu entry
  // that is or holds its chapter.
  void recall_place();
  // The entry (1-based) of the menu of `level` that is or holds the chapter
  // of the book's place (BookPlaces::latest), or 1: where a menu of a book
  // opened from a file starts its highlight.
  std::int16_t entry_to_highlight(const std::vector<books::OutlineEntry>& level) const;
  // Opens the chapter in INFILE at the top line it was left at in this run
  // or the last: the window refitted there with the first page's cue and the
  // key hints; false (nothing done) when it has no such place, and the
  // chapter opens at its start.
  bool open_at_kept_place();
  // Keeps the open chapter's place (the top line last shown) for the run
  // and in the store.
  void keep_place();
  // At the run's end: writes the book's place if a write in the run was
  // skipped for another reader's lock, and keeps in end_note_ why it could
  // not be written, if it could not.
  void keep_last_place();
  // Redraws the viewer's status line for the page shown: the key hints
  // ending with the place in the chapter as a percentage, a problem of the
  // store once, or, when `details` (the = and Ctrl-G keys), the chapter's
  // title, its number among the book's chapters and the places in the
  // chapter and in the book.
  void show_where(bool details);
  // The page's place in chapter `number` (the open one), as far as the
  // viewer knows it.
  PagePlace page_place(std::size_t number);

  // Reads and drops keys while one is waiting.
  void discard_typeahead();
  // Reads one key and drops it whole (both codes of an extended key).
  std::uint8_t read_whole_key();

 private:
  // The top rows of the screen that says a file cannot be read: "CANNOT
  // READ FILE:" with `shown` (PC text) and the hint below it, on the whole
  // 80 x 25 composition.
  void show_cannot_read(std::string_view shown);
  // The rest of that screen for a chapter: a key returns to the menu, with
  // the screen cleared. False, the answer of a chapter that did not open.
  bool back_to_menu_after_unread_chapter();
  // The book is one of the two.
  Reader(console::Platform& platform, const books::BookFiles* directory, const books::FileBook* file_book,
         printing::Printer& printer, ScreenSize size);
  // Reads the next line of INFILE into a bounded string.
  template <std::size_t N>
  void read_into(BoundedString<N>& slot) {
    INFILE.read_line(slot.storage(), N);
  }
  // Stops the program when a read of book.cfg in INFILE failed.
  void check_config_read();
  // Leaves the program as EXITPROC does, with the given code and message.
  [[noreturn]] void end_program(ProgramEnd end);
  // Writes `text` on the status line over WINBACK and returns to the page
  // window in the page colours.
  void status_line(std::string_view text, int text_colour);
  // The key loop's handling of an extended key, its scan code in U: F1
  // opens help, F3-F10 and Left / Right step the colours. U keeps the code
  // for the movement tests after it.
  void extended_key();
  // The key loop's movement tests on the scan code in U: Up, Down, PgDn
  // move DC within the window's bounds, PgUp too at the 80 x 25 page (at
  // other heights it may move the window back first), Home reloads the
  // first page, End goes to the last.
  void move_by_key();
  // PgUp: a page less one line up, never above the chapter's first page; at
  // the 80 x 25 page never above the window's first page (see viewer.cpp).
  void page_up();
  // Wraps the page colours back into 0-15 and makes them the current ones.
  void wrap_page_colours();

  // The box of the search and print prompts: from column kPromptLeft, row
  // kPromptTop, kPromptWidth columns inside; the search asks on two rows,
  // the print prompt on four.
  static constexpr std::uint8_t kPromptLeft = 10, kPromptTop = 5, kPromptWidth = 60;
  static constexpr std::uint8_t kSearchPromptRows = 2, kPrintPromptRows = 4;

  // Makes the page window (rows 1..page()) or the status line active.
  void page_window();
  void status_window();

  // Reads the window's slots from chapter line base + 1 on, as many as there
  // are up to slots(), setting the counters as a load that met the end or
  // did not.
  void load_window_at(std::int64_t base);

  // Opens chapter `c` in INFILE (menu.open_chapter on it) for the search and
  // loads its first window, with the loading notice shown; false, with no
  // window loaded, when it does not open or its bytes show it holds no match.
  bool open_chapter_for_search(std::size_t c);
  // After a search that found nothing more: chapter `c` open again when
  // another one is, with chapter line `top` on the page's top row.
  void return_to_page(std::size_t c, std::int64_t top);
  // Offers on the status line to search on from the book's start; true on Enter.
  bool offer_search_from_start();
  // Writes the match screen's key hints on the status line.
  void match_hints();

  ScreenState screen_;        // the chosen size, and whether a resize redraws at once
  console::Console con_;      // the screen, keys, speaker and clock
  music::Music music_;        // the speaker cues and the sound switch
  menumake::MenuMake kit_;    // colours, boxes, menu and the menu entries
  // The book: exactly one of the two is set. A book directory opens
  // book.cfg and its chapter files by name; a book made from a file hands
  // over its outline and its chapters by index.
  const books::BookFiles* directory_ = nullptr;
  const books::FileBook* file_book_ = nullptr;
  PlaceState place_{file_book_};  // where the reader is in a book made from a file
  std::string end_note_;          // why the place was not kept at the run's end (end_note)
};

}  // namespace reader
