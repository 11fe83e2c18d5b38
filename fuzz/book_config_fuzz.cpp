// A book.cfg made of the fuzz input, read by read_book_config and by every
// part of the program that reads it. What the reader gives must keep the
// layout: at most twenty chapters, each a non-empty title of lines 8-27 in
// order with name line 28, 29, ... of its turn. The program's start-up
// reads it, builds the title block and the menu, tries to open the first
// chapters and leaves: it must end with code 0, keep its bounds (every
// entry padded to one width of at most 68, every title line as wide as the
// title block) and hold the chapters the reader gave, in order. --check and
// --text run over the same book.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/headless_platform.h"
#include "book/book_check.h"
#include "book/book_config_file.h"
#include "book/book_files.h"
#include "book/text_export.h"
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

// book.cfg as the one reader reads it, with the layout's promises checked.
books::BookConfig read_config(const books::BookFiles& files) {
  const books::OpenedFile opened = files.open(books::config::kConfigName);
  require(opened.ok());
  text::TextFile file;
  file.attach(opened.fd, opened.rules);
  books::BookConfig config = books::read_book_config(file);
  require(config.read_error == 0);
  require(config.chapters.size() <= books::config::kChapters);
  require(config.lines.size() == static_cast<std::size_t>(books::config::kLastTitleLine) + config.chapters.size());
  int after = books::config::kFirstTitleLine - 1;
  for (std::size_t k = 0; k < config.chapters.size(); ++k) {
    const books::ConfigChapter& chapter = config.chapters[k];
    require(chapter.title.number > after && chapter.title.number <= books::config::kLastTitleLine);
    require(!chapter.title.shown.empty());
    after = chapter.title.number;
    require(chapter.name.number == books::config::kFirstNameLine + static_cast<int>(k));
    require(chapter.name.name().size() <= books::kNameKept);
    require(chapter.name.name().starts_with(chapter.name.dos_name()));
    require(chapter.name.dos_name().size() <= books::kDosNameLength);
  }
  return config;
}

// The menu entry a chapter title becomes when the entries are left-aligned:
// a blank before it, its first 67 characters, blanks to the entries' width.
std::string left_aligned_entry(std::string_view title, std::size_t width) {
  std::string entry = " " + std::string(title.substr(0, books::config::kChapterTitleKept - 1));
  entry.resize(std::max(width, entry.size()), ' ');
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzBook book;
  book.write_config(data, size);
  books::BookDirectory files(book.path());
  const books::BookConfig config = read_config(files);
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
  require(program.menu.TOTAL >= 1 && program.menu.TOTAL <= 21);
  require(program.menu.MAXLENGTH >= 4 && program.menu.MAXLENGTH <= 68);
  const std::size_t width = std::min<std::size_t>(program.menu.MAXLENGTH + 2, 68);
  const auto total = static_cast<std::size_t>(program.menu.TOTAL);
  for (std::size_t i = 1; i <= total; ++i) require(program.kit().MENUSTR[i].size() == width);
  require(program.menu.TITLELENGTH >= 4 && program.menu.TITLELENGTH <= 34);
  for (std::size_t i = 1; i <= 5; ++i) require(program.menu.TITLESTR[i].size() == program.menu.TITLELENGTH);
  for (std::size_t i = 1; i <= 20; ++i) require(program.menu.FILENAME[i].size() <= 12);

  // The menu holds the reader's chapters, then QUIT.
  require(static_cast<std::size_t>(program.menu.TOTAL) == config.chapters.size() + 1);
  for (std::size_t k = 0; k < config.chapters.size(); ++k) {
    const books::ConfigChapter& chapter = config.chapters[k];
    const std::size_t entry = k + 1;
    require(program.menu.full_name[entry] == chapter.name.name());
    require(program.menu.FILENAME[entry] == chapter.name.dos_name());
    if (!program.menu.CENTER) require(program.kit().MENUSTR[entry] == left_aligned_entry(chapter.title.shown, width));
  }

  // --check writes one line per problem and a summary; --text ends.
  std::ostringstream check;
  const int problems = books::check_book(files, check);
  const std::string report = check.str();
  require(problems >= 0 && std::count(report.begin(), report.end(), '\n') == problems + 1);
  std::ostringstream text;
  std::string error;
  books::write_book_text(files, text, error);
  return 0;
}
