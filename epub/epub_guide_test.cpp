// The bundled guide shipped as an EPUB: examples/guide.epub is what
// scripts/make-guide-epub makes of examples/guide, and it reads as the guide.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

using testing::EpubResult;
using testing::LaidOutChapter;

// The script, the guide's sources and the committed EPUB are all looked up under this directory.
const std::filesystem::path source_dir = READER_SOURCE_DIR;

// Binary mode keeps line ends untranslated, so files compare byte for byte. A file that can't be
// opened gives an empty string.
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
  // Counts from 1 because the file's layout goes by line number; a blank line still counts.
  for (int number = 1; std::getline(in, line) && number <= 27; ++number) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (number < 7 && config.title.empty()) config.title = line;
    if (number >= 8 && !line.empty()) config.chapter_titles.push_back(line);
  }
  return config;
}

TEST(GuideEpub, TheCommittedFileIsWhatTheScriptMakes) {
  testkit::TempDir dir;
  // Written to a temporary directory, so the committed file stays untouched.
  const std::filesystem::path made = dir.path() / "guide.epub";
  const std::string command = "python3 '" + (source_dir / "scripts/make-guide-epub").string() +
                              "' '" + (source_dir / "examples/guide").string() + "' '" +
                              made.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string committed = bytes_of(source_dir / "examples/guide.epub");
  // Guards the comparison below: two unreadable files would both be empty and so equal.
  ASSERT_FALSE(committed.empty());
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print both files' raw bytes.
  EXPECT_TRUE(bytes_of(made) == committed)
      << "examples/guide.epub is out of date: run scripts/make-guide-epub";
}

TEST(GuideEpub, ReadsWithTheGuidesChapterTitles) {
  const std::filesystem::path guide = source_dir / "examples/guide.epub";
  EXPECT_TRUE(testing::is_epub_file(guide));
  const EpubResult result = testing::read_epub_file(guide);
  // Stops the test here with the reader's error, as the lines below dereference the book.
  ASSERT_TRUE(result.book) << result.error;
  std::vector<std::string> titles;
  for (const LaidOutChapter& chapter : result.book->chapters) titles.push_back(chapter.title);
  const GuideConfig config = guide_config();
  EXPECT_EQ(result.book->title, config.title);
  EXPECT_EQ(titles, config.chapter_titles);
  // Two empty lists would pass the comparison above, and chapters[0] needs a chapter to exist.
  ASSERT_GE(titles.size(), 2u);
  // The rule is as wide as the heading, 15 columns, and '=' marks the top heading level.
  EXPECT_TRUE(result.book->chapters[0].text.starts_with("GETTING STARTED\n===============\n"))
      << result.book->chapters[0].text.substr(0, 200);
}

}  // namespace
}  // namespace books
