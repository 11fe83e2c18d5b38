#pragma once
// A fresh reader on a headless console over a book made in a temporary
// directory, with verbs to write the book, script keys, run, and read the
// screen, the tones and the printed jobs.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_platform.h"
#include "console/pc_key.h"
#include "reader/testing/keys_and_rows.h"
#include "testkit/numbered_lines.h"
#include "testkit/temp_dir.h"
#include "book/book_files.h"
#include "openbook/open_book.h"
#include "places/fingerprint.h"
#include "places/place_store.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"

namespace reader::testing {

using testkit::TempDir;

using testkit::NumberedLines;
using testkit::numbered_lines;

// One run of the reader; tables of cases make one per case.
class ReaderSession {
 public:
  // ---- The book.
  void write_file(const std::string& name, std::string_view content) {
    std::filesystem::path file = dir_.path() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  // book.cfg from lines, each ended by LF.
  void write_config(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    write_file("book.cfg", text);
  }
  // A book with a five-line title, the two option lines and one chapter per
  // (title, text); chapter i is stored as "chapN.txt".
  void make_book(const std::vector<std::pair<std::string, std::string>>& chapters,
                 const std::string& sound = "", const std::string& layout = "") {
    std::vector<std::string> lines = {"", "A TEST BOOK", "", "by Nobody", "", sound, layout};
    for (const auto& chapter : chapters) lines.push_back(chapter.first);
    for (std::size_t i = chapters.size(); i < 20; ++i) lines.push_back("");
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      std::string name = "chap" + std::to_string(i + 1) + ".txt";
      lines.push_back(name);
      write_file(name, chapters[i].second);
    }
    write_config(lines);
  }
  const std::filesystem::path& book_path() const { return dir_.path(); }
  // Writes a chapter file and attaches it to the reader's INFILE, for steps
  // run on their own (GETFIRST, FIRSTINFO) without the menu.
  void open_chapter(std::string_view text, const std::string& name = "chapter.txt") {
    write_file(name, text);
    const int fd = ::open((dir_.path() / name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + name);
    reader().INFILE.attach(fd);
  }

  // ---- Keys.
  void press(console::PcKey key) { platform_.press(key); }
  void press(std::initializer_list<console::PcKey> keys) {
    for (console::PcKey key : keys) platform_.press(key);
  }
  void press_char(char c) { platform_.press(console::PcKey::character(static_cast<std::uint8_t>(c))); }
  void type(std::string_view text) {
    for (char c : text) press_char(c);
  }
  void press_at(console::PcKey key, std::uint64_t at_ms) { platform_.press_at(key, at_ms); }

  // Reads `book` instead of the book directory (before the reader starts).
  void use_book(std::unique_ptr<books::BookFiles> book) { book_ = std::move(book); }
  // Reads the book made from a file `book` instead (before the reader starts).
  void use_book(std::unique_ptr<books::FileBook> book) { file_book_made_ = std::move(book); }
  // Saves `content` as `name` in the book's directory and reads that file
  // as the book, a text file or an EPUB (before the reader starts).
  void use_file_book(const std::string& name, std::string_view content) {
    write_file(name, content);
    read_file_book(dir_.path() / name);
  }
  // Reads the file at `path` as the book (before the reader starts).
  void read_file_book(const std::filesystem::path& path) {
    file_book_ = path;
    books::OpenedBook opened = books::open_file_book(path.string());
    if (!opened.book) throw std::runtime_error("cannot read " + path.string() + " as a book: " + opened.error);
    use_book(std::move(opened.book));
  }
  // The file read as the book.
  const std::filesystem::path& file_book() const { return file_book_; }
  // Keeps the file book's place between runs in `folder`, under the
  // fingerprint of `file` (the file book itself unless told), as main does
  // for a book named on the command line.
  void keep_places_in(const std::filesystem::path& folder, std::filesystem::path file = {}) {
    if (file.empty()) file = file_book_;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<places::Fingerprint> book = fd >= 0 ? places::fingerprint(fd) : std::nullopt;
    if (fd >= 0) ::close(fd);
    if (!book) throw std::runtime_error("cannot fingerprint " + file.string());
    reader().remember_places_in({places::PlaceStore(folder), *book});
  }
  // Runs on a terminal of `size` (before the reader starts; 80 x 25 unless
  // told), drawing the screen as `screen_size` says.
  void use_terminal(console::TerminalSize size, ScreenSize screen_size = ScreenSize::kFitTerminal) {
    platform_.set_size(size);
    screen_size_ = screen_size;
  }
  // The terminal is resized to `size` when the program next waits for a key.
  void resize_to(console::TerminalSize size) { platform_.resize_to(size); }

  // ---- Running.
  Reader& reader() {
    if (!reader_ && file_book_made_) {
      reader_ = std::make_unique<Reader>(platform_, *file_book_made_, printer_, screen_size_);
    } else if (!reader_) {
      if (!book_) book_ = std::make_unique<books::BookDirectory>(dir_.path().string());
      reader_ = std::make_unique<Reader>(platform_, *book_, printer_, screen_size_);
    }
    return *reader_;
  }
  // Runs the whole program; the run ends by its own end or when the script
  // runs out of keys.
  void run() {
    try {
      end_ = reader().run();
    } catch (const console::PlatformStop&) {
      script_ran_out_ = true;
    }
  }
  // Runs one step of the program (a Reader member), stopping quietly when the
  // script runs out.
  template <typename Step>
  void run_step(Step step) {
    try {
      step(reader());
    } catch (const console::PlatformStop&) {
      script_ran_out_ = true;
    }
  }
  bool ended() const { return end_.has_value(); }
  int exit_code() const { return end_ ? end_->code : -1; }
  // The message the run ended with, for main to print.
  std::string end_message() const { return end_ ? end_->message : std::string{}; }
  bool script_ran_out() const { return script_ran_out_; }
  // Why the place was not kept at the run's end, by its own end or the
  // script running out, as main prints it on standard error.
  std::string end_note() { return end_ ? end_->note : reader().end_note(); }
  // Starts the program (colours, book.cfg) and opens chapter n as the menu
  // does when it is chosen, without entering the viewer.
  void start_in_chapter(int n) {
    run_step([n](Reader& r) {
      r.startup();
      r.menu.CC = static_cast<std::int16_t>(n);
      ASSERT_TRUE(r.CHECKFILE()) << "chapter " << n << " did not open";
    });
  }
  // From now on keeps the screen as it stood each time the program waited
  // for a key.
  void record_key_waits() {
    platform_.on_key_wait = [this](const console::ScreenModel& s) { key_waits_.push_back(s); };
  }
  const std::vector<console::ScreenModel>& key_waits() const { return key_waits_; }

  // ---- Reading what happened.
  const console::ScreenModel& screen() { return reader().con().screen(); }
  std::string row(int r) { return screen().row_text(r); }
  // Row text without trailing blanks.
  std::string trimmed_row(int r) { return trimmed(row(r)); }
  std::uint8_t attr(int column, int r) { return screen().cell(column, r).attr; }
  console::HeadlessPlatform& platform() { return platform_; }
  printing::RecordingPrinter& printer() { return printer_; }

 private:
  TempDir dir_;
  console::HeadlessPlatform platform_;
  printing::RecordingPrinter printer_;
  std::unique_ptr<books::BookFiles> book_;          // a book directory (made in dir_ unless told)
  std::unique_ptr<books::FileBook> file_book_made_;  // a book made from a file, read instead when set
  std::filesystem::path file_book_;  // the file read as the book, if one is
  std::unique_ptr<Reader> reader_;
  ScreenSize screen_size_ = ScreenSize::kFitTerminal;
  std::optional<ProgramEnd> end_;
  bool script_ran_out_ = false;
  std::vector<console::ScreenModel> key_waits_;
};

class ReaderFixture : public ::testing::Test, public ReaderSession {};

}  // namespace reader::testing
