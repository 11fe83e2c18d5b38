// EPUBs written by pandoc (epub/testdata, made once from text written for
// these tests), opened as the reader opens a file: a short book with a
// title page, lists, a code block and a nested contents entry; a manual
// with tables, footnotes, a definition list, a long command line and its
// contents page in the spine; a book made from a Project Gutenberg text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "book/file_book_testing.h"
#include "epub/epub_test_maker.h"
#include "charset/columns.h"
#include "epub/epub_fill.h"
#include "openbook/open_book.h"

namespace books {
namespace {

using testing::LaidOutBook;
using testing::LaidOutChapter;

// The chapters of the fixture, opened with open_file_book, in the book's order.
LaidOutBook read_fixture(const std::string& name) {
  const OpenedBook opened =
      open_file_book((std::filesystem::path(READER_SOURCE_DIR) / "epub/testdata" / name).string());
  EXPECT_NE(opened.book, nullptr) << opened.error;
  return opened.book ? testing::read_chapters(*opened.book) : LaidOutBook{};
}

std::vector<std::string> titles(const LaidOutBook& book) {
  std::vector<std::string> names;
  for (const LaidOutChapter& chapter : book.chapters) names.push_back(chapter.title);
  return names;
}

// Every chapter LF-ended lines that fit the screen.
void expect_lines_fit(const LaidOutBook& book) {
  for (const LaidOutChapter& chapter : book.chapters) {
    if (!chapter.text.empty()) {
      EXPECT_EQ(chapter.text.back(), '\n') << chapter.title;
    }
    std::istringstream in(chapter.text);
    for (std::string line; std::getline(in, line);) EXPECT_LE(charset::pc_columns(line), books::epub::max_line_columns) << line;
  }
}

TEST(PandocEpub, ASampleBookReadsCleanly) {
  const std::filesystem::path sample = std::filesystem::path(READER_SOURCE_DIR) / "epub/testdata/pandoc-sample.epub";
  EXPECT_TRUE(books::epub::testing::is_epub_file(sample));
  const OpenedBook opened = open_file_book(sample.string());
  ASSERT_NE(opened.book, nullptr) << opened.error;
  const LaidOutBook book = testing::read_chapters(*opened.book);
  expect_lines_fit(book);
  EXPECT_EQ(book.title, "The Lighthouse Keeper\u2019s Log");
  EXPECT_EQ(opened.book->title_box()[3], "by Test Writer");
  EXPECT_EQ(titles(book), (std::vector<std::string>{"The First Night", "Supplies", "The Storm", "The Morning After"}));
  // The title page opens the first chapter; the nested entry split off its section.
  EXPECT_TRUE(book.chapters[0].text.starts_with("The Lighthouse Keeper\u2019s Log\n")) << book.chapters[0].text;
  EXPECT_NE(book.chapters[0].text.find("    A quiet sea is a sea that is thinking.\n"), std::string::npos)
      << book.chapters[0].text;
  EXPECT_EQ(book.chapters[0].text.find("Supplies"), std::string::npos);
  EXPECT_NE(book.chapters[1].text.find("  * Bread, two loaves\n"), std::string::npos) << book.chapters[1].text;
  EXPECT_NE(book.chapters[2].text.find("  2. Trim the wick.\n"), std::string::npos);
  EXPECT_NE(book.chapters[2].text.find("    log entry 12:  wind NW, force 9\n"), std::string::npos)
      << book.chapters[2].text;
  EXPECT_NE(book.chapters[3].text.find("caf\u00e9"), std::string::npos);
}

TEST(PandocEpub, AManualReadsCleanly) {
  const LaidOutBook book = read_fixture("pandoc-manual.epub");
  expect_lines_fit(book);
  EXPECT_EQ(book.title, "The Pump Station Manual");
  ASSERT_EQ(titles(book), (std::vector<std::string>{"Starting the pump", "Words used here", "Parts list"}));
  const std::string& first = book.chapters[0].text;
  // The contents page pandoc puts in the spine (--toc) is not text.
  EXPECT_EQ(first.find("Words used here"), std::string::npos) << first;
  for (const char* shown : {
           // A table that fits: aligned under its header, its caption before it.
           "Settings of the pump\n\n"
           "Setting  Default  Meaning\n"
           "-------  -------  --------------------\n"
           "rate     40       litres a minute\n"
           "delay    5        seconds before start\n",
           // A command line too wide: continued after a marker, nothing lost.
           "pumpctl --station=north-basin --rate=40 --delay=5 --log-file=/var/log/pump/nor\\\n"
           "th-basin-manual-start.log\npumpctl --status\n",
           // Footnotes: the references as [1], each note starting with it, no back-link arrow.
           "from one file.[1] Each setting stands on a line of\nits own.[2]\n",
           "\n[1] The file is called pump.cfg and lives beside the program.\n\n"
           "[2] Blank lines and lines starting with # are ignored.\n"})
    EXPECT_NE(first.find(shown), std::string::npos) << shown << "\nnot in\n" << first;
  EXPECT_EQ(first.find("\u21a9"), std::string::npos);
  EXPECT_EQ(book.chapters[1].text,
            "Words used here\n===============\n\n"
            "Basin\n    The tank the pump draws its water from.\n\n"
            "Head\n    The height the pump lifts the water.\n\n    It is measured in metres.\n");
  // A table that cannot fit: one block of "header: value" lines per row.
  EXPECT_EQ(book.chapters[2].text,
            "Parts list\n==========\n\n"
            "Part number: PX-2201-NORTHERN-BASIN-IMPELLER-ASSEMBLY\n"
            "Description of the part: impeller\n"
            "Supplier and address: Harbour Engineering, Quay Street\n"
            "Notes on fitting: fit-with-the-arrow-pointing-towards-the-outlet-side\n\n"
            "Part number: PX-2202\nDescription of the part: seal\n"
            "Supplier and address: Harbour Engineering\nNotes on fitting: replace yearly\n");
}

TEST(PandocEpub, AGutenbergTextMadeIntoAnEpubLosesItsHeaderAndLicence) {
  const LaidOutBook book = read_fixture("pandoc-gutenberg.epub");
  ASSERT_EQ(titles(book), (std::vector<std::string>{"Chapter I", "Chapter II"}));
  EXPECT_EQ(book.chapters[0].text, "Chapter I\n=========\n\nThe apple trees stood in rows of seven along the wall.\n");
  EXPECT_EQ(book.chapters[1].text,
            "Chapter II\n==========\n\nIn autumn the pears came first and the apples after them.\n");
}

}  // namespace
}  // namespace books
