// The menus of a book opened from a file: a part of the book opens a menu of
// its entries (the same boxes and keys, the title box naming the book and
// the part, BACK last), BACK and Esc return to the menu it came from with
// its highlight where it was, and a chapter opens alone in the viewer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epub/epub_test_maker.h"
#include "openbook/open_book.h"
#include "book/outline.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/corpus_novel.h"
#include "testkit/temp_dir.h"

namespace reader {
namespace {

namespace keys = console::keys;
using console::ScreenModel;
using testing::menu_entries;
using testing::plain;
using testing::unpadded;
using books::epub::testing::EpubMaker;
using books::epub::testing::xhtml;

// The menu entry the screen shows highlighted, without its padding.
std::string highlighted(const ScreenModel& s) {
  for (int r = 1; r <= ScreenModel::kRows; ++r) {
    std::string entry;
    for (int c = 41; c <= ScreenModel::kColumns; ++c)
      if (s.cell(c, r).attr == 0x71) entry += plain(s, r)[static_cast<std::size_t>(c - 1)];
    if (!entry.empty()) return unpadded(entry);
  }
  return "(none)";
}

// The title box's five lines (the left half of rows 5 to 9), joined by '|'.
std::string title_box(const ScreenModel& s) {
  std::string box;
  for (int r = 5; r <= 9; ++r) box += unpadded(plain(s, r).substr(0, 40)) + "|";
  return box;
}

class PartMenuTest : public testing::ReaderFixture {
 protected:
  void open_file(const std::string& name) {
    books::OpenedBook opened = books::open_file_book((book_path() / name).string());
    ASSERT_NE(opened.book, nullptr) << opened.error;
    use_book(std::move(opened.book));
  }
  void open_epub(const EpubMaker& maker) {
    maker.write(book_path() / "book.epub");
    open_file("book.epub");
  }
  // The screens the program waited for a key on, in order.
  const ScreenModel& wait(std::size_t n) {
    static const ScreenModel none;
    EXPECT_LT(n, key_waits().size()) << "the program waited for fewer keys";
    return n < key_waits().size() ? key_waits()[n] : none;
  }
};

// A book of two parts, the first with text before its first chapter.
EpubMaker two_part_book() {
  EpubMaker maker;
  maker.title("Parts and Chapters")
      .document("p1.xhtml", xhtml("<h1 id='p1'>Part One</h1><p>Before the first chapter.</p>"
                                  "<h2 id='c1'>One</h2><p>Text of one.</p><h2 id='c2'>Two</h2><p>Text of two.</p>"))
      .document("p2.xhtml", xhtml("<h1>Three</h1><p>Text of three.</p>"))
      .document("p3.xhtml", xhtml("<h1>Four</h1><p>Text of four.</p>"))
      .nav_levels({{0, "Part One", "p1.xhtml#p1"},
                   {1, "One", "p1.xhtml#c1"},
                   {1, "Two", "p1.xhtml#c2"},
                   {0, "Part Two", "p2.xhtml"},
                   {1, "Three", "p2.xhtml"},
                   {1, "Four", "p3.xhtml"}});
  return maker;
}

TEST_F(PartMenuTest, APartOpensAMenuOfItsEntriesUnderTheBookAndThePart) {
  open_epub(two_part_book());
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Down, keys::Enter, keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(menu_entries(wait(0)), (std::vector<std::string>{"Part One", "Part Two", "QUIT"}));
  EXPECT_EQ(title_box(wait(0)), "||Parts and Chapters|||");

  // The part's menu: its own text first, then its chapters, then BACK.
  EXPECT_EQ(menu_entries(wait(1)), (std::vector<std::string>{"Part One", "One", "Two", "BACK"}));
  EXPECT_EQ(title_box(wait(1)), "|Parts and Chapters||Part One||");
  EXPECT_EQ(highlighted(wait(1)), "Part One");
  EXPECT_EQ(wait(1).row_text(22).substr(2, 37), wait(0).row_text(22).substr(2, 37)) << "the same hint frame";

  // "Two" alone: its heading on top, neither the chapter before nor after.
  const std::vector<std::string> page = testing::rows_of(wait(4), 1, 6);
  EXPECT_EQ(page, (std::vector<std::string>{"Two", "---", "", "Text of two.", "", ""}));

  // Esc from the chapter: the part's menu, on "Two"; Esc again: the book's
  // menu, on the part; Esc there ends the reader.
  EXPECT_EQ(menu_entries(wait(5)), menu_entries(wait(1)));
  EXPECT_EQ(highlighted(wait(5)), "Two");
  EXPECT_EQ(highlighted(wait(6)), "Part One");
  EXPECT_EQ(title_box(wait(6)), title_box(wait(0)));
}

TEST_F(PartMenuTest, BackReturnsToTheMenuAbove) {
  open_epub(two_part_book());
  record_key_waits();
  // The second part's menu: Three, Four, BACK (it starts where Three does).
  press({keys::Down, keys::Enter, keys::Up, keys::Enter, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_EQ(menu_entries(wait(2)), (std::vector<std::string>{"Three", "Four", "BACK"}));
  EXPECT_EQ(highlighted(wait(3)), "BACK") << "Up wraps round to the last entry";
  EXPECT_EQ(menu_entries(wait(4)), (std::vector<std::string>{"Part One", "Part Two", "QUIT"}));
  EXPECT_EQ(highlighted(wait(4)), "Part Two");
}

TEST_F(PartMenuTest, ThreeLevelsNestAMenuInAMenu) {
  EpubMaker maker = two_part_book();
  maker.nav_levels({{0, "Part One", "p1.xhtml#p1"},
                    {1, "One", "p1.xhtml#c1"},
                    {2, "Two", "p1.xhtml#c2"},
                    {2, "Three", "p2.xhtml"},
                    {0, "Four", "p3.xhtml"}});
  open_epub(maker);
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Enter, keys::Down, keys::Down, keys::Enter});
  press({keys::Esc, keys::Esc, keys::Esc, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_EQ(menu_entries(wait(3)), (std::vector<std::string>{"One", "Two", "Three", "BACK"}));
  EXPECT_EQ(title_box(wait(3)), "|Parts and Chapters||One||");
  EXPECT_EQ(testing::rows_of(wait(6), 1, 1), std::vector<std::string>{"Three"});
  EXPECT_EQ(highlighted(wait(7)), "Three");
  EXPECT_EQ(highlighted(wait(8)), "One");
  EXPECT_EQ(highlighted(wait(9)), "Part One");
  // A chapter on the top level opens straight away.
  EXPECT_EQ(testing::rows_of(wait(11), 1, 1), std::vector<std::string>{"Four"});
}

TEST_F(PartMenuTest, ALevelOfMoreThanTwentyOpensGroupsOfChapters) {
  EpubMaker maker;
  maker.title("Many");
  std::vector<std::pair<std::string, std::string>> toc;
  for (int c = 1; c <= 45; ++c) {
    const std::string name = "c" + std::to_string(c) + ".xhtml";
    maker.document(name, xhtml("<h1>Story " + std::to_string(c) + "</h1><p>Text.</p>"));
    toc.push_back({"Story " + std::to_string(c), name});
  }
  maker.nav(toc);
  open_epub(maker);
  record_key_waits();
  press({keys::Down, keys::Enter, keys::Down, keys::Down, keys::Enter});
  run();
  // 45 chapters: 15 groups of three.
  const std::vector<std::string> top = menu_entries(wait(0));
  ASSERT_EQ(top.size(), 16u);
  EXPECT_EQ(top[0], "Story 1 - Story 3");
  EXPECT_EQ(top[14], "Story 43 - Story 45");
  EXPECT_EQ(menu_entries(wait(2)), (std::vector<std::string>{"Story 4", "Story 5", "Story 6", "BACK"}));
  EXPECT_EQ(title_box(wait(2)), "|Many||Story 4 - Story 6||");
  EXPECT_EQ(testing::rows_of(screen(), 1, 1), std::vector<std::string>{"Story 6"});
}

TEST_F(PartMenuTest, ATextFilesPartsHoldItsChapters) {
  std::string text = "Title: In Two Books\n\n";
  for (int book = 1; book <= 2; ++book) {
    text += "BOOK " + std::to_string(book) + "\n\n";
    for (int c = 1; c <= 3; ++c)
      text += "CHAPTER " + std::to_string(c) + "\n\nThe text of book " + std::to_string(book) + ", chapter " +
              std::to_string(c) + ".\n\n";
  }
  write_file("two.txt", text);
  open_file("two.txt");
  record_key_waits();
  press({keys::Down, keys::Enter, keys::Down, keys::Down, keys::Enter});
  run();
  EXPECT_EQ(menu_entries(wait(0)), (std::vector<std::string>{"BOOK 1", "BOOK 2", "QUIT"}));
  EXPECT_EQ(menu_entries(wait(2)), (std::vector<std::string>{"BOOK 2", "CHAPTER 1", "CHAPTER 2", "CHAPTER 3", "BACK"}));
  EXPECT_EQ(testing::rows_of(screen(), 1, 4),
            (std::vector<std::string>{"CHAPTER 2", "", "The text of book 2, chapter 2.", ""}));
}

TEST_F(PartMenuTest, ASearchGoesOnIntoTheNextPartAndEscReturnsToThatChaptersMenu) {
  open_epub(two_part_book());
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Enter, testing::key('S')});
  type("text of four");
  press({keys::Enter, keys::Esc, keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const std::size_t n = key_waits().size();
  ASSERT_GE(n, 4u);
  EXPECT_EQ(testing::trimmed(wait(n - 4).row_text(25)).find("Four"), 1u) << "the match screen names the chapter";
  EXPECT_EQ(testing::rows_of(wait(n - 3), 1, 1), std::vector<std::string>{"Four"});
  // Esc from "Four": the second part's menu, on "Four", then the book's
  // menu, on the second part.
  EXPECT_EQ(menu_entries(wait(n - 2)), (std::vector<std::string>{"Three", "Four", "BACK"}));
  EXPECT_EQ(title_box(wait(n - 2)), "|Parts and Chapters||Part Two||");
  EXPECT_EQ(highlighted(wait(n - 2)), "Four");
  EXPECT_EQ(highlighted(wait(n - 1)), "Part Two");
}

TEST_F(PartMenuTest, ABookDirectoryHasNoPartsAndItsMenuEndsInQuit) {
  make_book({{"First", "a\n"}, {"Second", "b\n"}});
  record_key_waits();
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  EXPECT_EQ(menu_entries(wait(0)), (std::vector<std::string>{"First", "Second", "QUIT"}));
  EXPECT_EQ(highlighted(wait(2)), "First");
  EXPECT_EQ(exit_code(), 0);
}

// ---- The novel: any of its 61 chapters in at most 4 keys besides the arrows.

// The entries to choose, top level first, to reach the chapter titled `title`.
bool path_to(const std::vector<books::OutlineEntry>& level, const std::string& title, std::vector<std::size_t>& path) {
  for (std::size_t i = 0; i < level.size(); ++i) {
    path.push_back(i);
    if (level[i].is_part() ? path_to(level[i].entries, title, path) : level[i].title == title) return true;
    path.pop_back();
  }
  return false;
}

// The novel as an EPUB: one document per chapter, its paragraphs as the
// text file has them, and a table of contents naming each chapter.
void write_novel_epub(const std::string& novel, const std::filesystem::path& path) {
  EpubMaker maker;
  maker.title("Pride and Prejudice");
  std::vector<std::pair<std::string, std::string>> toc;
  std::size_t at = novel.find("\nChapter 1\n");
  for (int c = 1; c <= 61; ++c) {
    const std::size_t next = c < 61 ? novel.find("\nChapter " + std::to_string(c + 1) + "\n", at + 1) : novel.size();
    std::string body;
    std::string_view rest(novel.data() + at, next - at);
    for (std::size_t start = 0; start < rest.size();) {
      std::size_t end = rest.find("\n\n", start);
      if (end == std::string_view::npos) end = rest.size();
      std::string paragraph;
      for (char ch : rest.substr(start, end - start)) {
        if (ch == '&') paragraph += "&amp;";
        else if (ch == '<') paragraph += "&lt;";
        else if (ch == '>') paragraph += "&gt;";
        else if (ch != '\r') paragraph += ch;
      }
      if (paragraph.find_first_not_of("\n ") != std::string::npos) body += "<p>" + paragraph + "</p>";
      start = end + 2;
    }
    const std::string name = "ch" + std::to_string(c) + ".xhtml";
    maker.document(name, xhtml("<h1>Chapter " + std::to_string(c) + "</h1>" + body.substr(body.find("</p>") + 4)));
    toc.push_back({"Chapter " + std::to_string(c), name});
    at = next;
  }
  maker.nav(toc);
  maker.write(path);
}

class NovelKeysTest : public ::testing::TestWithParam<std::string> {};

TEST_P(NovelKeysTest, EveryChapterIsAtMostFourKeysAwayBesidesTheArrows) {
  const std::optional<std::string> novel = testkit::corpus_novel_text();
  if (!novel) GTEST_SKIP() << "the novel is not at " << testkit::corpus_novel();
  testkit::TempDir dir;
  const std::filesystem::path path = dir.path() / ("novel." + GetParam());
  if (GetParam() == "epub") {
    write_novel_epub(*novel, path);
  } else {
    std::filesystem::copy_file(testkit::corpus_novel(), path);
  }
  for (int c = 1; c <= 61; ++c) {
    const std::string title = "Chapter " + std::to_string(c);
    SCOPED_TRACE(title);
    testing::ReaderSession session;
    books::OpenedBook opened = books::open_file_book(path.string());
    ASSERT_NE(opened.book, nullptr) << opened.error;
    std::vector<std::size_t> path_in_menus;
    ASSERT_TRUE(path_to(opened.book->outline().entries, title, path_in_menus));
    session.use_book(std::move(opened.book));
    int other_keys = 0;
    for (const std::size_t choice : path_in_menus) {
      for (std::size_t i = 0; i < choice; ++i) session.press(keys::Down);
      session.press(keys::Enter);
      ++other_keys;
    }
    EXPECT_LE(other_keys, 4);
    session.run();
    ASSERT_TRUE(session.script_ran_out());
    // The chapter's first page, with its heading on it and no other's.
    bool heading = false;
    for (int r = 1; r <= ScreenModel::kRows - 1; ++r) {
      const std::string row = testing::trimmed(session.row(r));
      heading = heading || row == title;
      EXPECT_NE(row, "Chapter " + std::to_string(c + 1));
    }
    EXPECT_TRUE(heading) << session.row(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, NovelKeysTest, ::testing::Values("txt", "epub"),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
}  // namespace reader
