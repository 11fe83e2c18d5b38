// The bundled guide shipped as an EPUB: examples/guide.epub is what
// scripts/make-guide-epub makes of examples/guide, and it opens as the
// guide, as the reader opens a file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "book/file_book_testing.h"
#include "epub/epub_test_maker.h"
#include "openbook/open_book.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

using testing::LaidOutBook;
using testing::LaidOutChapter;

const std::filesystem::path source_dir = READER_SOURCE_DIR;

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The guide's book.cfg: its title (the first line of the title box that is
// not blank) and the chapter titles on its lines 8-27.
struct GuideConfig {
  std::string title;
  std::vector<std::string> chapter_titles;
};

GuideConfig guide_config() {
  std::ifstream in(source_dir / "examples/guide/book.cfg");
  GuideConfig config;
  std::string line;
  for (int number = 1; std::getline(in, line) && number <= 27; ++number) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (number < 7 && config.title.empty()) config.title = line;
    if (number >= 8 && !line.empty()) config.chapter_titles.push_back(line);
  }
  return config;
}

TEST(GuideEpub, TheCommittedFileIsWhatTheScriptMakes) {
  testkit::TempDir dir;
  const std::filesystem::path made = dir.path() / "guide.epub";
  const std::string command = "python3 '" + (source_dir / "scripts/make-guide-epub").string() +
                              "' '" + (source_dir / "examples/guide").string() + "' '" +
                              made.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string committed = bytes_of(source_dir / "examples/guide.epub");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(bytes_of(made) == committed)
      << "examples/guide.epub is out of date: run scripts/make-guide-epub";
}

TEST(GuideEpub, OpensWithTheGuidesChapterTitles) {
  const std::filesystem::path guide = source_dir / "examples/guide.epub";
  EXPECT_TRUE(books::epub::testing::is_epub_file(guide));
  const OpenedBook opened = open_file_book(guide.string());
  ASSERT_NE(opened.book, nullptr) << opened.error;
  const LaidOutBook book = testing::read_chapters(*opened.book);
  std::vector<std::string> titles;
  for (const LaidOutChapter& chapter : book.chapters) titles.push_back(chapter.title);
  const GuideConfig config = guide_config();
  EXPECT_EQ(book.title, config.title);
  EXPECT_EQ(titles, config.chapter_titles);
  ASSERT_GE(titles.size(), 2u);
  EXPECT_TRUE(book.chapters[0].text.starts_with("GETTING STARTED\n===============\n"))
      << book.chapters[0].text.substr(0, 200);
}

}  // namespace
}  // namespace books
