// The screen at other terminal sizes than 80 x 25: the viewer's page as tall
// as the terminal with the 80-column text centred, the page steps and the
// last page that follow from its height, the other screens as their 80 x 25
// composition centred (one spare row left out at 80 x 24), a resize keeping
// the page's top line, and the classic 80 x 25 screen in any terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/window_check.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::PcKey;
using console::TerminalSize;
using console::keys::Down;
using console::keys::End;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::F1;
using console::keys::Home;
using console::keys::PgDn;
using console::keys::PgUp;
using console::keys::Up;
using testing::key;
using testing::kStatusHints;
using testing::line;
using testing::numbered_lines;
using testing::trimmed;

constexpr int kChapterLines = 2000;

// The first column of the 80-column text on a terminal `columns` wide.
int text_left(int columns) { return (columns - 80) / 2 + 1; }

// The 80 columns of the text on a shown row.
std::string text_of(const console::ScreenModel& shown, int row) {
  return shown.row_text(row).substr(static_cast<std::size_t>(text_left(shown.columns()) - 1), 80);
}

// The chapter line a shown row holds, or -1.
std::int64_t line_on(const console::ScreenModel& shown, int row) {
  const std::string text = trimmed(text_of(shown, row));
  if (!text.starts_with("line ")) return -1;
  return std::stoll(text.substr(5));
}

// The viewer over `text` on a terminal of `size`, the keys pressed as it
// waits; the screen shown at every key wait is kept, and every wait is
// checked for a page of consecutive lines and a window holding the lines its
// counters say.
class Viewer {
 public:
  Viewer(TerminalSize size, std::string_view text, ScreenSize screen_size = ScreenSize::kFitTerminal) {
    session.use_terminal(size, screen_size);
    session.open_chapter(text);
    session.reader().sound().MUSICON = false;
    session.platform().on_key_wait = [this](const console::ScreenModel& s) {
      check();
      waits.push_back(s);
      record_place();
    };
  }
  void run(const std::vector<PcKey>& keys) {
    for (PcKey k : keys) session.press(k);
    session.run_step([](Reader& r) { r.FIRSTINFO(); });
  }
  void check() {
    Reader& r = session.reader();
    if (!problem.empty() || r.con().rows() - 1 != r.window.page()) return;
    problem = testing::window_content_problem(r, chapter_lines, "line ");
    if (problem.empty()) problem = testing::page_problem(r.con().screen(), "line ");
  }
  const console::ScreenModel& shown() { return session.platform().shown(); }
  // Keeps the line on the page's top row and the window's base.
  void record_place() {
    Reader& r = session.reader();
    tops.push_back(line_on(r.con().screen(), 1));
    bases.push_back(std::max<std::int64_t>(0, r.window.base()));
  }
  const LineWindow& window() { return session.reader().window; }

  testing::ReaderSession session;
  int chapter_lines = kChapterLines;        // the lines of `text`, for the window's check
  std::string problem;                      // the first key wait whose page or window was wrong
  std::vector<console::ScreenModel> waits;  // the screen shown at each key wait
  std::vector<std::int64_t> tops;           // the line on the page's top row at each key wait
  std::vector<std::int64_t> bases;          // the chapter lines before the window's slot 1 at each key wait
};

struct SizeCase {
  const char* what;
  TerminalSize size;
};

class AtTerminalSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AtTerminalSize, ThePageFillsTheTerminalAboveTheStatusLine) {
  const TerminalSize size = GetParam().size;
  const int page = size.rows - 1;
  Viewer v(size, numbered_lines(kChapterLines));
  v.run({});
  const console::ScreenModel& shown = v.shown();
  ASSERT_EQ(shown.columns(), size.columns);
  ASSERT_EQ(shown.rows(), size.rows);
  for (int row = 1; row <= page; ++row) ASSERT_EQ(line_on(shown, row), row) << "row " << row;
  EXPECT_EQ(text_of(shown, size.rows), kStatusHints) << "the status line on the last row";
  EXPECT_EQ(v.window().page(), page);
  // The page colours (black on light grey) and the status colours (white on
  // blue) reach across the whole width.
  for (int column : {1, size.columns}) {
    EXPECT_EQ(shown.cell(column, 1).attr, 0x70) << "page row, column " << column;
    EXPECT_EQ(shown.cell(column, size.rows).attr, 0x1F) << "status row, column " << column;
  }
  EXPECT_EQ(v.problem, "");
}

TEST_P(AtTerminalSize, PageKeysStepAPageLessOneAndEndShowsTheLastPage) {
  const TerminalSize size = GetParam().size;
  const int page = size.rows - 1;
  const int step = page - 1;
  struct {
    const char* what;
    std::vector<PcKey> keys;
    std::int64_t top;  // the line on the top row afterwards
  } kWalks[] = {
      {"PgDn", {PgDn}, 1 + step},
      {"PgDn x3", {PgDn, PgDn, PgDn}, 1 + 3 * step},
      {"PgDn x2, PgUp", {PgDn, PgDn, PgUp}, 1 + step},
      {"PgDn, PgUp x2", {PgDn, PgUp, PgUp}, 1},
      {"Down x2, Up", {Down, Down, Up}, 2},
      {"End", {End}, kChapterLines - page + 1},
      {"End, PgUp", {End, PgUp}, kChapterLines - page + 1 - step},
      {"End, Home", {End, Home}, 1},
  };
  for (const auto& walk : kWalks) {
    Viewer v(size, numbered_lines(kChapterLines));
    v.run(walk.keys);
    EXPECT_EQ(line_on(v.shown(), 1), walk.top) << walk.what;
    EXPECT_EQ(v.problem, "") << walk.what;
  }
}

TEST_P(AtTerminalSize, ReadingThroughALongChapterShowsEveryLineOnce) {
  const TerminalSize size = GetParam().size;
  const auto pages = static_cast<std::size_t>(kChapterLines / (size.rows - 2) + 2);
  std::vector<PcKey> keys(pages, PgDn);
  keys.insert(keys.end(), pages, PgUp);
  for (int i = 0; i < 400; ++i) keys.push_back(i % 3 == 0 ? Up : Down);
  Viewer v(size, numbered_lines(kChapterLines));
  v.run(keys);
  EXPECT_EQ(v.problem, "");
  EXPECT_TRUE(v.session.script_ran_out());
}

TEST_P(AtTerminalSize, SearchShowsTenLinesAboveTheMatchAndFillsThePage) {
  const TerminalSize size = GetParam().size;
  Viewer v(size, numbered_lines(kChapterLines));
  const std::string phrase = "line 500";
  std::vector<PcKey> keys = {key('S')};
  for (char c : phrase) keys.push_back(key(c));
  keys.push_back(Enter);
  keys.push_back(Esc);
  v.run(keys);
  // Waits: the first page, each character of the phrase, Enter, the match.
  ASSERT_EQ(v.waits.size(), phrase.size() + 3);
  const console::ScreenModel* prompt = &v.waits[1];
  const console::ScreenModel* match = &v.waits.back();
  ASSERT_NE(match->row_text(size.rows).find("continue search"), std::string::npos);
  for (int row = 1; row < size.rows; ++row) EXPECT_EQ(line_on(*match, row), 489 + row) << "row " << row;
  EXPECT_EQ(match->cell(text_left(size.columns), 11).attr, 0x0F) << "the match reversed on row 11";
  // The prompt box keeps its place in the 80 x 25 composition, centred.
  const int box_top = 5 + std::max(0, (size.rows - 25) / 2);
  EXPECT_EQ(static_cast<std::uint8_t>(prompt->cell(text_left(size.columns) + 9, box_top).ch), 0xC9)
      << "the box's top-left corner";
  EXPECT_NE(trimmed(text_of(*prompt, box_top + 1)).find("What are you looking for?"), std::string::npos);
}

TEST_P(AtTerminalSize, ThePrintPromptKeepsItsPlaceInTheCentredComposition) {
  const TerminalSize size = GetParam().size;
  Viewer v(size, numbered_lines(kChapterLines));
  v.run({key('P'), key('n')});
  ASSERT_EQ(v.waits.size(), 2u);
  const console::ScreenModel& prompt = v.waits[1];
  const int box_top = 5 + std::max(0, (size.rows - 25) / 2);
  EXPECT_EQ(static_cast<std::uint8_t>(prompt.cell(text_left(size.columns) + 9, box_top).ch), 0xC9);
  EXPECT_NE(text_of(prompt, box_top + 2).find("Do you want a paper copy?"), std::string::npos);
  EXPECT_EQ(line_on(v.shown(), 1), 1) << "declined: the page again";
}

TEST_P(AtTerminalSize, AutoscrollRunsAcrossTheWindowsMoves) {
  const TerminalSize size = GetParam().size;
  Viewer v(size, numbered_lines(kChapterLines));
  // Speed 9 scrolls a line every 20 ms: 500 lines before the key at 10 s.
  v.session.press(key('9'));
  v.session.press_at(key('x'), 10000);
  v.run({Down});
  EXPECT_EQ(line_on(v.shown(), 1), 1 + 500 + 1) << "500 lines scrolled, then Down";
  EXPECT_GT(v.window().FILECOUNT, v.window().slots()) << "the window moved on";
  EXPECT_EQ(v.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtTerminalSize,
                         ::testing::Values(SizeCase{"80 x 24", {80, 24}}, SizeCase{"100 x 40", {100, 40}},
                                           SizeCase{"200 x 60", {200, 60}}, SizeCase{"80 x 25", {80, 25}}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// PgDn `pages` times and then PgUp: away from the 80 x 25 page every PgUp
// moves the top line up a page less one line until the chapter's first line,
// whatever the window's moves, so `pages` PgUp come back to line 1. The page
// of the 80 x 25 screen keeps its classic rule: a PgUp near the window's top
// goes only as far as the window's first page, a short step where the walk
// crossed a window move.
struct PageUpCase {
  const char* what;
  TerminalSize size;
  int pages;                 // PgDn presses, then as many PgUp and some more
  bool window_moves;         // the walk down moves the window forward
  bool classic;              // the 80 x 25 page and its rule
  ScreenSize screen_size = ScreenSize::kFitTerminal;
};

class PageUp : public ::testing::TestWithParam<PageUpCase> {};

// Checks each PgUp of a walk from key wait `from` on, tops[i] the top line
// before key i and tops.back() the one after the last: a page less one line
// up, never above line 1, and with the classic rule never above the window's
// first page either (line base + 1). Returns the steps cut short, or -1 at
// the first wrong step.
int check_page_ups(const std::vector<std::int64_t>& tops, const std::vector<std::int64_t>& bases, std::size_t from,
                   int step, bool classic) {
  int short_steps = 0;
  for (std::size_t i = from; i + 1 < tops.size(); ++i) {
    const std::int64_t before = tops[i], after = tops[i + 1];
    const std::int64_t full = std::max<std::int64_t>(1, before - step);
    const std::int64_t want = classic ? std::max(full, bases[i] + 1) : full;
    if (after != want) {
      ADD_FAILURE() << "PgUp " << i - from + 1 << " from line " << before << ": line " << after << ", not " << want;
      return -1;
    }
    if (after != full) ++short_steps;
  }
  return short_steps;
}

TEST_P(PageUp, StepsAPageLessOneLineUpToTheChaptersFirstLine) {
  const PageUpCase& c = GetParam();
  constexpr int kLines = 3000;
  const std::size_t pages = static_cast<std::size_t>(c.pages);
  std::vector<PcKey> keys(pages, PgDn);
  // The classic rule's short steps, about one for each window move, take
  // the PgUp presses after the first `pages`.
  keys.insert(keys.end(), pages + 3 + pages / 8, PgUp);
  Viewer v(c.size, numbered_lines(kLines), c.screen_size);
  v.chapter_lines = kLines;
  v.run(keys);
  // A key wait before each key; then the place after the last.
  ASSERT_EQ(v.tops.size(), keys.size());
  ASSERT_TRUE(v.session.script_ran_out());
  v.record_place();
  const std::vector<std::int64_t>& tops = v.tops;
  EXPECT_EQ(v.problem, "");
  const int page = v.window().page();
  const int step = page - 1;
  ASSERT_EQ(page == LineWindow::kPage, c.classic);
  for (std::size_t i = 0; i <= pages; ++i) ASSERT_EQ(tops[i], 1 + static_cast<std::int64_t>(i) * step) << "PgDn " << i;
  EXPECT_EQ(*std::max_element(v.bases.begin(), v.bases.end()) > 0, c.window_moves) << "the window's forward moves";
  const int short_steps = check_page_ups(tops, v.bases, pages, step, c.classic);
  ASSERT_GE(short_steps, 0);
  EXPECT_EQ(short_steps > 0, c.classic && c.window_moves) << "steps cut short at the window's first page";
  if (!c.classic) {
    EXPECT_EQ(tops[2 * pages], 1) << "as many PgUp as PgDn come back to line 1";
  }
  EXPECT_EQ(tops.back(), 1);
  EXPECT_EQ(v.bases.back(), 0) << "the window back at the chapter's start";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PageUp,
    ::testing::Values(PageUpCase{"200 x 60, 12 pages", {200, 60}, 12, true, false},
                      PageUpCase{"200 x 60, 40 pages", {200, 60}, 40, true, false},
                      PageUpCase{"120 x 40, 12 pages", {120, 40}, 12, true, false},
                      PageUpCase{"120 x 40, 60 pages", {120, 40}, 60, true, false},
                      PageUpCase{"80 x 24, 12 pages", {80, 24}, 12, false, false},
                      PageUpCase{"80 x 24, 40 pages", {80, 24}, 40, true, false},
                      PageUpCase{"80 x 26, 40 pages", {80, 26}, 40, true, false},
                      PageUpCase{"100 x 40, 30 pages", {100, 40}, 30, true, false},
                      PageUpCase{"80 x 50, 30 pages", {80, 50}, 30, true, false},
                      PageUpCase{"200 x 100, 25 pages", {200, 100}, 25, true, false},
                      PageUpCase{"80 x 25, 12 pages", {80, 25}, 12, false, true},
                      PageUpCase{"80 x 25, 16 pages", {80, 25}, 16, true, true},
                      PageUpCase{"80 x 25, 60 pages", {80, 25}, 60, true, true},
                      PageUpCase{"classic screen on 200 x 60, 40 pages", {200, 60}, 40, true, true,
                                 ScreenSize::kClassic}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

struct PageUpFromEndCase {
  const char* what;
  TerminalSize size;
  bool classic;  // the 80 x 25 page and its rule
  ScreenSize screen_size = ScreenSize::kFitTerminal;
};

class PageUpFromTheEnd : public ::testing::TestWithParam<PageUpFromEndCase> {};

// From the last page, loaded by End's count to the chapter's end rather
// than by forward moves, PgUp goes back over every window to line 1: a full
// step each time away from the 80 x 25 page, the classic rule's short step
// at each window's top at it.
TEST_P(PageUpFromTheEnd, StepsBackOverEveryWindowToTheFirstLine) {
  const PageUpFromEndCase& c = GetParam();
  constexpr int kLines = 3000;
  std::vector<PcKey> keys = {End};
  // Enough for the full steps, and the classic rule's one short step for
  // each window move on top.
  keys.insert(keys.end(), kLines / 20 + kLines / 300 + 3, PgUp);
  Viewer v(c.size, numbered_lines(kLines), c.screen_size);
  v.chapter_lines = kLines;
  v.run(keys);
  ASSERT_EQ(v.tops.size(), keys.size());
  ASSERT_TRUE(v.session.script_ran_out());
  v.record_place();
  EXPECT_EQ(v.problem, "");
  const int page = v.window().page();
  const int step = page - 1;
  ASSERT_EQ(page == LineWindow::kPage, c.classic);
  ASSERT_EQ(v.tops[1], kLines - page + 1) << "End shows the last page";
  const int short_steps = check_page_ups(v.tops, v.bases, 1, step, c.classic);
  ASSERT_GE(short_steps, 0);
  EXPECT_EQ(short_steps > 0, c.classic) << "steps cut short at a window's first page";
  if (!c.classic) {
    const auto presses = static_cast<std::size_t>((kLines - page + step - 1) / step);
    EXPECT_EQ(v.tops[1 + presses], 1) << "line 1 after " << presses << " PgUp";
    EXPECT_GT(v.tops[presses], 1);
  }
  EXPECT_EQ(v.tops.back(), 1);
  EXPECT_EQ(v.bases.back(), 0) << "the window back at the chapter's start";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageUpFromTheEnd,
                         ::testing::Values(PageUpFromEndCase{"200 x 60", {200, 60}, false},
                                           PageUpFromEndCase{"120 x 40", {120, 40}, false},
                                           PageUpFromEndCase{"80 x 24", {80, 24}, false},
                                           PageUpFromEndCase{"80 x 50", {80, 50}, false},
                                           PageUpFromEndCase{"200 x 100", {200, 100}, false},
                                           PageUpFromEndCase{"80 x 25", {80, 25}, true},
                                           PageUpFromEndCase{"classic screen on 200 x 60", {200, 60}, true,
                                                             ScreenSize::kClassic}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// The shown rows as text, first..last, each the 80 columns of the text.
std::vector<std::string> text_rows(const console::ScreenModel& shown, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) rows.push_back(text_of(shown, row));
  return rows;
}

// The screen shown at the first key wait that `pick` accepts, running the
// whole program on a terminal of `size`.
class Program {
 public:
  explicit Program(TerminalSize size, int chapters = 3) {
    std::vector<std::pair<std::string, std::string>> book;
    for (int i = 1; i <= chapters; ++i) book.push_back({"Chapter " + std::to_string(i), numbered_lines(50)});
    session.make_book(book);
    session.use_terminal(size);
  }
  std::vector<console::ScreenModel> run(const std::vector<PcKey>& keys) {
    session.record_key_waits();
    for (PcKey k : keys) session.press(k);
    session.run();
    return session.key_waits();
  }
  testing::ReaderSession session;
};

struct CompositionCase {
  const char* what;
  int chapters;
  std::vector<PcKey> keys;  // the screen is the one shown at the last key wait
  int spare_row;            // the 80 x 25 row left out at 80 x 24
};

class Composition : public ::testing::TestWithParam<CompositionCase> {};

// At 80 x 24 the screen is the 80 x 25 one without its spare row; on a larger
// terminal it is the 80 x 25 screen centred.
TEST_P(Composition, IsThe80x25ScreenCentredOrWithoutItsSpareRow) {
  const CompositionCase& c = GetParam();
  std::vector<PcKey> keys = c.keys;
  keys.push_back(key('x'));
  const console::ScreenModel classic = Program({80, 25}, c.chapters).run(keys).at(c.keys.size());
  const console::ScreenModel small = Program({80, 24}, c.chapters).run(keys).at(c.keys.size());
  const console::ScreenModel large = Program({200, 60}, c.chapters).run(keys).at(c.keys.size());
  ASSERT_EQ(small.rows(), 24);
  EXPECT_EQ(trimmed(classic.row_text(c.spare_row)), "") << "the spare row is blank";
  std::vector<std::string> want = text_rows(classic, 1, 25);
  want.erase(want.begin() + (c.spare_row - 1));
  EXPECT_EQ(text_rows(small, 1, 24), want);
  const int top = (60 - 25) / 2;
  EXPECT_EQ(text_rows(large, top + 1, top + 25), text_rows(classic, 1, 25));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(large.cell(60 + column, top + row), classic.cell(column, row)) << column << ", " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Composition,
    ::testing::Values(CompositionCase{"menu of three chapters", 3, {}, 1},
                      CompositionCase{"menu of twenty chapters", 20, {}, 1},
                      CompositionCase{"help page", 3, {Enter, F1}, 25}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST(MissingChapter, ItsMessageLeavesOutTheLastRowAt80x24) {
  Program p({80, 24});
  p.session.write_file("chap1.txt", "");
  std::filesystem::remove(p.session.book_path() / "chap1.txt");
  const std::vector<console::ScreenModel> waits = p.run({Enter, key('x')});
  const console::ScreenModel& shown = waits.at(1);
  EXPECT_EQ(trimmed(shown.row_text(1)), "CANNOT READ FILE: chap1.txt");
  EXPECT_EQ(trimmed(shown.row_text(4)), "Press any key to return to menu.");
}

TEST(TwentyChapterMenu, IsWholeAt80x24) {
  const console::ScreenModel menu = Program({80, 24}, 20).run({Esc}).at(0);
  std::string entries;
  for (int row = 1; row <= 24; ++row) entries += menu.row_text(row) + "\n";
  for (int i = 1; i <= 20; ++i)
    EXPECT_NE(entries.find("Chapter " + std::to_string(i) + " "), std::string::npos) << "chapter " << i;
  EXPECT_NE(entries.find(" QUIT "), std::string::npos);
  EXPECT_EQ(static_cast<std::uint8_t>(menu.cell(60, 24).ch), 0xDB) << "the menu's shadow on the last row";
}

// Reading at 80 x 25, resizing to `sizes` in turn and reading on: each resize
// keeps the page's top line, and back at 80 x 25 the screen is the one the
// same place shows at 80 x 25.
TEST(Resize, KeepsTheTopLineAndComesBackToThe80x25Screen) {
  struct Step {
    std::vector<PcKey> keys;
    TerminalSize size;
  } kSteps[] = {
      {{PgDn, PgDn, Down}, {200, 60}}, {{PgDn}, {80, 24}},  {{Down, Down}, {100, 40}},
      {{}, {80, 25}},                  {{End}, {200, 60}}, {{PgUp, PgUp}, {80, 25}},
      {{Home, PgDn}, {100, 40}},       {{}, {80, 25}},
  };
  Viewer v({80, 25}, numbered_lines(kChapterLines));
  std::vector<std::size_t> resize_at;  // the key wait after each resize
  std::size_t waits = 0;
  for (const Step& step : kSteps) {
    for (PcKey k : step.keys) v.session.press(k);
    waits += step.keys.size();
    v.session.resize_to(step.size);
    resize_at.push_back(++waits);
  }
  v.run({key('x')});
  const std::vector<console::ScreenModel>& screens = v.waits;
  ASSERT_EQ(screens.size(), waits + 1);
  EXPECT_EQ(v.problem, "");
  for (std::size_t i = 0; i < resize_at.size(); ++i) {
    const console::ScreenModel& before = screens[resize_at[i] - 1];
    const console::ScreenModel& after = screens[resize_at[i]];
    EXPECT_EQ(after.rows(), kSteps[i].size.rows) << "resize " << i + 1;
    // The last page may be taller after the resize: its top then moves up.
    const std::int64_t top = line_on(before, 1);
    const int page = kSteps[i].size.rows - 1;
    EXPECT_EQ(line_on(after, 1), std::min<std::int64_t>(top, kChapterLines - page + 1)) << "resize " << i + 1;
  }
  // Back at 80 x 25: the screen a fresh reader shows with the same top line.
  for (std::size_t i = 0; i < resize_at.size(); ++i) {
    if (kSteps[i].size != TerminalSize{80, 25}) continue;
    const console::ScreenModel& after = screens[resize_at[i]];
    const std::int64_t top = line_on(after, 1);
    Viewer fresh({80, 25}, numbered_lines(kChapterLines));
    std::vector<PcKey> down(static_cast<std::size_t>(top - 1), Down);
    fresh.run(down);
    EXPECT_EQ(text_rows(fresh.shown(), 1, 25), text_rows(after, 1, 25)) << "resize " << i + 1;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(fresh.shown().row_attrs(row), after.row_attrs(row)) << row;
  }
}

// A resize while the search prompt shows: the search goes on as typed, and
// the page is made for the new size when the viewer next waits.
TEST(Resize, DuringTheSearchPromptTakesEffectBackOnThePage) {
  Viewer v({200, 60}, numbered_lines(kChapterLines));
  v.session.press(key('S'));
  v.session.resize_to({80, 24});
  for (char c : std::string("line 700")) v.session.press(key(c));
  v.session.press(Enter);
  v.session.press(Esc);  // cancels at the match
  v.run({key('x')});
  const Reader& r = v.session.reader();
  EXPECT_EQ(r.window.page(), 23);
  EXPECT_EQ(v.shown().rows(), 24);
  EXPECT_EQ(line_on(v.shown(), 1), 690) << "the match screen's top line, ten above the match";
  EXPECT_EQ(v.problem, "");
}

TEST(Classic, KeepsThe80x25ScreenOnALargeTerminal) {
  Viewer v({200, 60}, numbered_lines(kChapterLines), ScreenSize::kClassic);
  v.run({PgDn});
  EXPECT_EQ(v.session.reader().con().rows(), 25);
  EXPECT_EQ(v.window().page(), 24);
  EXPECT_EQ(line_on(v.session.reader().con().screen(), 1), 24) << "PgDn moves 23 lines";
  EXPECT_EQ(v.problem, "");
}

TEST(Classic, KeepsThe80x25ScreenAt80x24) {
  Viewer v({80, 24}, numbered_lines(kChapterLines), ScreenSize::kClassic);
  v.run({PgDn});
  EXPECT_EQ(v.session.reader().con().rows(), 25);
  EXPECT_EQ(v.shown().rows(), 25) << "too tall for the terminal: shown as drawn, for the notice to cover";
}

}  // namespace
}  // namespace reader
