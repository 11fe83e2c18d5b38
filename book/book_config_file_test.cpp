// book.cfg read by line number: each case is the bytes of a book.cfg and
// what the reader must make of them, read once in large blocks and once a
// few bytes at a time, so that a line split between reads or read twice
// across blocks reads the same.

#include "book/book_config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "testkit/case_name.h"

namespace books {
namespace {

// Bytes above ASCII and below blank written as \xNN, so that a case's
// failure shows what was read.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Taken as unsigned because a plain char may be signed: 0x82 would then be a negative number
    // and print as FFFFFF82 instead of 82.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      // An escape such as \x82 takes four characters and the ending null, so eight bytes leave
      // room to spare.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The chapters as "LINE 'title' -> LINE 'name'", one per line, the title as
// the screen shows it and the name as the file system gets it.
std::string chapters_of(const BookConfig& config) {
  std::string out;
  for (const ConfigChapter& c : config.chapters)
    out += std::to_string(c.title.number) + " '" + escaped(c.title.shown) + "' -> " + std::to_string(c.name.number) +
           " '" + escaped(c.name.name()) + "'\n";
  return out;
}

// The bar after each line makes empty lines countable: five empty lines give "|||||", and a first
// line "T" followed by four empty ones gives "T|||||".
std::string title_box_of(const BookConfig& config) {
  std::string out;
  for (const ConfigLine& line : config.title_box) out += escaped(line.shown) + "|";
  return out;
}

// The lines 1-27 of a book.cfg: `head` from line 1 (padded to seven
// lines), `titles` from line 8, each ended by `end`.
std::string config_text(std::vector<std::string> head, const std::vector<std::string>& titles,
                        const std::vector<std::string>& names, const std::string& end = "\n") {
  head.resize(7);
  std::vector<std::string> lines = head;
  for (std::size_t i = 0; i < 20; ++i) lines.push_back(i < titles.size() ? titles[i] : "");
  lines.insert(lines.end(), names.begin(), names.end());
  std::string text;
  // The last line gets its end too, so a case that needs an unfinished last line has to spell out
  // its bytes itself.
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Runs the reader over `bytes` held in a memory file, fetched `block_size` bytes at a time. The
// TextFile is gone when this returns, so the config must stand on its own without it.
BookConfig read_bytes(const std::string& bytes, std::size_t block_size, int lines_after = 0) {
  const int fd = base::memory_file("book.cfg", {bytes});
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a void
  // function.
  EXPECT_GE(fd, 0);
  text::TextFile file(text::TextFile::Options{.block_size = block_size});
  file.attach(fd);
  return read_book_config(file, lines_after);
}

struct ConfigCase {
  std::string name;
  std::string bytes;
  std::string title_box;  // the five lines as shown, each ended by '|'
  bool sound;
  bool centre;
  std::string chapters;  // as chapters_of writes them
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ConfigCase.
// Without it a failure would dump the raw bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

// 45 bytes more than the 255 that the long name case expects to be kept.
const std::string k300(300, 'n');
// `count` accents in UTF-8, two bytes each. Code page 437 has the same letter as the one byte
// 0x82, so three accents are six bytes in the file and three bytes as shown.
std::string utf8_e_acute(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "\xC3\xA9";
  return out;
}

// Twenty title lines, empty but for the given ones (by index, 0 for line 8).
std::vector<std::string> titles_at(const std::vector<std::pair<std::size_t, std::string>>& given) {
  std::vector<std::string> titles(20);
  for (const auto& [index, title] : given) titles[index] = title;
  return titles;
}

std::vector<ConfigCase> config_cases() {
  return {
      {"an empty line between two titles",
       config_text({"T"}, {"First chapter", "", "Second chapter"}, {"a.txt", "b.txt"}), "T|||||", true, false,
       "8 'First chapter' -> 28 'a.txt'\n10 'Second chapter' -> 29 'b.txt'\n"},
      {"the first title on line 9 and the last on line 27",
       config_text({}, titles_at({{1, "One"}, {19, "Last"}}), {"one", "last"}), "|||||", true, false,
       "9 'One' -> 28 'one'\n27 'Last' -> 29 'last'\n"},
      {"fewer name lines than titles",
       config_text({}, {"One", "Two", "Three"}, {"one.txt"}), "|||||", true, false,
       "8 'One' -> 28 'one.txt'\n9 'Two' -> 29 ''\n10 'Three' -> 30 ''\n"},
      {"an empty name line keeps its turn",
       config_text({}, {"One", "Two"}, {"", "two.txt"}), "|||||", true, false,
       "8 'One' -> 28 ''\n9 'Two' -> 29 'two.txt'\n"},
      {"more name lines than titles", config_text({}, {"One"}, {"one.txt", "two.txt"}), "|||||", true, false,
       "8 'One' -> 28 'one.txt'\n"},
      {"no titles reads no names", config_text({"A"}, {}, {"would-be-a-name"}), "A|||||", true, false, ""},
      {"CR LF ends", config_text({"T", "", "", "", "", "no sound", "center"}, {"One", "", "Two"}, {"1", "2"}, "\r\n"),
       "T|||||", false, true, "8 'One' -> 28 '1'\n10 'Two' -> 29 '2'\n"},
      {"CR ends", config_text({"T", "", "", "", "", "no sound", "center"}, {"One", "", "Two"}, {"1", "2"}, "\r"),
       "T|||||", false, true, "8 'One' -> 28 '1'\n10 'Two' -> 29 '2'\n"},
      {"mixed ends, LF CR is two",
       "T\r\n\n\r\r\n\n\n\n\rOne\n" + std::string(18, '\n') + "name\n", "T|||||", true, false,
       "9 'One' -> 28 'name'\n"},
      {"the options compared exactly", config_text({"", "", "", "", "", "no sound ", "Center"}, {"One"}, {"1"}),
       "|||||", true, false, "8 'One' -> 28 '1'\n"},
      {"a Ctrl-Z ends the file",
       "Title\n\n\x1Ano sound\ncenter\n" + config_text({}, {"One"}, {"one.txt"}), "Title|||||", true, false,
       ""},
      {"a Ctrl-Z in a name line ends the name and the file",
       config_text({}, {"One", "Two"}, {"one.txt\x1A", "two.txt"}), "|||||", true, false,
       "8 'One' -> 28 'one.txt'\n9 'Two' -> 29 ''\n"},
      {"missing lines read as empty", "Only a title\n\n\n\n\n\n\nChapter", "Only a title|||||", true, false,
       "8 'Chapter' -> 28 ''\n"},
      {"an empty file", "", "|||||", true, false, ""},
      {"a long name keeps 255 bytes", config_text({}, {"One"}, {k300}), "|||||", true, false,
       "8 'One' -> 28 '" + std::string(255, 'n') + "'\n"},
      {"a UTF-8 title shows its PC characters, a name keeps its bytes",
       config_text({"Caf\xC3\xA9"}, {"Caf\xC3\xA9"}, {"caf\xC3\xA9.txt"}), "Caf\\x82|||||", true, false,
       "8 'Caf\\x82' -> 28 'caf\\xC3\\xA9.txt'\n"},
      {"a code page 437 title stays as it is", config_text({"Caf\x82"}, {"Caf\x82"}, {"x"}), "Caf\\x82|||||", true,
       false, "8 'Caf\\x82' -> 28 'x'\n"},
      {"a byte-order mark is not part of line 1", "\xEF\xBB\xBFTitle\n" + config_text({}, {"One"}, {"1"}).substr(1),
       "Title|||||", true, false, "8 'One' -> 28 '1'\n"},
      {"a title longer than kept is UTF-8 by its whole line",
       config_text({}, {utf8_e_acute(kLineKept)}, {"long.txt"}), "|||||", true, false,
       "8 '" + escaped(std::string(kLineKept, '\x82')) + "' -> 28 'long.txt'\n"},
      {"a title whose bytes stop being UTF-8 past what is kept shows its bytes",
       // What is kept is whole UTF-8: an "a" and 32768 accents.
       config_text({}, {"a" + utf8_e_acute(kLineMeasured / 2) + "\xFF"}, {"long.txt"}), "|||||", true, false,
       "8 '" + escaped("a" + utf8_e_acute(kLineMeasured / 2)) + "' -> 28 'long.txt'\n"},
  };
}

class ReadBookConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadBookConfig, PairsEachTitleWithTheNameLineOfItsTurn) {
  const ConfigCase& c = GetParam();
  for (std::size_t block : {std::size_t{256} << 10, std::size_t{5}}) {
    SCOPED_TRACE("blocks of " + std::to_string(block) + " bytes");
    const BookConfig config = read_bytes(c.bytes, block);
    // Checked apart from the rest because a failed read also gives empty lines, and would
    // otherwise pass for the empty file.
    EXPECT_EQ(config.read_error, 0);
    EXPECT_EQ(title_box_of(config), c.title_box);
    EXPECT_EQ(config.sound, c.sound);
    EXPECT_EQ(config.centre, c.centre);
    EXPECT_EQ(chapters_of(config), c.chapters);
  }
}

// gtest takes only letters, digits and underscores in a test's name and refuses duplicates, so the
// case sentences go through case_name and must stay distinct.
INSTANTIATE_TEST_SUITE_P(BookConfigFileTest, ReadBookConfig, ::testing::ValuesIn(config_cases()),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

TEST(BookConfigFileTest, KeepsEveryLineReadWithItsNumberAndReadsNoFurther) {
  const std::string text = config_text({"T"}, {"One", "", "Two"}, {"a", "b", "past 1", "past 2", "past 3"});
  // The whole text fits in one block of 65536 bytes, so where the lines stop is decided by the
  // reader and not by the block size.
  const BookConfig config = read_bytes(text, 1 << 16, 2);
  ASSERT_EQ(config.lines.size(), 27u + 2 + 2) << "lines 1-27, two names, two lines after";
  for (std::size_t i = 0; i < config.lines.size(); ++i) EXPECT_EQ(config.lines[i].number, static_cast<int>(i) + 1);
  EXPECT_EQ(config.line(31).bytes, "past 2");
  EXPECT_EQ(config.line(32).bytes, "") << "past the lines read";
  EXPECT_EQ(config.line(32).number, 32);
  EXPECT_EQ(read_bytes(text, 1 << 16).lines.size(), 29u) << "the names are the last lines the program reads";
}

TEST(BookConfigFileTest, ANameLineGivesItsWholeNameAndItsDosName) {
  const BookConfig config = read_bytes(config_text({}, {"One", "Two"}, {"chapter-one-of-many.txt", "SHORT.TXT"}), 1024);
  // ASSERT, since the indexing below would run off the end of a shorter list.
  ASSERT_EQ(config.chapters.size(), 2u);
  EXPECT_EQ(config.chapters[0].name.name(), "chapter-one-of-many.txt");
  // A plain cut after 12 characters, not an 8.3 name; open_chapter_file falls back to a name of
  // the same length.
  EXPECT_EQ(config.chapters[0].name.dos_name(), "chapter-one-");
  EXPECT_EQ(config.chapters[1].name.dos_name(), "SHORT.TXT");
}

TEST(BookConfigFileTest, AReadErrorIsKeptAndTheLinesReadAsEmpty) {
  // A directory opens for reading, but every read of it fails.
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  text::TextFile file;
  file.attach(fd);
  const BookConfig config = read_book_config(file);
  EXPECT_EQ(config.read_error, EISDIR);
  EXPECT_TRUE(config.chapters.empty());
  EXPECT_TRUE(config.sound);
}

}  // namespace
}  // namespace books
