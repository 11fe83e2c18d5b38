// The chapter menu screen: hint frame, title block, menu box, and the loop
// that opens chapters and ends on QUIT or Esc.

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::Up;

// Checks the chapter menu by running whole sessions with queued keys and looking at the screen
// each time the reader waits for one. The static helper takes the screen of the first wait and
// lets a queued Esc end the run; tests that follow several menus set their own on_key_wait hook
// instead. Screens are compared in code page characters and colour attributes, with rows and
// columns counted from 1. Book, keys and hook have to be in place before run(), which plays the
// session through to its end.
class MainMenuTest : public testing::ReaderFixture {
 protected:
  // Runs to the first menu and captures it; Esc then ends the run.
  console::ScreenModel first_menu() { return first_menu_of(*this).value_or(console::ScreenModel{}); }
  // Runs a session to its first menu, captures it and leaves with Esc.
  static std::optional<console::ScreenModel> first_menu_of(testing::ReaderSession& session) {
    std::optional<console::ScreenModel> menu;
    // The hook runs at each wait, so the test for an empty value keeps the first menu and not a
    // later screen.
    session.platform().on_key_wait = [&](const console::ScreenModel& s) {
      if (!menu) menu = s;
    };
    // Queued before the run because nothing adds a key once it has started.
    session.press(Esc);
    session.run();
    EXPECT_TRUE(session.ended());
    return menu;
  }
  // Both ends are included and count from 1: columns 3 to 39 are 37 characters from offset 2.
  static std::string cells(const console::ScreenModel& s, int r, int from, int to) {
    return s.row_text(r).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }
  // The screen never scrolled: the hint frame's left corners are still on
  // rows 21 and 24 (a wide menu box may cover its right part).
  static void expect_unscrolled(const console::ScreenModel& s) {
    // One scrolled row would move these corners to rows 20 and 23.
    EXPECT_EQ(cells(s, 21, 3, 3), "\xC9");
    EXPECT_EQ(cells(s, 24, 3, 3), "\xC8");
  }
};

TEST_F(MainMenuTest, SmallBookScreenCellByCell) {
  make_book({{"First", "a\n"}, {"Second", "b\n"}, {"The Third", "c\n"}});
  console::ScreenModel s = first_menu();

  // Hint frame in page colours.
  EXPECT_EQ(cells(s, 21, 3, 39), "\xC9" + std::string(35, '\xCD') + "\xBB");
  EXPECT_EQ(cells(s, 22, 3, 39), "\xBA Use arrow keys to select chapter, \xBA");
  EXPECT_EQ(cells(s, 23, 3, 39), "\xBA   then press the [Enter] key.     \xBA");
  EXPECT_EQ(cells(s, 24, 3, 39), "\xC8" + std::string(35, '\xCD') + "\xBC");
  EXPECT_EQ(s.cell(3, 21).attr, 0x70);
  EXPECT_EQ(s.cell(1, 1).attr, 0x70) << "the whole screen in page colours";

  // Title block: TITLELENGTH 11 ("A TEST BOOK"), box at column 14, rows 3-11.
  EXPECT_EQ(cells(s, 3, 14, 28), "\xC9" + std::string(13, '\xCD') + "\xBB");
  EXPECT_EQ(cells(s, 5, 14, 28), "\xBA             \xBA") << "an empty title line";
  EXPECT_EQ(cells(s, 6, 14, 28), "\xBA A TEST BOOK \xBA");
  EXPECT_EQ(cells(s, 8, 14, 28), "\xBA  by Nobody  \xBA");
  EXPECT_EQ(cells(s, 11, 14, 28), "\xC8" + std::string(13, '\xCD') + "\xBC");
  EXPECT_EQ(cells(s, 12, 13, 27), std::string(15, '\xDB')) << "shadow row";
  EXPECT_EQ(s.cell(16, 6).attr, 0x1F) << "title text in WINTEXT on WINBACK";
  EXPECT_EQ(s.cell(14, 3).attr, 0x1A) << "frame in BORDER";

  // Menu box: MAXLENGTH 9, column (40 - 9) div 2 + 40 = 55, rows 3-7.
  EXPECT_EQ(cells(s, 3, 55, 67), "\xC9" + std::string(11, '\xCD') + "\xBB");
  // The highlighted entry has a zero character in front of its text. It is added as a char because
  // a zero inside a literal would end the string there.
  EXPECT_EQ(cells(s, 4, 55, 67), std::string("\xBA") + '\0' + "First     \xBA");
  EXPECT_EQ(cells(s, 5, 55, 67), "\xBA Second    \xBA");
  EXPECT_EQ(cells(s, 6, 55, 67), "\xBA The Third \xBA");
  EXPECT_EQ(cells(s, 7, 55, 67), "\xBA QUIT      \xBA");
  EXPECT_EQ(cells(s, 8, 55, 67), "\xC8" + std::string(11, '\xCD') + "\xBC");
  EXPECT_EQ(cells(s, 9, 54, 66), std::string(13, '\xDB'));
  // Column 57 is the first letter of the entry and 56 the cell in front of it, where the cursor
  // rests. The highlight swaps the entry's blue background with a light grey one.
  EXPECT_EQ(s.cell(57, 4).attr, 0x71) << "the first entry is highlighted";
  EXPECT_EQ(s.cell(56, 4).attr, 0x7F);
  EXPECT_EQ(s.cell(57, 5).attr, 0x1F);
  EXPECT_EQ(s.cursor_column(), 56);
  EXPECT_EQ(s.cursor_row(), 4);
}

struct NineteenEntriesStartOnRowThreeTwentyOnRowTwoCase {
  int chapters, top_row, shadow_row;
  friend void PrintTo(const NineteenEntriesStartOnRowThreeTwentyOnRowTwoCase& c, std::ostream* os) {
    *os << std::to_string(c.chapters) + " chapters";
  }
};

// QUIT adds one entry, and the shadow lies at top + entries + 2: 18 chapters give 3 + 19 + 2 = 24.
// With 19 the menu starts a row higher and gives 24 again; with 20 it reaches row 25, the last
// one.
const NineteenEntriesStartOnRowThreeTwentyOnRowTwoCase kNineteenEntriesStartOnRowThreeTwentyOnRowTwoCases[] = {
    {18, 3, 24}, {19, 2, 24}, {20, 2, 25}};

class NineteenEntriesStartOnRowThreeTwentyOnRowTwo
    : public MainMenuTest,
      public ::testing::WithParamInterface<NineteenEntriesStartOnRowThreeTwentyOnRowTwoCase> {};

TEST_P(NineteenEntriesStartOnRowThreeTwentyOnRowTwo, Case) {
  const NineteenEntriesStartOnRowThreeTwentyOnRowTwoCase& c = GetParam();
  testing::ReaderSession session;
  std::vector<std::pair<std::string, std::string>> chapters;
  for (int i = 1; i <= c.chapters; ++i) chapters.push_back({"Ch " + std::to_string(i), "x\n"});
  session.make_book(chapters);
  std::optional<console::ScreenModel> menu = first_menu_of(session);
  ASSERT_TRUE(menu);
  // The longest entries, such as "Ch 10", have 5 characters, which puts the frame at column 57 and
  // the shadow at 56.
  const int x = (40 - 5) / 2 + 40;
  EXPECT_EQ(cells(*menu, c.top_row, x, x), "\xC9") << c.chapters << " chapters";
  EXPECT_EQ(cells(*menu, c.shadow_row, x - 1, x - 1), "\xDB") << c.chapters << " chapters";
  expect_unscrolled(*menu);
}

INSTANTIATE_TEST_SUITE_P(MainMenuTest, NineteenEntriesStartOnRowThreeTwentyOnRowTwo,
                         ::testing::ValuesIn(kNineteenEntriesStartOnRowThreeTwentyOnRowTwoCases),
                         [](const auto& param_info) {
                           return testkit::case_name(std::to_string(param_info.param.chapters) + " chapters");
                         });

TEST_F(MainMenuTest, EscAndQuitBothEndTheProgram) {
  // Up from the first entry wraps round to QUIT, and two Downs reach it past both chapters. Esc
  // must work from the first entry and from another one.
  for (std::vector<console::PcKey> keys :
       {std::vector<console::PcKey>{Esc}, {Up, Enter}, {Down, Down, Enter}, {Down, Esc}}) {
    testing::ReaderSession session;
    session.make_book({{"One", "1\n"}, {"Two", "2\n"}});
    for (auto k : keys) session.press(k);
    session.run();
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.exit_code(), 0);
    // A key left over would mean that the program ended before the last key was asked for.
    EXPECT_EQ(session.platform().keys_left(), 0u);
  }
}

TEST_F(MainMenuTest, AChapterNamedBookCfgComesStraightBack) {
  // The title "Config" is entry 8 of the list and its file name entry 28: the 20 chapter titles
  // come first, then the file names in the same order.
  write_config({"T", "", "", "", "", "", "", "Config", "", "", "", "", "", "",
                "",  "", "", "", "", "", "", "",       "", "", "", "", "", "book.cfg"});
  int menus = 0;
  platform().on_key_wait = [&](const console::ScreenModel& s) {
    // The hint text marks a menu, so a wait on any other screen is not counted.
    if (s.row_text(22).find("Use arrow keys") != std::string::npos) ++menus;
  };
  press({Enter, Esc});
  run();
  EXPECT_EQ(menus, 2) << "the menu came back at once after Enter";
  EXPECT_EQ(exit_code(), 0);
}

TEST_F(MainMenuTest, ChapterOpensAndTheMenuReturnsOnItsEntry) {
  make_book({{"One", "first chapter\n"}, {"Two", "second chapter\n"}});
  std::vector<console::ScreenModel> screens;
  platform().on_key_wait = [&](const console::ScreenModel& s) { screens.push_back(s); };
  press({Down, Enter, Esc, Esc});
  run();
  // One screen for each key: the menu, the menu after Down, the open chapter, and the menu again
  // after the chapter's Esc.
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[2].row_text(1).substr(0, 14), "second chapter");
  // Two chapters and QUIT make QUIT entry 3.
  EXPECT_EQ(reader().kit().MC, 3) << "Esc in the menu chose QUIT";
  // MAXLENGTH is 4 ("QUIT"): the box starts at column 58, entry text at 60.
  EXPECT_EQ(screens[3].cell(60, 5).attr, 0x71) << "the menu reopened on the second entry";
}

TEST_F(MainMenuTest, WideTitlesStayOnTheScreen) {
  // 35 is the widest title that keeps the centred column: 42 + 35 + 3 = 80. At 36 the centred
  // frame would end at column 81, so the box moves left to 41.
  for (int width : {35, 36, 40, 50, 67, 68}) {
    for (int chapters : {3, 20}) {
      testing::ReaderSession session;
      std::vector<std::pair<std::string, std::string>> list;
      for (int i = 1; i <= chapters; ++i)
        list.push_back({std::string(static_cast<std::size_t>(width), static_cast<char>('a' + i % 26)), "x\n"});
      session.make_book(list);
      std::optional<console::ScreenModel> menu = first_menu_of(session);
      ASSERT_TRUE(menu);
      const int top = chapters == 20 ? 2 : 3;
      // The menu box is the rightmost frame on its top row.
      int right = 0;
      // Searching from the right finds the menu's corner before that of the title box, which can
      // start on the same row. If no corner is found, right stays 0 and the check on left fails.
      for (int col = 80; col >= 1 && !right; --col)
        if (menu->cell(col, top).ch == 0xBB) right = col;
      const int left = right - (std::min(width, 68) + 3);
      ASSERT_GT(left, 1) << width << " wide, " << chapters << " chapters: room for the shadow column";
      EXPECT_EQ(menu->cell(left, top).ch, 0xC9) << width << " wide";
      EXPECT_EQ(menu->cell(left - 1, top + 1).ch, 0xDB) << width << " wide: the shadow is drawn";
      const auto shown = static_cast<std::size_t>(std::min(width, 67));
      // Row top + 1 holds the first entry, so top + 2 holds the second, whose title is made of the
      // letter 'a' + 2. Its text starts two columns right of the frame.
      EXPECT_EQ(menu->row_text(top + 2).substr(static_cast<std::size_t>(left + 1), shown),
                std::string(shown, static_cast<char>('a' + 2)))
          << width << " wide: the second entry's text is all there";
      if (width <= 35) {
        EXPECT_EQ(left, (40 - width) / 2 + 40) << "a title that fits keeps its place";
      }
      expect_unscrolled(*menu);
    }
  }
}

}  // namespace
}  // namespace reader
