// The book written out as text: every fixture, EPUB and text file alike,
// gives back the words of its source, all of them, in order, none twice.

#include "book/book_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "openbook/open_book.h"
#include "book/outline.h"
#include "testkit/case_name.h"
#include "testkit/corpus_novel.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

const std::filesystem::path kSource = READER_SOURCE_DIR;

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The words of a UTF-8 text: runs of letters and digits (any byte above
// ASCII counts as a letter), the rest left out.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || byte >= 0x80) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The bytes of the book's book.cfg.
std::string config_of(const BookFiles& book) {
  const OpenedFile file = book.open("book.cfg");
  if (!file.ok()) return {};
  std::string bytes(1 << 16, '\0');
  const ssize_t got = ::pread(file.fd, bytes.data(), bytes.size(), 0);
  ::close(file.fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

// The text written without the title line before each chapter, `titles`
// in turn: what the chapters themselves hold.
std::string without_titles(const std::string& text, const std::vector<std::string>& titles) {
  std::istringstream written(text);
  std::string kept;
  std::size_t next_title = 0;
  for (std::string line; std::getline(written, line);) {
    if (next_title < titles.size() && line == titles[next_title]) {
      ++next_title;
      continue;
    }
    kept += line + "\n";
  }
  EXPECT_EQ(next_title, titles.size()) << "every entry's title line";
  return kept;
}

// A book directory's text without its entries' titles (book.cfg lines 8-27).
std::string chapters_text(const BookFiles& book) {
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(write_book_text(book, out, error)) << error;
  std::vector<std::string> titles;
  std::istringstream config(config_of(book));
  std::string line;
  for (int n = 1; std::getline(config, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n >= 8 && n <= 27 && !line.empty()) titles.push_back(line);
  }
  return without_titles(out.str(), titles);
}

// A book made from a file's text without its chapters' titles.
std::string chapters_text(const FileBook& book) {
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(write_book_text(book, out, error)) << error;
  std::vector<std::string> titles;
  for (std::size_t c = 0; c < book.chapter_count(); ++c) titles.push_back(book.chapter_title(c));
  return without_titles(out.str(), titles);
}

// Where the first difference between two word lists stands, and the words
// around it.
std::string first_difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const auto around = [&](const std::vector<std::string>& words) {
    std::string s;
    for (std::size_t i = at < 5 ? 0 : at - 5; i < std::min(words.size(), at + 5); ++i) s += words[i] + " ";
    return s;
  };
  return "word " + std::to_string(at) + " of " + std::to_string(want.size()) + " (got " +
         std::to_string(got.size()) + "): got \"" + around(got) + "\", want \"" + around(want) + "\"";
}

struct FixtureCase {
  std::string name;
  std::function<std::filesystem::path(const testkit::TempDir&)> book;  // the file or directory to open
  std::function<std::string()> source;  // the text its words come from; "" to skip
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c) { return out << c.name; }

// The novel between its Gutenberg marks, as the text book cuts it.
std::string novel_story() {
  const std::string text = testkit::corpus_novel_text().value_or("");
  const std::size_t start = text.find("*** START OF");
  const std::size_t end = text.find("*** END OF");
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::size_t after = text.find('\n', start);
  return text.substr(after + 1, end - after - 1);
}

// The guide's chapter files in its book.cfg's order.
std::string guide_chapters() {
  std::istringstream config(bytes_of(kSource / "examples/guide/book.cfg"));
  std::string text;
  std::string line;
  for (int n = 1; std::getline(config, line); ++n) {
    if (n >= 28 && !line.empty()) text += bytes_of(kSource / "examples/guide" / line) + "\n";
  }
  return text;
}

// A text file's chapters found by Roman numerals and underlined titles,
// in an encoding other than UTF-8.
constexpr const char* kHeadedStory =
    "A Winter Tale\n\nI.\n\nThe caf\xC3\xA9 was closed; \xE2\x80\x9CNo matter,\xE2\x80\x9D she said.\n\n"
    "II.\n\nHe didn\xE2\x80\x99t answer\xE2\x80\x94not then.\n\nNotes\n=====\n\nWritten in the winter.\n";

std::filesystem::path written(const testkit::TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = dir.path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class BookTextTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BookTextTest, GivesEveryWordOfTheSourceInOrder) {
  const FixtureCase& c = GetParam();
  const std::string source = c.source();
  if (source.empty()) GTEST_SKIP() << "the novel is not at " << testkit::corpus_novel();
  testkit::TempDir dir;
  const std::filesystem::path path = c.book(dir);
  std::string text;
  if (std::filesystem::is_directory(path)) {
    text = chapters_text(BookDirectory(path.string()));
  } else {
    OpenedBook opened = open_file_book(path.string());
    ASSERT_NE(opened.book, nullptr) << opened.error;
    text = chapters_text(*opened.book);
  }
  const std::vector<std::string> got = words_of(text);
  const std::vector<std::string> want = words_of(source);
  EXPECT_TRUE(got == want) << first_difference(got, want);
}

// Windows-1252 of the headed story: its curly quotes and accents in one byte each.
std::string headed_story_in_windows_1252() {
  std::string out;
  const std::string utf8 = kHeadedStory;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out += utf8[i];
    } else if (utf8.compare(i, 2, "\xC3\xA9") == 0) {
      out += '\xE9', i += 1;
    } else {
      // The curly quotes and the dash: E2 80 9C/9D/99/94.
      const auto third = static_cast<unsigned char>(utf8[i + 2]);
      out += third == 0x9C ? '\x93' : third == 0x9D ? '\x94' : third == 0x99 ? '\x92' : '\x97';
      i += 2;
    }
  }
  return out;
}

// UTF-16 LE with its mark, ASCII and the BMP being all the story holds.
std::string headed_story_in_utf16() {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < std::strlen(kHeadedStory);) {
    const auto byte = static_cast<unsigned char>(kHeadedStory[i]);
    char32_t cp = byte;
    int n = 1;
    if (byte >= 0xE0) {
      cp = ((byte & 0x0F) << 12) | ((kHeadedStory[i + 1] & 0x3F) << 6) | (kHeadedStory[i + 2] & 0x3F);
      n = 3;
    } else if (byte >= 0xC0) {
      cp = ((byte & 0x1F) << 6) | (kHeadedStory[i + 1] & 0x3F);
      n = 2;
    }
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BookTextTest,
    ::testing::Values(
        FixtureCase{"PandocEpub", [](const auto&) { return kSource / "epub/testdata/pandoc-sample.epub"; },
                    [] { return bytes_of(kSource / "epub/testdata/pandoc-sample.txt"); }},
        FixtureCase{"GuideEpub", [](const auto&) { return kSource / "examples/guide.epub"; }, guide_chapters},
        FixtureCase{"GuideDirectory", [](const auto&) { return kSource / "examples/guide"; }, guide_chapters},
        FixtureCase{"NovelAsAText", [](const auto&) { return testkit::corpus_novel(); }, novel_story},
        FixtureCase{"HeadedStoryInUtf8", [](const auto& dir) { return written(dir, "tale.txt", kHeadedStory); },
                    [] { return std::string(kHeadedStory); }},
        FixtureCase{"HeadedStoryInWindows1252",
                    [](const auto& dir) { return written(dir, "tale.txt", headed_story_in_windows_1252()); },
                    [] { return std::string(kHeadedStory); }},
        FixtureCase{"HeadedStoryInUtf16",
                    [](const auto& dir) { return written(dir, "tale.txt", headed_story_in_utf16()); },
                    [] { return std::string(kHeadedStory); }}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(BookTextTest, AChapterThatCannotBeOpenedEndsTheTextWithItsName) {
  testkit::TempDir dir;
  std::string config = "\nT\n\n\n\nno sound\n\nOne\nTwo\n";
  for (int n = 10; n < 28; ++n) config += "\n";
  config += "one.txt\nmissing.txt\n";
  written(dir, "book.cfg", config);
  written(dir, "one.txt", "first\n");
  BookDirectory book(dir.path().string());
  std::ostringstream out;
  std::string error;
  EXPECT_FALSE(write_book_text(book, out, error));
  EXPECT_EQ(out.str(), "One\nfirst\n");
  EXPECT_EQ(error.rfind("missing.txt: ", 0), 0u) << error;
}

}  // namespace
}  // namespace books
