// Boxes, centred text and the selection menu, drawn on a headless console and
// compared cell by cell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "menumake/menumake.h"

namespace menumake {
namespace {

// Everything is drawn through kit and read back from con's screen model. The members are built in
// declaration order and the later ones keep references to the earlier, so platform must stay first
// and kit last.
class BoxesTest : public ::testing::Test {
 protected:
  std::string cells(int r, std::size_t from, std::size_t to) {
    // Columns count from 1 and both ends are included, so from must be at least 1: cells(5, 10,
    // 73) takes 64 characters starting at string index 9.
    return con.screen().row_text(r).substr(from - 1, to - from + 1);
  }
  std::uint8_t attr(int column, int r) { return con.screen().cell(column, r).attr; }

  console::HeadlessPlatform platform;
  console::Console con{platform};
  music::Music music{con};
  MenuMake kit{con, music};
};

TEST_F(BoxesTest, WholeBoxFrameShadowAndInnerWindow) {
  kit.WHOLEBOX(10, 5, 60, 4);
  const std::string top = "\xC9" + std::string(62, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(62, '\xCD') + "\xBC";
  // The right edge is x + w + 3 = 73 and the bottom y + h + 1 = 10, which leaves 73 - 10 - 1 = 62
  // bars between the corners.
  EXPECT_EQ(cells(5, 10, 73), top);
  EXPECT_EQ(cells(10, 10, 73), bottom);
  for (int r = 6; r <= 9; ++r) {
    EXPECT_EQ(cells(r, 10, 10), "\xBA") << "row " << r;
    EXPECT_EQ(cells(r, 73, 73), "\xBA") << "row " << r;
    EXPECT_EQ(cells(r, 11, 72), std::string(62, ' ')) << "row " << r;
    // An attribute holds the background in its high digit and the text colour in its low one:
    // WINBACK 1 and BORDER 10 give 0x1A.
    EXPECT_EQ(attr(40, r), 0x1A) << "cleared in BORDER on WINBACK";
  }
  EXPECT_EQ(attr(10, 5), 0x1A) << "frame in BORDER on WINBACK";
  // Shadow: column 9 from row 6 to 11, row 11 from column 9 to 72.
  for (int r = 6; r <= 11; ++r) {
    EXPECT_EQ(cells(r, 9, 9), "\xDB") << "row " << r;
    EXPECT_EQ(attr(9, r), 0x10) << "black on WINBACK";
  }
  EXPECT_EQ(cells(5, 9, 9), " ") << "no shadow beside the top row";
  // The bottom shadow is w + 4 = 64 cells from column 9, so it ends at 72, one short of the
  // frame's right edge.
  EXPECT_EQ(cells(11, 9, 72), std::string(64, '\xDB'));
  EXPECT_EQ(cells(11, 73, 73), " ");
  EXPECT_EQ(attr(74, 6), 0x07) << "nothing drawn right of the frame";
  // The area cleared is one column narrower than the frame.
  EXPECT_EQ(con.WINDMIN(), (5 << 8) | 10);
  // The window limits count from 0 with the row in the high byte, so the inside (11, 6)..(73, 9)
  // reads back as column 72, row 8.
  EXPECT_EQ(con.WINDMAX(), (8 << 8) | 72);
  EXPECT_EQ(con.TEXTATTR(), 0x1F);
}

TEST_F(BoxesTest, TextWindowSitsOneColumnInFromTheFrame) {
  kit.WHOLEBOX(10, 5, 60, 4);
  kit.TEXTWINDOW(10, 5, 60, 4);
  EXPECT_EQ(con.WINDMIN(), (5 << 8) | 11);
  EXPECT_EQ(con.WINDMAX(), (8 << 8) | 70);
}

TEST_F(BoxesTest, CentreTextPadsToTheWindowWidthLessOne) {
  kit.WHOLEBOX(10, 5, 60, 4);
  kit.TEXTWINDOW(10, 5, 60, 4);
  const std::string text = "Do you want a paper copy?";
  ASSERT_EQ(text.size(), 25u);
  kit.CENTERTEXT(2, text);
  // The window's limits differ by 70 - 11 = 59, so 34 blanks are added to the 25 characters, 17 on
  // each side. The last blank here is the window's 60th column, which CENTERTEXT leaves unwritten.
  EXPECT_EQ(cells(7, 12, 71), std::string(17, ' ') + text + std::string(17, ' ') + " ");
  EXPECT_EQ(con.WHEREX(), 60) << "59 characters written, the line not ended";
  EXPECT_EQ(con.WHEREY(), 2);
}

TEST_F(BoxesTest, CentreTextLeavesALongTextAsItIs) {
  con.WINDOW(1, 1, 10, 3);
  kit.CENTERTEXT(1, "0123456789AB");
  EXPECT_EQ(cells(1, 1, 10), "0123456789");
  EXPECT_EQ(cells(2, 1, 2), "AB") << "written unchanged from column 1, wrapping";
}

TEST_F(BoxesTest, BoxPartlyOffTheScreenClearsTheWindowActiveBefore) {
  con.WINDOW(1, 1, 5, 2);
  con.screen().set_textattr(0x70);
  kit.WHOLEBOX(70, 5, 20, 2);  // x + w + 2 = 92: the clearing window is refused
  EXPECT_EQ(attr(1, 1), 0x1A) << "the old window was cleared in the box colours";
  EXPECT_EQ(attr(5, 2), 0x1A);
  EXPECT_EQ(cells(5, 70, 70), "\xC9") << "the frame is still attempted";
}

class MenuTest : public BoxesTest {
 protected:
  void entries(int n) {
    for (int i = 1; i <= n; ++i) {
      // Slot 0 stays unused, since the menu paints entries from 1. Each text is 9 characters long.
      kit.MENUSTR[static_cast<std::size_t>(i)] = " Entry " + std::string(1, static_cast<char>('A' + i - 1)) + " ";
    }
  }
  void keys(std::initializer_list<console::PcKey> ks) {
    for (auto k : ks) platform.press(k);
  }
  // Runs a menu of n entries from entry `start` with the keys typed (Enter
  // added when `then_enter`) and returns the entry chosen.
  int choose(int n, int start, std::vector<console::PcKey> presses, bool then_enter = true) {
    entries(n);
    kit.MC = static_cast<std::int16_t>(start);
    // MENU keeps reading until Enter or Esc, so one of them must be among the queued keys.
    if (then_enter) presses.push_back(console::keys::Enter);
    for (auto k : presses) platform.press(k);
    kit.MENU(50, 3, 8, static_cast<std::uint8_t>(n));
    return kit.MC;
  }
};

TEST_F(MenuTest, ShowsEntriesWithTheHighlightAndReturnsOnEnter) {
  entries(3);
  kit.MC = 2;
  keys({console::keys::Enter});
  kit.MENU(50, 3, 8, 3);
  EXPECT_EQ(kit.MC, 2);
  const console::ScreenModel& shown = platform.shown();
  // The box's inside starts at column 51, row 4, which is string index 50; entry 2, the
  // highlighted one, is therefore on row 5.
  EXPECT_EQ(shown.row_text(4).substr(50, 9), " Entry A ");
  EXPECT_EQ(shown.cell(52, 4).attr, 0x1F) << "plain entry: WINTEXT on WINBACK";
  EXPECT_EQ(shown.cell(52, 5).attr, 0x71) << "highlight: WINBACK on WINTEXT";
  EXPECT_EQ(shown.cell(51, 5).ch, 0) << "character 0 at the highlight's start";
  // Text and background are both WINTEXT, 15; a background shows only as 0-7, so 15 becomes 7 and
  // the attribute 0x7F.
  EXPECT_EQ(shown.cell(51, 5).attr, 0x7F) << "in the highlight's background";
  EXPECT_EQ(shown.cursor_column(), 51);
  EXPECT_EQ(shown.cursor_row(), 5);
  EXPECT_EQ(con.WINDMAX(), (24 << 8) | 79) << "leaves the full screen active";
  EXPECT_EQ(con.TEXTATTR(), 0x70);
}

struct WrapCase {
  const char* what;
  int start;
  std::vector<console::PcKey> presses;
  int chosen;
  // GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }
};

class HighlightWraps : public MenuTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(HighlightWraps, AtBothEnds) {
  // The wrap follows the step: Up from 1 gives 0, which becomes 3, and Down from 3 gives 4, which
  // becomes 1.
  EXPECT_EQ(choose(3, GetParam().start, GetParam().presses), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    MenuTest, HighlightWraps,
    ::testing::Values(WrapCase{"UpFromTheFirst", 1, {console::keys::Up}, 3},
                      WrapCase{"DownFromTheLast", 3, {console::keys::Down}, 1},
                      WrapCase{"TwiceDownFromTheFirst", 1, {console::keys::Down, console::keys::Down}, 3},
                      // other keys only click
                      WrapCase{"OtherKeysStay", 2, {console::keys::PgDn, console::PcKey::character('x')}, 2}),
    [](const auto& test_case) { return std::string(test_case.param.what); });

TEST_F(MenuTest, ScanCodeIsUpperCasedBeforeItIsCompared) {
  // 'h' (104) upper-cases to 72, the Up arrow's scan code.
  EXPECT_EQ(choose(3, 1, {console::PcKey::extended('h')}), 3);
}

TEST_F(MenuTest, EscChoosesTheLastEntry) {
  // Esc sets MC to n and then counts as Enter, so no Enter is queued; an added one would be left
  // unread.
  EXPECT_EQ(choose(4, 2, {console::keys::Esc}, false), 4);
  EXPECT_EQ(platform.keys_left(), 0u) << "Esc alone closes the menu";
}

// With n = 1, Up goes to 0 and Down to 2, and both wrap back to 1.
TEST_F(MenuTest, SingleEntryStaysPut) { EXPECT_EQ(choose(1, 1, {console::keys::Up, console::keys::Down}), 1); }

TEST_F(MenuTest, EveryKeyClicks) {
  choose(2, 1, {console::keys::Down});
  int clicks = 0;
  // A click's sweep starts at 300 Hz and its closing tone is 50 Hz, so counting the 50 Hz tones
  // counts clicks.
  for (const auto& tone : platform.tones()) clicks += tone.hz == 50 ? 1 : 0;
  // One click is for Down, the other for the Enter that choose adds.
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace menumake
