// One chapter order and one name for every chapter of a book made from an
// EPUB, through the program's own path (the file opened as main opens it, a
// headless reader, its screens read back): a table-of-contents label that
// shows nothing on the screen is named by its place and shifts no other
// entry, and a table of contents that lists documents out of the spine's
// order is the order the menu, --text, =, the percentages, the search and
// the places file all follow.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "book/text_export.h"
#include "epub/epub_test_maker.h"
#include "openbook/open_book.h"
#include "places/places_file.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace reader {
namespace {

namespace keys = console::keys;
using books::epub::testing::EpubMaker;
using books::epub::testing::xhtml;
using console::ScreenModel;
using testing::menu_entries;
using testing::trimmed;

// The page's rows 1-24 as one text, for finding what a chapter shows.
std::string page_text(const ScreenModel& s) {
  std::string text;
  for (int r = 1; r < ScreenModel::kRows; ++r) text += trimmed(s.row_text(r)) + "\n";
  return text;
}

// A chapter document: its heading and one paragraph.
std::string chapter(const std::string& heading, const std::string& words) {
  return xhtml("<h1>" + heading + "</h1><p>" + words + "</p>");
}

class ChapterOrderTest : public testing::ReaderFixture {
 protected:
  // Writes the EPUB and opens it as the program does.
  void open_epub(const EpubMaker& maker) {
    maker.write(book_path() / "book.epub");
    read_file_book(book_path() / "book.epub");
  }
  // What --text writes for the EPUB `maker` makes.
  static std::string text_of(const EpubMaker& maker) {
    testkit::TempDir dir;
    maker.write(dir.path() / "book.epub");
    const books::OpenedBook opened = books::open_file_book((dir.path() / "book.epub").string());
    EXPECT_NE(opened.book, nullptr) << opened.error;
    if (!opened.book) return {};
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(books::write_book_text(*opened.book, out, error)) << error;
    return out.str();
  }
  const ScreenModel& wait(std::size_t n) {
    static const ScreenModel none;
    EXPECT_LT(n, key_waits().size()) << "the program waited for fewer keys";
    return n < key_waits().size() ? key_waits()[n] : none;
  }
};

// ---- A label that shows nothing.

// Three chapters, the middle one's label only `label`.
EpubMaker three_with_middle_label(const std::string& label) {
  EpubMaker maker;
  maker.title("Labels")
      .document("a.xhtml", chapter("Alpha heading", "alpha text"))
      .document("b.xhtml", chapter("Beta heading", "beta text"))
      .document("c.xhtml", chapter("Gamma heading", "gamma text"))
      .nav({{"Alpha", "a.xhtml"}, {label, "b.xhtml"}, {"Gamma", "c.xhtml"}});
  return maker;
}

struct LabelCase {
  std::string what;
  std::string label;
};

class InvisibleLabel : public ChapterOrderTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(InvisibleLabel, NamesItsEntryByItsPlaceAndEveryEntryOpensItsOwnChapter) {
  const EpubMaker maker = three_with_middle_label(GetParam().label);
  open_epub(maker);
  record_key_waits();
  // Each entry in turn: its first page, then back to the menu (three key
  // waits an entry: the menu, the menu moved down, the page).
  press({keys::Enter, keys::Esc, keys::Down, keys::Enter, keys::Esc, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_EQ(menu_entries(wait(0)), (std::vector<std::string>{"Alpha", "Section 2", "Gamma", "QUIT"}));
  const char* const texts[] = {"alpha text", "beta text", "gamma text"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string page = page_text(wait(1 + 3 * i));
    for (std::size_t other = 0; other < 3; ++other) {
      EXPECT_EQ(page.find(texts[other]) != std::string::npos, other == i)
          << "entry " << i + 1 << " shows " << texts[other] << "?\n" << page;
    }
  }
  // --text names all three, the middle one as its menu entry does.
  const std::string text = text_of(maker);
  const std::size_t alpha = text.find("Alpha\nAlpha heading");
  const std::size_t beta = text.find("Section 2\nBeta heading");
  const std::size_t gamma = text.find("Gamma\nGamma heading");
  EXPECT_NE(alpha, std::string::npos) << text;
  EXPECT_NE(beta, std::string::npos) << text;
  EXPECT_NE(gamma, std::string::npos) << text;
  EXPECT_TRUE(alpha < beta && beta < gamma) << text;
}

INSTANTIATE_TEST_SUITE_P(
    ChapterOrderTest, InvisibleLabel,
    ::testing::Values(LabelCase{"a zero-width space", "\xE2\x80\x8B"},
                      LabelCase{"byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF"},
                      LabelCase{"a combining mark alone", "\xCC\x81"},
                      LabelCase{"a zero-width space among blanks", " \xE2\x80\x8B \xE2\x80\x8B "},
                      LabelCase{"a no-break space", "\xC2\xA0"}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// ---- A table of contents out of the spine's order.

// The spine holds the first chapter, then the second; the navigation
// document lists the second first. Both hold the word "marker", the first
// chapter four times as many bytes as the second.
EpubMaker contents_out_of_spine_order() {
  std::string long_words;
  for (int i = 0; i < 60; ++i) long_words += "first chapter words ";
  EpubMaker maker;
  maker.title("Out of Order")
      .document("one.xhtml", chapter("Chapter One", long_words + "marker one"))
      .document("two.xhtml", chapter("Chapter Two", "second chapter marker two"))
      .nav({{"Chapter Two", "two.xhtml"}, {"Chapter One", "one.xhtml"}});
  return maker;
}

TEST_F(ChapterOrderTest, TheMenuAndTheTextFollowTheContents) {
  const EpubMaker maker = contents_out_of_spine_order();
  open_epub(maker);
  record_key_waits();
  press(keys::Esc);
  run();
  EXPECT_EQ(menu_entries(wait(0)), (std::vector<std::string>{"Chapter Two", "Chapter One", "QUIT"}));
  const std::string text = text_of(maker);
  EXPECT_EQ(text.rfind("Chapter Two\nChapter Two\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nChapter One\nChapter One\n"), std::string::npos) << text;
}

TEST_F(ChapterOrderTest, EqualsCountsChaptersAndTheBookInTheMenusOrder) {
  open_epub(contents_out_of_spine_order());
  record_key_waits();
  // The first entry, =, back; the second entry, =.
  press({keys::Enter, console::PcKey::character('='), keys::Esc, keys::Down, keys::Enter,
         console::PcKey::character('='), keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  // Each chapter is one page. The first entry, the smaller chapter, ends
  // short of the book's middle; the second ends the book.
  const std::string first = trimmed(wait(2).row_text(25));
  EXPECT_EQ(first.find(" Chapter Two  chapter 1 of 2 at 100%, the book at "), 0u) << first;
  const int first_ends_at = std::stoi(first.substr(first.rfind("the book at ") + 12));
  EXPECT_GT(first_ends_at, 0) << first;
  EXPECT_LT(first_ends_at, 50) << first;
  EXPECT_EQ(trimmed(wait(6).row_text(25)), " Chapter One  chapter 2 of 2 at 100%, the book at 100%");
}

// The chapter each match screen of the run named, in turn.
std::vector<std::string> chapters_matched(const std::vector<ScreenModel>& waits) {
  std::vector<std::string> matched;
  for (const ScreenModel& s : waits) {
    const std::string status = trimmed(s.row_text(25));
    if (status.find("continue search") != std::string::npos) matched.push_back(status.substr(0, status.find("  ")));
  }
  return matched;
}

TEST_F(ChapterOrderTest, SearchGoesThroughTheChaptersInTheMenusOrder) {
  open_epub(contents_out_of_spine_order());
  record_key_waits();
  // From the first entry's page: S, the phrase, then Enter at each match
  // to go on; the last Enter passes the end of the search.
  press({keys::Enter, console::PcKey::character('S')});
  type("marker");
  press({keys::Enter, keys::Enter, keys::Enter, keys::Esc, keys::Esc, keys::Esc});
  run();
  bool nothing_more = false;
  for (const ScreenModel& s : key_waits())
    nothing_more = nothing_more || s.row_text(25).find("Nothing found.") != std::string::npos;
  EXPECT_EQ(chapters_matched(key_waits()), (std::vector<std::string>{" Chapter Two", " Chapter One"}));
  EXPECT_TRUE(nothing_more);
}

TEST_F(ChapterOrderTest, NGoesOnIntoTheNextChapterOfTheMenusOrderAndTheMenuLandsOnIt) {
  open_epub(contents_out_of_spine_order());
  record_key_waits();
  // A match in the first entry's chapter, cancelled; N, the next match,
  // cancelled; Esc to the menu.
  press({keys::Enter, console::PcKey::character('S')});
  type("marker");
  press({keys::Enter, console::PcKey::character('X'), console::PcKey::character('N'), console::PcKey::character('X'),
         keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_EQ(chapters_matched(key_waits()), (std::vector<std::string>{" Chapter Two", " Chapter One"}));
  // The menu after the viewer, highlighting the chapter the search ended in.
  const ScreenModel& menu = key_waits().back();
  EXPECT_EQ(menu_entries(menu), (std::vector<std::string>{"Chapter Two", "Chapter One", "QUIT"}));
  std::string highlighted;
  for (int column = 41; column <= ScreenModel::kColumns; ++column) {
    for (int row = 2; row <= 23; ++row) {
      if (menu.cell(column, row).attr == 0x71) highlighted += static_cast<char>(menu.cell(column, row).ch);
    }
  }
  EXPECT_NE(highlighted.find("Chapter One"), std::string::npos) << highlighted;
}

TEST_F(ChapterOrderTest, ThePlacesFileKeepsTheChaptersNumberInTheMenusOrder) {
  testkit::TempDir state;
  open_epub(contents_out_of_spine_order());
  keep_places_in(state.path());
  // The second entry: the spine's first document, the menu's second chapter.
  press({keys::Down, keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  std::ifstream in(state.path() / "places");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto entries = places::parse_places(text);
  ASSERT_TRUE(entries) << text;
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().place.chapter, 1u) << text;

  // A second reader highlights the entry of the chapter kept.
  testing::ReaderSession second;
  second.read_file_book(file_book());
  second.keep_places_in(state.path());
  second.record_key_waits();
  second.press({keys::Enter, keys::Esc, keys::Esc});
  second.run();
  ASSERT_TRUE(second.ended());
  ASSERT_GE(second.key_waits().size(), 2u);
  EXPECT_NE(page_text(second.key_waits()[1]).find("marker one"), std::string::npos)
      << page_text(second.key_waits()[1]);
}

}  // namespace
}  // namespace reader
