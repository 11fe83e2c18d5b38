// `reader --text DIR` on a book directory: each chapter's title comes with
// the text of the file named on the line of its turn, however the titles
// are spread over lines 8-27.

#include "book/book_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

// A book directory's book.cfg in parts, and the whole output expected from it. `end` applies to
// book.cfg alone: the chapter files and the output use LF.
struct DirectoryTextCase {
  std::string name;
  std::vector<std::string> titles;  // lines 8 on
  std::vector<std::string> names;   // lines 28 on
  std::string end;                  // every line's end
  std::string text;                 // what --text writes
};

void PrintTo(const DirectoryTextCase& c, std::ostream* out) { *out << c.name; }

class DirectoryText : public ::testing::TestWithParam<DirectoryTextCase> {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the book is read.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  // book.cfg with the case's titles and names, and one file per chapter
  // holding its own name.
  void make_book(const DirectoryTextCase& c) const {
    std::string config;
    for (const char* line : {"", "A BOOK", "", "", "", "", ""}) config += line + c.end;
    for (std::size_t i = 0; i < 20; ++i) config += (i < c.titles.size() ? c.titles[i] : "") + c.end;
    for (const std::string& name : c.names) config += name + c.end;
    write("book.cfg", config);
    // The three files are there whichever names the case lists, so a chapter paired with the wrong
    // turn shows another file's text and not an error.
    for (const std::string name : {"first", "second", "third"}) write(name + ".txt", "text of " + name + "\n");
  }
  // Needs make_book first, since book.cfg and the chapters are opened during write_book_text. The
  // output is returned even after a failure, so the caller's comparison still shows how far it
  // got.
  std::string text_of_book(std::string& error) const {
    BookDirectory book(dir_.path().string());
    std::ostringstream out;
    EXPECT_TRUE(write_book_text(book, out, error)) << error;
    return out.str();
  }

 private:
  // gtest builds a new fixture for each test, so no case sees the files of another.
  testkit::TempDir dir_;
};

TEST_P(DirectoryText, PairsEachTitleWithTheFileOfItsTurn) {
  const DirectoryTextCase& c = GetParam();
  make_book(c);
  std::string error;
  EXPECT_EQ(text_of_book(error), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    BookTextTest, DirectoryText,
    ::testing::Values(
        DirectoryTextCase{"an empty line between the titles",
                          {"First chapter", "", "Second chapter"},
                          {"first.txt", "second.txt"},
                          "\n",
                          "First chapter\ntext of first\nSecond chapter\ntext of second\n"},
        DirectoryTextCase{"empty lines before and between, CR LF ends",
                          {"", "", "First chapter", "", "", "Second chapter", "Third chapter"},
                          {"first.txt", "second.txt", "third.txt"},
                          "\r\n",
                          "First chapter\ntext of first\nSecond chapter\ntext of second\nThird chapter\ntext of "
                          "third\n"},
        DirectoryTextCase{"CR ends",
                          {"First chapter", "", "Second chapter"},
                          {"first.txt", "second.txt"},
                          "\r",
                          "First chapter\ntext of first\nSecond chapter\ntext of second\n"},
        DirectoryTextCase{"a chapter without a name line is left out",
                          {"First chapter", "", "Second chapter"},
                          {"first.txt"},
                          "\n",
                          "First chapter\ntext of first\n"},
        DirectoryTextCase{"a code page 437 title in UTF-8",
                          {"Caf\x82", "", "Second chapter"},
                          {"first.txt", "second.txt"},
                          "\n",
                          "Caf\xC3\xA9\ntext of first\nSecond chapter\ntext of second\n"}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace books
