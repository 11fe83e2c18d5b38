// The search of a book made from a file, through the whole reader on a
// headless console: from the current page through the chapters after it,
// then on Enter from the book's start back to where it began; a phrase found
// across the line ends of a paragraph with every line of it reversed; N; the
// reader left on a cancelled match's page and chapter; a search that finds
// nothing returning to the page it began on. A book directory's search is
// the one search_test.cpp holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

namespace keys = console::keys;
using console::PcKey;
using console::ScreenModel;
using testing::key;
using testing::rows_of;
using testing::trimmed;

// Chapter k's line l: "Chapter k, line l.", or with " A needle." after it
// for the lines in `needles` (pairs of chapter and line).
struct BookPlan {
  int chapters = 3;
  int lines = 60;
  std::vector<std::pair<int, int>> needles;
};

std::string chapter_line(int chapter, int line) {
  return "Chapter " + std::to_string(chapter) + ", line " + std::to_string(line) + ".";
}

std::string book_text(const BookPlan& plan) {
  std::string text = "Title: Search Test\n\nAuthor: Nobody\n\n";
  for (int c = 1; c <= plan.chapters; ++c) {
    text += "CHAPTER " + std::to_string(c) + ".\n\n";
    for (int l = 1; l <= plan.lines; ++l) {
      bool needle = false;
      for (const auto& [nc, nl] : plan.needles) needle = needle || (nc == c && nl == l);
      text += chapter_line(c, l) + (needle ? " A needle." : "") + "\n";
    }
    text += "\n";
  }
  return text;
}

class BookSearchTest : public testing::ReaderFixture {
 protected:
  void open_text_book(const std::string& text) {
    use_file_book("book.txt", text);
    record_key_waits();
  }
  const ScreenModel& wait(std::size_t i) { return key_waits().at(i); }
  std::string status(std::size_t i) { return trimmed(wait(i).row_text(25)); }
  // The waits whose status line holds `text`, in turn.
  std::vector<std::size_t> waits_with_status(const std::string& text) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < key_waits().size(); ++i)
      if (wait(i).row_text(25).find(text) != std::string::npos) found.push_back(i);
    return found;
  }
  std::size_t first_prompt() {
    for (std::size_t i = 0; i < key_waits().size(); ++i)
      if (wait(i).row_text(6).find("What are you looking for?") != std::string::npos) return i;
    ADD_FAILURE() << "no search prompt";
    return 0;
  }
  // The rows of the match screen at wait i drawn reversed (page text on
  // the page background's colour), as their text.
  std::vector<std::string> reversed_rows(std::size_t i) {
    const ScreenModel& s = wait(i);
    std::vector<std::string> rows;
    const std::uint8_t plain = s.cell(1, 1).attr;
    for (int r = 1; r <= 24; ++r)
      if (s.cell(1, r).attr != plain) rows.push_back(trimmed(s.row_text(r)));
    return rows;
  }
  // Whether the menu on `s` shows entry `entry` highlighted, in other
  // colours than entry `other`.
  static bool highlights(const ScreenModel& s, const std::string& entry, const std::string& other) {
    const auto cell_of = [&s](const std::string& text) -> std::pair<int, int> {
      for (int r = 1; r <= 25; ++r) {
        const std::size_t at = s.row_text(r).find(text, 40);
        if (at != std::string::npos) return {static_cast<int>(at) + 1, r};
      }
      return {0, 0};
    };
    const auto [column, row] = cell_of(entry);
    const auto [other_column, other_row] = cell_of(other);
    return row != 0 && other_row != 0 && s.cell(column, row).attr != s.cell(other_column, other_row).attr;
  }
  void search(const std::string& phrase) {
    press_char('S');
    type(phrase);
    press(keys::Enter);
  }
};

// ------------------------------------------------------- nothing found

struct NothingFoundCase {
  std::string what;
  bool from_the_book_start;      // the search starts on chapter 1's first page
  std::vector<PcKey> answers;    // after the first "Nothing found."
  bool offered;                  // the offer to go on from the start is made
};

class NothingFound : public BookSearchTest, public ::testing::WithParamInterface<NothingFoundCase> {};

TEST_P(NothingFound, ReturnsToThePageWhereTheSearchBegan) {
  const NothingFoundCase& c = GetParam();
  open_text_book(book_text({}));
  if (c.from_the_book_start) {
    press(keys::Enter);
  } else {
    press({keys::Down, keys::Enter, keys::PgDn, keys::PgDn});
  }
  search("absent phrase");
  for (PcKey answer : c.answers) press(answer);
  press({keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());

  const std::vector<std::size_t> nothing = waits_with_status("Nothing found.");
  ASSERT_FALSE(nothing.empty());
  EXPECT_EQ(status(nothing.front()).find("search on from the book's start") != std::string::npos, c.offered)
      << status(nothing.front());
  const std::size_t before = first_prompt() - 1, after = nothing.back() + 1;
  EXPECT_EQ(rows_of(wait(after), 1, 24), rows_of(wait(before), 1, 24));
  EXPECT_EQ(wait(after).row_text(25), wait(before).row_text(25)) << "the key hints and the place as they were";
  if (!c.from_the_book_start) {
    EXPECT_EQ(trimmed(wait(before).row_text(1)), chapter_line(2, 38)) << "two pages into chapter 2";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingFound,
    ::testing::Values(NothingFoundCase{"from the book's start no offer is made", true, {key(' ')}, false},
                      NothingFoundCase{"declining the offer", false, {key('x')}, true},
                      NothingFoundCase{"going on from the start", false, {keys::Enter, key(' ')}, true}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// --------------------------------------------------- across line ends

struct AcrossCase {
  std::string what;
  std::string phrase;
  std::vector<std::string> reversed;  // the match screen's reversed rows; none: not found
};

class AcrossLineEnds : public BookSearchTest, public ::testing::WithParamInterface<AcrossCase> {};

TEST_P(AcrossLineEnds, FindsThePhraseInAParagraphAndReversesEveryLineOfIt) {
  const AcrossCase& c = GetParam();
  std::string text = "Title: Across\n\nCHAPTER 1.\n\n";
  for (int l = 1; l <= 30; ++l) text += chapter_line(1, l) + "\n";
  text +=
      "\nIt is a truth universally\nacknowledged,   that a single man\n  in possession of a good fortune\n\n"
      "must be in want of a wife.\n\n";
  for (int l = 31; l <= 60; ++l) text += chapter_line(1, l) + "\n";
  open_text_book(text);
  press(keys::Enter);
  search(c.phrase);
  press({key('x'), key(' '), keys::Esc, keys::Esc});
  run();
  const std::vector<std::size_t> matches = waits_with_status("to continue search.");
  if (c.reversed.empty()) {
    EXPECT_TRUE(matches.empty());
    EXPECT_FALSE(waits_with_status("Nothing found.").empty());
    return;
  }
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(reversed_rows(matches[0]), c.reversed);
  EXPECT_EQ(trimmed(wait(matches[0]).row_text(11)), c.reversed.front()) << "ten lines above the match";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcrossLineEnds,
    ::testing::Values(
        AcrossCase{"a line end is a blank", "universally acknowledged, that",
                   {"It is a truth universally", "acknowledged,   that a single man"}},
        AcrossCase{"runs of blanks are one blank", "single  man in",
                   {"acknowledged,   that a single man", "  in possession of a good fortune"}},
        AcrossCase{"over three lines", "universally acknowledged, that a single man in possession",
                   {"It is a truth universally", "acknowledged,   that a single man",
                    "  in possession of a good fortune"}},
        AcrossCase{"within one line", "a truth", {"It is a truth universally"}},
        AcrossCase{"an empty line ends the paragraph", "good fortune must", {}}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// ------------------------------------------------ the whole book

TEST_F(BookSearchTest, AMatchInALaterChapterIsNamedAndACancelStaysInItsChapter) {
  open_text_book(book_text({.needles = {{3, 30}}}));
  press(keys::Enter);  // chapter 1
  search("needle");
  press({key('x'), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const std::vector<std::size_t> matches = waits_with_status("Press [Enter] to continue search.");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(status(matches[0]).rfind(" CHAPTER 3.", 0), 0u) << status(matches[0]);
  EXPECT_EQ(trimmed(wait(matches[0]).row_text(11)), chapter_line(3, 30) + " A needle.");

  // The page after the cancel is chapter 3's, ending where the match screen did.
  const ScreenModel& page = wait(matches[0] + 1);
  EXPECT_EQ(rows_of(page, 1, 24), rows_of(wait(matches[0]), 1, 24));
  // The key hints, and the place in chapter 3: 21 of its 63 lines above the page.
  EXPECT_EQ(page.row_text(25), testing::status_with_place("33%"));
  // Esc from there: the menu with chapter 3 highlighted.
  EXPECT_TRUE(highlights(wait(matches[0] + 2), "CHAPTER 3.", "CHAPTER 1."));
  EXPECT_FALSE(highlights(wait(matches[0] + 2), "CHAPTER 2.", "CHAPTER 1."));
}

TEST_F(BookSearchTest, EscFromAMatchInAnotherPartLeadsToThatPartsMenu) {
  std::string text = testkit::two_part_book(30);
  const std::string needle_line = "Book 2, chapter 2, line 20.\n";
  text.replace(text.find(needle_line), needle_line.size(), "Book 2, chapter 2, line 20. A needle.\n");
  open_text_book(text);
  // Book 1's menu, its chapter 1.
  press({keys::Enter, keys::Down, keys::Enter});
  search("needle");
  press({key('x'), keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const std::vector<std::size_t> matches = waits_with_status("to continue search.");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(trimmed(wait(matches[0]).row_text(11)), "Book 2, chapter 2, line 20. A needle.");
  EXPECT_EQ(status(matches[0]).rfind(" CHAPTER 2 ", 0), 0u) << status(matches[0]);
  // Esc: book 2's menu, its chapter 2 highlighted; BACK: the top menu on book 2.
  const ScreenModel& part = wait(matches[0] + 2);
  EXPECT_NE(rows_of(part, 5, 9)[3].find("BOOK 2"), std::string::npos) << "the title box names the part";
  EXPECT_TRUE(highlights(part, "CHAPTER 2", "CHAPTER 1"));
  EXPECT_TRUE(highlights(wait(matches[0] + 3), "BOOK 2", "BOOK 1"));
}

TEST_F(BookSearchTest, AfterTheBooksEndItGoesOnFromTheStartToWhereItBegan) {
  // Chapter 2's page starts at its line 38: the match at line 20 lies
  // before it, the one at 50 after it.
  open_text_book(book_text({.needles = {{1, 10}, {2, 20}, {2, 50}}}));
  press({keys::Down, keys::Enter, keys::PgDn, keys::PgDn});
  search("needle");
  press({keys::Enter, keys::Enter, keys::Enter, keys::Enter, key(' '), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  std::vector<std::string> shown;
  for (std::size_t i = first_prompt(); i < key_waits().size(); ++i) {
    if (wait(i).row_text(25).find("to continue search.") != std::string::npos)
      shown.push_back(trimmed(wait(i).row_text(11)));
    else if (wait(i).row_text(25).find("Nothing found.") != std::string::npos)
      shown.push_back(status(i));
  }
  const std::vector<std::string> want = {
      chapter_line(2, 50) + " A needle.",
      "     Nothing found.  Press [Enter] to search on from the book's start.",
      chapter_line(1, 10) + " A needle.",
      chapter_line(2, 20) + " A needle.",
      "     Nothing found.                               Press any key to continue.",
  };
  EXPECT_EQ(shown, want);
  const std::size_t before = first_prompt() - 1, after = waits_with_status("Nothing found.").back() + 1;
  EXPECT_EQ(rows_of(wait(after), 1, 24), rows_of(wait(before), 1, 24)) << "back on chapter 2's page";
}

// ------------------------------------------------------------------ N

TEST_F(BookSearchTest, NGoesOnAfterTheMatchShownLastAndAsksForAPhraseTheFirstTime) {
  open_text_book(book_text({.needles = {{1, 10}, {1, 40}, {2, 30}}}));
  press(keys::Enter);
  press_char('n');
  type("needle");
  press(keys::Enter);
  press({key('x'), key('N'), key('x'), key('N'), key('x'), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  std::vector<std::string> matched;
  for (std::size_t i : waits_with_status("to continue search.")) matched.push_back(trimmed(wait(i).row_text(11)));
  EXPECT_EQ(matched, (std::vector<std::string>{chapter_line(1, 10) + " A needle.", chapter_line(1, 40) + " A needle.",
                                               chapter_line(2, 30) + " A needle."}));
}

TEST_F(BookSearchTest, NStartsAtTheCurrentPageWhenTheMatchIsNoLongerOnIt) {
  open_text_book(book_text({.lines = 100, .needles = {{1, 10}, {1, 40}, {2, 30}}}));
  press(keys::Enter);
  search("needle");
  // The page after the cancel ends 13 lines after the match; two pages on
  // it starts past line 40.
  press({key('x'), keys::PgDn, keys::PgDn, key('N'), key('x'), keys::Esc, keys::Esc});
  run();
  std::vector<std::string> matched;
  for (std::size_t i : waits_with_status("to continue search.")) matched.push_back(trimmed(wait(i).row_text(11)));
  EXPECT_EQ(matched, (std::vector<std::string>{chapter_line(1, 10) + " A needle.", chapter_line(2, 30) + " A needle."}));
}

TEST_F(BookSearchTest, InABookDirectoryNOnlyClicks) {
  make_book({{"One", testing::numbered_lines({.last = 60})}});
  record_key_waits();
  press({keys::Enter, key('N'), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  // The menu, the page, the page after N, the menu again.
  ASSERT_EQ(key_waits().size(), 4u);
  EXPECT_EQ(rows_of(wait(2), 1, 25), rows_of(wait(1), 1, 25));
}

// ------------------------------------------------------------- a stop

struct StopCase {
  std::string what;
  BookPlan plan;
  PcKey stop_key;
  int polls;  // the poll of the scan that sees the key
};

class SearchStop : public BookSearchTest, public ::testing::WithParamInterface<StopCase> {};

// A key pressed while the scan runs stops it: the key is read and does
// nothing else, the reader is back on the page the search began on, and
// the status line says so until the next key.
TEST_P(SearchStop, AKeyPressedWhileTheScanRunsStopsItOnThePageItBeganOn) {
  const StopCase& c = GetParam();
  open_text_book(book_text(c.plan));
  press({keys::Enter, keys::PgDn});  // chapter 1's second page
  search("needle");
  platform().press_after_polls(c.stop_key, c.polls);
  press({keys::Down, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_TRUE(waits_with_status("to continue search.").empty()) << "stopped before the match";
  EXPECT_TRUE(waits_with_status("Nothing found.").empty());
  const std::vector<std::size_t> stopped = waits_with_status("Search stopped.");
  ASSERT_EQ(stopped.size(), 1u);
  const std::size_t before = first_prompt() - 1, after = stopped[0];
  EXPECT_EQ(status(after).rfind(" Search stopped. ", 0), 0u) << status(after);
  EXPECT_EQ(wait(after).row_text(25).substr(75), wait(before).row_text(25).substr(75)) << "the place as before";
  EXPECT_EQ(rows_of(wait(after), 1, 24), rows_of(wait(before), 1, 24)) << "the page the search began on";
  // The next key (Down) is the viewer's: the page moves a line and the key
  // hints are back; Esc then leaves for the menu.
  EXPECT_EQ(rows_of(wait(after + 1), 1, 23), rows_of(wait(after), 2, 24));
  EXPECT_EQ(wait(after + 1).row_text(25).find("Search stopped."), std::string::npos);
  EXPECT_NE(wait(after + 1).row_text(25).find("Press <F1> for Help"), std::string::npos) << wait(after + 1).row_text(25);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchStop,
    ::testing::Values(
        // Polls between chapters and window moves.
        StopCase{"esc between chapters", {.chapters = 15, .lines = 500, .needles = {{15, 100}}}, keys::Esc, 12},
        StopCase{"ctrl c between chapters", {.chapters = 15, .lines = 500, .needles = {{15, 100}}}, key(3), 12},
        StopCase{"a letter between chapters", {.chapters = 15, .lines = 500, .needles = {{15, 100}}}, key('q'), 12},
        // One long chapter: the block scan polls at each raw block.
        StopCase{"esc within one long chapter", {.chapters = 1, .lines = 100000, .needles = {{1, 99990}}}, keys::Esc, 3}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// Keys typed "when asked" are not seen by the scan's polls: they belong to
// the match screen, which the search still reaches at the book's end.
TEST_F(BookSearchTest, WithNoKeyPressedAFarMatchIsStillFound) {
  open_text_book(book_text({.chapters = 15, .lines = 500, .needles = {{15, 100}}}));
  press(keys::Enter);
  search("needle");
  press({key('x'), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const std::vector<std::size_t> matches = waits_with_status("Press [Enter] to continue search.");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(trimmed(wait(matches[0]).row_text(11)), chapter_line(15, 100) + " A needle.");
  EXPECT_TRUE(waits_with_status("Search stopped.").empty());
}

// A stop in the search on from the book's start also returns to the page
// the search began on.
TEST_F(BookSearchTest, AStopAfterGoingOnFromTheBooksStartReturnsToThePageItBeganOn) {
  open_text_book(book_text({.chapters = 15, .lines = 500, .needles = {{1, 100}}}));
  press({keys::Down, keys::Enter, keys::PgDn});  // chapter 2: the needle lies before it
  search("needle");
  press(keys::Enter);  // to "Nothing found.": go on from the book's start
  platform().press_after_polls(keys::Esc, 2);
  press({keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_TRUE(waits_with_status("to continue search.").empty()) << "stopped before the match";
  ASSERT_EQ(waits_with_status("Nothing found.").size(), 1u) << "only the offer to go on";
  const std::vector<std::size_t> stopped = waits_with_status("Search stopped.");
  ASSERT_EQ(stopped.size(), 1u);
  const std::size_t before = first_prompt() - 1;
  EXPECT_EQ(rows_of(wait(stopped[0]), 1, 24), rows_of(wait(before), 1, 24)) << "the page the search began on";
}

}  // namespace
}  // namespace reader
