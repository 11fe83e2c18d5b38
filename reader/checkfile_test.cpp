// The two failure screens, the chapter failure path and the run-time stop on
// a book.cfg that opens but cannot be read.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;

using testing::rows_of;
using testing::trimmed;

class CheckfileTest : public testing::ReaderFixture {
 protected:
  // A row of a screen without its trailing blanks.
  static std::string text(const console::ScreenModel& s, int r) { return trimmed(s.row_text(r)); }
};

TEST_F(CheckfileTest, MissingBookCfgShowsTheEssentialFileScreenThenEnds) {
  record_key_waits();
  press(console::PcKey::character('x'));
  run();
  ASSERT_EQ(key_waits().size(), 1u);
  const console::ScreenModel& s = key_waits()[0];
  EXPECT_EQ(rows_of(s, 1, 3), (std::vector<std::string>{"", "Cannot find file BOOK.CFG, which is essential.",
                                                        "Press any key to return to DOS"}));
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(text(s, r), "") << "row " << r;
  for (int r : {1, 2, 25}) EXPECT_EQ(s.cell(1, r).attr, 0x0F) << "white on black, row " << r;
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(exit_code(), 1) << "a book that cannot be read is a failure";
  EXPECT_EQ(end_message(), "no book.cfg in '" + book_path().string() + "'");
  EXPECT_EQ(trimmed_row(2), "") << "the exit clears the screen";
}

TEST_F(CheckfileTest, MissingChapterShowsItsNameAndReturnsToTheSameEntry) {
  make_book({{"First", "one\n"}, {"Second", "two\n"}});
  std::filesystem::remove(book_path() / "chap2.txt");
  record_key_waits();
  press({Down, Enter, console::PcKey::character(' '), Esc});
  run();
  ASSERT_EQ(key_waits().size(), 4u);
  const console::ScreenModel& failure = key_waits()[2];
  EXPECT_EQ(rows_of(failure, 1, 5),
            (std::vector<std::string>{"CANNOT READ FILE: chap2.txt", "", "Perhaps it is missing or misplaced.",
                                      "Press any key to return to menu.", ""}));
  EXPECT_EQ(failure.cell(1, 1).attr, 0x70) << "page colours: black on light grey";
  EXPECT_EQ(failure.cursor_row(), 6);
  EXPECT_EQ(reader().kit().MC, reader().menu.TOTAL) << "Esc chose QUIT in the menu that came back";
  // The menu comes back with the second entry still highlighted: its box
  // starts at column 57, entries one column in, on rows 4 and 5.
  const console::ScreenModel& menu_again = key_waits()[3];
  EXPECT_EQ(text(menu_again, 5).substr(58, 6), "Second");
  EXPECT_EQ(menu_again.cell(59, 5).attr, 0x71) << "highlighted: blue on light grey";
  EXPECT_EQ(menu_again.cell(59, 4).attr, 0x1F) << "not highlighted: white on blue";
  EXPECT_EQ(exit_code(), 0);
}

class UnreadableConfig : public books::BookFiles {
 public:
  books::OpenedFile open(std::string_view) const override {
    // A directory opens for reading but every read of it fails.
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return {fd, 0};
  }
};

// A book whose every file fails to open with one error, the way a
// book.cfg without read permission or a process out of file handles does.
class FailingBook : public books::BookFiles {
 public:
  explicit FailingBook(int error) : error_(error) {}
  books::OpenedFile open(std::string_view) const override { return {-1, error_}; }
  std::string location() const override { return "/books/odd"; }

 private:
  int error_;
};

struct FailingConfigCase {
  const char* name;
  int error;
  const char* message;
};

void PrintTo(const FailingConfigCase& c, std::ostream* out) { *out << c.name; }

class FailingConfigTest : public ::testing::TestWithParam<FailingConfigCase> {};

// The same two screens as for a missing book.cfg, then exit code 1 and the
// real reason for main to print.
TEST_P(FailingConfigTest, ShowsTheScreensThenEndsWithTheReason) {
  console::HeadlessPlatform platform;
  std::vector<console::ScreenModel> screens;
  platform.on_key_wait = [&](const console::ScreenModel& s) { screens.push_back(s); };
  platform.press(console::PcKey::character('x'));
  printing::RecordingPrinter printer;
  FailingBook book(GetParam().error);
  Reader reader(platform, book, printer);
  ProgramEnd end = reader.run();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].row_text(2).substr(0, 46), "Cannot find file BOOK.CFG, which is essential.");
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(end.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailingConfigTest,
    ::testing::Values(
        FailingConfigCase{"missing", ENOENT, "no book.cfg in '/books/odd'"},
        FailingConfigCase{"no_permission", EACCES, "cannot open book.cfg in '/books/odd': Permission denied"},
        FailingConfigCase{"out_of_handles", EMFILE, "cannot open book.cfg in '/books/odd': Too many open files"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(CheckfileTest, ABookCfgThatIsADirectorySaysSo) {
  std::filesystem::create_directory(book_path() / "book.cfg");
  press(console::PcKey::character('x'));
  run();
  EXPECT_EQ(exit_code(), 1);
  EXPECT_EQ(end_message(), "cannot open book.cfg in '" + book_path().string() + "': is a directory");
}

TEST(RuntimeStopTest, ReadErrorOnBookCfgStopsWithItsCode) {
  console::HeadlessPlatform platform;
  printing::RecordingPrinter printer;
  UnreadableConfig book;
  Reader reader(platform, book, printer);
  ProgramEnd end = reader.run();
  EXPECT_EQ(end.code, EISDIR);
  EXPECT_NE(end.message.find("book.cfg"), std::string::npos) << end.message;
  EXPECT_NE(end.message.find(std::to_string(EISDIR)), std::string::npos) << end.message;
  EXPECT_TRUE(platform.tones().empty()) << "the stop plays no cue";
}

}  // namespace
}  // namespace reader
