// The outline of a book: the tree its menus are made from, out of a table
// of contents with levels (EPUB), out of part and chapter headings (text),
// or flat, each chapter known by its index.

#include "book/outline.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "epub/epub_test_maker.h"
#include "openbook/memory_book.h"
#include "openbook/open_book.h"
#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

// The tree as one line: a chapter as "title=N" (N its chapter's number), a
// part as "title{...}".
std::string shape(const std::vector<OutlineEntry>& entries) {
  std::string out;
  for (const OutlineEntry& entry : entries) {
    // Each level starts with an empty string of its own, so blanks stand only between siblings and
    // never just after an opening brace.
    if (!out.empty()) out += ' ';
    out += entry.title;
    // A part's own chapter field is left out of the line, so a test that cares about it has to
    // check it separately.
    if (entry.is_part()) {
      out += '{' + shape(entry.entries) + '}';
    } else {
      out += '=' + std::to_string(entry.chapter + 1);
    }
  }
  return out;
}

std::vector<std::string> numbered(const std::string& word, int count) {
  std::vector<std::string> titles;
  for (int i = 1; i <= count; ++i) titles.push_back(word + " " + std::to_string(i));
  return titles;
}

// One call of outline_from and the tree it must give. An item is a title, a level counted from 0,
// and the index of the chapter it opens, or nullopt when it has no text of its own.
struct TreeCase {
  std::string name;
  std::vector<OutlineItem> items;
  // How many chapter titles, "C 1" onwards, are handed over beside the items. They show in the
  // tree only in the cases without items.
  int chapters;
  std::string shape;
};

class OutlineTreeTest : public ::testing::TestWithParam<TreeCase> {};

// The items' titles differ from the numbered chapter titles, so the shape also shows which of the
// two named an entry.
TEST_P(OutlineTreeTest, ItemsBecomeTheTree) {
  const TreeCase& c = GetParam();
  const Outline outline = outline_from("Book", c.items, numbered("C", c.chapters));
  EXPECT_EQ(shape(outline.entries), c.shape);
  EXPECT_EQ(outline.title, "Book");
}

// In the second case P opens chapter 0 and is followed by deeper items, so it becomes a part with
// its own text as first entry, P=1; Q has nothing under it and stays a chapter. In the last case
// 21 entries at no more than 20 groups' worth would need two a group: ten pairs, and chapter 21
// left alone, which stands without a group around it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineTreeTest,
    ::testing::Values(
        TreeCase{"without items the chapters stand flat", {}, 3, "C 1=1 C 2=2 C 3=3"},
        TreeCase{"a part's own text is its first entry",
                 {{"P", 0, 0}, {"A", 1, 1}, {"B", 1, 2}, {"Q", 0, 3}},
                 4,
                 "P{P=1 A=2 B=3} Q=4"},
        TreeCase{"a part without text of its own holds only its entries",
                 {{"P", 0, std::nullopt}, {"A", 1, 0}, {"B", 1, 1}},
                 2,
                 "P{A=1 B=2}"},
        TreeCase{"three levels",
                 {{"P", 0, std::nullopt}, {"S", 1, 0}, {"x", 2, 1}, {"y", 2, 2}, {"T", 1, 3}},
                 4,
                 "P{S{S=1 x=2 y=3} T=4}"},
        TreeCase{"entries before the first part stand at the top",
                 {{"Preface", 1, 0}, {"P", 0, 1}, {"A", 1, 2}},
                 3,
                 "Preface=1 P{P=2 A=3}"},
        TreeCase{"a level jumped over counts as the next",
                 {{"P", 0, 0}, {"deep", 5, 1}, {"Q", 0, 2}},
                 3,
                 "P{P=1 deep=2} Q=3"},
        TreeCase{"an entry with neither text nor entries is left out",
                 {{"empty", 0, std::nullopt}, {"A", 0, 0}},
                 1,
                 "A=1"},
        TreeCase{"twenty-one chapters make eleven groups",
                 {},
                 21,
                 "C 1 - C 2{C 1=1 C 2=2} C 3 - C 4{C 3=3 C 4=4} C 5 - C 6{C 5=5 C 6=6} "
                 "C 7 - C 8{C 7=7 C 8=8} C 9 - C 10{C 9=9 C 10=10} C 11 - C 12{C 11=11 C 12=12} "
                 "C 13 - C 14{C 13=13 C 14=14} C 15 - C 16{C 15=15 C 16=16} "
                 "C 17 - C 18{C 17=17 C 18=18} C 19 - C 20{C 19=19 C 20=20} C 21=21"}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

TEST(OutlineTest, ALevelOfMoreThanTwentyIsCutIntoGroupsOfWholeEntriesAtEveryDepth) {
  // One part of 61 chapters: the part's level is grouped, four a group.
  std::vector<OutlineItem> items{{"Volume", 0, std::nullopt}};
  // Titles count from 1 and chapter indexes from 0, so "Chapter 1" opens index 0. Level 1 puts
  // them all under the volume at level 0.
  for (std::size_t i = 0; i < 61; ++i) items.push_back({"Chapter " + std::to_string(i + 1), 1, i});
  const Outline outline = outline_from("Book", items, numbered("Chapter", 61));
  ASSERT_EQ(outline.entries.size(), 1u);
  const std::vector<OutlineEntry>& groups = outline.entries[0].entries;
  // 61 entries over 20 round up to 4 a group: fifteen full groups hold 60, and the sixteenth holds
  // the one left.
  ASSERT_EQ(groups.size(), 16u);
  EXPECT_EQ(groups[0].title, "Chapter 1 - Chapter 4");
  // Nine groups of four come before this one, so it starts at chapter 37.
  EXPECT_EQ(shape(groups[9].entries), "Chapter 37=37 Chapter 38=38 Chapter 39=39 Chapter 40=40");
  // A group of one is its chapter.
  EXPECT_FALSE(groups[15].is_part());
  EXPECT_EQ(groups[15].title, "Chapter 61");

  // Past 400 entries a group holds more than 20: it is cut again.
  const Outline huge = outline_from("Book", {}, numbered("C", 1000));
  // 1000 entries over 20 make 50 a group. Those 50 again exceed 20 and are cut into threes:
  // sixteen groups of three and one of two, hence the 17 expected below.
  ASSERT_EQ(huge.entries.size(), 20u);
  EXPECT_EQ(huge.entries[0].title, "C 1 - C 50");
  ASSERT_EQ(huge.entries[0].entries.size(), 17u);
  // Two steps down, the first group of the first group holds plain chapters again.
  EXPECT_EQ(shape(huge.entries[0].entries[0].entries), "C 1=1 C 2=2 C 3=3");
}

TEST(OutlineTest, TitlesAreCutToTheEntryWidthAndNestingStopsAtTheDeepestMenu) {
  std::vector<OutlineItem> items;
  // Only the deepest entry has text: the others are parts, one in the other.
  for (std::size_t depth = 0; depth < 100; ++depth)
    items.push_back({std::string(50, 'x'), depth, depth == 99 ? std::optional<std::size_t>(0) : std::nullopt});
  const Outline outline = outline_from("Book", items, {"c"});
  std::size_t depth = 0;
  // Follows the first entry down until one is not a part. at() throws on an empty level, so a part
  // without entries fails the test instead of being read out of bounds.
  for (const OutlineEntry* entry = &outline.entries.at(0); entry->is_part(); entry = &entry->entries.at(0)) {
    EXPECT_EQ(entry->title, std::string(kEntryColumns, 'x'));
    // The chain has no siblings, so one entry a level shows that the items nested past the limit
    // do not spill out beside the others.
    EXPECT_EQ(entry->entries.size(), 1u);
    ++depth;
  }
  // A hundred levels go in, and the count of parts passed on the way down must equal the limit
  // exactly.
  EXPECT_EQ(depth, kMaxOutlineDepth);
}

TEST(OutlineTest, ChaptersAreNumberedInTheOrderTheMenusListThem) {
  // A table of contents that lists the laid-out chapters 2, 0, 1, a part
  // holding the last two.
  std::vector<OutlineItem> items{{"Two", 0, 2}, {"Part", 0, std::nullopt}, {"Zero", 1, 0}, {"One", 1, 1}};
  Outline outline = outline_from("Book", items, numbered("C", 3));
  // Before renumbering, the numbers are those of the layout: "Two" opens index 2 and shows as 3.
  EXPECT_EQ(shape(outline.entries), "Two=3 Part{Zero=1 One=2}");
  // The call changes the outline in place and returns, for each new position, the old index:
  // position 0 was chapter 2. The shape has to be compared once before and once after it.
  EXPECT_EQ(number_in_reading_order(outline), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(shape(outline.entries), "Two=1 Part{Zero=2 One=3}");
  EXPECT_EQ(outline.entries[1].chapter, 1u) << "a part takes its first chapter's number";
  // The answer is an index into the entries given: chapter 2 is now "One", which lies inside the
  // part at index 1. Chapter 3 does not exist, so no entry holds it.
  EXPECT_EQ(entry_holding(outline.entries, 2), std::optional<std::size_t>(1));
  EXPECT_EQ(entry_holding(outline.entries, 3), std::nullopt);
}

TEST(OutlineTest, AnEntryWhoseLabelShowsNothingIsNamedByItsPlaceInItsLevel) {
  // The UTF-8 form of U+200B, the zero width space: the label is not empty, yet it shows nothing
  // on the screen.
  const std::string zero_width = "\xE2\x80\x8B";
  std::vector<OutlineItem> items{{"Alpha", 0, 0}, {zero_width, 0, 1}, {"", 0, std::nullopt},
                                 {"Part", 0, 2},  {zero_width, 1, 3}, {"Gamma", 0, 4}};
  const Outline outline = outline_from("Book", items, numbered("C", 5));
  // The empty item opens nothing and takes no place.
  EXPECT_EQ(shape(outline.entries), "Alpha=1 Section 2=2 Part{Part=3 Section 2=4} Gamma=5");
}

TEST(OutlineTest, APartsTitleBoxNamesTheBookAndThePart) {
  const auto box = part_title_box("A Tale of Two Cities: A Story of the French Revolution", "Book the Second");
  // The box has the book's title in its first two rows, an empty third and the part in the fourth.
  // A title of one line goes into the second row, next to the gap.
  EXPECT_EQ(box[0], "A Tale of Two Cities: A Story of");
  EXPECT_EQ(box[1], "the French Revolution");
  EXPECT_EQ(box[2], "");
  EXPECT_EQ(box[3], "Book the Second");
  EXPECT_EQ(part_title_box("Short", "Part")[1], "Short");
  EXPECT_EQ(part_title_box("Short", "Part")[3], "Part");
}

// The outline of the book the text file of `text` makes, as the reader is
// given it: the file laid out by one scan (textbook::lay_out_text_file), then made a
// book (file_book_from_text_file).
std::string text_outline(const std::string& text) {
  // memfd_create gives a file that lives in memory and has no path, so nothing is left to delete;
  // UniqueFd closes it if an exception leaves early.
  base::UniqueFd fd(memfd_create("outline_test", MFD_CLOEXEC));
  // A short write counts as a failure too, since a truncated text would give a wrong outline with
  // no hint why.
  if (!fd.ok() || ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot write the text file in memory");
  int error = 0;
  const std::optional<books::textbook::TextBookLayout> layout = books::textbook::lay_out_text_file(fd.get(), "book.txt", error);
  if (!layout) throw std::runtime_error("cannot lay out the text file");
  // The layout only borrowed the descriptor; here it moves into the book. The layout must
  // therefore be made first, as `fd` no longer holds the file afterwards.
  const std::unique_ptr<FileBook> book = file_book_from_text_file(std::move(fd), *layout);
  EXPECT_EQ(book->outline().title, layout->title);
  return shape(book->outline().entries);
}

TEST(OutlineTest, ATextsPartHeadingsHoldTheChapterHeadingsAfterThem) {
  // Each part has opening words before its first chapter, so it gets a chapter of its own: two
  // parts of 1 + 3 make the eight numbers expected below.
  std::string text = "Title: Two Parts\n\n";
  for (int part = 1; part <= 2; ++part) {
    text += "BOOK " + std::to_string(part) + "\n\nThe part's opening words.\n\n";
    for (int c = 1; c <= 3; ++c) text += "CHAPTER " + std::to_string(c) + "\n\nText.\n\n";
  }
  EXPECT_EQ(text_outline(text),
            "BOOK 1{BOOK 1=1 CHAPTER 1=2 CHAPTER 2=3 CHAPTER 3=4} BOOK 2{BOOK 2=5 CHAPTER 1=6 CHAPTER 2=7 CHAPTER 3=8}");

  // Chapter headings alone, or part headings alone, stand flat.
  EXPECT_EQ(text_outline("CHAPTER 1\n\na\n\nCHAPTER 2\n\nb\n"), "CHAPTER 1=1 CHAPTER 2=2");
  // With no chapter headings under them, "PART 1" and "Volume 2" become plain chapters and not
  // parts.
  EXPECT_EQ(text_outline("PART 1\n\na\n\nVolume 2\n\nb\n"), "PART 1=1 Volume 2=2");
  // A Roman numeral with a full stop is accepted. "LETTER 4" has a number but the wrong word, and
  // "Part of the story" the right word but no number.
  EXPECT_TRUE(books::textbook::is_part_heading("Volume III."));
  EXPECT_FALSE(books::textbook::is_part_heading("LETTER 4"));
  EXPECT_FALSE(books::textbook::is_part_heading("Part of the story"));
}

// ---- An EPUB's table of contents with its levels.

class EpubOutlineTest : public ::testing::Test {
 protected:
  // The outline of the EPUB `maker` makes, opened as the reader opens it.
  std::string outline_of(const epub::testing::EpubMaker& maker) {
    const auto path = dir_.path() / "book.epub";
    maker.write(path);
    OpenedBook opened = open_file_book(path.string());
    EXPECT_NE(opened.book, nullptr) << opened.error;
    // The book is kept in the fixture so that chapter_text and the tests can read it after this
    // returns. chapter_text must not be called before a successful outline_of, as it uses book_
    // without a check.
    book_ = std::move(opened.book);
    // A book that failed to open yields an empty string, so the caller's comparison fails too,
    // rather than a null pointer being followed.
    return book_ ? shape(book_->outline().entries) : std::string();
  }
  // The text chapter `n` (1-based) opens with, its lines joined by '|'.
  std::string chapter_text(int n) {
    const OpenedFile file = book_->open_chapter(static_cast<std::size_t>(n - 1));
    if (!file.ok()) return "(none)";
    std::string bytes(1 << 16, '\0');
    // Reads from the start of the file, not of the chapter, and at most 64 KiB, so the fixtures
    // must keep their chapters within that reach.
    const ssize_t got = ::pread(file.fd, bytes.data(), bytes.size(), 0);
    ::close(file.fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    // The rules' begin and end are byte offsets in the file, and a chapter is the stretch between
    // them. This cut has to come before the trailing newlines are dropped, or the neighbouring
    // text would be trimmed instead.
    bytes = bytes.substr(file.rules.begin, file.rules.end - file.rules.begin);
    while (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    for (char& c : bytes) if (c == '\n') c = '|';
    return bytes;
  }
  testkit::TempDir dir_;
  // Declared after dir_ and so destroyed before it: the book is let go before the directory it was
  // opened from.
  std::unique_ptr<FileBook> book_;
};

// Three documents and no table of contents, which each test adds as it needs. The first has three
// headings with ids to point at, the second one right at its start, the third none.
epub::testing::EpubMaker two_parts() {
  epub::testing::EpubMaker maker;
  maker.title("Parts")
      .document("p1.xhtml", epub::testing::xhtml("<h1 id='p1'>Part One</h1><p>Before.</p>"
                                           "<h2 id='c1'>One</h2><p>1.</p><h2 id='c2'>Two</h2><p>2.</p>"))
      .document("p2.xhtml", epub::testing::xhtml("<h1 id='c3'>Three</h1><p>3.</p>"))
      .document("p3.xhtml", epub::testing::xhtml("<h1>Four</h1><p>4.</p>"));
  return maker;
}

TEST_F(EpubOutlineTest, TwoLevelsOfTheNavigationDocumentMakeAPartWithItsChapters) {
  books::epub::testing::EpubMaker maker = two_parts();
  // Both "Part Two" and "Three" point at p2.xhtml#c3, one level apart, so the outer one becomes a
  // part without text and the inner one opens the chapter.
  maker.nav_levels({{0, "Part One", "p1.xhtml#p1"},
                    {1, "One", "p1.xhtml#c1"},
                    {1, "Two", "p1.xhtml#c2"},
                    {0, "Part Two", "p2.xhtml#c3"},
                    {1, "Three", "p2.xhtml#c3"},
                    {1, "Four", "p3.xhtml"}});
  // Part Two starts where Three does: it has no text of its own.
  EXPECT_EQ(outline_of(maker), "Part One{Part One=1 One=2 Two=3} Part Two{Three=4 Four=5}");
  EXPECT_EQ(chapter_text(1).substr(0, 8), "Part One");
  // The heading is underlined with as many equals signs as it has columns, eight here, and the
  // text ends before "One", the next entry's target.
  EXPECT_EQ(chapter_text(1), "Part One|========||Before.");
  EXPECT_EQ(chapter_text(2).substr(0, 3), "One");
  EXPECT_EQ(chapter_text(2).find("Two"), std::string::npos) << "a chapter ends where the next entry starts";
  EXPECT_EQ(chapter_text(4).substr(0, 5), "Three");
}

TEST_F(EpubOutlineTest, ThreeLevelsOfAnNcxNestAsTheyStand) {
  books::epub::testing::EpubMaker maker = two_parts();
  // "Three" names a document without a fragment, so it opens at the document's start. "One" is a
  // chapter's text and a part at once, which gives the inner One{One=2 ...}.
  maker.ncx_levels({{0, "Part One", "p1.xhtml#p1"},
                    {1, "One", "p1.xhtml#c1"},
                    {2, "Two", "p1.xhtml#c2"},
                    {2, "Three", "p2.xhtml"},
                    {0, "Four", "p3.xhtml"}});
  EXPECT_EQ(outline_of(maker), "Part One{Part One=1 One{One=2 Two=3 Three=4}} Four=5");
}

TEST_F(EpubOutlineTest, AFlatTableOfContentsAndNoneAtAllStayFlat) {
  books::epub::testing::EpubMaker maker = two_parts();
  maker.nav({{"One", "p1.xhtml"}, {"Three", "p2.xhtml"}, {"Four", "p3.xhtml"}});
  // p1.xhtml is one chapter here although it has three headings, because the contents point only
  // at its start.
  EXPECT_EQ(outline_of(maker), "One=1 Three=2 Four=3");
  // Without any contents there is one chapter a document, titled by its h1; the h2 headings do not
  // split it.
  EXPECT_EQ(outline_of(two_parts()), "Part One=1 Three=2 Four=3");
}

TEST_F(EpubOutlineTest, TwoEntriesAtOnePlaceOnOneLevelOpenOneChapterOnce) {
  books::epub::testing::EpubMaker maker = two_parts();
  // "Again" has the same target and level as "One" and is dropped, the first title winning.
  // p3.xhtml is not listed and gets no entry of its own.
  maker.nav({{"One", "p1.xhtml"}, {"Again", "p1.xhtml"}, {"Three", "p2.xhtml"}});
  EXPECT_EQ(outline_of(maker), "One=1 Three=2");
}

TEST_F(EpubOutlineTest, EntriesInALicenceThatIsCutOpenNothing) {
  books::epub::testing::EpubMaker maker;
  maker.title("Tale")
      .document("title.xhtml", books::epub::testing::xhtml("<p>Tale</p><p>*** START OF THE PROJECT GUTENBERG EBOOK TALE ***</p>"))
      .document("a.xhtml", books::epub::testing::xhtml("<h1 id='one'>One</h1><p>1.</p>"))
      .document("b.xhtml", books::epub::testing::xhtml("<h1 id='two'>Two</h1><p>2.</p>"
                                          "<p>*** END OF THE PROJECT GUTENBERG EBOOK TALE ***</p>"))
      .document("c.xhtml", books::epub::testing::xhtml("<h1 id='licence'>The Full Project Gutenberg License</h1><p>Terms.</p>"))
      .nav_levels({{0, "One", "a.xhtml#one"}, {0, "Two", "b.xhtml#two"}, {1, "License", "c.xhtml#licence"}});
  // The licence entry is one level below "Two" and would have made it a part. As its target is cut
  // away, "Two" stays a plain chapter.
  EXPECT_EQ(outline_of(maker), "One=1 Two=2");
  EXPECT_EQ(book_->chapter_count(), 2u);
  // Indexes count from 0, so 2 is the first past the two chapters, and opening it must give a file
  // that is not ok.
  EXPECT_FALSE(book_->open_chapter(2).ok());
}

}  // namespace
}  // namespace books
