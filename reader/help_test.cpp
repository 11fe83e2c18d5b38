// The help page: its cells and fixed colours, closing on any key (an
// extended key consumed whole), type-ahead dropped, and the page and status
// line it leaves behind.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::PcKey;
using console::keys::F1;
using testing::key;
using testing::kStatusHints;
using testing::line;
using testing::numbered_lines;

// The 22 rows inside the frame.
std::vector<std::string> help_rows() {
  // Spelled out again instead of shared with help.cpp, so a change to the wording there has to be
  // made here too.
  std::vector<std::string> rows = {
      std::string(14, ' ') + "LORVANTA by Tarrowby 000-000-0000",
      " " + std::string(31, '_') + " HELP SCREEN " + std::string(31, '_'),
      " The Following keys do:",
      "",
      " [Pg Up], [Pg Dn], [Home], [End], & arrow keys : Scrolling",
      "",
      " [Esc] : To Exit chapter or Exit to DOS",
      "",
      " [F1] : Help, This screen",
      "",
      " [S] : Search for a particular word or phrase",
      "",
      " [P] : Print file to paper",
      "",
      " [F3] through [F10] or Left & Right Arrows : Change colors",
      "",
      " [1] through [9]  Autoscroll at various speeds. (Try it!) Any key to stop",
      "",
      " [T] : Turn off/on sound",
      "",
      "",
      std::string(48, ' ') + "Press any key to continue",
  };
  // 78 is the 80-column screen less the two frame columns. The blanks matter because the test
  // compares whole screen rows, trailing blanks included.
  for (std::string& row : rows) row.resize(78, ' ');
  return rows;
}

// The viewer over 100 lines with the keys given; returns the screen shown
// while the help page waited for its key.
std::optional<console::ScreenModel> help_screen(testing::ReaderSession& s, const std::vector<PcKey>& keys,
                                                bool sound = false) {
  std::optional<console::ScreenModel> help;
  // Runs at key waits, before the closing key is taken. The page has to be copied then, because
  // HELP clears it as it returns. Row 3 is the second help row, one below the frame's top and the
  // first text row; the !help test keeps the first such screen.
  s.platform().on_key_wait = [&help](const console::ScreenModel& shown) {
    if (!help && shown.row_text(3).find("HELP SCREEN") != std::string::npos) help = shown;
  };
  s.open_chapter(numbered_lines(100));
  s.reader().sound().MUSICON = sound;
  s.reader().viewer.FIRSTTIME = true;
  for (PcKey k : keys) s.press(k);
  // The viewer reads the queued keys until the script runs out, so callers can check the screen
  // that the last key left.
  s.run_step([](Reader& r) { r.FIRSTINFO(); });
  return help;
}

TEST(HelpTest, ThePageCellByCellInWhiteOnBlueWithTheStatusLineBlack) {
  testing::ReaderSession s;
  const std::optional<console::ScreenModel> help = help_screen(s, {F1, key('x')});
  ASSERT_TRUE(help);
  const std::vector<std::string> rows = help_rows();
  EXPECT_EQ(help->row_text(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  // Screen row 2 holds rows[0] and row 23 holds rows[21], hence the r - 2.
  for (int r = 2; r <= 23; ++r)
    EXPECT_EQ(help->row_text(r), "\xBA" + rows[static_cast<std::size_t>(r - 2)] + "\xBA") << "row " << r;
  EXPECT_EQ(help->row_text(24), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(help->row_text(25), std::string(80, ' '));
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(help->cell(c, r).attr, 0x1F) << "column " << c << ", row " << r;
  // The mask keeps the background bits alone; the row is blank, so its text colour does not show.
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(help->cell(c, 25).attr & 0x70, 0) << "status line black, column " << c;
}

TEST(HelpTest, LooksTheSameAfterColourChanges) {
  testing::ReaderSession plain;
  const std::optional<console::ScreenModel> want = help_screen(plain, {F1, key('x')});
  ASSERT_TRUE(want);
  testing::ReaderSession coloured;
  using namespace console::keys;
  // The arrows and function keys change the reader's colours first, and J then opens the page in
  // place of F1. The page must not pick up any of those colours.
  const std::optional<console::ScreenModel> got =
      help_screen(coloured, {Left, Left, F5, F7, F7, F9, F10, F10, F10, key('J'), key('x')});
  ASSERT_TRUE(got);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(got->row_text(r), want->row_text(r)) << "row " << r;
    EXPECT_EQ(got->row_attrs(r), want->row_attrs(r)) << "row " << r;
  }
  // Afterwards the page and the status line are in the reader's colours.
  const int page_attr = ((13 & 7) << 4) | 15;
  // An attribute has three bits for the background, so 15 is cut to 7 and this comes to 0x71. In
  // the same way 13 becomes 5 above, giving 0x5F.
  const int status_attr = ((15 & 7) << 4) | 1;
  EXPECT_EQ(coloured.attr(5, 1), page_attr);
  EXPECT_EQ(coloured.attr(5, 25), status_attr);
  EXPECT_EQ(coloured.row(25), kStatusHints);
}

using namespace console::keys;

struct AnyKeyClosesItAndDoesNothingElseCase {
  const char* what;
  PcKey close;
  friend void PrintTo(const AnyKeyClosesItAndDoesNothingElseCase& c, std::ostream* os) { *os << c.what; }
};

// Down and PgDn are here because their scan codes equal the letters P and Q: were such a key not
// consumed whole, its second half would reach the key loop as a letter.
const AnyKeyClosesItAndDoesNothingElseCase kAnyKeyClosesItAndDoesNothingElseCases[] = {
    {"x", key('x')},
    {"Down (80, 'P')", Down},
    {"PgDn (81, 'Q')", PgDn},
    {"P", key('P')},
    {"Q", key('Q')},
    {"Esc", Esc},
    {"F1", F1},
    {"End", End},
    {"5", key('5')},
    {"S", key('S')},
    {"Right", Right},
    {"F8", F8},
    {"Enter", Enter},
};

class AnyKeyClosesItAndDoesNothingElse : public ::testing::Test,
                                         public ::testing::WithParamInterface<AnyKeyClosesItAndDoesNothingElseCase> {};

// The opening PgDn takes the viewer off the first page, so a closing key that also moved the text,
// or a page redrawn from the top, would show.
TEST_P(AnyKeyClosesItAndDoesNothingElse, Case) {
  const AnyKeyClosesItAndDoesNothingElseCase& c = GetParam();
  testing::ReaderSession s;
  const std::optional<console::ScreenModel> help = help_screen(s, {PgDn, F1, c.close});
  ASSERT_TRUE(help) << c.what;
  EXPECT_TRUE(s.script_ran_out()) << c.what << ": the viewer goes on";
  EXPECT_EQ(s.reader().window.DC, 47) << c.what;
  // Down leaking through as 'P' could show up here as a print job.
  EXPECT_TRUE(s.printer().jobs().empty()) << c.what;
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.trimmed_row(r), line(23 + r)) << c.what << ", row " << r;
  EXPECT_EQ(s.row(25), kStatusHints) << c.what;
  // The starting colours, still in place: Right and F8 would have changed them had they acted in
  // the viewer as well as closing the page.
  EXPECT_EQ(s.attr(5, 25), 0x1F) << c.what;
  EXPECT_EQ(s.attr(5, 1), 0x70) << c.what;
  EXPECT_EQ(s.reader().kit().WINBACK, 1) << c.what;
  EXPECT_EQ(s.reader().kit().MAINBACK, 15) << c.what;
}

// The labels hold blanks, quotes and brackets, which GoogleTest does not accept in a test name, so
// they go through case_name first.
INSTANTIATE_TEST_SUITE_P(HelpTest, AnyKeyClosesItAndDoesNothingElse,
                         ::testing::ValuesIn(kAnyKeyClosesItAndDoesNothingElseCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// MUSICON is left alone here, unlike in help_screen, because the times below count the tones. HELP
// discards type-ahead after drawing, so the x at 450 ms, between 408 and 599, is lost and Down is
// the key that closes the page.
TEST(HelpTest, KeysTypedBeforeThePageWasDrawnAreDropped) {
  testing::ReaderSession s;
  s.open_chapter(numbered_lines(100));
  s.reader().viewer.FIRSTTIME = true;
  s.press(F1);
  // F1 comes at 408 ms (after the loading sweep and the entry tones); its
  // click and the opening sweep take until 599 ms.
  s.press_at(key('x'), 450);
  s.press(console::keys::Down);
  s.run_step([](Reader& r) { r.FIRSTINFO(); });
  EXPECT_EQ(s.reader().window.DC, 24) << "Down closed the help page and was not read as a move";
  EXPECT_EQ(s.trimmed_row(24), line(24));
  EXPECT_EQ(s.platform().keys_left(), 0u);
}

// Calls HELP directly, without the viewer's key loop around it, to pin what HELP itself hands
// back: a cleared page area that its caller has yet to fill.
TEST(HelpTest, LeavesThePageAreaClearAndTheHintsOnTheStatusLine) {
  testing::ReaderSession s;
  s.open_chapter(numbered_lines(100));
  s.reader().sound().MUSICON = false;
  // Queued before the step starts, since HELP waits for a key before it returns.
  s.press(key('x'));
  s.run_step([](Reader& r) {
    // Background 3 with text colour 0 gives the 0x30 expected below, which tells the page colour
    // apart from the help page's 0x1F.
    r.kit().MAINBACK = 3;
    r.MENUBAR();
    r.HELP();
  });
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(s.row(r), std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(s.attr(1, r), 0x30) << "row " << r;
    EXPECT_EQ(s.attr(80, r), 0x30) << "row " << r;
  }
  EXPECT_EQ(s.row(25), kStatusHints);
  EXPECT_EQ(s.attr(1, 25), 0x1F);
  EXPECT_EQ(s.reader().U, menumake::kNeutral);
  EXPECT_EQ(s.reader().con().WINDMIN(), 0);
  // Zero-based row in the high byte, column in the low one: 23 and 79 mean row 24, column 80. The
  // window must stop there, or clearing the page would wipe the status line in row 25.
  EXPECT_EQ(s.reader().con().WINDMAX(), (23 << 8) | 79);
  EXPECT_EQ(s.reader().con().TEXTATTR(), 0x30);
}

}  // namespace
}  // namespace reader
