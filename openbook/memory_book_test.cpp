// Books made from a file, their chapters served by index: the chapters of
// an EPUB's laid-out text and the byte ranges of a text file.

#include "openbook/memory_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory_file.h"
#include "base/unique_fd.h"
#include "openbook/memory_book_testing.h"
#include "text/text_file.h"

namespace books {
namespace {

using testing::file_book_from_laid_out;
using testing::in_one_file;
using testing::LaidOutBook;

// What reading an opened file line by line gives, as the reader reads it.
std::string lines_of(const OpenedFile& file) {
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string all;
  std::string line;
  while (!reader.eof()) {
    reader.read_line(line, 255);
    all += line + "|";
  }
  return all;
}

LaidOutBook laid_out(int chapters) {
  LaidOutBook book{"A Title", "An Author", {}, {}};
  for (int i = 1; i <= chapters; ++i) {
    book.chapters.push_back({"Story " + std::to_string(i), "Story " + std::to_string(i) + "\n=====\n\nText.\n"});
  }
  return book;
}

TEST(MemoryBookTest, ServesEachChapterByItsIndexUnderTheTitleBox) {
  std::string error;
  const auto book = file_book_from_laid_out(laid_out(3), error);
  ASSERT_NE(book, nullptr) << error;
  EXPECT_EQ(book->title_box()[1], "A Title");
  EXPECT_EQ(book->title_box()[3], "by An Author");
  ASSERT_EQ(book->chapter_count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines_of(book->open_chapter(i)), "Story " + std::to_string(i + 1) + "|=====||Text.|") << i;
    EXPECT_EQ(book->chapter_title(i), "Story " + std::to_string(i + 1));
  }
  EXPECT_EQ(book->open_chapter(3).error, ENOENT);
}

TEST(MemoryBookTest, EveryOpenReadsFromTheStartAndTheFilesCannotBeChanged) {
  std::string error;
  const auto book = file_book_from_laid_out(laid_out(1), error);
  const OpenedFile first = book->open_chapter(0);
  EXPECT_EQ(lines_of(first), "Story 1|=====||Text.|");
  const OpenedFile again = book->open_chapter(0);
  EXPECT_EQ(::write(again.fd, "x", 1), -1);
  EXPECT_EQ(lines_of(again), "Story 1|=====||Text.|");
}

TEST(MemoryBookTest, EveryChapterOpensAloneAndTheOutlineGroupsALongLevel) {
  std::string error;
  const auto book = file_book_from_laid_out(laid_out(21), error);
  ASSERT_NE(book, nullptr) << error;
  EXPECT_EQ(lines_of(book->open_chapter(0)), "Story 1|=====||Text.|");
  EXPECT_EQ(lines_of(book->open_chapter(20)), "Story 21|=====||Text.|");
  EXPECT_FALSE(book->open_chapter(21).ok());
  // 21 chapters: eleven groups, the last of one chapter.
  const std::vector<OutlineEntry>& top = book->outline().entries;
  ASSERT_EQ(top.size(), 11u);
  EXPECT_EQ(top[0].title, "Story 1 - Story 2");
  EXPECT_EQ(top[0].chapter, 0u);
  EXPECT_EQ(top[1].chapter, 2u);
  EXPECT_EQ(top[10].title, "Story 21");
  EXPECT_EQ(top[10].chapter, 20u);
}

// Chapters that end without a line end, or are empty, lie side by side in
// one file: each reads its own bytes and no more.
TEST(MemoryBookTest, ChaptersWithoutLineEndsReadOnlyTheirOwnBytes) {
  LaidOutBook book = laid_out(4);
  const char* texts[] = {"A", "", "B\n", "C"};
  for (std::size_t i = 0; i < std::size(texts); ++i) book.chapters[i].text = texts[i];
  std::string error;
  const auto made = file_book_from_laid_out(book, error);
  ASSERT_NE(made, nullptr) << error;
  EXPECT_EQ(lines_of(made->open_chapter((0))), "A|");
  EXPECT_EQ(lines_of(made->open_chapter((1))), "");
  EXPECT_EQ(lines_of(made->open_chapter((2))), "B|");
  EXPECT_EQ(lines_of(made->open_chapter((3))), "C|");
}

TEST(MemoryBookTest, ALaidOutChapterWithAnOverlongLineIsWrapped) {
  LaidOutBook book = laid_out(1);
  book.chapters[0].text = std::string(100, 'x') + "\n";
  std::string error;
  EXPECT_EQ(lines_of(file_book_from_laid_out(book, error)->open_chapter((0))),
            std::string(79, 'x') + "|" + std::string(21, 'x') + "|");
}

ino_t inode_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

// Served from the file the chapters were laid out into, each chapter is
// its byte range there, in place, and reads the same whatever line ends
// stand between the chapters.
TEST(MemoryBookTest, ChaptersInOneFileReadOnlyTheirOwnLines) {
  LaidOutBook book = laid_out(41);
  const char* texts[] = {"A\n", "\n", "B\n", "A", "", "B\n", "", "A", "B"};
  for (std::size_t i = 0; i < std::size(texts); ++i) book.chapters[i].text = texts[i];
  // A chapter's lines as the reader gets them: each of its lines, the last
  // one with or without its line end.
  const auto lines_in = [](std::string text) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (char& c : text) if (c == '\n') c = '|';
    return text;
  };
  for (const std::vector<int>& gaps : {std::vector<int>{1}, {0}, {2}, {1, 0, 1, 2}}) {
    std::string error;
    const LaidOutFileBook file_book = in_one_file(book, gaps);
    const auto one_file = file_book_from_laid_out_file(file_book, error);
    ASSERT_NE(one_file, nullptr) << error;
    EXPECT_EQ(one_file->title_box(), title_box(book.title, book.author));
    for (std::size_t chapter = 0; chapter < book.chapters.size(); ++chapter) {
      const OpenedFile opened = one_file->open_chapter((chapter));
      ASSERT_TRUE(opened.ok()) << chapter;
      EXPECT_EQ(inode_of(opened.fd), inode_of(file_book.text.get())) << "chapter " << chapter;
      // (Reading hands the descriptor to the reader, which closes it.)
      EXPECT_EQ(lines_of(opened), lines_in(book.chapters[chapter].text))
          << "chapter " << chapter << ", gap " << gaps[0];
    }
    EXPECT_FALSE(one_file->open_chapter((book.chapters.size())).ok());
  }
}

// A chapter whose file holds text between its parts that it does not read
// (a document left out of the reading order) is served as its parts
// joined, one line end before each further part.
TEST(MemoryBookTest, AChapterInPartsIsServedAsItsPartsJoined) {
  base::MemoryFileWriter file("memory_book_test");
  file.write("One.\nLeft out.\nTwo.\n\nLeft out.\nThree.\n");
  LaidOutFileBook book{"T", "", file.seal(), {}};
  book.chapters.push_back({"First", 0, 5, false, {{15, 21}, {31, 38}}});
  book.chapters.push_back({"Second", 31, 38, false});
  EXPECT_EQ(chapter_text(book, book.chapters[0]), "One.\n\nTwo.\n\n\nThree.\n");
  std::string error;
  const auto made = file_book_from_laid_out_file(book, error);
  ASSERT_NE(made, nullptr) << error;
  EXPECT_EQ(lines_of(made->open_chapter((0))), "One.||Two.|||Three.|");
  EXPECT_EQ(lines_of(made->open_chapter((1))), "Three.|");
}

base::UniqueFd file_holding(const std::string& bytes) {
  const int fd = memfd_create("memory_book_test", MFD_CLOEXEC);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  return base::UniqueFd(fd);
}

TEST(MemoryBookTest, ATextFilesChaptersAreItsByteRanges) {
  std::string file;
  for (int i = 1; i <= 25; ++i) file += "Chapter " + std::to_string(i) + "\n\nline " + std::to_string(i) + "\n\n";
  const textbook::TextBookLayout layout = textbook::lay_out_text_book(file, "novel.txt");
  const auto book = file_book_from_text_file(file_holding(file), layout);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->outline().entries.at(0).title, "Chapter 1 - Chapter 2");
  EXPECT_EQ(lines_of(book->open_chapter((0))), "Chapter 1||line 1||");
  EXPECT_EQ(lines_of(book->open_chapter((24))), "Chapter 25||line 25||");
}

}  // namespace
}  // namespace books
