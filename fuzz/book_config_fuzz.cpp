// The whole start-up on a book.cfg made of the fuzz input: the program reads
// it, builds the title block and the menu, tries to open the first chapters
// and leaves. It must end with code 0, and what it built must keep its
// bounds: at most twenty chapters, every entry padded to one width of at
// most 68, every title line as wide as the title block.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/headless_platform.h"
#include "books/book_files.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"

namespace {

// One book directory for the whole process, with a chapter the input may name.
class FuzzBook {
 public:
  FuzzBook() {
    std::string pattern = (std::filesystem::temp_directory_path() / "book-config-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::ofstream(dir_ / "a.txt") << "first line\nsecond line\n";
  }
  ~FuzzBook() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void write_config(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(dir_ / "book.cfg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzBook book;
  book.write_config(data, size);
  books::BookDirectory files(book.path());
  console::HeadlessPlatform platform;
  printing::RecordingPrinter printer;
  reader::Reader program(platform, files, printer);
  using namespace console::keys;
  // Open the first entry (a chapter, a failure screen or QUIT), answer a
  // failure screen, open the second, leave.
  for (console::PcKey key : {Enter, Esc, console::PcKey::character(' '), Down, Enter, Esc, console::PcKey::character(' '), Esc, Esc})
    platform.press(key);
  try {
    const reader::ProgramEnd end = program.run();
    require(end.code == 0);
  } catch (const console::PlatformStop&) {
    // The script ran out before the program ended: a longer way through.
  }
  require(program.TOTAL >= 1 && program.TOTAL <= 21);
  require(program.MAXLENGTH >= 4 && program.MAXLENGTH <= 68);
  const std::size_t width = std::min<std::size_t>(program.MAXLENGTH + 2, 68);
  const auto total = static_cast<std::size_t>(program.TOTAL);
  for (std::size_t i = 1; i <= total; ++i) require(program.kit().MENUSTR[i].size() == width);
  require(program.TITLELENGTH >= 4 && program.TITLELENGTH <= 34);
  for (std::size_t i = 1; i <= 5; ++i) require(program.TITLESTR[i].size() == program.TITLELENGTH);
  for (std::size_t i = 1; i <= 20; ++i) require(program.FILENAME[i].size() <= 12);
  return 0;
}
