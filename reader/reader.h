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
#include "books/book_files.h"
#include "printing/printer.h"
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

  // Window constants.
  static constexpr int kSlots = 400;
  static constexpr int kShift = 300;
  static constexpr int kPage = 24;
  // The key loop moves the window forward past this slot, back below kBackAt.
  static constexpr int kForwardAt = 375;
  static constexpr int kBackAt = 25;
  static constexpr int kEndNotSeen = 30000;

  // ---- Book shell state.
  std::array<BoundedString<34>, 6> TITLESTR{};  // 1..5
  std::uint8_t TITLELENGTH = 0;
  std::uint8_t TOTAL = 0;
  std::uint8_t MAXLENGTH = 4;
  bool CENTER = false;
  std::array<BoundedString<12>, 21> FILENAME{};  // 1..20
  // The whole file-name line, for names longer than the 12 characters a
  // DOS name has.
  std::array<BoundedString<255>, 21> full_name{};
  std::int16_t CC = 0;
  BoundedString<70> TEMPSTR;
  std::uint8_t PLACE = 3;

  // ---- Chapter window state.
  std::array<BoundedString<80>, kSlots + 1> THING{};  // 1..400
  int DC = 0;
  int LIMIT = kEndNotSeen;
  std::int64_t FILECOUNT = 0;
  bool MORE = false;
  bool LESS = false;
  int REDUCE = 0;
  bool FIRSTTIME = true;

  // ---- Autoscroll.
  int AMOUNT = 0;

  // ---- Search.
  BoundedString<70> SEARCHSTR;
  bool FOUND = false;
  int HOLD = 0;
  int D = 0;
  std::uint8_t CAPITALELEMENT = 0;
  int START = 0;
  int STOP = 0;

  // Blocks of 64 KiB scan as fast as larger ones, and a jump back to a far
  // line (a backward move of the window) then reads only one small block.
  text::TextFile INFILE{text::TextFile::Options{.block_size = 64 * 1024}};
  printing::Printer& LST;

  console::Console& con() { return con_; }
  music::Music& sound() { return music_; }
  menumake::MenuMake& kit() { return kit_; }

  // ---- Book shell.
  void startup();
  void GETCFG();
  void ADDCFG();
  void LENGTHEN();
  // Opens FILENAME[CC]; true when it opened.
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
  void PRINTIT();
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
  // One test of the viewer's key table each.
  void extended_key();
  void wrap_page_colours();

  console::Console con_;
  music::Music music_;
  menumake::MenuMake kit_;
  const books::BookFiles& book_;
  std::uint8_t& U;
};

}  // namespace reader
