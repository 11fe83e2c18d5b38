// Reading a line from the keyboard: the echo stays in its row and inside the
// window, scrolls sideways past the room there, and every edit leaves the
// row showing exactly the line's end. A resize of the terminal during a key
// wait or a delay calls the console's resize handler, and is not a key. A
// key typed during work is seen at the poll the script names.

#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_platform.h"

namespace console {
namespace {

class ReadLineTest : public ::testing::Test {
 protected:
  // A window of 60 columns on screen columns 12-71, rows 6-7, like the
  // search box's inside: a question on its first row, the line on its
  // second, read from window column 1.
  void SetUp() override {
    platform.on_key_wait = [this](const ScreenModel& s) { waits.push_back(s); };
    con.WINDOW(12, 6, 71, 7);
    con.GOTOXY(1, 1);
    con.write("Question?");
    con.GOTOXY(1, 2);
  }
  void type(const std::string& text) {
    for (char c : text) platform.press(PcKey::character(static_cast<std::uint8_t>(c)));
  }
  // The input row, screen columns 12-71, as it stood at key wait `n`.
  std::string field_at(std::size_t n) const { return waits.at(n).row_text(7).substr(11, 60); }
  static std::string padded(const std::string& text) { return text + std::string(60 - text.size(), ' '); }

  HeadlessPlatform platform;
  Console con{platform};
  std::vector<ScreenModel> waits;
};

TEST_F(ReadLineTest, ALongLineScrollsInItsRowAndNeverLeavesTheWindow) {
  std::string typed;
  for (int i = 0; i < 70; ++i) typed.push_back(static_cast<char>('A' + i % 26));
  type(typed);
  platform.press(keys::Enter);
  const std::string line = con.read_line(70);
  EXPECT_EQ(line, typed);
  ASSERT_EQ(waits.size(), 71u);
  // After 59 characters the row is full up to the column before the last.
  EXPECT_EQ(field_at(59), padded(typed.substr(0, 59)));
  EXPECT_EQ(waits[59].cursor_column(), 71);
  EXPECT_EQ(waits[59].cursor_row(), 7);
  // After all 70 it shows the last 59, with the cursor after them.
  EXPECT_EQ(field_at(70), padded(typed.substr(11)));
  EXPECT_EQ(waits[70].cursor_column(), 71);
  EXPECT_EQ(waits[70].cursor_row(), 7);
  for (const ScreenModel& s : waits) {
    EXPECT_EQ(s.row_text(6).substr(11, 9), "Question?") << "the question never scrolls away";
    EXPECT_EQ(s.row_text(8).substr(11, 60), std::string(60, ' ')) << "nothing spills below the window";
  }
}

TEST_F(ReadLineTest, BackspaceAndEscRedrawWithoutStaleCharacters) {
  const std::string typed(65, 'x');
  type(typed + "yz");
  platform.press(keys::Backspace);  // 66 left: the view slides back one
  platform.press(keys::Esc);        // all gone
  type("ab");
  platform.press(keys::Backspace);
  platform.press(keys::Enter);
  EXPECT_EQ(con.read_line(70), "a");
  const std::size_t after_z = 67, after_backspace = 68, after_esc = 69, after_ab = 71, last = 72;
  EXPECT_EQ(field_at(after_z), padded(std::string(57, 'x') + "yz"));
  EXPECT_EQ(field_at(after_backspace), padded(std::string(58, 'x') + "y"));
  EXPECT_EQ(field_at(after_esc), padded(""));
  EXPECT_EQ(waits[after_esc].cursor_column(), 12);
  EXPECT_EQ(field_at(after_ab), padded("ab"));
  EXPECT_EQ(field_at(last), padded("a"));
  EXPECT_EQ(waits[last].cursor_column(), 13);
}

TEST_F(ReadLineTest, CharactersPastTheLimitAndControlKeysAreRefused) {
  type("abc");
  platform.press(PcKey::character(1));  // Ctrl-A
  platform.press(keys::Down);
  type("def");
  platform.press(keys::Enter);
  EXPECT_EQ(con.read_line(5), "abcde");
  EXPECT_EQ(field_at(waits.size() - 1), padded("abcde"));
}

TEST(TerminalResize, CallsTheHandlerOnceAndIsNotAKey) {
  HeadlessPlatform platform;
  Console con{platform};
  std::vector<TerminalSize> seen;  // the terminal's size at each call of the handler
  con.on_terminal_resize = [&] { seen.push_back(con.terminal_size()); };
  platform.resize_to({200, 60});
  platform.press(PcKey::character('a'));
  EXPECT_EQ(con.READKEY(), 'a');
  ASSERT_EQ(seen, (std::vector<TerminalSize>{{200, 60}}));

  // A timed resize during a delay: seen after the delay, and no key waits.
  platform.resize_at({80, 24}, platform.now() + 5);
  con.DELAY(10);
  EXPECT_FALSE(con.KEYPRESSED());
  EXPECT_EQ(seen, (std::vector<TerminalSize>{{200, 60}, {80, 24}}));
  con.DELAY(10);
  EXPECT_EQ(seen.size(), 2u) << "no new call without a new size";
}

TEST(KeyTypedDuringWork, IsSeenFromTheNamedPollWhileItIsTheNextKey) {
  HeadlessPlatform platform;
  Console con{platform};
  platform.press(PcKey::character('a'));
  platform.press_after_polls(PcKey::character('b'), 3);
  // Behind a key typed when asked it is not yet next: these polls do not count.
  EXPECT_FALSE(con.KEYPRESSED());
  EXPECT_FALSE(con.KEYPRESSED());
  EXPECT_EQ(con.READKEY(), 'a');
  EXPECT_FALSE(con.KEYPRESSED());
  EXPECT_FALSE(con.KEYPRESSED());
  EXPECT_TRUE(con.KEYPRESSED()) << "the third poll sees it";
  EXPECT_TRUE(con.KEYPRESSED()) << "and it stays waiting";
  EXPECT_EQ(con.READKEY(), 'b');
  EXPECT_FALSE(con.KEYPRESSED());
}

}  // namespace
}  // namespace console
