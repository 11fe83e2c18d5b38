// Books made today: long file names beside DOS ones, and chapters saved as
// UTF-8 beside chapters in the PC's own character set.

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;

using testing::ReaderSession;

// book.cfg with one chapter per (title, file-name line).
void config_with(ReaderSession& session, const std::vector<std::pair<std::string, std::string>>& chapters) {
  std::vector<std::string> lines = {"T", "", "", "", "", "", ""};
  for (const auto& c : chapters) lines.push_back(c.first);
  lines.resize(27);
  for (const auto& c : chapters) lines.push_back(c.second);
  session.write_config(lines);
}

using testing::trimmed;

// Opens chapter `n` from the menu, leaves, and returns the chapter's first
// screen row.
std::string first_row_of_chapter(ReaderSession& session, int n) {
  std::string first;
  int waits = 0;
  session.platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (++waits == n + 1) first = s.row_text(1);
  };
  for (int i = 1; i < n; ++i) session.press(Down);
  session.press({Enter, Esc, Esc});
  session.run();
  EXPECT_EQ(session.exit_code(), 0);
  return trimmed(first);
}

// Opens the first chapter, which cannot be read, and returns the failure
// screen's first row.
std::string failure_of_first_chapter(ReaderSession& session) {
  std::string failure;
  session.platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (failure.empty() && s.row_text(1).rfind("CANNOT", 0) == 0) failure = s.row_text(1);
  };
  session.press({Enter, console::PcKey::character(' '), Esc});
  session.run();
  return trimmed(failure);
}

class ModernFilesTest : public testing::ReaderFixture {};

TEST_F(ModernFilesTest, LongNameOpensTheFileOfThatWholeName) {
  config_with(*this, {{"Long", "chapter-one-of-the-book.txt"}});
  write_file("chapter-one-of-the-book.txt", "the long one\n");
  write_file("chapter-one-", "the short one\n");
  EXPECT_EQ(first_row_of_chapter(*this, 1), "the long one");
}

TEST_F(ModernFilesTest, LongNameFallsBackToItsFirstTwelveCharacters) {
  config_with(*this, {{"Dos", "CHAPTER1.TXT-and-a-comment"}});
  write_file("CHAPTER1.TXT", "as on DOS\n");
  EXPECT_EQ(first_row_of_chapter(*this, 1), "as on DOS");
}

TEST_F(ModernFilesTest, FailureScreenNamesTheWholeNameTried) {
  config_with(*this, {{"Gone", "no-such-chapter-anywhere.txt"}});
  EXPECT_EQ(failure_of_first_chapter(*this), "CANNOT READ FILE: no-such-chapter-anywhere.txt");
}

TEST_F(ModernFilesTest, NonAsciiFileNamesOpenTheFileOfThoseBytes) {
  // A UTF-8 name (as today's systems store it) and a name in PC bytes.
  config_with(*this, {{"Modern", "caf\xC3\xA9-cr\xC3\xA8me.txt"}});
  write_file("caf\xC3\xA9-cr\xC3\xA8me.txt", "utf-8 name\n");
  EXPECT_EQ(first_row_of_chapter(*this, 1), "utf-8 name");
  ReaderSession old_names;
  config_with(old_names, {{"Old", "CAF\x82.TXT"}});
  old_names.write_file("CAF\x82.TXT", "pc name\n");
  EXPECT_EQ(first_row_of_chapter(old_names, 1), "pc name");
}

TEST_F(ModernFilesTest, FailureScreenShowsAUtf8NameAsItsCharacters) {
  config_with(*this, {{"Gone", "na\xC3\xAFve.txt"}});
  EXPECT_EQ(failure_of_first_chapter(*this), "CANNOT READ FILE: na\x8Bve.txt");
}

TEST_F(ModernFilesTest, Utf8ChapterReadsBesideACodePageChapter) {
  config_with(*this, {{"Modern", "modern.txt"}, {"Old", "OLD.TXT"}});
  // "Café “quoted” — naïve…" in UTF-8 with a byte-order mark.
  write_file("modern.txt", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve\xE2\x80\xA6\n");
  // The same words as the PC stored them: é is 0x82, ï is 0x8B.
  write_file("OLD.TXT", "Caf\x82 \"quoted\" -- na\x8Bve...\r\n");
  const std::string expected = "Caf\x82 \"quoted\" -- na\x8Bve...";
  EXPECT_EQ(first_row_of_chapter(*this, 1), expected);
  ReaderSession same_book;
  config_with(same_book, {{"Modern", "modern.txt"}, {"Old", "OLD.TXT"}});
  same_book.write_file("OLD.TXT", "Caf\x82 \"quoted\" -- na\x8Bve...\r\n");
  EXPECT_EQ(first_row_of_chapter(same_book, 2), expected) << "a PC chapter reads byte for byte";
}

}  // namespace
}  // namespace reader
