// The 400-line window over a chapter: the first load, forward and backward
// moves, the fast End key against the line-by-line loop it replaces, the
// page drawn from the window and the two status-line messages.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/show_history.h"
#include "reader/testing/window_state.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using testing::kStatusHints;
using testing::numbered_lines;

// Drives the reader's 400-slot window over generated chapters in which line n reads "line n", so
// the text of a slot tells which chapter line it holds. The helpers load a chapter, then force a
// move by setting DC just past a threshold and calling GETMORE or GETLESS. The tests compare DC,
// LIMIT, FILECOUNT, MORE, LESS, the slots and the drawn rows with values worked out by hand. The
// last test plays the same chapter in two sessions and requires go_to_end to leave the state that
// stepping DC one line at a time leaves.
std::string line(std::int64_t n) { return "line " + std::to_string(n); }

// The 36 characters of the notice between 22 spaces on either side make 80, a full row, so
// comparing row 25 with it also shows that nothing of the key hints is left over.
const std::string kLoading = std::string(22, ' ') + "Loading file, please wait one moment" + std::string(22, ' ');

// Loads the first window of `text` into `r` with the sound off, as the viewer
// does after its first page.
void load(testing::ReaderSession& session, std::string_view text) {
  session.open_chapter(text);
  Reader& r = session.reader();
  r.sound().MUSICON = false;
  // Cleared so that the page rows a test reads come from its own DOSOMETHING and not from the page
  // GETFIRST shows at the 24th line.
  r.viewer.FIRSTTIME = false;
  r.MENUBAR();
  r.GETFIRST();
}

// A move shifts the window by 300 lines and lowers DC by 300 with it, so DC still means the same
// chapter line: 376 before, 76 after. Once the end has been met GETMORE does nothing, and DC keeps
// the value set here.
void forward(Reader& r) {
  r.window.DC = LineWindow::kForwardAt + 1;
  r.GETMORE();
}

// The mirror of forward: DC 24 becomes 324 and still means the same chapter line.
void back(Reader& r) {
  r.window.DC = LineWindow::kBackAt - 1;
  r.GETLESS();
}

// Slot s holds chapter line FILECOUNT - 400 + s for every valid slot, and the
// lines before slot 1 are a multiple of 300.
::testing::AssertionResult holds_invariant(const Reader& r) {
  const std::int64_t before = r.window.FILECOUNT - LineWindow::kSlots;
  if (before < 0 || before % LineWindow::kShift != 0)
    return ::testing::AssertionFailure() << "lines before slot 1: " << before;
  // LIMIT is 30000 until the end has been met, so the smaller value stops the check at slot 400,
  // or at the chapter's last line when that lies inside the window. Slots past LIMIT are not
  // compared.
  const int last = std::min(LineWindow::kSlots, r.window.LIMIT);
  for (int s = 1; s <= last; ++s) {
    if (r.window.slot(s).view() != line(before + s))
      return ::testing::AssertionFailure() << "slot " << s << " holds \"" << r.window.slot(s).view() << "\", not line "
                                           << before + s << " (FILECOUNT " << r.window.FILECOUNT << ")";
  }
  return ::testing::AssertionSuccess();
}

// The fixture is itself a session, which is why loaded() can hand *this to load(). The
// parameterised cases open a session of their own and take at most page_of() from here.
class LineWindowTest : public testing::ReaderFixture {
 protected:
  Reader& loaded(std::string_view text) {
    load(*this, text);
    return reader();
  }
  // The page rows 1..24 as trimmed text.
  std::vector<std::string> page() {
    std::vector<std::string> rows;
    for (int r = 1; r <= 24; ++r) rows.push_back(trimmed_row(r));
    return rows;
  }
  // Rows showing lines first..last from the top, the rest empty.
  static std::vector<std::string> page_of(int first, int last) {
    std::vector<std::string> rows;
    for (int n = first; n <= last; ++n) rows.push_back(line(n));
    // Padding to 24 rows lets the result be compared with page() directly and makes the rows under
    // the text count as well. page_of(1, 0) adds no line and gives 24 empty rows.
    rows.resize(24);
    return rows;
  }
};

TEST_F(LineWindowTest, FourHundredLinesFillTheWindowAndTheFirstMoveMeetsTheEnd) {
  Reader& r = loaded(numbered_lines(400));
  EXPECT_EQ(r.window.DC, 400);
  EXPECT_TRUE(r.window.MORE);
  EXPECT_FALSE(r.window.LESS);
  EXPECT_EQ(r.window.LIMIT, 30000);
  EXPECT_EQ(r.window.FILECOUNT, 400);
  EXPECT_TRUE(holds_invariant(r));

  forward(r);
  EXPECT_EQ(r.window.DC, 76);
  EXPECT_FALSE(r.window.MORE);
  EXPECT_TRUE(r.window.LESS);
  EXPECT_EQ(r.window.LIMIT, 100);
  EXPECT_EQ(r.window.FILECOUNT, 700);
  EXPECT_EQ(r.window.THING[1].view(), "line 301");
  EXPECT_EQ(r.window.THING[100].view(), "line 400");
  EXPECT_TRUE(holds_invariant(r));
  EXPECT_EQ(row(25), kStatusHints) << "meeting the end restores the key hints";
}

TEST_F(LineWindowTest, FourHundredFiftyLinesMoveForwardThenBack) {
  Reader& r = loaded(numbered_lines(450, "\r\n"));
  forward(r);
  EXPECT_EQ(r.window.LIMIT, 150);
  EXPECT_EQ(r.window.FILECOUNT, 700);
  EXPECT_EQ(r.window.DC, 76);
  EXPECT_EQ(r.window.THING[150].view(), "line 450");
  EXPECT_TRUE(holds_invariant(r));

  r.window.DC = 20;
  r.GETLESS();
  EXPECT_EQ(r.window.DC, 320) << "the move went back 300 lines";
  EXPECT_EQ(r.window.LIMIT, 30000);
  EXPECT_EQ(r.window.FILECOUNT, 400);
  EXPECT_TRUE(r.window.MORE);
  EXPECT_FALSE(r.window.LESS);
  EXPECT_TRUE(holds_invariant(r));
  EXPECT_EQ(r.window.THING[1].view(), "line 1");
  EXPECT_EQ(r.window.THING[400].view(), "line 400");

  // The file stands after line 400 again: the next move reads 401 on.
  forward(r);
  EXPECT_EQ(r.window.THING[101].view(), "line 401");
  EXPECT_EQ(r.window.LIMIT, 150);
  EXPECT_TRUE(holds_invariant(r));

  // A shift made although MORE is false would give FILECOUNT 1000 and DC -224.
  r.GETMORE();  // nothing after the end
  EXPECT_EQ(r.window.FILECOUNT, 700);
  EXPECT_EQ(r.window.DC, 76);
}

TEST_F(LineWindowTest, EmptyChapterHasLimitZeroAndABlankPage) {
  Reader& r = loaded("");
  EXPECT_EQ(r.window.LIMIT, 0);
  EXPECT_EQ(r.window.FILECOUNT, 0);
  EXPECT_EQ(r.window.DC, 0);
  EXPECT_FALSE(r.window.MORE);
  EXPECT_FALSE(r.window.LESS);
  r.DOSOMETHING();
  EXPECT_EQ(page(), page_of(1, 0));
  r.GETLESS();
  r.GETMORE();
  EXPECT_EQ(r.window.FILECOUNT, 0) << "neither move does anything";
}

struct OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCase {
  int lines;
  bool shown;
  friend void PrintTo(const OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCase& c, std::ostream* os) {
    *os << "lines " + std::to_string(c.lines);
  }
};

// 23 and 24 lie on either side of a full page. 400 and 1000 fill the window, so their load ends
// without meeting the end of the chapter.
const OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCase
    kOnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCases[] = {{10, false}, {23, false}, {24, true},
                                                                    {25, true},  {400, true}, {1000, true}};

class OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoading
    : public LineWindowTest,
      public ::testing::WithParamInterface<OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCase> {};

TEST_P(OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoading, Case) {
  const OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCase& c = GetParam();
  // load() is not used here because it turns off both the sound and FIRSTTIME, which this case
  // watches.
  testing::ReaderSession s;
  s.open_chapter(numbered_lines(c.lines));
  Reader& r = s.reader();
  r.MENUBAR();
  r.viewer.FIRSTTIME = true;
  r.GETFIRST();
  // Showing the page is what clears FIRSTTIME, so a chapter of 10 or 23 lines leaves it set.
  EXPECT_EQ(r.viewer.FIRSTTIME, !c.shown) << c.lines << " lines";
  EXPECT_EQ(r.window.LIMIT, c.lines < 400 ? c.lines : 30000) << c.lines << " lines";
  // The rising cue marks the first page; nothing else sounds while loading.
  EXPECT_EQ(s.platform().tones().size(), c.shown ? 60u : 0u) << c.lines << " lines";
  EXPECT_EQ(s.trimmed_row(1), c.shown ? "line 1" : "") << c.lines << " lines";
  EXPECT_EQ(s.trimmed_row(24), c.shown ? "line 24" : "") << c.lines << " lines";
  EXPECT_EQ(s.row(25), kStatusHints) << c.lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(LineWindowTest, OnlyTheTwentyFourthLineShowsTheFirstPageWhileLoading,
                         ::testing::ValuesIn(kOnlyTheTwentyFourthLineShowsTheFirstPageWhileLoadingCases),
                         [](const auto& param_info) {
                           // gtest rejects spaces in a parameter name, so the label goes through
                           // case_name first.
                           return testkit::case_name("lines " + std::to_string(param_info.param.lines));
                         });

TEST_F(LineWindowTest, FirstPageAppearsWhileTheWindowIsStillLoading) {
  for (bool sound : {true, false}) {
    testing::ShownChapter c(numbered_lines(1000));
    c.reader.sound().MUSICON = sound;
    c.reader.MENUBAR();
    c.reader.viewer.FIRSTTIME = true;
    c.reader.GETFIRST();
    // A screen was shown with the first page under the blinking notice.
    const console::ScreenModel* first_page = nullptr;
    for (const console::ScreenModel& s : c.platform.history)
      if (s.row_text(1).starts_with("line 1 ")) first_page = &s;
    ASSERT_NE(first_page, nullptr) << "sound " << sound << ": the first page was never shown while loading";
    for (int r = 1; r <= 24; ++r)
      EXPECT_TRUE(first_page->row_text(r).starts_with(line(r) + " ")) << "row " << r << ", sound " << sound;
    EXPECT_EQ(first_page->row_text(25), kLoading) << "sound " << sound;
    EXPECT_EQ(first_page->cell(30, 25).attr, 0x9F) << "blinking white on blue, sound " << sound;
    EXPECT_EQ(first_page->cell(1, 1).attr, 0x70) << "sound " << sound;
    // Loading ends with the key hints in their colours; the page stays.
    EXPECT_EQ(c.reader.con().screen().row_text(25), kStatusHints);
    EXPECT_EQ(c.reader.con().screen().cell(1, 25).attr, 0x1F);
    EXPECT_TRUE(c.reader.con().screen().row_text(24).starts_with("line 24 "));
  }
}

struct DosomethingDrawsThePageEndingAtDcCase {
  int lines, dc, first, last;
  friend void PrintTo(const DosomethingDrawsThePageEndingAtDcCase& c, std::ostream* os) {
    *os << "lines " + std::to_string(c.lines) + " DC " + std::to_string(c.dc);
  }
};

// The first line is DC - 23, or 1 when fewer lines come before: DC 100 gives 77 to 100, DC 10
// gives 1 to 10. With 30 lines, DC 50 first becomes 30, and the page starts at 7.
const DosomethingDrawsThePageEndingAtDcCase kDosomethingDrawsThePageEndingAtDcCases[] = {
    {400, 10, 1, 10}, {400, 24, 1, 24},     {400, 100, 77, 100},
    {400, 1, 1, 1},   {400, 400, 377, 400}, {30, 50, 7, 30},  // pulled back to the last line
    {5, 24, 1, 5},
};

class DosomethingDrawsThePageEndingAtDc : public LineWindowTest,
                                          public ::testing::WithParamInterface<DosomethingDrawsThePageEndingAtDcCase> {
};

TEST_P(DosomethingDrawsThePageEndingAtDc, Case) {
  const DosomethingDrawsThePageEndingAtDcCase& c = GetParam();
  testing::ReaderSession s;
  load(s, numbered_lines(c.lines));
  Reader& r = s.reader();
  r.window.DC = c.dc;
  r.DOSOMETHING();
  std::vector<std::string> rows;
  for (int i = 1; i <= 24; ++i) rows.push_back(s.trimmed_row(i));
  EXPECT_EQ(rows, page_of(c.first, c.last)) << c.lines << " lines, DC " << c.dc;
  // DC changes only when it lies past the last line: 50 becomes 30 in a chapter of 30 lines, while
  // 100 of 400 stays.
  EXPECT_EQ(r.window.DC, c.last) << c.lines << " lines, DC " << c.dc;
  // Column 80 lies right of these short lines, so the blank part of a row must have the page
  // colours too.
  EXPECT_EQ(s.attr(80, 12), 0x70) << "page colours, DC " << c.dc;
  EXPECT_EQ(s.row(25), kStatusHints) << "the status line is not touched, DC " << c.dc;
}

INSTANTIATE_TEST_SUITE_P(LineWindowTest, DosomethingDrawsThePageEndingAtDc,
                         ::testing::ValuesIn(kDosomethingDrawsThePageEndingAtDcCases), [](const auto& param_info) {
                           // Five cases have 400 lines, so DC has to be part of the name: gtest
                           // needs each name in a suite to be unique.
                           return testkit::case_name("lines " + std::to_string(param_info.param.lines) + " DC " +
                                                     std::to_string(param_info.param.dc));
                         });

TEST_F(LineWindowTest, AnEightyCharacterLineScrollsThePage) {
  const std::string wide(80, 'x');
  // Line 5 of 30 is 80 characters wide: it fills its row, its line end adds
  // an empty row, and the page scrolls up one row.
  std::string text;
  for (int n = 1; n <= 30; ++n) text += (n == 5 ? wide : line(n)) + "\n";
  Reader& r = loaded(text);
  r.window.DC = 24;
  r.DOSOMETHING();
  std::vector<std::string> expected = {line(2), line(3), line(4), wide, ""};
  for (int n = 6; n <= 24; ++n) expected.push_back(line(n));
  EXPECT_EQ(page(), expected);

  // As the page's last line it alone scrolls the window up one row.
  std::string last_wide;
  for (int n = 1; n <= 30; ++n) last_wide += (n == 24 ? wide : line(n)) + "\n";
  testing::ReaderSession s;
  load(s, last_wide);
  s.reader().window.DC = 24;
  s.reader().DOSOMETHING();
  std::vector<std::string> rows;
  for (int i = 1; i <= 24; ++i) rows.push_back(s.trimmed_row(i));
  expected.clear();
  for (int n = 2; n <= 23; ++n) expected.push_back(line(n));
  expected.push_back(wide);
  expected.push_back("");
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(s.row(25), kStatusHints);
  EXPECT_EQ(row(25), kStatusHints) << "the status line stays put";
}

TEST_F(LineWindowTest, StatusLineMessagesAndTheirColours) {
  Reader& r = loaded(numbered_lines(30));
  r.window.DC = 24;
  r.DOSOMETHING();
  r.WAIT();
  EXPECT_EQ(row(25), kLoading);
  // Column 23 holds the first letter of the notice; 1 and 80 are the ends of its padding, so the
  // whole row must blink.
  for (int column : {1, 23, 80}) EXPECT_EQ(attr(column, 25), 0x9F) << "column " << column;
  EXPECT_EQ(r.con().TEXTATTR(), 0x70) << "back in page colours";
  // The high byte is the bottom row and the low byte the right column, both counted from 0: row
  // 24, column 80. Row 25 stays outside, so a scrolling page cannot move the status line.
  EXPECT_EQ(r.con().WINDMAX(), (23 << 8) | 79) << "back in the page window";
  EXPECT_EQ(trimmed_row(24), "line 24") << "the page stays";

  r.MENUBAR();
  EXPECT_EQ(row(25), kStatusHints);
  for (int column : {1, 6, 80}) EXPECT_EQ(attr(column, 25), 0x1F) << "column " << column;
  EXPECT_EQ(r.con().TEXTATTR(), 0x70);
  EXPECT_EQ(r.con().WINDMAX(), (23 << 8) | 79);

  // Status colours out of range wrap before they are used.
  struct Case {
    int winback, wintext, expect_back, expect_text;
  } cases[] = {{16, 15, 0, 15}, {-1, 15, 15, 15}, {1, 16, 1, 0}, {1, -1, 1, 15}};
  for (const Case& c : cases) {
    r.kit().WINBACK = static_cast<std::int16_t>(c.winback);
    r.kit().WINTEXT = static_cast<std::int16_t>(c.wintext);
    r.MENUBAR();
    // The wrapped value must be stored back in the settings, not just used for this one drawing.
    EXPECT_EQ(r.kit().WINBACK, c.expect_back) << c.winback << "/" << c.wintext;
    EXPECT_EQ(r.kit().WINTEXT, c.expect_text) << c.winback << "/" << c.wintext;
    // The background has three bits in the attribute, hence the mask: back 15 with text 15 gives
    // 0x7F, without the blink bit. Back 16 wraps to 0 and gives 0x0F.
    EXPECT_EQ(attr(1, 25), ((c.expect_back & 7) << 4) | c.expect_text) << c.winback << "/" << c.wintext;
  }
}

TEST_F(LineWindowTest, ALongChapterKeepsTheInvariantBothWays) {
  // More lines than a 16-bit counter holds.
  constexpr int kLines = 40000;
  Reader& r = loaded(numbered_lines(kLines, "\r\n"));
  int moves = 0;
  while (r.window.MORE) {
    forward(r);
    ++moves;
    ASSERT_TRUE(holds_invariant(r)) << "after forward move " << moves;
    ASSERT_EQ(r.window.DC, 76);
  }
  EXPECT_EQ(moves, 133);
  EXPECT_EQ(r.window.FILECOUNT, 40300);
  EXPECT_EQ(r.window.LIMIT, 100);
  EXPECT_EQ(r.window.THING[100].view(), line(kLines));

  int back_moves = 0;
  while (r.window.LESS) {
    back(r);
    ++back_moves;
    ASSERT_TRUE(holds_invariant(r)) << "after backward move " << back_moves;
    ASSERT_EQ(r.window.DC, 324) << "each move goes back 300 lines";
    ASSERT_EQ(r.window.LIMIT, 30000);
    ASSERT_TRUE(r.window.MORE);
  }
  EXPECT_EQ(back_moves, 133);
  EXPECT_EQ(r.window.FILECOUNT, 400);
  EXPECT_EQ(r.window.THING[1].view(), "line 1");

  // And forward again from the start, reading on after slot 400.
  forward(r);
  EXPECT_EQ(r.window.THING[101].view(), "line 401");
  EXPECT_TRUE(holds_invariant(r));
}

using testing::WindowState;

WindowState state_of(Reader& r) { return testing::window_state_of(r); }

TEST(GoToEndTest, EndsExactlyWhereTheLineByLineLoopEnds) {
  // Moves made before the End key is tried, and the DC it then starts from. Both sessions go
  // through the same ones.
  struct Start {
    int forward, back, dc;
  };
  // DC 375 is the last value before a move is due, and 390 is already past it. The starts with
  // moves back leave the end, if it was met, to be found again.
  const Start starts[] = {{0, 0, 24},  {0, 0, 200}, {0, 0, 375}, {0, 0, 390}, {1, 0, 24},
                          {1, 0, 375}, {2, 1, 100}, {3, 0, 76},  {4, 2, 300}};
  // 400, 700 and 1000 end exactly where a window fills, so the end shows only on the move after;
  // 399, 401, 699 and 701 lie one line to either side. 40001 does not fit a signed 16-bit counter.
  const int lengths[] = {0, 24, 399, 400, 401, 699, 700, 701, 1000, 1234, 3001, 40001};
  for (const char* end : {"\n", "\r\n"}) {
    for (int lines : lengths) {
      for (bool last_line_ended : {true, false}) {
        std::string text = numbered_lines(lines, end);
        // Removes one or two characters, depending on the line end. An empty text has none to
        // remove, and the subtraction would wrap round to a huge size.
        if (!last_line_ended && lines > 0) text.resize(text.size() - std::string_view(end).size());
        for (const Start& start : starts) {
          const std::string label = std::to_string(lines) + " lines" + (last_line_ended ? "" : " (last unended)") +
                                    (end[0] == '\r' ? " CR LF" : " LF") + ", " + std::to_string(start.forward) +
                                    " forward " + std::to_string(start.back) + " back, DC " + std::to_string(start.dc);
          testing::ReaderSession literal_session, fast_session;
          Reader* readers[2] = {&literal_session.reader(), &fast_session.reader()};
          load(literal_session, text);
          load(fast_session, text);
          for (Reader* r : readers) {
            for (int i = 0; i < start.forward; ++i) forward(*r);
            for (int i = 0; i < start.back; ++i) back(*r);
            r->window.DC = start.dc;
          }
          Reader& literal = *readers[0];
          Reader& fast = *readers[1];
          while (literal.window.DC < literal.window.LIMIT) {
            ++literal.window.DC;
            if (literal.window.DC > LineWindow::kForwardAt) literal.GETMORE();
          }
          fast.go_to_end();
          const WindowState want = state_of(literal), got = state_of(fast);
          ASSERT_EQ(got, want) << label << "\n got:  " << describe(got) << "\n want: " << describe(want);
          // The next moves read the same lines on both.
          for (int step = 0; step < 3; ++step) {
            // A file left standing at the wrong place need not show in the window until something
            // is read again, so equal states after the End key are not enough.
            for (Reader* r : readers) back(*r);
            ASSERT_EQ(state_of(fast), state_of(literal)) << label << ", backward move " << step + 1;
          }
          for (Reader* r : readers) forward(*r);
          ASSERT_EQ(state_of(fast), state_of(literal)) << label << ", forward move after";
        }
      }
    }
  }
}

}  // namespace
}  // namespace reader
