// Books opened from a text file, and book directories read with --wrap,
// through the whole reader: the menu, the viewer, search and printing see
// the book made from the file as they see any book, and read each line of
// it one way, wrapped or not.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>

#include "book/text_export.h"
#include "openbook/open_book.h"
#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

namespace keys = console::keys;
using console::ScreenModel;

// A long line of prose, wider than the screen.
const std::string kLongLine =
    "This line of the chapter runs on well past the eightieth column of the screen, so it has to wrap.";

// A novel of 30 chapters in the shape Project Gutenberg gives them.
std::string novel() {
  std::string text =
      "The Project Gutenberg EBook of A Made-Up Novel\n\nTitle: A Made-Up Novel\n\nAuthor: Nobody Real\n\n"
      "*** START OF THIS PROJECT GUTENBERG EBOOK A MADE-UP NOVEL ***\n\n";
  for (int c = 1; c <= 30; ++c) {
    text += "CHAPTER " + std::to_string(c) + ".\n\n";
    for (int l = 1; l <= 40; ++l) text += "Chapter " + std::to_string(c) + ", line " + std::to_string(l) + ".\n";
    if (c == 2) text += "The second chapter marker.\n" + kLongLine + "\n";
    text += "\n";
  }
  return text + "*** END OF THIS PROJECT GUTENBERG EBOOK A MADE-UP NOVEL ***\nLicence.\n";
}

class FileBookTest : public testing::ReaderFixture {
 protected:
  // Opens `text`, saved as a file, as the reader's book.
  void open_text_book(const std::string& text) { use_file_book("novel.txt", text); }
  // The screens the program waited on, as text rows.
  std::string screen_text(const ScreenModel& s) {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += s.row_text(r) + "\n";
    return text;
  }
  bool some_wait_shows(const std::string& what) {
    for (const ScreenModel& s : key_waits()) {
      if (screen_text(s).find(what) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FileBookTest, TheMenuShowsTheTitleBoxAndTheGroupedChapters) {
  open_text_book(novel());
  record_key_waits();
  press(keys::Esc);
  run();
  ASSERT_TRUE(ended());
  const std::string menu = screen_text(key_waits().at(0));
  EXPECT_NE(menu.find(" A Made-Up Novel "), std::string::npos) << menu;
  EXPECT_NE(menu.find(" by Nobody Real "), std::string::npos) << menu;
  EXPECT_NE(menu.find("CHAPTER 1. - CHAPTER 2. "), std::string::npos) << menu;
  EXPECT_NE(menu.find(" CHAPTER 29. - CHAPTER 30. "), std::string::npos) << menu;
  EXPECT_EQ(menu.find("CHAPTER 31."), std::string::npos);
}

TEST_F(FileBookTest, TheWidestEntriesStillFitTheRightHalfOfTheScreen) {
  std::string text;
  for (int c = 1; c <= 3; ++c) {
    text += "CHAPTER " + std::to_string(c) + ". A Title Far Too Long For The Menu To Show Whole\n\nText.\n\n";
  }
  open_text_book(text);
  record_key_waits();
  press(keys::Esc);
  run();
  const ScreenModel& menu = key_waits().at(0);
  // A 35-column entry: the box runs from column 42 to column 80.
  EXPECT_EQ(menu.row_text(3).substr(41), "\xC9" + std::string(37, '\xCD') + "\xBB");
  EXPECT_EQ(menu.row_text(5).substr(41), "\xBA CHAPTER 2. A Title Far Too Long For \xBA");
}

TEST_F(FileBookTest, AGroupOpensAMenuOfItsChaptersAndAChapterOpensAloneWithLongLinesWrapped) {
  open_text_book(novel());
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Enter, keys::End, keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const std::string group = screen_text(key_waits().at(1));
  EXPECT_NE(group.find(" A Made-Up Novel "), std::string::npos) << group;
  EXPECT_NE(group.find(" CHAPTER 1. - CHAPTER 2. "), std::string::npos) << group;
  EXPECT_NE(group.find(" CHAPTER 2. "), std::string::npos) << group;
  EXPECT_NE(group.find(" BACK "), std::string::npos) << group;
  // The second chapter alone: End reaches its end, and neither the first
  // chapter nor the third shows on a page.
  EXPECT_TRUE(some_wait_shows("Chapter 2, line 40."));
  EXPECT_FALSE(some_wait_shows("Chapter 1, line 40."));
  EXPECT_FALSE(some_wait_shows("\nCHAPTER 3.  ")) << "a page row, not the menu's entry";
  EXPECT_FALSE(some_wait_shows("Project Gutenberg"));
  EXPECT_TRUE(some_wait_shows("This line of the chapter runs on well past the eightieth column of the screen,"));
  EXPECT_TRUE(some_wait_shows("\nso it has to wrap."));
}

TEST_F(FileBookTest, SearchFindsAPhraseInAChapterOfAGroup) {
  open_text_book(novel());
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Enter});
  press_char('S');
  type("second chapter marker");
  press({keys::Enter, keys::Esc, keys::Esc, keys::Esc, keys::Esc});
  run();
  EXPECT_TRUE(some_wait_shows("Press [Enter] to continue search."));
  EXPECT_TRUE(some_wait_shows("The second chapter marker."));
}

TEST_F(FileBookTest, PrintingAChapterPrintsItAndNoOther) {
  open_text_book(novel());
  press({keys::Down, keys::Enter, keys::Enter, console::PcKey::character('P'), console::PcKey::character('y')});
  press({keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_EQ(printer().jobs().size(), 1u);
  const std::string& printed = printer().jobs()[0].text;
  EXPECT_EQ(printer().jobs()[0].title, "CHAPTER 3.");
  EXPECT_NE(printed.find("CHAPTER 3.\r\n"), std::string::npos);
  EXPECT_NE(printed.find("Chapter 3, line 40.\r\n"), std::string::npos);
  EXPECT_EQ(printed.find("CHAPTER 4."), std::string::npos);
  EXPECT_EQ(printed.find("Chapter 2"), std::string::npos);
}

TEST_F(FileBookTest, WrapWrapsABookDirectorysChaptersButNotItsBookCfg) {
  // A title line wider than the screen: were book.cfg wrapped, the file
  // names would shift down a line and the chapter would not open.
  make_book({{std::string(100, 'T'), kLongLine + "\n"}});
  use_book(std::make_unique<books::BookDirectory>(book_path().string(), true));
  record_key_waits();
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  EXPECT_FALSE(some_wait_shows("CANNOT READ FILE"));
  EXPECT_TRUE(some_wait_shows("\nso it has to wrap."));
}

TEST_F(FileBookTest, WithoutWrapABookDirectoryKeepsItsLinesAsTheyStand) {
  make_book({{"One", kLongLine + "\n"}});
  record_key_waits();
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  EXPECT_FALSE(some_wait_shows("\nso it has to wrap."));
}

// A line of a UTF-8 book with a stray byte in it reads as PC bytes whole,
// in the viewer, in print and in --text, whether or not a line elsewhere is
// long enough to make the chapter wrap.
struct OneReadingCase {
  const char* what;
  bool text_file;  // a book made from a text file, else a book directory
  bool wrapped;    // the chapter's lines wrap (a long line in it, or --wrap)
  bool long_line;  // a line elsewhere is longer than a row
};

TEST(OneReadingTest, AMixedLineReadsAsPcBytesWhateverTheOtherLinesHold) {
  const std::string mixed = "short \xC3\xA9t\xC3\xA9 and stray \x9B here";
  // As PC bytes it is the same bytes on the screen; --text and print write
  // the PC characters they show in UTF-8.
  const std::string shown = mixed;
  const std::string as_text = "short \xE2\x94\x9C\xE2\x8C\x90t\xE2\x94\x9C\xE2\x8C\x90 and stray \xC2\xA2 here";
  const OneReadingCase cases[] = {
      {"a text file with a long line", true, true, true},
      {"a text file without one", true, false, false},
      {"a book directory with --wrap and a long line", false, true, true},
      {"a book directory with --wrap without one", false, true, false},
      {"a book directory with a long line", false, false, true},
      {"a book directory without one", false, false, false},
  };
  for (const OneReadingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "A first line.\n" + mixed + "\n" + (c.long_line ? kLongLine + "\n" : "") + "A last line.\n";
    testing::ReaderSession session;
    if (c.text_file) {
      session.use_file_book("mixed.txt", text);
    } else {
      session.make_book({{"Mixed", text}});
      session.use_book(std::make_unique<books::BookDirectory>(session.book_path().string(), c.wrapped));
    }
    // The book as --text writes it, and how its chapter is read.
    std::ostringstream out;
    std::string error;
    std::unique_ptr<books::FileBook> file_book;
    if (c.text_file) {
      books::OpenedBook opened = books::open_file_book((session.book_path() / "mixed.txt").string());
      ASSERT_NE(opened.book, nullptr) << opened.error;
      const books::OpenedFile chapter = opened.book->open_chapter(0);
      ASSERT_TRUE(chapter.ok());
      ::close(chapter.fd);
      EXPECT_FALSE(chapter.rules.pc_bytes) << "the book is read as UTF-8";
      EXPECT_EQ(chapter.rules.code, nullptr) << "the book is read as UTF-8";
      EXPECT_EQ(chapter.rules.wrap, c.wrapped);
      EXPECT_TRUE(books::write_book_text(*opened.book, out, error)) << error;
    } else {
      EXPECT_TRUE(books::write_book_text(books::BookDirectory(session.book_path().string(), c.wrapped), out, error))
          << error;
    }
    EXPECT_NE(out.str().find("\n" + as_text + "\n"), std::string::npos) << out.str();
    // The viewer and print.
    session.record_key_waits();
    session.press({keys::Enter, console::PcKey::character('P'), console::PcKey::character('y')});
    session.press({keys::Esc, keys::Esc, keys::Esc, keys::Esc});
    session.run();
    bool on_screen = false;
    for (const ScreenModel& screen : session.key_waits()) {
      for (int r = 1; r <= 25; ++r) on_screen = on_screen || screen.row_text(r).rfind(shown + " ", 0) == 0;
    }
    EXPECT_TRUE(on_screen);
    ASSERT_EQ(session.printer().jobs().size(), 1u);
    EXPECT_NE(session.printer().jobs()[0].text.find("\r\n" + as_text + "\r\n"), std::string::npos)
        << session.printer().jobs()[0].text;
    // Search finds the PC characters the line shows, not the letters it
    // would read as decoded.
    const auto found = [&](const std::string& phrase) {
      testing::ReaderSession search;
      if (c.text_file) {
        search.use_file_book("mixed.txt", text);
      } else {
        search.make_book({{"Mixed", text}});
        search.use_book(std::make_unique<books::BookDirectory>(search.book_path().string(), c.wrapped));
      }
      search.record_key_waits();
      search.press(keys::Enter);
      search.press_char('S');
      search.type(phrase);
      search.press({keys::Enter, keys::Esc, keys::Esc, keys::Esc, keys::Esc});
      search.run();
      for (const ScreenModel& screen : search.key_waits()) {
        for (int r = 1; r <= 25; ++r) {
          if (screen.row_text(r).find("Press [Enter] to continue search.") != std::string::npos) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(found("\xC3\xA9t\xC3\xA9 and stray \x9B")) << "as the line shows";
    EXPECT_FALSE(found("\x82t\x82")) << "as it would read decoded";
  }
}

// The marks that steer Hebrew and Arabic text, the isolates and the line
// separator show nothing in a menu entry or on a page: no '?' between the
// letters.
TEST(FormatCharacterTest, DirectionMarksAndSeparatorsShowNothingInTheMenuOrTheViewer) {
  const std::string title = "\xE2\x80\x8FTitle\xE2\x80\x8E";  // RLM, LRM
  const std::string line =
      "a\xE2\x80\x8F" "b\xE2\x80\xAA" "c\xE2\x80\xAC" "d\xE2\x81\xA6" "e\xE2\x81\xA9" "f\xE2\x80\xA8" "g\xD8\x9C" "h";
  testing::ReaderSession session;
  session.make_book({{title, "before\n" + line + "\nafter\n"}});
  session.record_key_waits();
  session.press({keys::Enter, keys::Esc, keys::Esc});
  session.run();
  ASSERT_GE(session.key_waits().size(), 2u);
  const ScreenModel& menu = session.key_waits()[0];
  const ScreenModel& page = session.key_waits()[1];
  bool title_shown = false;
  bool line_shown = false;
  for (int r = 1; r <= 25; ++r) {
    // The entry's box holds the title and a blank, as wide as QUIT's.
    title_shown = title_shown || menu.row_text(r).find("Title \xBA") != std::string::npos;
    line_shown = line_shown || page.row_text(r).rfind("abcdefgh ", 0) == 0;
    EXPECT_EQ(menu.row_text(r).find('?'), std::string::npos) << "menu row " << r;
    EXPECT_EQ(page.row_text(r).find('?'), std::string::npos) << "page row " << r;
  }
  EXPECT_TRUE(title_shown);
  EXPECT_TRUE(line_shown);
}

}  // namespace
}  // namespace reader
