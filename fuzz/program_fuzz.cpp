// The whole program driven by a random key script over a random chapter, on
// the headless console with the sound off. At every key the line window
// must keep its bounds: DC within 0..400, LIMIT the end-not-seen mark or a
// slot, the lines before slot 1 a multiple of 300; and for a chapter longer
// than the window slot s must hold chapter line FILECOUNT - 400 + s (checked
// whenever the window has moved, and once more when the program has ended).
// Chapters of numbered lines "L<n>" let a slot and a screen row tell which
// line they hold, so every page shown is checked to be a run of lines too.
//
// Input: byte 0 picks the chapter's kind (numbered or raw bytes), its line
// ends and long lines; bytes 1-2 its line count (0..3000) or, for raw bytes,
// its length; byte 3 which lines are long and how long. For raw bytes the
// chapter comes next. Each byte after that is one key (low six bits) and how
// long after the one before it is typed (high two bits). With bit 4 of byte
// 0 set, four of the keys that stand in the table twice are resizes of the
// terminal instead (to 80 x 24, 200 x 60, 100 x 40 and 80 x 25), and the
// pages are checked on the screen the program draws, whatever its height.
//
// An input that starts with "book" is a book made from a file instead: a
// text file or an EPUB made from the bytes after it, opened as main opens
// a file, each of its chapters reached through the menus and checked to be
// the one opened (fuzz/file_book_walk.h).

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <tuple>

#include "console/headless_platform.h"
#include "book/book_config.h"
#include "book/book_files.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"
#include "reader/testing/window_check.h"
#include "fuzz/file_book_walk.h"

namespace {

using console::PcKey;
namespace keys = console::keys;

constexpr std::size_t kMaxKeys = 200;
constexpr std::uint64_t kGaps[4] = {0, 3, 40, 1500};

constexpr PcKey character(char c) { return PcKey::character(static_cast<std::uint8_t>(c)); }

constexpr PcKey kKeys[64] = {
    keys::Up,       keys::Down,       keys::PgUp,       keys::PgDn,       keys::Home,       keys::End,
    keys::Enter,    keys::Esc,        character('S'),   character('P'),   character('Y'),   character('N'),
    keys::F1,       keys::F3,         keys::F4,         keys::F5,         keys::F6,         keys::F7,
    keys::F8,       keys::F9,         keys::F10,        keys::Left,       keys::Right,      character('1'),
    character('5'), character('9'),   character('T'),   character('Q'),   keys::ctrl('K'),  keys::ctrl('Q'),
    keys::ctrl('E'), keys::ctrl('X'), keys::ctrl('R'),  keys::ctrl('C'),  keys::ctrl('F'),  character('X'),
    character('R'), character('C'),   character('F'),   character('L'),   character('l'),   character('0'),
    character('2'), character('3'),   keys::Backspace,  character('H'),   character('I'),   character('G'),
    character('O'), character('J'),   character(' '),   character('x'),   keys::PgDn,       keys::PgDn,
    keys::PgUp,     keys::End,        keys::Down,       keys::Up,         PcKey::extended(83), PcKey::character(0xE9),
    PcKey::character(0), character('\r'), character('7'), keys::PgDn,
};

// With resizes on, entries kResizeFirst.. of kKeys (keys the table holds
// twice) resize the terminal to these sizes.
constexpr std::size_t kResizeFirst = 52;
constexpr console::TerminalSize kResizes[4] = {{80, 24}, {200, 60}, {100, 40}, {80, 25}};

void require(bool holds, const std::string& problem = {}) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
  std::abort();
}

// The book in memory: book.cfg and the one chapter are memory files made
// once and rewritten only when the chapter changes, and every open gives a
// new reading position on them. An input then costs no file-system writes
// (rewriting a chapter file on disk for every input cost a third of the
// time). Safe opening of names is BookDirectory's, fuzzed and tested on its
// own.
class MemoryBook : public books::BookFiles {
 public:
  MemoryBook() : config_(memory_file()), chapter_(memory_file()) {
    fill(config_,
         "\nFUZZ\n\n\n\nno sound\n\nFuzz\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nch.txt\n");
  }
  ~MemoryBook() override {
    ::close(config_);
    ::close(chapter_);
  }
  MemoryBook(const MemoryBook&) = delete;
  MemoryBook& operator=(const MemoryBook&) = delete;

  void set_chapter(std::string_view text) {
    if (text == chapter_text_) return;
    chapter_text_ = text;
    fill(chapter_, text);
  }
  books::OpenedFile open(std::string_view name) const override {
    if (name == books::config::kConfigName) return reopen(config_);
    if (name == "ch.txt") return reopen(chapter_);
    return {-1, ENOENT};
  }

 private:
  static int memory_file() {
    const int fd = memfd_create("program-fuzz", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
  }
  static void fill(int fd, std::string_view content) {
    if (ftruncate(fd, 0) != 0) std::abort();
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  // A new open file (its own offset, unlike dup) on the same memory file.
  static books::OpenedFile reopen(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) return {-1, errno};
    return {opened, 0};
  }

  int config_;
  int chapter_;
  std::string chapter_text_;
};

std::string numbered_chapter(int lines, std::uint8_t kind, std::uint8_t shape) {
  static const char* const kEnds[4] = {"\n", "\r\n", "\r", ""};
  const int period = 1 + (shape & 0x1F);
  // Lengths around 80, where a slot fills its row, and one far past it.
  static const int kLong[8] = {0, 76, 79, 80, 81, 120, 300, 0};
  const int extra = (kind & 8) ? kLong[shape >> 5] : 0;
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += 'L';
    text += std::to_string(i);
    if (extra && i % period == 0) text.append(static_cast<std::size_t>(extra), '-');
    const char* end = kEnds[(kind >> 1) & 3];
    text += *end ? end : kEnds[i % 3];  // "" stands for the three in turn
  }
  return text;
}

// The numbered chapter for a header, kept for the next input: mutations
// mostly leave the header alone, and building 3000 lines is not free.
const std::string& cached_numbered_chapter(int lines, std::uint8_t kind, std::uint8_t shape) {
  static std::string text;
  static std::optional<std::tuple<int, std::uint8_t, std::uint8_t>> made;
  const std::tuple<int, std::uint8_t, std::uint8_t> header{lines, kind, shape};
  if (made != header) {
    text = numbered_chapter(lines, kind, shape);
    made = header;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryBook book;
  if (size < 4) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with(fuzz::kFileBookMark)) {
    fuzz::walk_file_book(input.substr(fuzz::kFileBookMark.size()));
    return 0;
  }
  const std::uint8_t kind = data[0];
  const unsigned count = data[1] | (static_cast<unsigned>(data[2]) << 8);
  const std::uint8_t shape = data[3];
  data += 4;
  size -= 4;

  const bool numbered = (kind & 1) == 0;
  std::int64_t lines = 0;
  if (numbered) {
    lines = count % 3001;
    book.set_chapter(cached_numbered_chapter(static_cast<int>(lines), kind, shape));
  } else {
    const std::size_t length = std::min<std::size_t>(count % 4097, size);
    book.set_chapter(std::string_view(reinterpret_cast<const char*>(data), length));
    data += length;
    size -= length;
  }
  // Only an 80-character slot moves the rows below it down a row.
  const bool rows_may_move = numbered && (kind & 8) != 0;

  console::HeadlessPlatform platform;
  // Once the script has run dry nothing is checked any more (the checks run
  // when the program reads a key), so an autoscroll left running is stopped
  // after a few steps instead of scrolling on through two virtual seconds
  // of redrawn pages.
  platform.idle_limit_ms = 100;
  printing::RecordingPrinter printer;
  reader::Reader program(platform, book, printer);

  const bool resizes = (kind & 0x10) != 0;
  std::uint64_t at = 0;
  platform.press_at(keys::Enter, 0);  // the chapter, from the menu
  for (std::size_t i = 0; i < size && i < kMaxKeys; ++i) {
    at += kGaps[data[i] >> 6];
    const std::size_t entry = data[i] & 0x3F;
    if (resizes && entry >= kResizeFirst && entry < kResizeFirst + std::size(kResizes)) {
      platform.resize_at(kResizes[entry - kResizeFirst], at);
    } else {
      platform.press_at(kKeys[entry], at);
    }
  }

  // The slots change only when the window moves, and a move changes where
  // it stands (FILECOUNT) or where the chapter ends in it (LIMIT): the 400
  // slots are checked after each such change and once more at the end, the
  // bounds and the page after every key.
  std::optional<std::pair<std::int64_t, int>> checked_window;
  auto check_window = [&] {
    const std::pair<std::int64_t, int> window{program.window.FILECOUNT, program.window.LIMIT};
    if (checked_window == window) return;
    checked_window = window;
    const std::string slots = reader::testing::window_content_problem(program, lines, "L");
    require(slots.empty(), slots);
  };
  platform.on_key_wait = [&](const console::ScreenModel& shown) {
    const std::string bounds = reader::testing::window_bounds_problem(program);
    require(bounds.empty(), bounds);
    if (!numbered) return;
    check_window();
    // The terminal's screen holds the drawn one centred: on a terminal of
    // another size the page is checked as drawn.
    const console::ScreenModel& screen = resizes ? program.con().screen() : shown;
    const std::string page = reader::testing::page_problem(screen, "L", nullptr, rows_may_move);
    require(page.empty(), page);
  };
  try {
    const reader::ProgramEnd end = program.run();
    require(end.code == 0, "exit code " + std::to_string(end.code));
    // The program ended at rest: its last window still holds its lines.
    if (numbered) {
      checked_window.reset();
      check_window();
    }
  } catch (const console::PlatformStop&) {
    // The script ran out (or an autoscroll outlasted it): a normal end here.
  }
  require(!printer.in_job() && printer.stray_calls() == 0, "printer calls out of order");
  return 0;
}
