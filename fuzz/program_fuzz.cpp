// The whole program driven by a random key script over a random chapter, on
// the headless console with the sound off. After every key the line window
// must keep its invariant: DC within 0..400, LIMIT the end-not-seen mark or
// a slot, the lines before slot 1 a multiple of 300, and for a chapter
// longer than the window slot s holding chapter line FILECOUNT - 400 + s.
// Chapters of numbered lines "L<n>" let a slot and a screen row tell which
// line they hold, so every page shown is checked to be a run of lines too.
//
// Input: byte 0 picks the chapter's kind (numbered or raw bytes), its line
// ends and long lines; bytes 1-2 its line count (0..3000) or, for raw bytes,
// its length; byte 3 which lines are long and how long. For raw bytes the
// chapter comes next. Each byte after that is one key (low six bits) and how
// long after the one before it is typed (high two bits).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/headless_platform.h"
#include "books/book_files.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"
#include "reader/testing/window_check.h"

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

void require(bool holds, const std::string& problem = {}) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
  std::abort();
}

// One book directory for the whole process; the chapter is rewritten for
// every input.
class FuzzBook {
 public:
  FuzzBook() {
    std::string pattern = (std::filesystem::temp_directory_path() / "program-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::ofstream config(dir_ / "book.cfg", std::ios::binary);
    config << "\nFUZZ\n\n\n\nno sound\n\nFuzz\n" << std::string(19, '\n') << "ch.txt\n";
  }
  ~FuzzBook() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void write_chapter(const std::string& text) {
    std::ofstream out(dir_ / "ch.txt", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzBook book;
  if (size < 4) return 0;
  const std::uint8_t kind = data[0];
  const unsigned count = data[1] | (data[2] << 8);
  const std::uint8_t shape = data[3];
  data += 4;
  size -= 4;

  const bool numbered = (kind & 1) == 0;
  std::int64_t lines = 0;
  if (numbered) {
    lines = count % 3001;
    book.write_chapter(numbered_chapter(static_cast<int>(lines), kind, shape));
  } else {
    const std::size_t length = std::min<std::size_t>(count % 4097, size);
    book.write_chapter(std::string(reinterpret_cast<const char*>(data), length));
    data += length;
    size -= length;
  }
  // Only an 80-character slot moves the rows below it down a row.
  const bool rows_may_move = numbered && (kind & 8) != 0;

  books::BookDirectory files(book.path());
  console::HeadlessPlatform platform;
  platform.idle_limit_ms = 2000;
  printing::RecordingPrinter printer;
  reader::Reader program(platform, files, printer);

  std::uint64_t at = 0;
  platform.press_at(keys::Enter, 0);  // the chapter, from the menu
  for (std::size_t i = 0; i < size && i < kMaxKeys; ++i) {
    at += kGaps[data[i] >> 6];
    platform.press_at(kKeys[data[i] & 0x3F], at);
  }

  platform.on_key_wait = [&](const console::ScreenModel& screen) {
    require(reader::testing::window_bounds_problem(program).empty(), reader::testing::window_bounds_problem(program));
    if (!numbered) return;
    const std::string slots = reader::testing::window_content_problem(program, lines, "L");
    require(slots.empty(), slots);
    const std::string page = reader::testing::page_problem(screen, "L", nullptr, rows_may_move);
    require(page.empty(), page);
  };
  try {
    const reader::ProgramEnd end = program.run();
    require(end.code == 0, "exit code " + std::to_string(end.code));
  } catch (const console::PlatformStop&) {
    // The script ran out (or an autoscroll outlasted it): a normal end here.
  }
  require(!printer.in_job() && printer.stray_calls() == 0, "printer calls out of order");
  return 0;
}
