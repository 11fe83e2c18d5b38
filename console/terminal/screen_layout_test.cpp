/*
 * Checks the placing of the screen, the wrapping of the size notice and the keys that act on it.
 * The wrapping tests go from a width where each sentence has its own line, through widths that
 * break between words, down to one that cuts the words themselves.
 */
#include "console/terminal/screen_layout.h"

#include <gtest/gtest.h>

#include <sstream>

namespace console {
namespace {

TEST(ScreenLayout, CentresTheScreenOrReportsItDoesNotFit) {
  // With 81 x 26 the single spare row and column halve to 0, so the screen stays in the corner. 79
  // x 25 and 80 x 24 each miss by one in one direction only.
  const struct {
    int columns, rows;
    ScreenLayout expected;
  } kCases[] = {
      {80, 25, {true, 0, 0}},  {100, 30, {true, 2, 10}}, {81, 26, {true, 0, 0}},
      {83, 28, {true, 1, 1}},  {200, 60, {true, 17, 60}}, {79, 25, {false, 0, 0}},
      {80, 24, {false, 0, 0}}, {0, 0, {false, 0, 0}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(layout_for(c.columns, c.rows), c.expected) << c.columns << " x " << c.rows;
  }
}

// Undoes the wrapping with one blank per line break, so it restores the text only if no word was
// cut.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

TEST(ScreenLayout, NoticeGivesOneSentencePerLineWhereItFits) {
  // The longest sentence has 49 characters, so none needs to wrap at 70.
  EXPECT_EQ(size_notice(70, 20), (std::vector<std::string>{
                                     "This reader needs a terminal of at least 80 x 25;",
                                     "this one is 70 x 20.",
                                     "Please enlarge it.",
                                     "Press Esc or q to quit.",
                                 }));
}

TEST(ScreenLayout, NoticeNamesTheSizeNeeded) {
  EXPECT_EQ(size_notice(79, 23, kSmallestTerminal).front(), "This reader needs a terminal of at least 80 x 24;");
  EXPECT_EQ(size_notice(79, 23, {80, 25}).front(), "This reader needs a terminal of at least 80 x 25;");
}

TEST(ScreenLayout, NoticeWrapsToNarrowTerminalsWithoutLosingWords) {
  const std::string whole =
      "This reader needs a terminal of at least 80 x 25; this one is 20 x 10. Please enlarge it. "
      "Press Esc or q to quit.";
  for (int columns : {40, 20, 12}) {
    std::vector<std::string> lines = size_notice(columns, 10);
    // The notice names the terminal's own size, and `whole` says 20 x 10, so only this width can
    // match it.
    if (columns == 20) {
      EXPECT_EQ(joined(lines), whole);
    }
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), columns) << "'" << line << "'";
      EXPECT_FALSE(line.empty());
    }
  }
  // Words longer than the terminal is wide are cut, never dropped.
  std::vector<std::string> lines = size_notice(3, 10);
  // Blanks are left out of the comparison, because those at line breaks are gone and a cut adds
  // breaks inside words.
  std::string letters;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 3u) << "'" << line << "'";
    for (char c : line) {
      if (c != ' ') letters += c;
    }
  }
  EXPECT_EQ(letters, "Thisreaderneedsaterminalofatleast80x25;thisoneis3x10.Pleaseenlargeit.PressEscorqtoquit.");
  EXPECT_TRUE(size_notice(0, 10).empty());
}

TEST(ScreenLayout, EscQAndCtrlCLeaveTheNoticeAndOtherKeysAreDropped) {
  const struct {
    PcKey key;
    NoticeKey expected;
  } kCases[] = {
      {PcKey::character(27), NoticeKey::kQuit},       {PcKey::character('q'), NoticeKey::kQuit},
      {PcKey::character('Q'), NoticeKey::kQuit},      {PcKey::character(3), NoticeKey::kInterrupt},
      {PcKey::character(13), NoticeKey::kDropped},    {PcKey::character('x'), NoticeKey::kDropped},
      // PgDn and F1 are extended keys whose scan codes are not characters.
      {PcKey::extended(81), NoticeKey::kDropped},     {PcKey::extended(59), NoticeKey::kDropped},
      {PcKey::extended(16), NoticeKey::kDropped},  // Alt-Q's scan code
  };
  for (const auto& c : kCases) {
    // The casts make both parts of the key print as numbers.
    EXPECT_EQ(notice_key(c.key), c.expected) << int(c.key.code) << "/" << int(c.key.scan);
  }
}

}  // namespace
}  // namespace console
