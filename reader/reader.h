#pragma once
// The reader program: the book shell (start-up, book.cfg, chapter menu, exit),
// the chapter viewer over its 400-line window (page, status line, key loop,
// autoscroll, help, printing) and the phrase search. All of the program's
// state lives in one Reader, so a test can run a fresh reader in-process on a
// headless console and read its screen, sounds, printer output and exit code.

#include <array>
#include <cstdint>
#include <string>

#include "console/bounded_string.h"
#include "console/console.h"
#include "menumake/menumake.h"
#include "music/music.h"
#include "books/book_config.h"
#include "books/book_files.h"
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
};

class Reader {
 public:
  Reader(console::Platform& platform, const books::BookFiles& book, printing::Printer& printer);

  // Runs the program until it ends and returns how it ended. A PlatformStop
  // from the platform (a signal, a test script run dry) passes through.
  ProgramEnd run();

  // ---- Window constants: the line window holds kSlots chapter lines; a
  // forward move drops the first kShift of them and reads kShift new ones, a
  // backward move goes back by up to kShift. The line index remembers where
  // lines begin at the same stride, so a backward move's skip from the
  // chapter's start lands on a remembered line.
  static constexpr int kSlots = 400;
  static constexpr int kShift = static_cast<int>(text::LineIndex::kFirstStride);
  static constexpr int kPage = 24;  // rows of chapter text above the status line
  // The key loop moves the window forward past this slot, back below kBackAt.
  static constexpr int kForwardAt = 375;
  static constexpr int kBackAt = 25;
  // LIMIT while lines after the window remain unread: larger than any slot.
  static constexpr int kEndNotSeen = 30000;

  // ---- Book shell state: what book.cfg gave, and the chapter menu.
  // The five title lines, centred in place to TITLELENGTH; [0] unused.
  std::array<BoundedString<books::config::kTitleColumns>, books::config::kTitleLines + 1> TITLESTR{};
  std::uint8_t TITLELENGTH = 0;  // width of the title block (at least 4)
  std::uint8_t TOTAL = 0;        // menu entries: the chapters, then QUIT
  // Longest entry text before padding; at least 4, the length of "QUIT".
  std::uint8_t MAXLENGTH = 4;
  bool CENTER = false;  // book.cfg line 7 is "center": entries are centred
  // Chapter file names, first 12 characters; FILENAME[i] belongs to menu
  // entry i, [0] unused. Slot 1 holds "book.cfg" while that is opened.
  std::array<BoundedString<books::kDosNameLength>, books::config::kChapters + 1> FILENAME{};
  // The whole file-name line, for names longer than the 12 characters a
  // DOS name has.
  std::array<BoundedString<255>, books::config::kChapters + 1> full_name{};
  std::int16_t CC = 0;     // the FILENAME index that CHECKFILE opens
  BoundedString<70> TEMPSTR;  // scratch line: an option line, a printed line
  std::uint8_t PLACE = 3;  // top row of the chapter menu box (2 for a full menu)

  // ---- Chapter window state: THING[1..400] holds consecutive chapter lines.
  // Chapter lines, first 80 characters each; [0] unused.
  std::array<BoundedString<80>, kSlots + 1> THING{};
  // The current slot: in the viewer the one on the page's bottom row, while
  // loading or searching the slot being read or scanned.
  int DC = 0;
  // The last valid slot once the chapter's last line is in the window;
  // kEndNotSeen while lines after the window remain unread.
  int LIMIT = kEndNotSeen;
  // Lines before slot 1 plus kSlots (after a first load that met the end:
  // the lines read), so slot s holds chapter line FILECOUNT - kSlots + s.
  std::int64_t FILECOUNT = 0;
  bool MORE = false;  // lines after slot 400 remain unread; INFILE stands at the next
  bool LESS = false;  // chapter lines exist before slot 1
  int REDUCE = 0;     // how many lines the last backward move went back
  // Show the first page as soon as 24 lines are in; set by the chapter menu,
  // cleared when that first page is drawn.
  bool FIRSTTIME = true;

  // ---- Autoscroll.
  int AMOUNT = 0;  // delay unit in ms for the chosen speed; a step waits ten

  // ---- Search.
  BoundedString<70> SEARCHSTR;  // the phrase, upper-cased after entry
  bool FOUND = false;           // SUBSEARCH's answer: the whole phrase matched
  int HOLD = 0;                 // 1-based column of the candidate match in THING[DC]
  int D = 0;                    // position in the phrase during SUBSEARCH
  std::uint8_t CAPITALELEMENT = 0;  // the upper-cased line character being compared
  int START = 0;  // first slot drawn on the match screen (10 above the match, or 1)
  // Lines drawn after the matching one on the match screen (negative when
  // none fit before LIMIT); on a cancel the viewer's page ends at slot
  // DC + STOP, or at DC when STOP is negative.
  int STOP = 0;

  // The file being read: book.cfg during start-up, then the open chapter.
  // Blocks of 64 KiB scan as fast as larger ones, and a jump back to a far
  // line (a backward move of the window) then reads only one small block.
  text::TextFile INFILE{text::TextFile::Options{.block_size = 64 * 1024}};
  printing::Printer& LST;  // where printed chapters go

  console::Console& con() { return con_; }
  music::Music& sound() { return music_; }
  menumake::MenuMake& kit() { return kit_; }

  // ---- Book shell.
  void startup();
  void GETCFG();
  void ADDCFG();
  void LENGTHEN();
  // Opens INFILE on FILENAME[CC] (its whole name first when longer) and
  // returns true. When it cannot be opened it shows "CANNOT READ FILE:" with
  // the name: for a chapter it waits for a key, clears the screen and returns
  // false; for book.cfg it shows the second, white-on-black screen, waits for
  // a key and ends the program through EXITPROC.
  bool CHECKFILE();
  [[noreturn]] void EXITPROC();
  void MAINMENU();

  // ---- Chapter window, page and status line.
  void GETFIRST();
  void FIRSTDISPLAY();
  void GETMORE();
  void GETLESS();
  void DOSOMETHING();
  void WAIT();
  void MENUBAR();
  // The End key: the window moved forward to the chapter's end.
  void go_to_end();

  // ---- Viewer.
  void FIRSTINFO();
  void DISPLAY();
  void AUTOMATIC();
  void AUTO2();
  void PLAINBOX();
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

  // ---- Search.
  void SEARCH();
  void CHECKFORMATCH();
  void SUBSEARCH();
  // Shows the match at slot DC, column HOLD; true when the reader pressed
  // Enter to go on.
  bool show_match();

  // Reads and drops keys while one is waiting.
  void discard_typeahead();
  // Reads one key and drops it whole (both codes of an extended key).
  std::uint8_t read_whole_key();

 private:
  // Reads the next line of INFILE into a bounded string.
  template <std::size_t N>
  void read_into(BoundedString<N>& slot) {
    INFILE.read_line(slot.storage(), N);
  }
  // Reads a line of book.cfg, stopping the program on a read error.
  template <std::size_t N>
  void read_config_line(BoundedString<N>& slot) {
    read_into(slot);
    check_config_read();
  }
  void check_config_read();
  // Leaves the program as EXITPROC does, with the given code and message.
  [[noreturn]] void end_program(ProgramEnd end);
  // Reads a file-name line of book.cfg as the bytes the file system knows.
  template <std::size_t N>
  void read_config_name(BoundedString<N>& slot) {
    INFILE.read_raw_line(slot.storage(), N);
    check_config_read();
  }
  // Writes `text` on the status line over WINBACK and returns to the page
  // window in the page colours.
  void status_line(std::string_view text, int text_colour);
  // The key loop's handling of an extended key, its scan code in U: F1
  // opens help, F3-F10 and Left / Right step the colours. U keeps the code
  // for the movement tests after it.
  void extended_key();
  // Wraps the page colours back into 0-15 and makes them the current ones.
  void wrap_page_colours();

  console::Console con_;      // the 80 x 25 screen, keys, speaker and clock
  music::Music music_;        // the speaker cues and the sound switch
  menumake::MenuMake kit_;    // colours, boxes, menu and the shared variables
  const books::BookFiles& book_;  // opens book.cfg and the chapter files
  // The key register: the last key read and the command the key tests pass
  // on. It lives in the toolkit (kit_.U), which the menu and the reader's
  // loops share; this name lets the reader's procedures say U as they do.
  std::uint8_t& U;
};

}  // namespace reader
