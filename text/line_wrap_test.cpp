// Lines read through rules: a byte range seen as the whole file, and lines
// rebuilt (wrapped, tabs expanded, converted) as they are read, checked over
// every way of reading: line by line, skipping, counting, seeking back.

#include "text/line_wrap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/encoding.h"
#include "text/text_file.h"

namespace text {
namespace {

using Lines = std::vector<std::string>;

// Block sizes that put block boundaries inside words, blanks and sequences.
constexpr std::size_t kBlockSizes[] = {1, 3, 64, 256 * 1024};

// The descriptor names an anonymous in-memory file, so the tests need no path and leave nothing on
// disk. A failed create or a short write aborts at once, since no expectation could hold over
// partial bytes.
int file_holding(const std::string& bytes) {
  const int fd = memfd_create("line_wrap_test", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  return fd;
}

// Asks eof() before each read, so an empty file or range gives no lines at all, not one empty
// line. The capacity of 80 is one more than the widest wrapped piece, so read_wrapped_line does
// not cut such a piece.
Lines read_all(const std::string& bytes, const LineRules& rules, std::size_t block_size) {
  TextFile file(TextFile::Options{.block_size = block_size, .index_capacity = 4});
  file.attach(file_holding(bytes), rules);
  Lines lines;
  std::string line;
  while (!file.eof()) {
    file.read_line(line, 80);
    lines.push_back(line);
  }
  return lines;
}

// With neither a code table nor pc_bytes set, bytes of 0x80 and above are tried as UTF-8 first and
// stand for themselves only when that fails.
LineRules wrapping() {
  LineRules rules;
  rules.wrap = true;
  return rules;
}

std::string words(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? " word" : "word") + std::to_string(i);
  return text;
}

// `name` also becomes the suffix of the test's name, which googletest requires to be unique and
// made of letters, digits and underscores. `expected` holds PC text, so an é is the single byte
// 0x82.
struct WrapCase {
  const char* name;
  std::string bytes;
  LineRules rules;
  Lines expected;
};

// Lets googletest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const WrapCase& c) { return out << c.name; }

std::vector<WrapCase> wrap_cases() {
  // The last blank at or before offset 79 is at 73, after "word11": the first piece has 73
  // columns, that blank is dropped, and the second piece starts with "word12" at 74.
  const std::string w = words(20);  // "word0 word1 ... word19": 128 columns
  const std::string at79 = std::string(79, 'x');
  LineRules windows_1252;
  // `wrap` stays unset here, so this case covers conversion by table without wrapping.
  windows_1252.code = byte_code_table("WINDOWS-1252");
  LineRules pc = wrapping();
  pc.pc_bytes = true;
  // In the tab case 76 columns are taken, and the tab would reach (76 / 8 + 1) * 8 = 80, past
  // column 79. The piece therefore ends at 76, the tab is dropped as a blank at the wrap, and "y"
  // starts the next row.
  return {
      {"ShortLinesStayAsTheyAre", "one\r\ntwo\n", wrapping(), {"one", "two"}},
      {"ALongLineWrapsAtItsLastBlankBeforeColumn80", w + "\n", wrapping(),
       {w.substr(0, w.rfind(' ', 79)), w.substr(w.rfind(' ', 79) + 1)}},
      {"SeventyNineColumnsFitEightyWrap", at79 + "\n" + at79 + "y\n", wrapping(), {at79, at79, "y"}},
      {"AWordLongerThanALineIsCut", std::string(200, 'z'), wrapping(),
       {std::string(79, 'z'), std::string(79, 'z'), std::string(42, 'z')}},
      {"BlanksAtTheWrapAreDroppedAndLeaveNoEmptyLine", at79 + "      \nnext\n", wrapping(), {at79, "next"}},
      {"TabsExpandToEightColumnStops", "a\tbc\td\n", wrapping(), {"a       bc      d"}},
      {"ATabPastTheLastColumnWraps", std::string(76, 'x') + "\ty\n", wrapping(), {std::string(76, 'x'), "y"}},
      {"AUtf8CharacterTakesOneColumn", [] {
         // 158 bytes that make 79 columns: the line must stay whole, which it would not if the
         // width were counted in bytes read.
         std::string s;
         for (int i = 0; i < 79; ++i) s += "\xC3\xA9";
         return s + "\n";
       }(), wrapping(), {std::string(79, '\x82')}},
      {"ACombiningMarkComposesWithItsLetter", "e\xCC\x81t\xC3\xA9\n", wrapping(), {"\x82t\x82"}},
      {"ABrokenSequenceShowsItsBytes", "a\xC3(b\n", wrapping(), {"a\xC3(b"}},
      {"Windows1252IsConverted", "caf\xE9 \x93quoted\x94\n", windows_1252, {"caf\x82 \"quoted\""}},
      {"PcBytesStayByteForByte", "\xC9\xCD\xBB caf\x82\n", pc, {"\xC9\xCD\xBB caf\x82"}},
      {"AControlZEndsTheFile", w + "\x1A" + "after\n", wrapping(),
       {w.substr(0, w.rfind(' ', 79)), w.substr(w.rfind(' ', 79) + 1)}},
  };
}

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, ReadsTheExpectedLinesWithEveryBlockSize) {
  // build_plain() takes a piece in one go only when ahead() shows more than 80 bytes; otherwise
  // the piece is built byte by byte. The same rows must come out however the file is cut into
  // blocks.
  for (std::size_t block : kBlockSizes) {
    EXPECT_EQ(read_all(GetParam().bytes, GetParam().rules, block), GetParam().expected) << "block " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, WrapTest, ::testing::ValuesIn(wrap_cases()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A line of a UTF-8 file reads one way, whether the file's lines are
// wrapped or not and whatever its other lines hold: decoded when all of it
// is UTF-8, else every byte of it a PC character.
struct OneReadingCase {
  const char* name;
  std::string line;   // a line of the file, shorter than a screen row
  std::string shown;  // the PC text it reads as
};

std::ostream& operator<<(std::ostream& out, const OneReadingCase& c) { return out << c.name; }

class OneReadingTest : public ::testing::TestWithParam<OneReadingCase> {};

TEST_P(OneReadingTest, ALineReadsTheSameWrappedOrNotWhateverTheOtherLinesHold) {
  const OneReadingCase& c = GetParam();
  const std::string long_line = words(20);  // 128 columns: two rows when wrapped
  struct Variant {
    const char* what;
    std::string text;
    std::size_t line;  // the case's line among the lines read, wrapped and not
    std::size_t wrapped_line;
  };
  const Variant variants[] = {
      {"alone", c.line + "\n", 0, 0},
      {"before a short line", c.line + "\nshort\n", 0, 0},
      {"before a long line", c.line + "\n" + long_line + "\n", 0, 0},
      {"after a long line", long_line + "\n" + c.line + "\n", 1, 2},
      {"between long lines, CR LF ends", long_line + "\r\n" + c.line + "\r\n" + long_line + "\r\n", 1, 2},
  };
  for (const Variant& v : variants) {
    for (std::size_t block : kBlockSizes) {
      const Lines plain = read_all(v.text, LineRules{}, block);
      const Lines wrapped = read_all(v.text, wrapping(), block);
      ASSERT_GT(plain.size(), v.line) << v.what;
      ASSERT_GT(wrapped.size(), v.wrapped_line) << v.what;
      EXPECT_EQ(plain[v.line], c.shown) << v.what << ", not wrapped, block " << block;
      EXPECT_EQ(wrapped[v.wrapped_line], c.shown) << v.what << ", wrapped, block " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OneReadingTest,
    ::testing::Values(
        OneReadingCase{"ValidUtf8IsDecoded", "short \xC3\xA9t\xC3\xA9 here", "short \x82t\x82 here"},
        OneReadingCase{"AStrayByteMakesTheWholeLinePcBytes", "short \xC3\xA9t\xC3\xA9 and stray \x9B here",
                       "short \xC3\xA9t\xC3\xA9 and stray \x9B here"},
        OneReadingCase{"AStrayByteBeforeTheLettersToo", "\x9B then \xC3\xA9t\xC3\xA9", "\x9B then \xC3\xA9t\xC3\xA9"},
        OneReadingCase{"ASequenceCutAtTheLineEnd", "caf\xC3\xA9 caf\xC3", "caf\xC3\xA9 caf\xC3"},
        OneReadingCase{"APcBoxWhosePairsLookLikeUtf8", "\xC8\xBB\xCD\xCD\xC8\xBB", "\xC8\xBB\xCD\xCD\xC8\xBB"},
        OneReadingCase{"AsciiAlone", "plain words", "plain words"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A wrapped line that is not UTF-8 reads as PC bytes in every piece, also
// in those after the stray byte, and a piece read again from where it
// starts (by a file that has read nothing else, so it looks back to the
// line's start) reads as it did.
TEST(OneReadingTest, EveryPieceOfAWrappedLineReadsAsTheWholeLine) {
  std::string line = "\x9B";
  for (int i = 0; i < 30; ++i) line += " caf\xC3\xA9";  // 181 bytes: three rows as PC bytes
  const std::string text = "first\n" + line + "\nlast \xC3\xA9\n";
  for (std::size_t block : kBlockSizes) {
    const Lines lines = read_all(text, wrapping(), block);
    ASSERT_EQ(lines.size(), 5u) << "block " << block;
    EXPECT_EQ(lines[0], "first");
    std::string pieces;
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      EXPECT_EQ(lines[piece].find('\x82'), std::string::npos) << "piece " << piece << ", block " << block;
      pieces += (piece > 1 ? " " : "") + lines[piece];
    }
    EXPECT_EQ(pieces, line) << "block " << block;
    EXPECT_EQ(lines[4], "last \x82");
    for (std::size_t piece : {std::size_t{2}, std::size_t{3}}) {
      TextFile reader(TextFile::Options{.block_size = block, .index_capacity = 4});
      reader.attach(file_holding(text), wrapping());
      reader.skip_lines(piece);
      const TextFile::Position at = reader.tell();
      TextFile again(TextFile::Options{.block_size = block, .index_capacity = 4});
      again.attach(file_holding(text), wrapping());
      again.seek(at);
      std::string read;
      again.read_line(read, 80);
      EXPECT_EQ(read, lines[piece]) << "piece " << piece << ", block " << block;
    }
  }
}

// A text of many long lines, the shape a wrapped chapter has, with short
// lines, blank lines, tabs and accents among them.
std::string long_lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    // Even the shortest of these, 15 words, is 94 columns wide, so every one wraps into at least
    // two rows.
    text += words(15 + i % 20) + "\n" + (i % 7 == 0 ? "\n" : "");
    if (i % 5 == 0) text += "a short line\r\n";
    // Nine tabs reach column 72 and "past" ends at 76; "the" would need column 80, so the row
    // wraps at the blank before it.
    if (i % 11 == 0) text += "a\ttab\n" + std::string(9, '\t') + "past the last column\n";
    if (i % 17 == 0) text += std::string(80, 'e') + "\n";
    if (i % 13 == 0) text += "caf\xC3\xA9\n";
  }
  return text;
}

TEST(WrappedReadingTest, SkippingCountingAndSeekingAgreeWithReadingLineByLine) {
  const std::string text = long_lines(900);
  for (std::size_t block : {std::size_t{7}, std::size_t{64 * 1024}}) {
    const Lines all = read_all(text, wrapping(), block);
    // The 900 long lines alone give at least 1800 rows, and the short ones add more. This also
    // keeps the targets below inside `all`.
    ASSERT_GT(all.size(), 1800u);
    TextFile file(TextFile::Options{.block_size = block, .index_capacity = 4});
    file.attach(file_holding(text), wrapping());
    EXPECT_EQ(file.count_lines_to_end(), all.size());
    std::string line;
    // Targets count rows from zero, wrapped pieces included: after skipping `target` rows, the
    // next one read is all[target].
    for (std::uint64_t target : {std::uint64_t{1234}, std::uint64_t{3}, std::uint64_t{900}}) {
      file.rewind();
      file.skip_lines(target);
      file.read_line(line, 80);
      EXPECT_EQ(line, all[target]) << "line " << target << ", block " << block;
    }
    // The position is that of the row after the last target, which may start in the middle of a
    // line of the file. Rewinding first makes seek() find its way back from elsewhere.
    const TextFile::Position at = file.tell();
    file.read_line(line, 80);
    const std::string after = line;
    file.rewind();
    file.seek(at);
    file.read_line(line, 80);
    EXPECT_EQ(line, after);
  }
}

TEST(ByteRangeTest, OnlyTheRangeIsTheFileForEveryWayOfReading) {
  const std::string text = "before\nskipped\n\xEF\xBB\xBFline 1\r\nline 2\nline 3\nafter\n";
  LineRules range;
  range.begin = text.find('\xEF');
  range.end = text.find("after");
  for (std::size_t block : kBlockSizes) {
    EXPECT_EQ(read_all(text, range, block), (Lines{"line 1", "line 2", "line 3"})) << "block " << block;
    TextFile file(TextFile::Options{.block_size = block, .index_capacity = 4});
    file.attach(file_holding(text), range);
    EXPECT_EQ(file.count_lines_to_end(), 3u);
    file.rewind();
    file.skip_lines(2);
    std::string line;
    file.read_line(line, 80);
    EXPECT_EQ(line, "line 3");
    // The bytes of "after" still follow in the file, but the end of the range counts as the end of
    // the file.
    EXPECT_TRUE(file.eof());
  }
}

TEST(ByteRangeTest, ARangePastTheFileReadsAsEmpty) {
  LineRules range;
  range.begin = 100;
  range.end = 200;
  EXPECT_EQ(read_all("short\n", range, 64), Lines{});
}

TEST(PlainBytesTest, TrueOnlyWhenTheLinesAreTheFilesOwn) {
  TextFile file;
  file.attach(file_holding("x\n"));
  EXPECT_TRUE(file.plain_bytes());
  LineRules range;
  // A range only chooses which bytes are read and leaves them as they are, so the answer stays
  // true; wrapping, a code table or PC bytes each make it false.
  range.begin = 1;
  file.attach(file_holding("x\n"), range);
  EXPECT_TRUE(file.plain_bytes());
  file.attach(file_holding("x\n"), wrapping());
  EXPECT_FALSE(file.plain_bytes());
  LineRules converted;
  converted.code = byte_code_table("ISO-8859-1");
  file.attach(file_holding("x\n"), converted);
  EXPECT_FALSE(file.plain_bytes());
  LineRules pc;
  pc.pc_bytes = true;
  file.attach(file_holding("x\n"), pc);
  EXPECT_FALSE(file.plain_bytes());
}

TEST(CombiningMarkTest, AMarkJoinsItsLetterAndALoneMarkShowsNothing) {
  for (const LineRules& rules : {LineRules{}, wrapping()}) {
    // The first mark joins the e into 0x82, the second follows a blank and has no letter to join,
    // and the caron is dropped because the PC set has no r with one.
    EXPECT_EQ(read_all("cafe\xCC\x81 \xCC\x81x r\xCC\x8C\n", rules, 64), Lines{"caf\x82 x r"})
        << (rules.wrap ? "wrapped" : "as the file has it");
  }
}

TEST(PcBytesTest, AFileInCodePage437IsNotReadAsUtf8EvenWhereItCouldBe) {
  // "é" in UTF-8 is 0xC3 0xA9: in code page 437 those are two box characters.
  LineRules pc;
  pc.pc_bytes = true;
  EXPECT_EQ(read_all("\xC3\xA9\n", pc, 64), Lines{"\xC3\xA9"});
  // The same two bytes under default rules decode to one é, PC byte 0x82.
  EXPECT_EQ(read_all("\xC3\xA9\n", LineRules{}, 64), Lines{"\x82"});
}

std::string times(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Letters the PC set lacks read as their transliteration, and a wrapped
// line counts the columns the transliteration takes, never splitting one.
TEST(TransliterationTest, LettersThePcLacksReadInLatinLetters) {
  const std::string line = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, \xD1\x89\xD0\xB8, \xC5\x93uvre, 2 \xE2\x82\xAC\n";
  for (const LineRules& rules : {LineRules{}, wrapping()}) {
    EXPECT_EQ(read_all(line, rules, 64), Lines{"Moskva, shchi, oeuvre, 2 EUR"}) << (rules.wrap ? "wrapped" : "as it is");
  }
  // Щ is "SHCH": 19 of them fill 76 columns, the 20th goes whole to the next row.
  EXPECT_EQ(read_all(times("\xD0\xA9", 25) + "\n", wrapping(), 64), (Lines{times("SHCH", 19), times("SHCH", 6)}));
}

// A line of a million Cyrillic letters, wrapped: every letter comes back in
// rows of the screen's width.
TEST(TransliterationTest, AMillionCyrillicLettersWrapIntoRows) {
  // A row holds 39 letters in 78 columns; a 40th would make 80, so add_next() takes it back and
  // leaves the cursor at it for the next row. With no blank in the line, every wrap is such a cut.
  const Lines rows = read_all(times("\xD1\x8F", 1000000) + "\n", wrapping(), 256 * 1024);  // я, "ya"
  std::size_t letters = 0;
  for (const std::string& row : rows) {
    ASSERT_LE(row.size(), kWrapColumns);
    ASSERT_EQ(row.find_first_not_of("ya"), std::string::npos);
    // Adds up columns, two for each letter, hence the two million expected below.
    letters += row.size();
  }
  EXPECT_EQ(letters, 2000000u);
  // The division rounds up: 25641 full rows hold 1999998 columns, and the last letter makes row
  // 25642. Splitting letters to fill all 79 columns would give fewer rows.
  EXPECT_EQ(rows.size(), (2000000 + 77) / 78) << "39 letters, 78 columns, a row";
}

}  // namespace
}  // namespace text
