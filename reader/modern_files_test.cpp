// Books made today: long file names beside DOS ones, and chapters saved as
// UTF-8 beside chapters in the PC's own character set.

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;

class ModernFilesTest : public testing::ReaderFixture {
 protected:
  // book.cfg with one chapter per (title, file-name line).
  void config_with(const std::vector<std::pair<std::string, std::string>>& chapters) {
    std::vector<std::string> lines = {"T", "", "", "", "", "", ""};
    for (const auto& c : chapters) lines.push_back(c.first);
    lines.resize(27);
    for (const auto& c : chapters) lines.push_back(c.second);
    write_config(lines);
  }
  // Opens chapter `n` from the menu and returns its first screen row.
  std::string first_row_of_chapter(int n) {
    std::string first;
    int waits = 0;
    platform().on_key_wait = [&](const console::ScreenModel& s) {
      if (++waits == n + 1) first = s.row_text(1);
    };
    for (int i = 1; i < n; ++i) press(Down);
    press({Enter, Esc, Esc});
    run();
    EXPECT_EQ(exit_code(), 0);
    first.erase(first.find_last_not_of(' ') + 1);
    return first;
  }
};

TEST_F(ModernFilesTest, LongNameOpensTheFileOfThatWholeName) {
  config_with({{"Long", "chapter-one-of-the-book.txt"}});
  write_file("chapter-one-of-the-book.txt", "the long one\n");
  write_file("chapter-one-", "the short one\n");
  EXPECT_EQ(first_row_of_chapter(1), "the long one");
}

TEST_F(ModernFilesTest, LongNameFallsBackToItsFirstTwelveCharacters) {
  config_with({{"Dos", "CHAPTER1.TXT-and-a-comment"}});
  write_file("CHAPTER1.TXT", "as on DOS\n");
  EXPECT_EQ(first_row_of_chapter(1), "as on DOS");
}

TEST_F(ModernFilesTest, FailureScreenNamesTheWholeNameTried) {
  config_with({{"Gone", "no-such-chapter-anywhere.txt"}});
  std::string failure;
  platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (failure.empty() && s.row_text(1).rfind("CANNOT", 0) == 0) failure = s.row_text(1);
  };
  press({Enter, console::PcKey::character(' '), Esc});
  run();
  failure.erase(failure.find_last_not_of(' ') + 1);
  EXPECT_EQ(failure, "CANNOT READ FILE: no-such-chapter-anywhere.txt");
}

TEST_F(ModernFilesTest, NonAsciiFileNamesOpenTheFileOfThoseBytes) {
  // A UTF-8 name (as today's systems store it) and a name in PC bytes.
  config_with({{"Modern", "caf\xC3\xA9-cr\xC3\xA8me.txt"}, {"Old", "CAF\x82.TXT"}});
  write_file("caf\xC3\xA9-cr\xC3\xA8me.txt", "utf-8 name\n");
  EXPECT_EQ(first_row_of_chapter(1), "utf-8 name");
  testing::ReaderSession old_names;
  old_names.write_config({"T", "", "", "", "", "", "", "Old", "", "", "", "", "", "", "", "", "", "", "", "", "",
                          "", "", "", "", "", "", "CAF\x82.TXT"});
  old_names.write_file("CAF\x82.TXT", "pc name\n");
  std::string first;
  old_names.platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (first.empty() && s.row_text(22).find("Use arrow keys") == std::string::npos) first = s.row_text(1);
  };
  old_names.press({Enter, Esc, Esc});
  old_names.run();
  EXPECT_EQ(first.substr(0, 7), "pc name");
}

TEST_F(ModernFilesTest, FailureScreenShowsAUtf8NameAsItsCharacters) {
  config_with({{"Gone", "na\xC3\xAFve.txt"}});
  std::string failure;
  platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (failure.empty() && s.row_text(1).rfind("CANNOT", 0) == 0) failure = s.row_text(1);
  };
  press({Enter, console::PcKey::character(' '), Esc});
  run();
  failure.erase(failure.find_last_not_of(' ') + 1);
  EXPECT_EQ(failure, "CANNOT READ FILE: na\x8Bve.txt");
}

TEST_F(ModernFilesTest, Utf8ChapterReadsBesideACodePageChapter) {
  config_with({{"Modern", "modern.txt"}, {"Old", "OLD.TXT"}});
  // "Café “quoted” — naïve…" in UTF-8 with a byte-order mark.
  write_file("modern.txt", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve\xE2\x80\xA6\n");
  // The same words as the PC stored them: é is 0x82, ï is 0x8B.
  write_file("OLD.TXT", "Caf\x82 \"quoted\" -- na\x8Bve...\r\n");
  const std::string expected = "Caf\x82 \"quoted\" -- na\x8Bve...";
  EXPECT_EQ(first_row_of_chapter(1), expected);
  testing::ReaderSession old_book;
  old_book.write_config({"T", "", "", "", "", "", "", "Modern", "Old", "", "", "", "", "", "", "", "", "", "", "", "",
                         "", "", "", "", "", "", "modern.txt", "OLD.TXT"});
  old_book.write_file("OLD.TXT", "Caf\x82 \"quoted\" -- na\x8Bve...\r\n");
  std::string second;
  int waits = 0;
  old_book.platform().on_key_wait = [&](const console::ScreenModel& s) {
    if (++waits == 3) second = s.row_text(1);
  };
  old_book.press({Down, Enter, Esc, Esc});
  old_book.run();
  second.erase(second.find_last_not_of(' ') + 1);
  EXPECT_EQ(second, expected) << "a PC chapter reads byte for byte";
}

}  // namespace
}  // namespace reader
