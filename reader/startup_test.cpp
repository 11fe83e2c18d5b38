// Start-up: how book.cfg becomes the title block, the options and the padded
// menu entries.

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::keys::Esc;

// These tests write a book.cfg, run the reader with Esc as the only key, and then read what
// start-up left in the menu, the kit and the sound switch. start_with does the writing and
// running, config lays out the lines at their fixed positions, and entry reads back a padded menu
// entry. Expected strings are spelled out blank by blank, because the padding order in
// centre_title and LENGTHEN decides which side gets the odd one.
class StartupTest : public testing::ReaderFixture {
 protected:
  // Reads the configuration by running the program to its menu and leaving.
  void start_with(const std::vector<std::string>& lines) {
    // The file must be on disk before run(), since start-up opens it. Without the Esc the script
    // would run out of keys and ended() would stay false.
    write_config(lines);
    press(Esc);
    run();
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(ended());
  }
  // book.cfg lines with the given titles and options, padded to 27 lines.
  static std::vector<std::string> config(std::vector<std::string> head, std::vector<std::string> titles,
                                         std::vector<std::string> names = {}) {
    // Five title lines, then the sound line (6) and the layout line (7); a shorter head gains
    // empty lines, a longer one is cut.
    head.resize(7);
    head.insert(head.end(), titles.begin(), titles.end());
    head.resize(27);
    head.insert(head.end(), names.begin(), names.end());
    return head;
  }
  std::string entry(std::size_t i) { return reader().kit().MENUSTR[i].str(); }
};

TEST_F(StartupTest, TitleLinesAreCentredWithAnOddBlankOnTheRight) {
  start_with(config({"ABC", "0123456789", "", "X", std::string(40, 'T')}, {"One"}));
  Reader& r = reader();
  EXPECT_EQ(r.menu.TITLELENGTH, 34) << "a 40-character line keeps 34";
  EXPECT_EQ(r.menu.TITLESTR[5].str(), std::string(34, 'T'));
  // 31 blanks are shared out right side first: 16 right, 15 left.
  EXPECT_EQ(r.menu.TITLESTR[1].str(), std::string(15, ' ') + "ABC" + std::string(16, ' '));
  EXPECT_EQ(r.menu.TITLESTR[3].str(), std::string(34, ' '));
  EXPECT_EQ(r.menu.TITLESTR[4].str(), std::string(16, ' ') + "X" + std::string(17, ' '));
}

TEST_F(StartupTest, ThreeCharacterTitleInTenColumns) {
  start_with(config({"ABC", "0123456789"}, {"One"}));
  EXPECT_EQ(reader().menu.TITLELENGTH, 10);
  EXPECT_EQ(reader().menu.TITLESTR[1].str(), "   ABC    ");
}

TEST_F(StartupTest, ShortTitlesStillMakeAFourColumnBlock) {
  start_with(config({"A"}, {"One"}));
  // MAXLENGTH starts at 4 and the block is centred before chapter titles are measured, so their
  // lengths cannot widen it.
  EXPECT_EQ(reader().menu.TITLELENGTH, 4);
  EXPECT_EQ(reader().menu.TITLESTR[1].str(), " A  ");
  EXPECT_EQ(reader().menu.TITLESTR[2].str(), "    ");
}

struct OptionLinesMatchExactlyCase {
  const char* what;
  std::string sound, layout;
  bool music_on, center;
  friend void PrintTo(const OptionLinesMatchExactlyCase& c, std::ostream* os) { *os << c.what; }
};

const OptionLinesMatchExactlyCase kOptionLinesMatchExactlyCases[] = {
    {"exact", "no sound", "center", false, true},
    {"capitals", "No sound", "Center", true, false},
    {"trailing blank", "no sound ", "center ", true, false},
    {"leading blank", " no sound", " center", true, false},
    {"longer line", "no sound" + std::string(70, 'x'), "", true, false},
    {"empty", "", "", true, false},
};

class OptionLinesMatchExactly : public StartupTest,
                                public ::testing::WithParamInterface<OptionLinesMatchExactlyCase> {};

TEST_P(OptionLinesMatchExactly, Case) {
  const OptionLinesMatchExactlyCase& c = GetParam();
  // A session of its own is run here, so the inherited reader() and entry() would look at a
  // different one.
  testing::ReaderSession fresh;
  fresh.write_config(config({"T", "", "", "", "", c.sound, c.layout}, {"One"}));
  fresh.press(Esc);
  fresh.run();
  EXPECT_EQ(fresh.reader().sound().MUSICON, c.music_on) << "sound line '" << c.sound << "'";
  EXPECT_EQ(fresh.reader().menu.CENTER, c.center) << "layout line '" << c.layout << "'";
}

INSTANTIATE_TEST_SUITE_P(StartupTest, OptionLinesMatchExactly, ::testing::ValuesIn(kOptionLinesMatchExactlyCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST_F(StartupTest, EntriesArePaddedLeftAligned) {
  start_with(config({"T"}, {"Fives", "", "0123456789"}, {"a.txt", "b.txt"}));
  Reader& r = reader();
  // Names pair with the titles that remain: b.txt belongs to the third title slot but lands in
  // entry 2.
  EXPECT_EQ(r.menu.TOTAL, 3) << "two titles and QUIT; the empty line is skipped";
  EXPECT_EQ(r.menu.MAXLENGTH, 10);
  // The width is MAXLENGTH + 2 = 12; " Fives " has 7 characters, so 5 blanks follow.
  EXPECT_EQ(entry(1), " Fives      ");
  EXPECT_EQ(entry(2), " 0123456789 ");
  EXPECT_EQ(entry(3), " QUIT       ");
  EXPECT_EQ(r.menu.FILENAME[1].str(), "a.txt") << "file names follow in entry order";
  EXPECT_EQ(r.menu.FILENAME[2].str(), "b.txt");
}

TEST_F(StartupTest, EntriesAreCentredWithAnOddBlankOnTheRight) {
  start_with(config({"T", "", "", "", "", "", "center"}, {"Fives", "0123456789"}, {"a", "b"}));
  // The 5 missing blanks go right, left, right, left, right, giving 3 before the word and 4 after.
  EXPECT_EQ(entry(1), "   Fives    ");
  EXPECT_EQ(entry(3), "    QUIT    ");
}

TEST_F(StartupTest, LongTitlesFillTheWholeEntry) {
  std::string t67(67, 'a'), t68(68, 'b'), t70(70, 'c');
  start_with(config({"T"}, {t67, t68, t70}, {"1", "2", "3"}));
  EXPECT_EQ(reader().menu.MAXLENGTH, 68);
  // The width stops at the capacity of 68, so the leading blank costs the trailing one here, and
  // the last letter of a 68-character title.
  EXPECT_EQ(entry(1), " " + t67);
  EXPECT_EQ(entry(2), " " + t68.substr(0, 67));
  EXPECT_EQ(entry(3), " " + t70.substr(0, 67));
  EXPECT_EQ(entry(4), " QUIT" + std::string(63, ' '));
}

TEST_F(StartupTest, AllTitlesEmptyGivesOnlyQuitAndReadsNoNames) {
  start_with(config({"T"}, {}, {"would-be-a-name"}));
  EXPECT_EQ(reader().menu.TOTAL, 1);
  EXPECT_EQ(entry(1), " QUIT ");
  // GETCFG puts the configuration's own name in slot 1 to open it, and no chapter overwrites it.
  EXPECT_EQ(reader().menu.FILENAME[1].str(), "book.cfg") << "no file-name line was read";
  EXPECT_EQ(exit_code(), 0);
}

TEST_F(StartupTest, MissingLinesReadAsEmpty) {
  start_with({"Only a title", "", "", "", "", "", "", "Chapter"});
  Reader& r = reader();
  EXPECT_TRUE(r.sound().MUSICON);
  EXPECT_FALSE(r.menu.CENTER);
  EXPECT_EQ(r.menu.TOTAL, 2);
  // One chapter exists, so slot 1 is overwritten, with an empty name.
  EXPECT_EQ(r.menu.FILENAME[1].str(), "") << "the file lacks the name line";
  EXPECT_EQ(r.menu.TITLESTR[5].str(), std::string(12, ' '));
}

TEST_F(StartupTest, FileNamesKeepTwelveCharactersAndTheWholeLineAside) {
  start_with(config({"T"}, {"One"}, {"chapter-one-of-many.txt"}));
  EXPECT_EQ(reader().menu.FILENAME[1].str(), "chapter-one-");
  EXPECT_EQ(reader().menu.full_name[1].str(), "chapter-one-of-many.txt");
}

TEST_F(StartupTest, StartsWithTheColourSchemeAndTheRisingCueAndEndsFalling) {
  start_with(config({"T"}, {"One"}, {"a"}));
  Reader& r = reader();
  EXPECT_EQ(r.kit().MAINTEXT, 0);
  EXPECT_EQ(r.kit().MAINBACK, 15);
  EXPECT_EQ(r.kit().WINTEXT, 15);
  EXPECT_EQ(r.kit().WINBACK, 1);
  EXPECT_EQ(r.kit().BORDER, 10);
  auto tones = platform().tones();
  ASSERT_GE(tones.size(), 120u);
  EXPECT_EQ(tones.front().hz, 100) << "the rising sweep starts the run";
  // Each sweep is 60 tones; indexing from both ends keeps cues in between from mattering.
  EXPECT_EQ(tones[59].hz, 6000);
  EXPECT_EQ(tones.back().hz, 100) << "the falling sweep ends it";
  EXPECT_EQ(tones[tones.size() - 60].hz, 6000);
}

TEST_F(StartupTest, ExitLeavesTheScreenEmptyWhiteOnBlack) {
  start_with(config({"T"}, {"One"}, {"a"}));
  EXPECT_EQ(exit_code(), 0);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(trimmed_row(r), "") << "row " << r;
    // Background 0 in the high four bits, text colour 15 in the low four.
    EXPECT_EQ(attr(1, r), 0x0F) << "row " << r;
    EXPECT_EQ(attr(80, r), 0x0F) << "row " << r;
  }
}

}  // namespace
}  // namespace reader
