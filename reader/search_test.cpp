// Phrase search: the prompt, the case-blind scan through the line window,
// the match screens with their context and reversed line, the answers at each
// match, the end message and where the viewer lands afterwards.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

using console::PcKey;
using console::ScreenModel;
using console::keys::Backspace;
using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::PgDn;

constexpr char kMatchStatus[] = "        Press [Enter] to continue search. Press any other key to cancel.";
constexpr char kEndStatus[] =
    "     Nothing found.                               Press any key to continue.";
constexpr std::uint8_t kPage = 0x70;      // black on light grey
constexpr std::uint8_t kReversed = 0x0F;  // white on black
constexpr std::uint8_t kStatus = 0x1F;    // white on blue
constexpr std::uint8_t kBlinking = 0x9F;

using testing::kStatusHints;
using testing::rows_of;
using testing::trimmed;

// "line 1" ... "line n", CR LF ended, with some lines replaced.
std::string chapter_of(int n, const std::map<int, std::string>& replaced = {}) {
  return testing::numbered_lines({.last = n, .ends = {"\r\n"}, .replaced = replaced});
}

// The page rows a screen should show: lines first..last of such a chapter.
std::vector<std::string> page_rows(int first, int last, const std::map<int, std::string>& replaced = {}) {
  return testkit::numbered_rows({.first = first, .last = last, .replaced = replaced});
}

bool is_match_screen(const ScreenModel& s) { return trimmed(s.row_text(25)) == kMatchStatus; }
bool is_end_screen(const ScreenModel& s) { return trimmed(s.row_text(25)) == kEndStatus; }

class SearchTest : public testing::ReaderFixture {
 protected:
  // What stood when the program waited for an answer.
  struct Wait {
    ScreenModel screen;
    int DC;
    int HOLD;
    int STOP;
  };

  // A one-chapter book, opened as the menu opens it.
  void chapter(const std::string& text) {
    make_book({{"The Chapter", text}});
    start_in_chapter(1);
  }

  // Runs SEARCH on its own: the phrase is typed at the prompt and ended by
  // Enter, then the answers follow, each typed when the program asks.
  void search(std::string_view phrase, std::initializer_list<PcKey> answers) {
    type(phrase);
    press(Enter);
    press(answers);
    watch_waits();
    run_step([](Reader& r) {
      r.viewer.FIRSTTIME = false;
      r.SEARCH();
    });
    split_waits(phrase.size() + 1);
  }

  void watch_waits() {
    waits.clear();
    platform().on_key_wait = [this](const ScreenModel& s) {
      waits.push_back({s, reader().window.DC, reader().search.HOLD, reader().search.STOP});
    };
  }
  // The first `n` waits were the prompt's.
  void split_waits(std::size_t n) {
    ASSERT_GE(waits.size(), n);
    prompt_waits.assign(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(n));
    waits.erase(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(n));
  }
  int match_screens() const {
    int n = 0;
    for (const Wait& w : waits) n += is_match_screen(w.screen) ? 1 : 0;
    return n;
  }

  std::vector<Wait> prompt_waits;
  std::vector<Wait> waits;  // the answers' waits
};

// ---- Which text matches.

struct MatchCase {
  std::string line;
  std::string phrase;
  std::vector<int> holds;  // the columns of the matches, in the order shown
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.line << "\" / \"" << c.phrase << '"'; }

class SearchMatchTest : public SearchTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(SearchMatchTest, ShowsExactlyTheMatchesOfTheLine) {
  const MatchCase& c = GetParam();
  chapter(chapter_of(3, {{2, c.line}}));
  search(c.phrase, {Enter, Enter, Enter, Enter, Enter});
  std::vector<int> holds;
  for (const Wait& w : waits) {
    if (!is_match_screen(w.screen)) continue;
    EXPECT_EQ(w.DC, 2) << "line \"" << c.line << "\", phrase \"" << c.phrase << "\"";
    holds.push_back(w.HOLD);
  }
  EXPECT_EQ(holds, c.holds) << "line \"" << c.line << "\", phrase \"" << c.phrase << "\"";
  ASSERT_FALSE(waits.empty());
  EXPECT_TRUE(is_end_screen(waits.back().screen)) << "the scan ends with the end message";
}

INSTANTIATE_TEST_SUITE_P(
    CaseBlindForAToZOnly, SearchMatchTest,
    ::testing::Values(
        MatchCase{"The QUICK brown fox", "quick", {5}},          // lower case finds upper
        MatchCase{"the quick brown fox", "QUICK", {5}},          // upper case finds lower
        MatchCase{"the qUiCk brown fox", "QuIcK b", {5}},        // mixed, with a blank
        MatchCase{"caf\x82 CAF\x90", "caf\x82", {1}},            // e acute matches itself only
        MatchCase{"caf\x82 CAF\x90", "CAF\x90", {6}},            // E acute matches itself only
        MatchCase{"\x84pfel \x8E", "\x8E", {7}},                 // a umlaut is not A umlaut
        MatchCase{"[brackets] {braces}", "{", {12}},             // no folding outside a-z
        MatchCase{"at@sign `tick`", "`", {9, 14}},
        MatchCase{"ends with quick", "quick", {11}},             // the phrase ends at the line end
        MatchCase{"the quick", "quick brown", {}},               // runs past the line end
        MatchCase{"quick quick", "QUICK", {1, 7}},               // two in one line
        MatchCase{"aaaa", "aa", {1, 2, 3}},                      // overlapping ones too
        MatchCase{"line 2", "xline", {}},                        // first character not there
        MatchCase{"abc", "abcd", {}}));

TEST_F(SearchTest, APhraseIsNotFoundAcrossALineEnd) {
  chapter(chapter_of(5, {{2, "the quick"}, {3, "brown fox"}}));
  search("quick brown", {Enter});
  EXPECT_EQ(match_screens(), 0);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(is_end_screen(waits[0].screen));
}

TEST_F(SearchTest, AnEmptyPhraseFindsNothing) {
  chapter(chapter_of(30));
  search("", {Enter});
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(is_end_screen(waits[0].screen));
  EXPECT_EQ(reader().search.SEARCHSTR.size(), 0u);
  EXPECT_EQ(reader().window.DC, 31) << "the scan ran to the end";
}

// ---- The prompt.

TEST_F(SearchTest, PromptBoxAndLineEditing) {
  chapter(chapter_of(30, {{7, "a quick one"}}));
  // "abx", Backspace, "c", Esc erases it all, then "quick".
  search("abx\bc\x1bquick", {Esc});
  const ScreenModel& box = prompt_waits[0].screen;
  EXPECT_EQ(box.row_text(5).substr(9, 64), "\xC9" + std::string(62, '\xCD') + "\xBB");
  EXPECT_EQ(box.row_text(6).substr(9, 1), "\xBA");
  EXPECT_EQ(box.row_text(6).substr(27, 26), "What are you looking for? ");
  EXPECT_EQ(box.row_text(8).substr(9, 64), "\xC8" + std::string(62, '\xCD') + "\xBC");
  EXPECT_EQ(box.cell(28, 6).attr, kStatus);
  EXPECT_EQ(trimmed(box.row_text(1)), "") << "the page is cleared under the box";
  EXPECT_EQ(box.cursor_row(), 7);
  EXPECT_EQ(box.cursor_column(), 12);
  // The echo after "abx": it stands on the box's second row.
  EXPECT_EQ(prompt_waits[3].screen.row_text(7).substr(11, 3), "abx");
  EXPECT_EQ(prompt_waits[5].screen.row_text(7).substr(11, 3), "abc");

  EXPECT_EQ(reader().search.SEARCHSTR, "QUICK");
  ASSERT_EQ(match_screens(), 1);
  EXPECT_EQ(waits[0].DC, 7);
}

TEST_F(SearchTest, APhraseKeepsItsFirstSeventyCharacters) {
  const std::string seventy = "abcdefghij" + std::string(60, 'x');
  chapter(chapter_of(5, {{3, seventy + "-rest"}}));
  // 75 characters typed, the last five differing from the line: the kept
  // first 70 still match.
  search(seventy + "QQQQQ", {Esc});
  EXPECT_EQ(reader().search.SEARCHSTR.size(), 70u);
  EXPECT_EQ(match_screens(), 1);
}

TEST_F(SearchTest, APhraseLongerThanTheBoxScrollsInsideIt) {
  chapter(chapter_of(5));
  std::string phrase;
  for (int i = 0; i < 75; ++i) phrase.push_back(static_cast<char>('a' + i % 26));
  search(phrase, {Enter});
  // The box's inside is columns 12-71 of rows 6-7; the input row keeps
  // column 71 free, so after 70 characters it shows the last 59 of them.
  for (std::size_t n : {std::size_t{40}, std::size_t{70}, std::size_t{75}}) {
    const ScreenModel& box = prompt_waits[n].screen;
    const std::size_t kept = std::min<std::size_t>(n, 70);
    const std::string shown = phrase.substr(kept > 59 ? kept - 59 : 0, std::min<std::size_t>(kept, 59));
    EXPECT_EQ(box.row_text(7).substr(9, 64), "\xBA " + shown + std::string(61 - shown.size(), ' ') + "\xBA")
        << "after " << n << " characters";
    EXPECT_EQ(box.row_text(6).substr(27, 26), "What are you looking for? ") << "after " << n << " characters";
    EXPECT_EQ(box.row_text(8).substr(9, 64), "\xC8" + std::string(62, '\xCD') + "\xBC");
    EXPECT_EQ(box.cursor_row(), 7);
    EXPECT_EQ(box.cursor_column(), 12 + static_cast<int>(shown.size()));
  }
  EXPECT_EQ(reader().search.SEARCHSTR.size(), 70u);
}

TEST_F(SearchTest, ALongTypedLineIsRefusedPastTheKeyboardBuffer) {
  chapter(chapter_of(5));
  // 200 characters: the keyboard takes 127, the phrase keeps 70, and no
  // write goes past a bound (the sanitizer build checks that).
  search(std::string(200, 'z'), {Enter});
  EXPECT_EQ(reader().search.SEARCHSTR, std::string(70, 'Z'));
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(is_end_screen(waits[0].screen));
}

// ---- The match screen.

TEST_F(SearchTest, MatchInSlotFiveScreenCellByCell) {
  const std::map<int, std::string> marked = {{5, "the needle here"}};
  chapter(chapter_of(40, marked));
  search("needle", {Esc});
  ASSERT_EQ(waits.size(), 1u);
  const ScreenModel& s = waits[0].screen;
  EXPECT_EQ(rows_of(s, 1, 24), page_rows(1, 24, marked));
  // The matching line: its characters reversed, the rest of the row not.
  for (int column = 1; column <= 15; ++column) EXPECT_EQ(s.cell(column, 5).attr, kReversed) << column;
  for (int column = 16; column <= 80; ++column) EXPECT_EQ(s.cell(column, 5).attr, kPage) << column;
  for (int r : {1, 4, 6, 24}) EXPECT_EQ(s.cell(1, r).attr, kPage) << "row " << r;
  // The status line: blinking "Enter" and "any other key".
  EXPECT_EQ(trimmed(s.row_text(25)), kMatchStatus);
  const std::string status = s.row_text(25);
  for (int column = 1; column <= 80; ++column) {
    const std::size_t enter = status.find("Enter"), other = status.find("any other key");
    const auto at = static_cast<std::size_t>(column - 1);
    const bool blinks = (at >= enter && at < enter + 5) || (at >= other && at < other + 13);
    EXPECT_EQ(s.cell(column, 25).attr, blinks ? kBlinking : kStatus) << "status column " << column;
  }
  EXPECT_EQ(waits[0].STOP, 19);
}

TEST_F(SearchTest, TenLinesOfContextPutTheMatchOnRowElevenWithThirteenAfter) {
  const std::map<int, std::string> marked = {{30, "needle"}};
  chapter(chapter_of(100, marked));
  search("needle", {Esc});
  ASSERT_EQ(waits.size(), 1u);
  const ScreenModel& s = waits[0].screen;
  EXPECT_EQ(rows_of(s, 1, 24), page_rows(20, 43, marked));
  EXPECT_EQ(s.cell(1, 11).attr, kReversed);
  EXPECT_EQ(s.cell(1, 10).attr, kPage);
  EXPECT_EQ(s.cell(1, 12).attr, kPage);
  EXPECT_EQ(waits[0].STOP, 13);
  EXPECT_EQ(reader().window.DC, 43) << "a cancel leaves DC + STOP";
}

struct EndCase {
  int slot;  // the match's slot in a 30-line chapter
  int stop;  // STOP on the match screen
};

class SearchNearTheEndTest : public SearchTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SearchNearTheEndTest, NoLinesAfterAMatchInTheLastTwoSlots) {
  const EndCase& c = GetParam();
  const std::map<int, std::string> marked = {{c.slot, "needle"}};
  chapter(chapter_of(30, marked));
  search("needle", {Esc});
  ASSERT_EQ(waits.size(), 1u) << "slot " << c.slot;
  const ScreenModel& s = waits[0].screen;
  EXPECT_EQ(rows_of(s, 1, 11), page_rows(c.slot - 10, c.slot, marked)) << "slot " << c.slot;
  for (int r = 12; r <= 24; ++r) EXPECT_EQ(trimmed(s.row_text(r)), "") << "slot " << c.slot << ", row " << r;
  EXPECT_EQ(s.cell(1, 11).attr, kReversed);
  EXPECT_EQ(waits[0].STOP, c.stop);
  // A cancel lands on the match screen's last written row, which here is the
  // match itself, also when STOP is -1.
  EXPECT_EQ(reader().window.DC, c.slot) << "slot " << c.slot;
}

INSTANTIATE_TEST_SUITE_P(LastAndOneBefore, SearchNearTheEndTest,
                         ::testing::Values(EndCase{30, -1}, EndCase{29, 0}),
                         [](const auto& param_info) { return "Slot" + std::to_string(param_info.param.slot); });

TEST_F(SearchTest, TwoMatchesInOneLineAreShownInTurnThenTheEnd) {
  const std::map<int, std::string> marked = {{12, "one needle, two needles"}};
  chapter(chapter_of(50, marked));
  search("NEEDLE", {Enter, Enter, console::PcKey::character(' ')});
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[0].HOLD, 5);
  EXPECT_EQ(waits[1].HOLD, 17);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_TRUE(is_match_screen(waits[i].screen)) << i;
    EXPECT_EQ(rows_of(waits[i].screen, 1, 24), page_rows(2, 25, marked)) << i;
    EXPECT_EQ(waits[i].screen.cell(1, 11).attr, kReversed) << i;
  }
  const ScreenModel& end = waits[2].screen;
  EXPECT_TRUE(is_end_screen(end));
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(trimmed(end.row_text(r)), "") << "row " << r;
  for (int column : {1, 40, 80}) EXPECT_EQ(end.cell(column, 25).attr, kStatus) << column;
  EXPECT_EQ(reader().window.DC, 51) << "past the last slot";
  EXPECT_EQ(reader().U, menumake::kNeutral);
  EXPECT_EQ(row(25), kStatusHints) << "the status line is back";
}

TEST_F(SearchTest, KeysTypedWhileAMatchScreenIsDrawnAreDiscarded) {
  chapter(chapter_of(60, {{10, "needle"}, {40, "needle"}}));
  type("needle");
  press(Enter);
  // Already waiting when the first match screen is drawn: without the discard
  // it would answer that screen and cancel the search.
  press_at(console::PcKey::character('x'), 0);
  press_at(Down, 0);
  press(Enter);
  press(Esc);
  watch_waits();
  run_step([](Reader& r) {
    r.viewer.FIRSTTIME = false;
    r.SEARCH();
  });
  split_waits(7);
  EXPECT_FALSE(script_ran_out());
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.back().DC, 40) << "Enter answered the first screen, Esc the second";
  EXPECT_EQ(trimmed(waits.back().screen.row_text(11)), "needle");
  EXPECT_EQ(reader().window.DC, 40 + 13);
}

TEST_F(SearchTest, MatchesBeyondTheFirstWindowAreFoundThroughForwardMoves) {
  const std::map<int, std::string> marked = {{450, "needle one"}, {750, "needle two"}, {1000, "last"}};
  chapter(chapter_of(1000, marked));
  search("Needle", {Enter, Enter, Enter});
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(rows_of(waits[0].screen, 1, 24), page_rows(440, 463, marked));
  EXPECT_EQ(rows_of(waits[1].screen, 1, 24), page_rows(740, 763, marked));
  EXPECT_EQ(waits[1].DC, 750 - 600) << "two forward moves";
  EXPECT_TRUE(is_end_screen(waits[2].screen));
  // A third move met the end: slots 1-100 hold lines 901-1000.
  EXPECT_EQ(reader().window.LIMIT, 100);
  EXPECT_EQ(reader().window.DC, 101);
  EXPECT_EQ(reader().window.FILECOUNT, 1300);
}

// ---- The scan against a plain one.

// The matches a literal scan shows: every column of every line (its first 80
// characters) whose upper-cased character equals the phrase's first, where
// the rest of the phrase follows within the line. Lines are numbered from 1.
std::vector<std::pair<int, int>> literal_matches(const std::vector<std::string>& lines, const std::string& typed) {
  std::string phrase = typed.substr(0, 70);
  for (char& c : phrase) c = static_cast<char>(menumake::upcase(static_cast<std::uint8_t>(c)));
  std::vector<std::pair<int, int>> found;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = lines[n].substr(0, 80);
    for (std::size_t hold = 0; hold < line.size(); ++hold) {
      if (phrase.empty()) continue;
      bool match = hold + phrase.size() <= line.size();
      for (std::size_t d = 0; match && d < phrase.size(); ++d)
        match = menumake::upcase(static_cast<std::uint8_t>(line[hold + d])) == static_cast<std::uint8_t>(phrase[d]);
      if (match) found.emplace_back(static_cast<int>(n) + 1, static_cast<int>(hold) + 1);
    }
  }
  return found;
}

TEST(SearchScanTest, ShowsTheSameMatchesAsALiteralScanOnRandomChapters) {
  // Characters that differ in the case bit only, letters and others, so that
  // folding anything but a-z shows up.
  const std::string alphabet = "aAbBpP @`[{\x82\xA2\x90\xB0";
  std::mt19937 rng(4373);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> line_length(0, 100);
  std::uniform_int_distribution<int> phrase_length(0, 4);
  for (int round = 0; round < 150; ++round) {
    // Most chapters fit the window; every fifth crosses forward moves.
    const int line_count = std::uniform_int_distribution<int>(0, round % 5 == 4 ? 1100 : 60)(rng);
    std::vector<std::string> lines(static_cast<std::size_t>(line_count));
    std::string text;
    for (std::string& line : lines) {
      for (int n = line_length(rng); n > 0; --n) line += alphabet[pick(rng)];
      text += line + "\r\n";
    }
    std::string phrase;
    std::vector<std::pair<int, int>> expected;
    do {  // a phrase that gives a manageable number of match screens
      phrase.clear();
      if (!lines.empty() && rng() % 2 == 0) {
        const std::string& from = lines[rng() % lines.size()];
        const std::size_t at = from.empty() ? 0 : rng() % from.size();
        phrase = from.substr(at, static_cast<std::size_t>(phrase_length(rng)) + 1);
      } else {
        for (int n = phrase_length(rng); n > 0; --n) phrase += alphabet[pick(rng)];
      }
      expected = literal_matches(lines, phrase);
    } while (expected.size() > 400);

    testing::ReaderSession session;
    session.make_book({{"Random", text}});
    session.start_in_chapter(1);
    session.type(phrase);
    session.press(Enter);
    for (std::size_t i = 0; i < expected.size(); ++i) session.press(Enter);
    session.press(PcKey::character(' '));
    std::vector<std::pair<int, int>> shown;
    session.platform().on_key_wait = [&](const ScreenModel& s) {
      if (!is_match_screen(s)) return;
      const Reader& r = session.reader();
      const std::int64_t before_slot_1 = r.window.LESS ? r.window.FILECOUNT - LineWindow::kSlots : 0;
      shown.emplace_back(static_cast<int>(before_slot_1 + r.window.DC), r.search.HOLD);
    };
    session.run_step([](Reader& r) {
      r.viewer.FIRSTTIME = false;
      r.SEARCH();
    });
    ASSERT_FALSE(session.script_ran_out()) << "round " << round << ": more match screens than expected";
    ASSERT_EQ(shown, expected) << "round " << round << ", " << line_count << " lines, phrase \"" << phrase << "\"";
    ASSERT_EQ(session.reader().window.DC, session.reader().window.LIMIT + 1) << "round " << round;
  }
}

// ---- From the viewer.

class SearchFromViewerTest : public SearchTest {
 protected:
  // Opens the chapter from the menu, presses `open` (the keys that start a
  // search), types the phrase, gives the answers, then the `after` keys, and
  // leaves the viewer and the program with Esc, Esc.
  void run_search(const std::string& text, std::initializer_list<PcKey> open, std::string_view phrase,
                  std::initializer_list<PcKey> answers, std::initializer_list<PcKey> after = {}) {
    make_book({{"The Chapter", text}});
    press(Enter);
    press(open);
    type(phrase);
    press(Enter);
    press(answers);
    press(after);
    press({Esc, Esc});
    watch_waits();
    run();
    EXPECT_TRUE(ended()) << "the program ended by Esc in the menu";
    // Menu, first page, the open keys but the last, then the prompt.
    split_waits(2 + open.size() - 1);
    prompt_waits.assign(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(phrase.size() + 1));
    waits.erase(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(phrase.size() + 1));
  }
};

TEST_F(SearchFromViewerTest, SAndCtrlQFOpenThePrompt) {
  for (auto open : {std::vector<PcKey>{PcKey::character('S')}, std::vector<PcKey>{PcKey::character('s')},
                    std::vector<PcKey>{console::keys::ctrl('Q'), PcKey::character('F')},
                    std::vector<PcKey>{console::keys::ctrl('Q'), PcKey::character('f')},
                    std::vector<PcKey>{console::keys::ctrl('Q'), console::keys::ctrl('F')}}) {
    testing::ReaderSession session;
    session.make_book({{"The Chapter", chapter_of(30)}});
    session.press(Enter);
    for (PcKey k : open) session.press(k);
    session.press({Esc});
    std::vector<ScreenModel> seen;
    session.platform().on_key_wait = [&](const ScreenModel& s) { seen.push_back(s); };
    session.run();
    ASSERT_GE(seen.size(), 2 + open.size());
    const ScreenModel& prompt = seen[1 + open.size()];
    EXPECT_EQ(prompt.row_text(6).substr(27, 26), "What are you looking for? ") << "open keys: " << open.size();
  }
}

TEST_F(SearchFromViewerTest, ACancelLandsOnThePageEndingAtTheMatchScreensLastRow) {
  const std::map<int, std::string> marked = {{30, "needle"}};
  run_search(chapter_of(100, marked), {PcKey::character('S')}, "needle", {PcKey::character('x')});
  ASSERT_EQ(waits.size(), 3u);  // the match, the viewer's page, the menu
  const ScreenModel& page = waits[1].screen;
  EXPECT_EQ(rows_of(page, 1, 24), page_rows(20, 43, marked)) << "the match screen's lines";
  EXPECT_EQ(page.cell(1, 11).attr, kPage) << "without the highlight";
  EXPECT_EQ(page.row_text(25), kStatusHints);
  EXPECT_EQ(waits[1].DC, 43);
}

TEST_F(SearchFromViewerTest, EnterThroughToTheEndLandsOnTheLastPage) {
  const std::map<int, std::string> marked = {{5, "needle"}, {60, "needle"}};
  run_search(chapter_of(80, marked), {PcKey::character('S')}, "needle", {Enter, Enter, Enter});
  ASSERT_EQ(waits.size(), 5u);  // two matches, the end, the page, the menu
  EXPECT_TRUE(is_end_screen(waits[2].screen));
  const ScreenModel& page = waits[3].screen;
  EXPECT_EQ(rows_of(page, 1, 24), page_rows(57, 80, marked));
  EXPECT_EQ(page.row_text(25), kStatusHints);
  EXPECT_EQ(waits[3].DC, 80);
}

TEST_F(SearchFromViewerTest, ASearchStartsFromTheFirstLineWhereverTheReaderWas) {
  const std::map<int, std::string> marked = {{3, "needle"}, {900, "needle"}};
  // End first: the window stands at the chapter's end.
  run_search(chapter_of(950, marked), {console::keys::End, PcKey::character('S')}, "needle", {Esc});
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[0].DC, 3);
  EXPECT_EQ(rows_of(waits[0].screen, 1, 3), page_rows(1, 3, marked));
}

// Opens the chapter, searches for `phrase`, answers the first prompt with
// `key`, then leaves with Esc twice; gives the screens at every key.
std::vector<ScreenModel> search_answered_by(const std::string& chapter, const std::string& phrase, PcKey key,
                                            testing::ReaderSession& session) {
  session.make_book({{"The Chapter", chapter}});
  session.press(Enter);
  session.press_char('S');
  session.type(phrase);
  session.press({Enter, key, Esc, Esc});
  std::vector<ScreenModel> seen;
  session.platform().on_key_wait = [&](const ScreenModel& s) { seen.push_back(s); };
  session.run();
  EXPECT_TRUE(session.ended());
  return seen;
}

// An extended key answers like any other key; its scan code must not reach
// the key loop (Down's 80 is 'P' and would open the print box, PgDn's 81 is
// 'Q' and would leave the chapter).
TEST_F(SearchFromViewerTest, AnExtendedKeyCancelsAMatchAndIsConsumedWhole) {
  for (PcKey key : {Down, PgDn}) {
    SCOPED_TRACE(::testing::Message() << "scan code " << static_cast<int>(key.scan));
    testing::ReaderSession session;
    const std::vector<ScreenModel> seen = search_answered_by(chapter_of(100, {{30, "needle"}}), "needle", key, session);
    // menu, page, 7 prompt keys, the match, then the viewer's page, then the menu.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_TRUE(is_match_screen(seen[9]));
    EXPECT_EQ(trimmed(seen[10].row_text(1)), "line 20") << "the viewer's page, not a print box";
    EXPECT_EQ(seen[10].row_text(25), kStatusHints);
    EXPECT_TRUE(session.printer().jobs().empty());
  }
}

TEST_F(SearchFromViewerTest, AnExtendedKeyAtTheEndMessageIsConsumedWhole) {
  for (PcKey key : {Down, PgDn}) {
    SCOPED_TRACE(::testing::Message() << "scan code " << static_cast<int>(key.scan));
    testing::ReaderSession session;
    const std::vector<ScreenModel> seen = search_answered_by(chapter_of(100), "absent", key, session);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_TRUE(is_end_screen(seen[9]));
    EXPECT_EQ(rows_of(seen[10], 1, 24), page_rows(77, 100)) << "the last page";
    EXPECT_TRUE(session.printer().jobs().empty());
  }
}

}  // namespace
}  // namespace reader
