// The viewer's key loop: what each key and key pair does to the reading
// position and the screen, leaving the chapter, the colour keys, the sound
// switch, the cues, and reading a long chapter end to end both ways.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/testing/cues.h"
#include "reader/testing/reader_fixture.h"
#include "reader/testing/show_history.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::PcKey;
using console::keys::ctrl;
using console::keys::Down;
using console::keys::End;
using console::keys::Esc;
using console::keys::F1;
using console::keys::Home;
using console::keys::Left;
using console::keys::PgDn;
using console::keys::PgUp;
using console::keys::Right;
using console::keys::Up;
using testing::key;
using testing::kStatusHints;
using testing::line;
using testing::numbered_lines;
using testing::trimmed;

// Two runs of 22 blanks around 36 characters fill all 80 columns, so the string can be compared
// with a whole untrimmed row.
const std::string kLoading = std::string(22, ' ') + "Loading file, please wait one moment" + std::string(22, ' ');

// The chapter line number a page row shows, or -1.
std::int64_t line_number(const console::ScreenModel& s, int row) {
  const std::string text = trimmed(s.row_text(row));
  // Blank rows and rows of other screens give -1. The callers compare neighbouring rows with each
  // other, so such a row breaks the expected run of numbers and fails there.
  if (!text.starts_with("line ")) return -1;
  return std::stoll(text.substr(5));
}

// The viewer over `text`, with the keys pressed before it runs; the run ends
// when the reader leaves or the keys run out.
void view(testing::ReaderSession& s, std::string_view text, const std::vector<PcKey>& keys, bool sound = false) {
  s.open_chapter(text);
  // The cue tests turn this on; elsewhere it stays off, so those runs don't depend on the sound.
  s.reader().sound().MUSICON = sound;
  // GETFIRST draws the first page in the middle of loading only while this is true, and
  // FIRSTDISPLAY clears it, so it has to be set before the run starts.
  s.reader().viewer.FIRSTTIME = true;
  // The keys are queued up front because run_step doesn't return until the reader has left or the
  // queue is empty.
  for (PcKey k : keys) s.press(k);
  s.run_step([](Reader& r) { r.FIRSTINFO(); });
}

class ViewerTest : public testing::ReaderFixture {};

// The two kinds of row are told apart by `seen`. With it empty, the page must still be showing
// with the key hints under it; with it set, another screen has taken over and the hints aren't
// checked.
struct KeysAgainstTheirEffectCase {
  // Also the source of the test's name, so two rows may not differ in punctuation alone.
  const char* what;
  int lines;
  std::vector<PcKey> keys;
  int dc;            // DC after the last key (-1: not checked)
  int bottom;        // chapter line on the page's last row (0: not checked)
  bool left;         // the viewer returned
  std::string seen;  // text somewhere on the last screen
  // Counted for every row, so a row that leaves it out asserts that its keys print nothing.
  std::size_t jobs = 0;
  // GoogleTest finds this by argument-dependent lookup and shows the words instead of the struct's
  // raw bytes.
  friend void PrintTo(const KeysAgainstTheirEffectCase& c, std::ostream* os) { *os << c.what; }
};

const KeysAgainstTheirEffectCase kKeysAgainstTheirEffectCases[] = {
    {"P prints", 1000, {key('P'), key('Y')}, 24, 24, false, "", 1},
    {"p prints", 1000, {key('p'), key('y')}, 24, 24, false, "", 1},
    {"P declined", 1000, {key('P'), key('n')}, 24, 24, false, "", 0},
    {"Q leaves", 1000, {key('Q')}, 24, 24, true, ""},
    {"q leaves", 1000, {PgDn, key('q')}, 47, 47, true, ""},
    {"Esc leaves", 1000, {Esc}, 24, 24, true, ""},
    {"Down", 1000, {Down}, 25, 25, false, ""},
    {"Up stops at 24", 1000, {Up}, 24, 24, false, ""},
    {"Up", 1000, {PgDn, Up}, 46, 46, false, ""},
    {"H is Up", 1000, {PgDn, key('H')}, 46, 46, false, ""},
    {"h is Up", 1000, {PgDn, key('h')}, 46, 46, false, ""},
    {"PgDn", 1000, {PgDn, PgDn}, 70, 70, false, ""},
    {"PgUp", 1000, {PgDn, PgDn, PgDn, PgUp}, 70, 70, false, ""},
    {"PgUp from 47 lands on 24", 1000, {PgDn, PgUp}, 24, 24, false, ""},
    {"I is PgUp", 1000, {PgDn, PgDn, key('I')}, 47, 47, false, ""},
    {"Home", 1000, {PgDn, PgDn, Home}, 24, 24, false, ""},
    {"G is Home", 1000, {PgDn, PgDn, key('g')}, 24, 24, false, ""},
    {"End", 1000, {End}, 100, 1000, false, ""},
    {"O is End", 1000, {key('O')}, 100, 1000, false, ""},
    {"End then Home", 1000, {End, Home}, 24, 24, false, ""},
    {"J opens help", 1000, {key('J')}, -1, 0, false, "HELP SCREEN"},
    {"F1 opens help", 1000, {F1}, -1, 0, false, "HELP SCREEN"},
    {"Ctrl-E is Up", 1000, {PgDn, ctrl('E')}, 46, 46, false, ""},
    {"Ctrl-X is Down", 1000, {ctrl('X')}, 25, 25, false, ""},
    {"Ctrl-R is PgUp", 1000, {PgDn, PgDn, ctrl('R')}, 47, 47, false, ""},
    {"Ctrl-K Ctrl-X leaves", 1000, {PgDn, ctrl('K'), ctrl('X')}, 47, 47, true, ""},
    {"Ctrl-K X leaves", 1000, {ctrl('K'), key('X')}, 24, 24, true, ""},
    {"Ctrl-K x leaves", 1000, {ctrl('K'), key('x')}, 24, 24, true, ""},
    {"Ctrl-K H scrolls up", 1000, {PgDn, ctrl('K'), key('H')}, 46, 46, false, ""},
    {"Ctrl-K Q pages down", 1000, {ctrl('K'), key('Q')}, 47, 47, false, ""},
    {"Ctrl-K PgDn pages down", 1000, {ctrl('K'), PgDn}, 47, 47, false, ""},
    {"Ctrl-K P is Down", 1000, {ctrl('K'), key('P')}, 25, 25, false, ""},
    {"Ctrl-Q R goes to the start", 1000, {PgDn, ctrl('Q'), key('R')}, 24, 24, false, ""},
    {"Ctrl-Q r goes to the start", 1000, {PgDn, ctrl('Q'), key('r')}, 24, 24, false, ""},
    {"Ctrl-Q Ctrl-R goes to the start", 1000, {PgDn, ctrl('Q'), ctrl('R')}, 24, 24, false, ""},
    {"Ctrl-Q C goes to the end", 1000, {ctrl('Q'), key('C')}, 100, 1000, false, ""},
    {"Ctrl-Q Ctrl-C goes to the end", 1000, {ctrl('Q'), ctrl('C')}, 100, 1000, false, ""},
    {"Ctrl-Q F searches", 1000, {ctrl('Q'), key('F')}, -1, 0, false, "What are you looking for?"},
    {"Ctrl-Q f searches", 1000, {ctrl('Q'), key('f')}, -1, 0, false, "What are you looking for?"},
    {"Ctrl-Q Ctrl-F searches", 1000, {ctrl('Q'), ctrl('F')}, -1, 0, false, "What are you looking for?"},
    {"S searches", 1000, {key('s')}, -1, 0, false, "What are you looking for?"},
    {"Ctrl-Q Q pages down", 1000, {ctrl('Q'), key('Q')}, 47, 47, false, ""},
    {"T moves nothing", 1000, {PgDn, key('T')}, 47, 47, false, ""},
    {"an unknown key moves nothing", 1000, {PgDn, key('z')}, 47, 47, false, ""},
    {"PgDn in 30 lines lands on 30", 30, {PgDn}, 30, 30, false, ""},
    {"End in 30 lines", 30, {End}, 30, 30, false, ""},
    {"10 lines: Up", 10, {Up}, 10, 10, false, ""},
    {"10 lines: Down", 10, {Down}, 10, 10, false, ""},
    {"10 lines: PgUp", 10, {PgUp}, 10, 10, false, ""},
    {"10 lines: PgDn", 10, {PgDn}, 10, 10, false, ""},
    {"10 lines: Home", 10, {Home}, 10, 10, false, ""},
    {"empty chapter: PgDn", 0, {PgDn}, 0, 0, false, ""},
};

class KeysAgainstTheirEffect : public ViewerTest, public ::testing::WithParamInterface<KeysAgainstTheirEffectCase> {};

TEST_P(KeysAgainstTheirEffect, Case) {
  const KeysAgainstTheirEffectCase& c = GetParam();
  testing::ReaderSession s;
  view(s, numbered_lines(c.lines), c.keys);
  const Reader& r = s.reader();
  // The script runs out exactly when the viewer was still waiting for another key, so the opposite
  // means that it returned by itself.
  EXPECT_EQ(!s.script_ran_out(), c.left) << c.what;
  if (c.dc >= 0) {
    EXPECT_EQ(r.window.DC, c.dc) << c.what;
  }
  if (c.bottom > 0) {
    const int last_row = std::min(24, c.bottom);
    EXPECT_EQ(s.trimmed_row(last_row), line(c.bottom)) << c.what;
    EXPECT_EQ(s.trimmed_row(1), line(c.bottom - last_row + 1)) << c.what;
  }
  if (!c.seen.empty()) {
    bool found = false;
    // The text may stand on any of the 25 rows, the status row included, as the help and search
    // screens put it in different places.
    for (int row = 1; row <= 25; ++row) found = found || s.row(row).find(c.seen) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": \"" << c.seen << "\" not on the screen";
  } else if (c.lines == 0) {
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(s.trimmed_row(row), "") << c.what;
  }
  if (c.seen.empty()) {
    EXPECT_EQ(s.row(25), kStatusHints) << c.what;
  }
  EXPECT_EQ(s.printer().jobs().size(), c.jobs) << c.what;
  // Catches a viewer that leaves too early, for instance on Ctrl-K alone with the second key of
  // the pair still queued.
  EXPECT_EQ(s.platform().keys_left(), 0u) << c.what;
}

// GoogleTest accepts only letters, digits and underscores in a case name and wants each one
// unique. case_name keeps the case of letters, so "P prints" and "p prints" stay apart.
INSTANTIATE_TEST_SUITE_P(ViewerTest, KeysAgainstTheirEffect, ::testing::ValuesIn(kKeysAgainstTheirEffectCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

struct LeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCase {
  const char* what;
  std::vector<PcKey> keys;
  bool redrawn;
  friend void PrintTo(const LeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCase& c, std::ostream* os) { *os << c.what; }
};

const LeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCase kLeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCases[] = {
    {"Esc", {Down, Esc}, true},
    {"Ctrl-K X", {Down, ctrl('K'), key('X')}, true},
    {"Ctrl-K Ctrl-X", {Down, ctrl('K'), ctrl('X')}, true},
    {"Q", {Down, key('Q')}, false},
};

class LeavingByEscOrCtrlKXRedrawsFirstButQDoesNot
    : public ViewerTest,
      public ::testing::WithParamInterface<LeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCase> {};

TEST_P(LeavingByEscOrCtrlKXRedrawsFirstButQDoesNot, Case) {
  const LeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCase& c = GetParam();
  testing::ReaderSession s;
  // Marks the page just before the leaving key is read.
  s.platform().on_key_wait = [&s, n = 0](const console::ScreenModel&) mutable {
    // The first wait comes before Down, whose redraw would wipe the mark. The second comes once
    // Down has drawn its page, and later waits, as between Ctrl-K and X, must not mark the screen
    // again. The counter lives in the lambda, hence `mutable`.
    if (++n != 2) return;
    // The hook is handed a const screen, so the mark goes through the reader's own console.
    console::ScreenModel& m = s.reader().con().screen();
    m.gotoxy(1, 12);
    m.write("SCRIBBLE");
  };
  view(s, numbered_lines(100), c.keys);
  EXPECT_FALSE(s.script_ran_out()) << c.what << " leaves";
  EXPECT_EQ(s.trimmed_row(12), c.redrawn ? "line 13" : "SCRIBBLE") << c.what;
  EXPECT_EQ(s.reader().window.DC, 25) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ViewerTest, LeavingByEscOrCtrlKXRedrawsFirstButQDoesNot,
                         ::testing::ValuesIn(kLeavingByEscOrCtrlKXRedrawsFirstButQDoesNotCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// Every key whose pass ends below slot 25 puts the loading notice on the
// screen before the key hints come back.
struct EveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCase {
  const char* what;
  PcKey key;
  // Whether the notice is expected after the key; the notice of the first load doesn't count.
  bool notice;
  friend void PrintTo(const EveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCase& c, std::ostream* os) {
    *os << c.what;
  }
};

// From slot 24, Down ends in slot 25 and PgDn in slot 47, so neither shows the notice. The other
// keys apart from End leave DC at 24, even those that move nothing. End finishes in slot 100,
// above the limit, and is true for the reason given beside it.
const EveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCase kEveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCases[] = {
    {"z", key('z'), true}, {"Up", Up, true},     {"PgUp", PgUp, true}, {"Left", Left, true},
    {"T", key('T'), true}, {"Home", Home, true}, {"Esc", Esc, true},   {"Down", Down, false},
    {"PgDn", PgDn, false}, {"End", End, true},  // the End key's own notice
};

class EveryKeyBelowSlotTwentyFiveShowsTheLoadingNotice
    : public ViewerTest,
      public ::testing::WithParamInterface<EveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCase> {};

TEST_P(EveryKeyBelowSlotTwentyFiveShowsTheLoadingNotice, Case) {
  const EveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCase& c = GetParam();
  // This session keeps a history of the screens shown. The notice is gone again by the end of the
  // run, so the last screen alone couldn't prove it.
  testing::ShownChapter chapter(numbered_lines(1000));
  chapter.reader.sound().MUSICON = false;
  // Zero stands for "no wait seen yet", which works because at least one screen has been shown
  // before the first key is read.
  std::size_t first_key_screen = 0;
  chapter.platform.on_key_wait = [&](const console::ScreenModel&) {
    if (first_key_screen == 0) first_key_screen = chapter.platform.history.size();
  };
  chapter.platform.press(c.key);
  chapter.run_step([](Reader& r) { r.FIRSTINFO(); });
  // Without this stop the loop below would start at screen 0 and could take a notice from the
  // first load for the key's own.
  ASSERT_GT(first_key_screen, 0u);
  bool notice = false;
  for (std::size_t i = first_key_screen; i < chapter.platform.history.size(); ++i) {
    const console::ScreenModel& shown = chapter.platform.history[i];
    if (shown.row_text(25) != kLoading) continue;
    notice = true;
    // The text spans columns 23 to 58, so column 30 lies inside it.
    EXPECT_TRUE(console::attr_blink(shown.cell(30, 25).attr)) << c.what;
  }
  EXPECT_EQ(notice, c.notice) << c.what;
  // Read from the live screen after the run, not from the history.
  EXPECT_EQ(chapter.reader.con().screen().row_text(25), kStatusHints) << c.what << ": the hints come back";
}

INSTANTIATE_TEST_SUITE_P(ViewerTest, EveryKeyBelowSlotTwentyFiveShowsTheLoadingNotice,
                         ::testing::ValuesIn(kEveryKeyBelowSlotTwentyFiveShowsTheLoadingNoticeCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// Follows one PgUp that has to load an earlier window. What matters is that DC jumps by 300 while
// the lines on the page stay continuous, so the reader sees an ordinary, slightly short page back.
TEST_F(ViewerTest, PgUpNearAMovedWindowsTopKeepsThePageWhileTheWindowMovesBack) {
  std::vector<PcKey> keys(16, PgDn);  // 24 + 16 * 23 = 392: the window moves forward
  keys.insert(keys.end(), {PgUp, PgUp, PgUp, Down});
  std::vector<std::int64_t> bottoms;
  std::vector<int> dcs;
  testing::ReaderSession s;
  s.platform().on_key_wait = [&](const console::ScreenModel& shown) {
    bottoms.push_back(line_number(shown, 24));
    dcs.push_back(s.reader().window.DC);
    // Compares each row with the bottom one, so a page mixing lines of the old and the new window
    // fails even if its last row is right.
    for (int row = 1; row <= 24; ++row)
      EXPECT_EQ(line_number(shown, row), line_number(shown, 24) - 24 + row) << "before key " << bottoms.size();
  };
  view(s, numbered_lines(700), keys);
  const Reader& r = s.reader();
  // Before each key: the first page, 16 pages down, 3 pages back (the last
  // of them onto the window's first page, line 324 at the bottom).
  std::vector<std::int64_t> want_bottoms;
  for (int k = 0; k <= 16; ++k) want_bottoms.push_back(24 + 23 * k);
  want_bottoms.insert(want_bottoms.end(), {369, 346, 324});
  EXPECT_EQ(bottoms, want_bottoms);
  // GETLESS adds the lines it moved back to DC: slot 24 + 300 = 324, still the same chapter line.
  // The last wait is the one before Down, so this is the state the third PgUp left.
  EXPECT_EQ(dcs.back(), 324) << "the window moved back with DC";
  EXPECT_EQ(dcs[dcs.size() - 2], 46);
  EXPECT_EQ(r.window.DC, 325);
  EXPECT_EQ(r.window.FILECOUNT, 400);
  EXPECT_FALSE(r.window.LESS);
  EXPECT_EQ(s.trimmed_row(24), "line 325");
  EXPECT_EQ(s.trimmed_row(1), "line 302");
}

struct StatusColourKeysWrapAroundAndRedrawTheStatusLineCase {
  const char* what;
  PcKey key;
  bool text;  // changes WINTEXT rather than WINBACK
  // Added once for each key press, modulo 16.
  int step;
  friend void PrintTo(const StatusColourKeysWrapAroundAndRedrawTheStatusLineCase& c, std::ostream* os) {
    *os << c.what;
  }
};

const StatusColourKeysWrapAroundAndRedrawTheStatusLineCase kStatusColourKeysWrapAroundAndRedrawTheStatusLineCases[] = {
    {"F7", console::keys::F7, false, -1},
    {"F8", console::keys::F8, false, +1},
    {"F9", console::keys::F9, true, -1},
    {"F10", console::keys::F10, true, +1}};

class StatusColourKeysWrapAroundAndRedrawTheStatusLine
    : public ViewerTest,
      public ::testing::WithParamInterface<StatusColourKeysWrapAroundAndRedrawTheStatusLineCase> {};

TEST_P(StatusColourKeysWrapAroundAndRedrawTheStatusLine, Case) {
  const StatusColourKeysWrapAroundAndRedrawTheStatusLineCase& c = GetParam();
  testing::ReaderSession s;
  std::vector<int> values;
  s.platform().on_key_wait = [&](const console::ScreenModel& shown) {
    const menumake::MenuMake& kit = s.reader().kit();
    const int value = c.text ? kit.WINTEXT : kit.WINBACK;
    values.push_back(value);
    EXPECT_EQ(shown.row_text(25), kStatusHints) << c.what;
    // In a text-mode attribute the low four bits are the text colour and bits 4 to 6 the
    // background. The mask drops the background's fourth bit, which would otherwise land in the
    // blink bit.
    EXPECT_EQ(shown.cell(40, 25).attr, ((kit.WINBACK & 7) << 4) | kit.WINTEXT) << c.what << " at " << value;
    EXPECT_EQ(shown.cell(40, 1).attr, 0x70) << c.what << ": the page keeps its colours";
  };
  // Sixteen presses go once round all sixteen values, so both wrap points are crossed whatever the
  // direction.
  view(s, numbered_lines(100), std::vector<PcKey>(16, c.key));
  // Before each key, then after the sixteenth: back at the start.
  const int start = c.text ? 15 : 1;
  std::vector<int> want;
  // C++ keeps the sign in a remainder, hence the second step. For F7, k = 2 gives 1 - 2 = -1, then
  // -1 + 16 = 15, so the values run 1, 0, 15, 14 and so on down to 2.
  for (int k = 0; k < 16; ++k) want.push_back(((start + c.step * k) % 16 + 16) % 16);
  EXPECT_EQ(values, want) << c.what;
  const menumake::MenuMake& kit = s.reader().kit();
  EXPECT_EQ(c.text ? kit.WINTEXT : kit.WINBACK, start) << c.what;
  EXPECT_EQ(s.row(25), kStatusHints) << c.what;
  // Background 1 and text 15 again: 1 << 4 | 15.
  EXPECT_EQ(s.attr(40, 25), 0x1F) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ViewerTest, StatusColourKeysWrapAroundAndRedrawTheStatusLine,
                         ::testing::ValuesIn(kStatusColourKeysWrapAroundAndRedrawTheStatusLineCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

struct PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCase {
  const char* what;
  std::vector<PcKey> keys;
  // The colour values as the kit keeps them, 0 to 15, and the attribute that results on the page,
  // where only the background's low three bits survive.
  int maintext, mainback, attr;
  friend void PrintTo(const PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCase& c, std::ostream* os) {
    *os << c.what;
  }
};

// The page starts with text 0 on background 15, shown as 0x70 because 15 & 7 = 7. Seven Lefts give
// 8, and 8 & 7 = 0, so black text stands on black; one more gives 7 and looks like the start
// again. F3 gives 14, and 14 & 7 = 6, hence 0x60.
const PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCase
    kPageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCases[] = {
        {"Left from 15 to 8: black", std::vector<PcKey>(7, Left), 0, 8, 0x00},
        {"Left from 15 to 7: light grey", std::vector<PcKey>(8, Left), 0, 7, 0x70},
        {"then Right from 7 to 8: black",
         [] {
           // Built in a lambda called on the spot, as an initializer can't append a key to a
           // repeated run.
           std::vector<PcKey> k(8, Left);
           k.push_back(Right);
           return k;
         }(),
         0, 8, 0x00},
        {"Right from 15 wraps to 0", {Right}, 0, 0, 0x00},
        {"F4 is Right", {console::keys::F4}, 0, 0, 0x00},
        {"F3 is Left", {console::keys::F3}, 0, 14, 0x60},
        {"sixteen Lefts come back", std::vector<PcKey>(16, Left), 0, 15, 0x70},
        {"F5 from 0 wraps to 15", {console::keys::F5}, 15, 15, 0x7F},
        {"F6", {console::keys::F6, console::keys::F6}, 2, 15, 0x72},
};

class PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSeven
    : public ViewerTest,
      public ::testing::WithParamInterface<PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCase> {};

TEST_P(PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSeven, Case) {
  const PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCase& c = GetParam();
  testing::ReaderSession s;
  view(s, numbered_lines(100), c.keys);
  EXPECT_EQ(s.reader().kit().MAINTEXT, c.maintext) << c.what;
  EXPECT_EQ(s.reader().kit().MAINBACK, c.mainback) << c.what;
  // The top, a middle and the bottom row, so a redraw that stops partway is noticed.
  for (int row : {1, 12, 24}) EXPECT_EQ(s.attr(5, row), c.attr) << c.what << ", row " << row;
  EXPECT_EQ(s.trimmed_row(24), "line 24") << c.what << ": the page is redrawn";
  EXPECT_EQ(s.attr(5, 25), 0x1F) << c.what << ": the status line keeps its colours";
}

INSTANTIATE_TEST_SUITE_P(ViewerTest, PageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSeven,
                         ::testing::ValuesIn(kPageColourKeysWrapAndBackgroundsEightToFifteenShowAsZeroToSevenCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

struct CuesMarkEntryKeysAndLeavingCase {
  const char* what;
  int lines;
  std::vector<PcKey> keys;
  // The whole sequence in order; a missing or an extra cue fails the case.
  std::vector<std::string> cues;
  friend void PrintTo(const CuesMarkEntryKeysAndLeavingCase& c, std::ostream* os) { *os << c.what; }
};

const CuesMarkEntryKeysAndLeavingCase kCuesMarkEntryKeysAndLeavingCases[] = {
    {"first page while loading", 1000, {Down, Down, Esc}, {"SOUNDUP", "TWINKLE", "PINK", "PINK", "PINK", "SOUNDDOWN"}},
    {"a short chapter", 10, {Esc}, {"TWINKLE", "PINK", "SOUNDDOWN"}},
    {"Q leaves too", 30, {key('q')}, {"SOUNDUP", "TWINKLE", "PINK", "SOUNDDOWN"}},
    {"T switches the sound off and on",
     30,
     {key('T'), key('z'), key('T'), key('z'), Esc},
     {"SOUNDUP", "TWINKLE", "PINK", "PINK", "PINK", "SOUNDDOWN"}},
    {"help opens and closes with a sweep",
     30,
     {F1, key('x'), Esc},
     {"SOUNDUP", "TWINKLE", "PINK", "SOUNDUP", "SOUNDUP", "PINK", "SOUNDDOWN"}},
};

class CuesMarkEntryKeysAndLeaving : public ViewerTest,
                                    public ::testing::WithParamInterface<CuesMarkEntryKeysAndLeavingCase> {};

TEST_P(CuesMarkEntryKeysAndLeaving, Case) {
  const CuesMarkEntryKeysAndLeavingCase& c = GetParam();
  testing::ReaderSession s;
  view(s, numbered_lines(c.lines), c.keys, true);
  EXPECT_FALSE(s.script_ran_out()) << c.what;
  EXPECT_EQ(testing::cue_names(s.platform().tones()), c.cues) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ViewerTest, CuesMarkEntryKeysAndLeaving,
                         ::testing::ValuesIn(kCuesMarkEntryKeysAndLeavingCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST_F(ViewerTest, TSwitchesTheSound) {
  view(*this, numbered_lines(30), {key('T')}, true);
  EXPECT_FALSE(reader().sound().MUSICON);
  // A fresh session, so the sound that the first run left off can't affect the second.
  testing::ReaderSession twice;
  view(twice, numbered_lines(30), {key('t'), key('T')}, true);
  EXPECT_TRUE(twice.reader().sound().MUSICON);
}

// Keeps the bottom line seen before each key, then checks each step against the key that caused
// it. Separate checks on every page tie the screen to the window's own counters, so a wrong window
// move shows up at the page where it happens.
TEST_F(ViewerTest, AHundredThousandLinesReadForwardToTheEndAndBackToTheStart) {
  constexpr int kLines = 100000;
  enum class Move { kPgDn, kPgUp, kDown, kUp };
  std::vector<PcKey> keys;
  // Runs parallel to `keys`: moves[i] says which rule applies between bottoms[i] and bottoms[i +
  // 1].
  std::vector<Move> moves;
  auto add = [&](PcKey k, Move m, int times) {
    for (int i = 0; i < times; ++i) {
      keys.push_back(k);
      moves.push_back(m);
    }
  };
  const int pages = (kLines - 24 + 22) / 23;
  add(PgDn, Move::kPgDn, pages + 2);  // two more at the end change nothing
  // Each window's top costs one short step back.
  add(PgUp, Move::kPgUp, pages + 400);
  add(Down, Move::kDown, 1000);  // across three forward moves
  add(Up, Move::kUp, 1000);      // and back across them
  add(Up, Move::kUp, 2);

  testing::ReaderSession s;
  std::vector<std::int64_t> bottoms;
  int bad_pages = 0;
  s.platform().on_key_wait = [&](const console::ScreenModel& shown) {
    const std::int64_t bottom = line_number(shown, 24);
    bottoms.push_back(bottom);
    bool ok = shown.row_text(25) == kStatusHints;
    // Also rejects a page whose bottom row holds no chapter line: -1 there would require -24 on
    // row 1, a value line_number can't return.
    for (int row = 1; row <= 24; ++row) ok = ok && line_number(shown, row) == bottom - 24 + row;
    const Reader& r = s.reader();
    // FILECOUNT less the slot count is the number of lines before the window, so adding DC gives
    // the chapter line on the bottom row. With FILECOUNT 700 and DC 92 that is 700 - 400 + 92 =
    // 392.
    ok = ok && r.window.FILECOUNT - LineWindow::kSlots + r.window.DC == bottom;
    // Every bad page is counted, but only the first three are reported, as one mistake could
    // repeat over some eleven thousand waits.
    if (!ok && ++bad_pages <= 3) ADD_FAILURE() << "page " << bottoms.size() << " ending at " << bottom;
  };
  view(s, numbered_lines(kLines, "\r\n"), keys);
  // One wait for each key also shows that no scripted key was lost, although GETMORE and GETLESS
  // discard typeahead. The loop below relies on the two sizes matching.
  ASSERT_EQ(bottoms.size(), keys.size());
  // The hook runs before a key, never after the last one, so the final page is added here and
  // bottoms[i + 1] exists for every move.
  bottoms.push_back(line_number(s.screen(), 24));
  EXPECT_EQ(bad_pages, 0);

  EXPECT_EQ(bottoms.front(), 24);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const std::int64_t before = bottoms[i], after = bottoms[i + 1];
    switch (moves[i]) {
      case Move::kPgDn:
        ASSERT_EQ(after, std::min<std::int64_t>(before + 23, kLines)) << "PgDn " << i;
        break;
      case Move::kPgUp:
        // The step back may be shorter than 23 at the top of a window, so only its range is fixed:
        // at least one line, at most 23. On the first page it must not move at all.
        ASSERT_TRUE(before == 24 ? after == 24 : after < before && after >= before - 23) << "PgUp " << i;
        break;
      case Move::kDown:
        ASSERT_EQ(after, before + 1) << "Down " << i;
        break;
      case Move::kUp:
        ASSERT_EQ(after, std::max<std::int64_t>(before - 1, 24)) << "Up " << i;
        break;
    }
  }
  EXPECT_EQ(bottoms[pages], kLines) << "PgDn reaches the last line";
  // pages + 2 keys down and pages + 400 keys up have been read by this index.
  EXPECT_EQ(bottoms[2 * pages + 402], 24) << "PgUp reaches the first page";
  EXPECT_EQ(bottoms.back(), 24);
  // The window is back at the chapter's start, so all the forward moves were undone.
  EXPECT_EQ(s.reader().window.FILECOUNT, 400);
}

}  // namespace
}  // namespace reader
