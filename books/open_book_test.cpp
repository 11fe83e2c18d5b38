// Opening a file named on the command line: which kind it is, and the
// clear refusals of what cannot be read.

#include "books/open_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "testkit/temp_dir.h"
#include "text/text_file.h"

namespace books {
namespace {

// Gives each test a directory of its own, since gtest builds a new fixture object for every test.
class OpenBookTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the path is handed to the code under test.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  testkit::TempDir dir_;
};

// Reads a chapter's opening line by the reader's own route: the entry is opened by name and its
// descriptor attached together with its rules. The rules carry the chapter's bounds, so the line
// is the chapter's first and not the file's.
std::string first_line(const BookFiles& book, const std::string& name) {
  const OpenedFile file = book.open(name);
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string line;
  reader.read_line(line, 255);
  return line;
}

TEST_F(OpenBookTest, ATextFileOpensAsABook) {
  const std::string path = write("tale.txt", "Chapter 1\n\nOnce.\n\nChapter 2\n\nTwice.\n");
  const FileBook book = open_file_book(path);
  ASSERT_NE(book.files, nullptr) << book.error;
  // The second chapter is checked because it starts in the middle of the file: it reads correctly
  // only if both the split and the bounds are right.
  EXPECT_EQ(first_line(*book.files, "chapter02"), "Chapter 2");
}

// What Windows calls "Unicode" text: UTF-16 with or without its mark, and
// UTF-32 with one, read as the same book as its UTF-8 form.
TEST_F(OpenBookTest, AWideTextFileOpensAsTheSameBook) {
  const std::string utf8 = "Chapter 1\n\nOnce.\n\nChapter 2\n\nTwice.\n";
  const auto widened = [&](bool big_endian, int unit) {
    std::string out;
    for (char c : utf8) {
      std::string code(static_cast<std::size_t>(unit), '\0');
      code[big_endian ? code.size() - 1 : 0] = c;
      out += code;
    }
    return out;
  };
  const std::string cases[] = {"\xFF\xFE" + widened(false, 2), "\xFE\xFF" + widened(true, 2), widened(false, 2),
                               widened(true, 2), std::string("\xFF\xFE\0\0", 4) + widened(false, 4)};
  for (const std::string& bytes : cases) {
    const FileBook book = open_file_book(write("wide.txt", bytes));
    ASSERT_NE(book.files, nullptr) << book.error;
    EXPECT_EQ(first_line(*book.files, "chapter02"), "Chapter 2") << testing::PrintToString(bytes.substr(0, 6));
  }
}

TEST_F(OpenBookTest, ABinaryFileIsRefusedWithExitStatus2) {
  // The literal is split after \x7F because E is a hex digit and would be taken into the escape.
  // The length of 7 counts that byte, the three letters and the three NULs, which a plain literal
  // would lose.
  const std::string path = write("program.bin", std::string("\x7F" "ELF\0\0\0", 7) + "rest");
  const FileBook book = open_file_book(path);
  EXPECT_EQ(book.files, nullptr);
  EXPECT_EQ(book.exit_code, 2);
  EXPECT_EQ(book.error, path + ": binary data: neither a text file nor an EPUB");
}

TEST_F(OpenBookTest, AFileThatCannotBeReadFailsWithExitStatus1) {
  const FileBook book = open_file_book((dir_.path() / "missing.txt").string());
  EXPECT_EQ(book.files, nullptr);
  EXPECT_EQ(book.exit_code, 1);
  // The words after the path come from strerror and differ between systems, so only the file name
  // and the separator are checked.
  EXPECT_NE(book.error.find("missing.txt: "), std::string::npos);
}

TEST_F(OpenBookTest, NulFreeBinaryNoiseOpensWithEveryLineFittingTheScreen) {
  // The fixed seed gives the same noise on every run. The remainder is 0 to 254, so adding one
  // gives 1 to 255 and never a NUL, which is what keeps the file from being refused as binary.
  std::mt19937 random(7);
  std::string noise(4 << 20, ' ');
  for (char& c : noise) c = static_cast<char>(1 + random() % 255);
  const FileBook book = open_file_book(write("noise.dat", noise));
  ASSERT_NE(book.files, nullptr) << book.error;
  const OpenedFile file = book.files->open("chapter01");
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string line;
  std::uint64_t lines = 0;
  // The cap ends the loop even if the reader stopped moving forward; the check for the end of the
  // file after it then fails instead of the test hanging.
  while (!reader.eof() && lines < 100000) {
    reader.read_line(line, 255);
    ASSERT_LE(line.size(), 79u) << "line " << lines;
    ++lines;
  }
  EXPECT_TRUE(reader.eof());
}

// A text file of one huge line (2 GiB in the wild; here 80 MiB, hundreds of
// read chunks, so the line is followed across chunks as a huge one is): the
// book opens, and the line reads in pieces of the screen's width to its end.
TEST_F(OpenBookTest, OneHugeLineReadsInPiecesAndCountsToItsEnd) {
  constexpr std::size_t kSize = 80 << 20;
  const std::filesystem::path path = dir_.path() / "one-line.txt";
  {
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (1 << 20)) block += "endless ";
    // The block doubles from 8 bytes to exactly 1 MiB, so eighty writes give kSize and no word is
    // cut where blocks meet.
    for (std::size_t written = 0; written < kSize; written += block.size()) out << block;
  }
  const FileBook book = open_file_book(path.string());
  ASSERT_NE(book.files, nullptr) << book.error;
  const OpenedFile file = book.files->open("chapter01");
  EXPECT_TRUE(file.rules.wrap);
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string piece;
  reader.read_line(piece, 80);
  // Ten words of eight columns, the blank at column 80 dropped at the wrap.
  EXPECT_EQ(piece, "endless endless endless endless endless endless endless endless endless endless");
  // Each piece uses up 80 bytes, so 83,886,080 bytes make 1,048,576 pieces. The one already read
  // above is added to those that are counted.
  EXPECT_EQ(reader.count_lines_to_end() + 1, (kSize + 79) / 80);
}

}  // namespace
}  // namespace books
