// The scan that passes over blocks against the line-by-line scan: on many
// chapter shapes and lengths, with the phrase absent, present near every
// window boundary, beyond column 80, hidden in UTF-8 or cut by a Ctrl-Z,
// both must show the same screens at every key and leave the same window,
// file position and search state.

#include "reader/match_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/scan_modes.h"
#include "reader/testing/window_state.h"

namespace reader {
namespace {

using console::PcKey;
using console::keys::Enter;

// Everything a scan leaves behind or shows at a key wait.
struct ScanState {
  testing::WindowState window;
  int HOLD, STOP;
  bool FOUND;
  std::string screen;  // every row's text and every cell's attribute
  friend bool operator==(const ScanState&, const ScanState&) = default;
};

std::string screen_of(const console::ScreenModel& s) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    text += s.row_text(row) + "\n";
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(s.cell(column, row).attr);
    text += "\n";
  }
  return text;
}

ScanState state_of(Reader& r, const console::ScreenModel& screen) {
  return ScanState{testing::window_state_of(r), r.search.HOLD, r.search.STOP, r.search.FOUND, screen_of(screen)};
}

std::string describe(const ScanState& w) {
  return testing::describe(w.window) + " HOLD " + std::to_string(w.HOLD) + " STOP " + std::to_string(w.STOP) +
         " FOUND " + std::to_string(w.FOUND);
}

// The first slot that differs, or the screen, when the counters agree.
std::string difference(const ScanState& got, const ScanState& want) {
  for (std::size_t s = 1; s <= LineWindow::kSlots; ++s)
    if (got.window.slots[s] != want.window.slots[s])
      return "slot " + std::to_string(s) + ": \"" + got.window.slots[s] + "\", want \"" + want.window.slots[s] + "\"";
  return got.screen != want.screen ? "the screens differ" : "";
}

// One scan of `text` for `phrase` as SEARCH starts it: the first window
// loaded, then the scan, answering Enter at the first `enters` match
// screens and a blank at the next.
struct ScanRun {
  std::vector<ScanState> waits;
  ScanState end;
  std::vector<ScanState> moves_after;  // two moves back and one forward
  bool reached_end = false;
  bool script_ran_out = false;
};

ScanRun run_scan(const std::string& text, const std::string& phrase, int enters, bool sound, ScanMode mode,
                 PhraseRule rule) {
  testing::ReaderSession session;
  session.open_chapter(text);
  Reader& r = session.reader();
  r.sound().MUSICON = sound;
  r.viewer.FIRSTTIME = false;
  r.search.SEARCHSTR = phrase;
  r.MENUBAR();
  r.GETFIRST();
  for (int i = 0; i < enters; ++i) session.press(Enter);
  session.press(PcKey::character(' '));
  ScanRun run;
  session.platform().on_key_wait = [&](const console::ScreenModel& s) { run.waits.push_back(state_of(r, s)); };
  session.run_step([&](Reader& reader) { run.reached_end = scan_for_matches(reader, mode, rule); });
  run.script_ran_out = session.script_ran_out();
  run.end = state_of(r, r.con().screen());
  // The viewer goes on from there: backward moves read through the line
  // starts the file remembered on the way, then a forward move.
  for (int step = 0; step < 2; ++step) {
    r.window.DC = LineWindow::kBackAt - 1;
    r.GETLESS();
    run.moves_after.push_back(state_of(r, r.con().screen()));
  }
  r.window.DC = LineWindow::kForwardAt + 1;
  r.GETMORE();
  run.moves_after.push_back(state_of(r, r.con().screen()));
  return run;
}

struct Chapter {
  std::string label;
  std::string text;
};

// The two scans agree on every wait and on the end, for each way of
// answering the match screens.
void expect_same_scans(const Chapter& chapter, const std::string& phrase, PhraseRule rule = PhraseRule::kWithinLine) {
  for (int enters : {0, 1, 1000}) {
    for (bool sound : {false, true}) {
      if (sound && enters != 1) continue;  // the sound only moves the clock
      const std::string label = chapter.label + ", phrase \"" + phrase + "\", " + std::to_string(enters) +
                                " Enter" + (sound ? ", sound on" : "");
      const ScanRun want = run_scan(chapter.text, phrase, enters, sound, ScanMode::kLineByLine, rule);
      const ScanRun got = run_scan(chapter.text, phrase, enters, sound, ScanMode::kPassOverBlocks, rule);
      ASSERT_EQ(got.waits.size(), want.waits.size()) << label;
      for (std::size_t i = 0; i < want.waits.size(); ++i)
        ASSERT_EQ(got.waits[i], want.waits[i]) << label << ", wait " << i + 1 << "\n got:  "
                                               << describe(got.waits[i]) << "\n want: " << describe(want.waits[i]) << "\n "
                                               << difference(got.waits[i], want.waits[i]);
      ASSERT_EQ(got.reached_end, want.reached_end) << label;
      ASSERT_EQ(got.script_ran_out, want.script_ran_out) << label;
      ASSERT_EQ(got.end, want.end) << label << "\n got:  " << describe(got.end) << "\n want: " << describe(want.end)
                                 << "\n " << difference(got.end, want.end);
      for (std::size_t i = 0; i < want.moves_after.size(); ++i)
        ASSERT_EQ(got.moves_after[i], want.moves_after[i]) << label << ", move " << i + 1 << " after the scan\n "
                                                           << difference(got.moves_after[i], want.moves_after[i]);
    }
  }
}

// "line 1" ... numbered lines, with `marked` lines carrying `mark` at
// `column` (1-based) after filler, each ended by `end`.
std::string marked_chapter(int lines, const std::vector<int>& marked, const std::string& mark, int column,
                           const std::string& end) {
  std::string text;
  std::size_t next = 0;
  for (int n = 1; n <= lines; ++n) {
    std::string line = "line " + std::to_string(n);
    if (next < marked.size() && marked[next] == n) {
      line.resize(static_cast<std::size_t>(std::max(column - 1, 0)), '.');
      line += mark;
      ++next;
    }
    text += line + end;
  }
  return text;
}

// Lines near every place where the window moves or where a jump lands.
std::vector<int> window_edges(int lines) {
  std::vector<int> marked;
  for (int n : {1, 24, 375, 376, 377, 399, 400, 401, 402, 674, 675, 676, 700, 701, 975, 976, 1001, 1275, 2276, 2277,
                3000})
    if (n <= lines) marked.push_back(n);
  return marked;
}

TEST(MatchScanTest, NumberedChaptersOfEveryLengthAndLineEnd) {
  const int lengths[] = {0,   1,   24,  375, 376, 399,  400,  401,  475,  476,  480,  499,  500,  675, 699,
                         700, 701, 775, 776, 799, 800, 975, 1000, 1001, 1076, 1099, 1275, 1276, 2277, 3001};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (int lines : lengths) {
      for (bool last_line_ended : {true, false}) {
        std::string text = marked_chapter(lines, {}, "", 0, end);
        if (!last_line_ended && lines > 0) text.resize(text.size() - std::string_view(end).size());
        const Chapter chapter{std::to_string(lines) + " lines" + (last_line_ended ? "" : " (last unended)") +
                                  " end " + std::to_string(static_cast<int>(end[0])),
                              text};
        expect_same_scans(chapter, "NEEDLE");
        expect_same_scans(chapter, "LINE 4");  // many matches: the screens follow each other
      }
    }
  }
}

TEST(MatchScanTest, MatchesAtTheWindowEdgesAndColumns) {
  for (int lines : {700, 1001, 3001}) {
    for (int column : {1, 40, 75, 79, 80, 81, 120}) {
      const Chapter chapter{std::to_string(lines) + " lines, mark at column " + std::to_string(column),
                            marked_chapter(lines, window_edges(lines), "NeedLe", column, "\r\n")};
      expect_same_scans(chapter, "NEEDLE");
    }
  }
}

// Text that only decoding, or nothing at all, turns into the phrase: an em
// dash decodes to "--", bytes that are not UTF-8 stay PC characters, and a
// Ctrl-Z ends the chapter before a match.
TEST(MatchScanTest, LinesThatDecodeOrEndTheFile) {
  // Far from the window's edges too, where only the raw scan looks at them.
  std::vector<int> marked = window_edges(2000);
  marked.insert(marked.end(), {1450, 1800});
  std::sort(marked.begin(), marked.end());
  const struct {
    const char* label;
    std::string mark;
    std::string phrase;
  } cases[] = {
      {"an em dash decoded", "a\xE2\x80\x94" "b", "A--B"},
      {"an ellipsis decoded", "wait\xE2\x80\xA6", "WAIT..."},
      {"a PC byte kept", "caf\x82 noir", "CAF\x82"},
      {"a phrase of PC bytes in UTF-8", "caf\xC3\xA9 noir", "CAF\x82"},
      {"a broken sequence", "x\xE2\x80y needle", "NEEDLE"},
      {"a Ctrl-Z inside a line", "needle\x1Aneedle", "NEEDLE"},
  };
  for (const auto& c : cases) {
    for (int lines : {1000, 2000}) {
      const Chapter chapter{std::string(c.label) + ", " + std::to_string(lines) + " lines",
                            marked_chapter(lines, marked, c.mark, 10, "\n")};
      expect_same_scans(chapter, c.phrase);
    }
  }
}

TEST(MatchScanTest, EmptyLinesLongLinesAndCtrlZAtALineStart) {
  const std::string crs(3000, '\r');
  const std::string long_lines = [] {
    std::string text;
    for (int n = 1; n <= 1200; ++n) text += std::string(static_cast<std::size_t>(n % 7 == 0 ? 300 : 90), 'x') + "\n";
    return text;
  }();
  const Chapter chapters[] = {
      {"3000 CR bytes", crs},
      {"3000 CR bytes, a mark after 1500", crs.substr(0, 1500) + "needle" + crs.substr(1500)},
      {"CR LF pairs and lone CRs", [] {
         std::string text;
         for (int n = 0; n < 1500; ++n) text += n % 3 == 0 ? "\r\n" : "\r";
         return text;
       }()},
      {"long lines", long_lines},
      {"Ctrl-Z at line 900", marked_chapter(899, {}, "", 0, "\n") + "\x1Aneedle\n"},
      {"Ctrl-Z at line 390", marked_chapter(389, {}, "", 0, "\r\n") + "\x1A" + marked_chapter(900, {}, "", 0, "\r\n")},
  };
  for (const Chapter& chapter : chapters) {
    for (const char* phrase : {"NEEDLE", "X", "XX", "", "needle", "@"}) expect_same_scans(chapter, phrase);
  }
}

// Random chapters of prose-like words, with line lengths around the slot's
// 80 columns and a few UTF-8 lines, searched for phrases with common and
// rare openings.
TEST(MatchScanTest, RandomChaptersAgree) {
  const char* words[] = {"the", "then", "that", "other", "needle", "in", "a", "hay", "stack", "@home", "thé"};
  std::mt19937 rng(881);
  for (int round = 0; round < 24; ++round) {
    const int lines = std::uniform_int_distribution<int>(300, 4000)(rng);
    const int mean_words = std::uniform_int_distribution<int>(0, 20)(rng);
    const char* ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (int n = 0; n < lines; ++n) {
      const int count = std::uniform_int_distribution<int>(0, mean_words)(rng);
      for (int w = 0; w < count; ++w) {
        // Rare words stay rare so that most windows hold no match.
        std::size_t pick = rng() % 9;
        if (pick >= 5 && rng() % 400 != 0) pick = rng() % 3;
        if (rng() % 3000 == 0) pick = 10;
        text += std::string(w == 0 ? "" : " ") + words[pick];
      }
      text += ends[rng() % 3];
    }
    const Chapter chapter{"round " + std::to_string(round) + ", " + std::to_string(lines) + " lines", text};
    for (const char* phrase : {"NEEDLE", "HAY STACK", "THEN NEEDLE", "TH\x82", "@HOME"})
      expect_same_scans(chapter, phrase);
  }
}

// The same chapters read as a book made from a file reads them: phrases
// whose words run across line ends, over paragraphs that empty lines end;
// the block scan looks for the longest word and starts the close look as
// many lines before it as the phrase has blanks before that word.
TEST(MatchScanTest, RandomChaptersAgreeAcrossLineEnds) {
  const char* words[] = {"the", "a", "in", "hay", "of", "stack", "needle", "haystack"};
  std::mt19937 rng(4211);
  for (int round = 0; round < 12; ++round) {
    const int lines = std::uniform_int_distribution<int>(300, 3000)(rng);
    std::string text;
    for (int n = 0; n < lines; ++n) {
      const int count = rng() % 9 == 0 ? 0 : std::uniform_int_distribution<int>(1, 6)(rng);
      for (int w = 0; w < count; ++w) {
        // "needle" is rare, so that most windows are passed over.
        std::size_t pick = rng() % 7;
        if (pick >= 6 && rng() % 300 != 0) pick = rng() % 4;
        text += std::string(w == 0 ? (rng() % 4 == 0 ? "  " : "") : (rng() % 5 == 0 ? "   " : " ")) + words[pick];
      }
      text += "\n";
    }
    const Chapter chapter{"round " + std::to_string(round) + ", " + std::to_string(lines) + " lines", text};
    for (const char* phrase : {"NEEDLE", "A NEEDLE IN", "HAY STACK OF THE", "OF NEEDLE", " NEEDLE", "NEEDLE ", "  "})
      expect_same_scans(chapter, phrase, PhraseRule::kAcrossLineEnds);
  }
}

// A match that starts lines before the line holding its longest word, far
// from the window, where the block scan jumps: the close look starts as many
// lines back as the phrase has blanks before that word.
TEST(MatchScanTest, AJumpLandsOnTheLinesBeforeTheLongestWord) {
  for (int at : {700, 1000, 2001, 2277}) {
    std::string text = marked_chapter(at - 3, {}, "", 0, "\n") + "then a\nhay\nof\nneedles in\n";
    text += marked_chapter(1000, {}, "", 0, "\n");
    const Chapter chapter{"needles at line " + std::to_string(at), text};
    expect_same_scans(chapter, "A HAY OF NEEDLES IN", PhraseRule::kAcrossLineEnds);
    const ScanRun run = run_scan(text, "A HAY OF NEEDLES IN", 0, false, ScanMode::kPassOverBlocks,
                                 PhraseRule::kAcrossLineEnds);
    EXPECT_EQ(run.waits.size(), 1u) << chapter.label << ": one match screen";
  }
}

// A match of more lines than the window holds after its first: the lines
// past the last slot are read ahead and the file put back.
TEST(MatchScanTest, AMatchRunningPastTheWindowsLastSlot) {
  std::string text = marked_chapter(370, {}, "", 0, "\n");
  for (int n = 0; n < 80; ++n) text += "w\n";
  text += marked_chapter(400, {}, "", 0, "\n");
  std::string phrase = "LINE 370";  // lines 370 to 401 of a 400-slot window
  for (int n = 0; n < 31; ++n) phrase += " W";
  expect_same_scans({"31 one-letter lines across the window's end", text}, phrase, PhraseRule::kAcrossLineEnds);
  const ScanRun run = run_scan(text, phrase, 0, false, ScanMode::kPassOverBlocks, PhraseRule::kAcrossLineEnds);
  ASSERT_FALSE(run.waits.empty()) << "the match was not found";
  // Row 11 of the first match screen (each row's text, then its attributes).
  const std::string& screen = run.waits.front().screen;
  std::size_t at = 0;
  for (int line = 1; line < 2 * 11 - 1; ++line) at = screen.find('\n', at) + 1;
  EXPECT_EQ(screen.substr(at, 9), "line 370 ");
}

}  // namespace
}  // namespace reader
