// `reader --text DIR` on a book directory: each chapter's title comes with
// the text of the file named on the line of its turn, however the titles
// are spread over lines 8-27.

#include "book/text_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "book/file_book.h"
#include "testkit/case_name.h"
#include "testkit/failing_output.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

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
    for (const std::string name : {"first", "second", "third"}) write(name + ".txt", "text of " + name + "\n");
  }
  std::string text_of_book(std::string& error) const {
    BookDirectory book(dir_.path().string());
    std::ostringstream out;
    EXPECT_TRUE(write_book_text(book, out, error)) << error;
    return out.str();
  }

 private:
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

// A stream that stops taking bytes part of the way through a book
// directory's text: the text stops there, no later chapter is opened (the
// last one's file is missing, which a text that went on would report), and
// the error says the text was not written.
struct DirectoryFailureCase {
  std::string name;
  std::size_t room;  // bytes the stream takes
};

void PrintTo(const DirectoryFailureCase& c, std::ostream* out) { *out << c.name; }

class DirectoryTextFailure : public ::testing::TestWithParam<DirectoryFailureCase> {};

TEST_P(DirectoryTextFailure, StopsAtTheFirstWriteThatFails) {
  const DirectoryFailureCase& c = GetParam();
  testkit::TempDir dir;
  std::string config;
  for (const char* line : {"", "A BOOK", "", "", "", "", ""}) config += std::string(line) + "\n";
  const std::vector<std::string> titles = {"First", "Second", "Third"};
  for (std::size_t i = 0; i < 20; ++i) config += (i < titles.size() ? titles[i] : "") + "\n";
  config += "first.txt\nsecond.txt\nmissing.txt\n";
  std::ofstream(dir.path() / "book.cfg", std::ios::binary) << config;
  std::ofstream(dir.path() / "first.txt", std::ios::binary) << "one\ntwo\n";
  std::ofstream(dir.path() / "second.txt", std::ios::binary) << "three\n";
  const std::string text = "First\none\ntwo\nSecond\nthree\n";  // what comes before the missing file
  ASSERT_LT(c.room, text.size());

  BookDirectory book(dir.path().string());
  testkit::FailingOutput failing(c.room);
  std::ostream out(&failing);
  std::string error;
  EXPECT_FALSE(write_book_text(book, out, error));
  EXPECT_EQ(error, kNotWritten);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(failing.taken(), text.substr(0, c.room));
}

INSTANTIATE_TEST_SUITE_P(BookTextTest, DirectoryTextFailure,
                         ::testing::Values(DirectoryFailureCase{"nothing taken", 0},
                                           DirectoryFailureCase{"in the first title", 3},
                                           DirectoryFailureCase{"at the first line", 6},
                                           DirectoryFailureCase{"in the first chapter's last line", 12},
                                           DirectoryFailureCase{"at the second title", 14},
                                           DirectoryFailureCase{"in the last line", 25}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

// The bytes this process has read so far (rchar of /proc/self/io), or
// nothing where the system does not count them.
std::optional<std::uint64_t> bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    if (!(io >> value)) break;
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

// A book made from a file, its chapters the given stretches of `bytes`.
std::unique_ptr<FileBook> file_book_of(const testkit::TempDir& dir, const std::string& bytes,
                                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& stretches) {
  const std::filesystem::path path = dir.path() / "book.txt";
  std::ofstream(path, std::ios::binary) << bytes;
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return nullptr;
  std::vector<OutlineItem> items;
  std::vector<LaidOutText> chapters;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const std::string title = "Chapter " + std::to_string(i + 1);
    items.push_back({title, 0, i});
    text::LineRules rules;
    rules.begin = stretches[i].first;
    rules.end = stretches[i].second;
    chapters.push_back({title, rules});
  }
  return std::make_unique<FileBook>("A book", "", items, chapters, std::move(fd));
}

struct FileBookFailureCase {
  std::string name;
  std::size_t short_by;  // bytes of the whole text the stream does not take
};

void PrintTo(const FileBookFailureCase& c, std::ostream* out) { *out << c.name; }

class FileBookTextFailure : public ::testing::TestWithParam<FileBookFailureCase> {};

TEST_P(FileBookTextFailure, StopsAtTheFirstWriteThatFails) {
  const FileBookFailureCase& c = GetParam();
  testkit::TempDir dir;
  const std::unique_ptr<FileBook> book = file_book_of(dir, "alpha\nbeta\ngamma\ndelta\n", {{0, 11}, {11, 24}});
  ASSERT_NE(book, nullptr);
  std::ostringstream whole_out;
  std::string error;
  ASSERT_TRUE(write_book_text(*book, whole_out, error)) << error;
  const std::string whole = whole_out.str();
  ASSERT_EQ(whole, "Chapter 1\nalpha\nbeta\nChapter 2\ngamma\ndelta\n");
  ASSERT_LE(c.short_by, whole.size());

  testkit::FailingOutput failing(whole.size() - c.short_by);
  std::ostream out(&failing);
  error.clear();
  const bool written = write_book_text(*book, out, error);
  EXPECT_EQ(written, c.short_by == 0);
  EXPECT_EQ(error, c.short_by == 0 ? "" : std::string(kNotWritten));
  EXPECT_EQ(out.good(), c.short_by == 0);
  EXPECT_EQ(failing.taken(), whole.substr(0, whole.size() - c.short_by));
}

INSTANTIATE_TEST_SUITE_P(BookTextTest, FileBookTextFailure,
                         ::testing::Values(FileBookFailureCase{"everything taken", 0},
                                           FileBookFailureCase{"the last byte refused", 1},
                                           FileBookFailureCase{"the second chapter's title cut", 19},
                                           FileBookFailureCase{"in the first chapter", 30},
                                           FileBookFailureCase{"nothing taken", 43}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

// Within a chapter too the stream is looked at as the lines go: a long
// chapter is not read on to its end after the first write fails.
TEST(BookTextTest, ALongChapterIsNotReadOnAfterAFailedWrite) {
  testkit::TempDir dir;
  std::string bytes;
  const std::string line = "A line of the long chapter, one of very many.\n";
  while (bytes.size() < (16u << 20)) bytes += line;
  const std::unique_ptr<FileBook> book = file_book_of(dir, bytes, {{0, bytes.size()}, {0, bytes.size()}});
  ASSERT_NE(book, nullptr);
  const std::optional<std::uint64_t> before = bytes_read_so_far();
  if (!before) GTEST_SKIP() << "the system does not count the bytes a process reads";
  testkit::FailingOutput failing(100);
  std::ostream out(&failing);
  std::string error;
  EXPECT_FALSE(write_book_text(*book, out, error));
  EXPECT_EQ(error, kNotWritten);
  const std::optional<std::uint64_t> after = bytes_read_so_far();
  ASSERT_TRUE(after);
  EXPECT_LT(*after - *before, bytes.size() / 8) << "the chapter was read on after the write failed";
}

}  // namespace
}  // namespace books
