// Chapters found in text files: headings, the Gutenberg licence, the
// header's title and author, and the reading rules the scan chooses.

#include "textbook/text_book.h"

#include <gtest/gtest.h>

#include "testkit/case_name.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace books::textbook {
namespace {

// Comparing the whole list at once checks the number of chapters, their order and their titles
// together, and a mismatch prints both lists.
std::vector<std::string> titles(const TextBookLayout& book) {
  std::vector<std::string> out;
  for (const TextChapter& chapter : book.chapters) out.push_back(chapter.title);
  return out;
}

// A chapter's offsets count from the file's first byte, licence header included, so `file` must be
// the whole text that was laid out, not the part after a mark. substr takes a length, hence the
// subtraction, and throws std::out_of_range if begin lies past the end.
std::string text_of(const std::string& file, const TextChapter& chapter) {
  return file.substr(chapter.begin, chapter.end - chapter.begin);
}

// Headings that stand without a heading word: Roman numerals alone, and
// titles underlined.
struct ChaptersCase {
  // Becomes the last part of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P,
  // so it must be unique in the suite and hold only letters, digits and underscores.
  std::string name;
  std::string text;
  std::vector<std::string> titles;  // the chapters' titles; {"t"} is the whole text as one
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ChaptersCase& c) { return out << c.name; }

class ChaptersTest : public ::testing::TestWithParam<ChaptersCase> {};

// `text` between stretches of prose, past the lines where a header may
// stand: where the scan passes lines 64 bytes a step and looks closely
// only at some.
std::string past_the_header(const std::string& text) {
  // Each fifth line is empty, so prose comes in paragraphs of four lines and none of its lines
  // stands alone between blanks, where it might pass for a heading or an opening title. The 450
  // lines are 360 of prose and 90 empty ones, 13,050 bytes on each side of `text`.
  std::string prose;
  for (int i = 0; i < 450; ++i) prose += i % 5 == 4 ? "\n" : "The prose goes on, line after line.\n";
  // The newlines around `text` give its first and last lines a blank neighbour whatever they are,
  // so a heading at either edge of `text` still stands alone.
  return prose + "\n" + text + "\n" + prose;
}

// The file is named "t.txt" so that a text with fewer than two headings gives the single title
// "t", which no case has as a heading of its own.
TEST_P(ChaptersTest, FindsTheChapters) {
  const ChaptersCase& c = GetParam();
  EXPECT_EQ(titles(lay_out_text_book(c.text, "t.txt")), c.titles) << ::testing::PrintToString(c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChaptersTest,
    ::testing::Values(
        ChaptersCase{"RomanNumeralsInOrder", "I.\n\nOne.\n\nII.\n\nTwo.\n\nIII\n\nThree.\n\nIV.\n\nFour.\n",
                     {"I.", "II.", "III", "IV."}},
        ChaptersCase{"ARomanNumeralAloneIsText", "Once.\n\nIV.\n\nThen.\n", {"t"}},
        ChaptersCase{"OneOutOfOrderIsText", "I.\n\nOne.\n\nV.\n\nOdd.\n\nII.\n\nTwo.\n", {"I.", "II."}},
        ChaptersCase{"NumberingStartsAgainAtOne", "I.\n\na\n\nII.\n\nb\n\nI.\n\nc\n\nII.\n\nd\n", {"I.", "II.", "I.", "II."}},
        ChaptersCase{"ARomanNumeralInsideAParagraphIsText", "I.\n\na\nII.\nb\n\nIII.\nc\n", {"t"}},
        ChaptersCase{"RomanNumeralsBesideHeadingWords",
                     "BOOK I\n\nI.\n\na\n\nII.\n\nb\n\nBOOK II\n\nI.\n\nc\n",
                     {"BOOK I", "I.", "II.", "BOOK II", "I."}},
        ChaptersCase{"UnderlinedByEqualsDashesAndStars",
                     "Manual\n\nIntro\n=====\n\ntext\n\nUsage\n------\n\ntext\n\nLimits\n*****\n\ntext\n",
                     {"Intro", "Usage", "Limits"}},
        ChaptersCase{"AnUnderlineFarFromTheTitlesLengthIsText",
                     "Intro\n==\n\ntext\n\nUsage\n----------------\n\ntext\n", {"t"}},
        ChaptersCase{"AnUnderlineUnderAParagraphIsText",
                     "a line\nIntro\n=====\n\ntext\n\nmore\nUsage\n-----\n\ntext\n", {"t"}},
        ChaptersCase{"AnUnderlinedHeadingWordKeepsItsLine",
                     "Chapter 1\n---------\n\ntext\n\nChapter 2\n---------\n\ntext\n", {"Chapter 1", "Chapter 2"}},
        ChaptersCase{"RomanNumeralsWithBlanksPastTheHeader",
                     past_the_header("I.     \n\nOne.\nMore.\n\n  II.\n\nTwo.\n\nIII\t\n\nThree.\n"),
                     {"I.", "II.", "III"}},
        ChaptersCase{"HeadingWordsAndUnderlinesPastTheHeader",
                     past_the_header("   CHAPTER V   \n\nText.\n\nNotes on it\n  -----------\n\nText.\n\n"
                                     "Limits\n******\n\nText.\n"),
                     {"CHAPTER V", "Notes on it", "Limits"}},
        ChaptersCase{"PartOneOfTheStoryIsProse",
                     "Part one of the story.\n\nIt begins.\n\nPart two of the story.\n\nIt ends.\n", {"t"}}),
    [](const auto& param_info) { return param_info.param.name; });

// The book's title when no "Title:" line names it.
struct TitleCase {
  std::string name;
  std::string text;
  // The expected title in UTF-8; "file-name" means that neither a "Title:" line nor an opening
  // line was taken.
  std::string title;
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) { return out << c.name; }

class OpeningTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The path has a directory and an extension so that the fallback title "file-name" also shows that
// both are dropped.
TEST_P(OpeningTitleTest, TitlesTheBook) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(lay_out_text_book(c.text, "dir/file-name.txt").title, c.title) << ::testing::PrintToString(c.text);
}

// The limit of 60 counts characters, not bytes: an accented capital and 59 plain letters are 61
// bytes in UTF-8 but 60 characters, and are accepted, while 61 plain letters are refused. In
// ATitleLineWins the first line would do as a title by itself, so the case shows which of the two
// has precedence.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpeningTitleTest,
    ::testing::Values(
        TitleCase{"TheFirstLineAloneIsTheTitle", "\n\n  The Great Tale  \n\nIt began.\n", "The Great Tale"},
        TitleCase{"AFirstLineGoingOnIsProse", "The Great Tale began\none morning.\n\nIt did.\n", "file-name"},
        TitleCase{"SixtyCharactersAtMost", std::string(60, 'T') + "\n\ntext\n", std::string(60, 'T')},
        TitleCase{"SixtyOneIsTooLong", std::string(61, 'T') + "\n\ntext\n", "file-name"},
        TitleCase{"AccentedLettersCountAsOne", "\u00C9" + std::string(59, 'e') + "\n\ntext\n",
                  "\u00C9" + std::string(59, 'e')},
        TitleCase{"AHeadingIsNoTitle", "Chapter 1\n\nJust one.\n", "file-name"},
        TitleCase{"ATitleLineWins", "The Great Tale\n\nTitle: The Real Name\n\ntext\n", "The Real Name"}),
    [](const auto& param_info) { return param_info.param.name; });

// Holds near misses as well as real headings. The two entries under "Contents" touch other lines,
// so neither has a blank on both sides; "Chapter 3" sits inside a paragraph; and the last "Chapter
// 9" stands alone properly but comes after the end mark. Only the two chapters in the middle may
// be found.
constexpr const char* kGutenberg =
    "The Project Gutenberg EBook of A Story\n\nTitle: A Story\n\nAuthor: Some Writer\n\n"
    "*** START OF THIS PROJECT GUTENBERG EBOOK A STORY ***\n\nA STORY\n\nContents\nChapter 1\nChapter 2\n\n"
    "Chapter 1\n\nIt began.\n\nChapter 2\n\nIt went on.\nChapter 3\nnot a heading: no blank around it.\n\n"
    "*** END OF THIS PROJECT GUTENBERG EBOOK A STORY ***\n\nLicence text. Chapter 9\n\nChapter 9\n\n";

TEST(TextBookTest, TheGutenbergLicenceIsLeftOutAndItsHeaderNamesTheBook) {
  const std::string file = kGutenberg;
  const TextBookLayout book = lay_out_text_book(file, "dir/story.txt");
  EXPECT_EQ(book.title, "A Story");
  EXPECT_EQ(book.author, "Some Writer");
  // A fatal check, because the lines below index the first two chapters and would read past the
  // vector if fewer were found.
  ASSERT_EQ(titles(book), (std::vector<std::string>{"Chapter 1", "Chapter 2"}));
  // The title page and contents open the first chapter; the footer is gone.
  EXPECT_EQ(text_of(file, book.chapters[0]), "\nA STORY\n\nContents\nChapter 1\nChapter 2\n\nChapter 1\n\nIt began.\n\n");
  // The chapter ends just before the end mark's line, so the blank line above the mark still
  // belongs to it.
  EXPECT_EQ(text_of(file, book.chapters[1]),
            "Chapter 2\n\nIt went on.\nChapter 3\nnot a heading: no blank around it.\n\n");
}

// One heading is below the minimum of two, so "Chapter 1" neither names the chapter nor starts it:
// the chapter covers the file from its first byte. Only the last extension goes from the name, so
// "short.story.txt" gives "short.story".
TEST(TextBookTest, WithFewerThanTwoHeadingsTheWholeTextIsOneChapterNamedByTheFile) {
  const std::string file = "Chapter 1\n\nJust one.\n";
  const TextBookLayout book = lay_out_text_book(file, "/books/short.story.txt");
  ASSERT_EQ(titles(book), std::vector<std::string>{"short.story"});
  EXPECT_EQ(book.title, "short.story");
  EXPECT_EQ(text_of(file, book.chapters[0]), file);
}

// Callers may rely on there being a first chapter even with no text, so the chapter is empty
// rather than absent.
TEST(TextBookTest, AnEmptyFileIsOneEmptyChapter) {
  const TextBookLayout book = lay_out_text_book("", "empty");
  ASSERT_EQ(book.chapters.size(), 1u);
  EXPECT_EQ(book.chapters[0].begin, book.chapters[0].end);
}

TEST(TextBookTest, CrLfAndCrLineEndsFindTheSameHeadings) {
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    // One kind of line end is used throughout each pass; mixtures of the three within one text
    // come from random_text instead. "Intro" stands alone too, but as an opening title, not a
    // heading, so it must not appear in the list.
    const std::string file = "Intro" + end + end + "CHAPTER I." + end + end + "One." + end + end + "CHAPTER II." +
                             end + end + "Two." + end;
    EXPECT_EQ(titles(lay_out_text_book(file, "x")), (std::vector<std::string>{"CHAPTER I.", "CHAPTER II."}))
        << "line end " << (end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF");
  }
}

TEST(TextBookTest, AByteOrderMarkDoesNotHideTheFirstHeading) {
  // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
  // and the C of "Chapter" is one.
  const TextBookLayout book = lay_out_text_book("\xEF\xBB\xBF" "Chapter 1\n\none\n\nChapter 2\n\ntwo\n", "x");
  ASSERT_EQ(titles(book), (std::vector<std::string>{"Chapter 1", "Chapter 2"}));
  EXPECT_EQ(book.chapters[0].begin, 0u) << "the mark stays for the chapter's reader to skip";
}

TEST(TextBookTest, AHeadingAtTheVeryEndStillCounts) {
  // The first heading has no line before it and the second has neither a line end nor a blank
  // after it: the edges of the file must count as blank lines.
  EXPECT_EQ(lay_out_text_book("PART I\n\ntext\n\nPART II", "x").chapters.size(), 2u);
}

TEST(TextBookTest, TextAfterAControlZIsNotPartOfTheBook) {
  const std::string file = "Chapter 1\n\none\n\nChapter 2\n\ntwo\n\x1A\n\nChapter 3\n\n";
  const TextBookLayout book = lay_out_text_book(file, "x");
  ASSERT_EQ(book.chapters.size(), 2u);
  // The Ctrl-Z stands at offset 31, right after "two" and its newline, and the chapter's end is
  // that offset, so the mark itself is left out as well. "Chapter 3" after it is a well-formed
  // heading that must not be counted.
  EXPECT_EQ(book.chapters[1].end, file.find('\x1A'));
}

TEST(TextBookTest, HeadingsPastTheLimitStayTextOfTheLastChapter) {
  std::string file;
  // Numbers run from 1 to 999 and then start again, so a title does not tell by itself which
  // heading it came from. The newline that opens each piece is also the blank line after the
  // heading before it.
  for (std::size_t i = 0; i < kMaxTextChapters + 5; ++i) file += "\nChapter " + std::to_string(i % 999 + 1) + "\n";
  const TextBookLayout book = lay_out_text_book(file, "x");
  EXPECT_EQ(book.chapters.size(), kMaxTextChapters);
  // It runs to the end, and its title says so: the last heading it holds.
  EXPECT_EQ(book.chapters.back().end, file.size());
  // The last heading written has i = kMaxTextChapters + 4. The last chapter still begins at the
  // heading that reached the limit, but takes its title from this later one.
  EXPECT_EQ(book.chapters.back().title, "Chapter " + std::to_string((kMaxTextChapters + 4) % 999 + 1));
}

// Past the cap a run of one heading repeated between empty lines names
// the last chapter, whether it ends the file or more text follows, and
// the chapters are as many and end where they do, read whole or by chunks.
TEST(TextBookTest, ARunOfOneHeadingPastTheLimitNamesTheLastChapter) {
  const std::string prose = "\nprose\n" + std::string(200, 'p') + "\nmore prose.\nand more.\n";
  // Three endings: the run of numerals closes the file, prose follows it, or one more heading and
  // prose follow it. Only the third changes which heading is last, and so the title expected
  // below.
  for (const std::string& after : {std::string(), prose, "\nChapter 7\n\nx\n" + prose}) {
    std::string file;
    // These headings alone fill the limit, so each numeral added after them lies past it and may
    // change only the last chapter's title.
    for (std::size_t i = 0; i < kMaxTextChapters; ++i) file += "\nChapter " + std::to_string(i % 999 + 1) + "\n\n";
    for (int i = 0; i < 300; ++i) file += "\nI\n\n";
    file += after;
    const TextBookLayout book = lay_out_text_book(file, "x");
    EXPECT_EQ(book.chapters.size(), kMaxTextChapters);
    EXPECT_EQ(book.chapters.back().end, file.size());
    EXPECT_EQ(book.chapters.back().title, after.find("Chapter 7") != std::string::npos ? "Chapter 7" : "I");
    // An anonymous file held in memory: it has no path to clean up and is gone once its last
    // descriptor is closed.
    const int fd = memfd_create("text_book_test", MFD_CLOEXEC);
    // The write leaves the descriptor's offset at the end of the text, and nothing here moves it
    // back before the two readings, so the reader has to find the start by itself.
    ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    for (std::size_t chunk : {std::size_t{64}, std::size_t{1000}}) {
      int error = 0;
      const auto by_chunks = lay_out_text_file(fd, "x", error, {.chunk_bytes = chunk});
      ASSERT_TRUE(by_chunks.has_value()) << error;
      EXPECT_EQ(by_chunks->chapters.back().title, book.chapters.back().title) << "chunk " << chunk;
    }
    ::close(fd);
  }
}

TEST(TextBookTest, LinesWrapOnlyWhenSomeLineIsTooWideOrHoldsATab) {
  // 80 bytes but 75 columns: 70 letters and five accented ones of two bytes each. Counted in bytes
  // it would reach the 80 that make a text wrap.
  const std::string wide_in_bytes_only = std::string(70, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n";
  EXPECT_FALSE(lay_out_text_book("short\nlines\n", "x").rules.wrap);
  EXPECT_FALSE(lay_out_text_book(wide_in_bytes_only, "x").rules.wrap);
  EXPECT_FALSE(lay_out_text_book(std::string(79, 'a') + "\n", "x").rules.wrap);
  // The limit lies between these two lines: 79 columns still fit and 80 do not.
  EXPECT_TRUE(lay_out_text_book(std::string(80, 'a') + "\n", "x").rules.wrap);
  EXPECT_TRUE(lay_out_text_book("a\tb\n", "x").rules.wrap);
  // A tab deep in the prose, among the lines the opening scan passes a
  // block at a time.
  std::string prose;
  for (int i = 0; i < 1000; ++i) prose += "some prose\n";
  EXPECT_TRUE(lay_out_text_book(prose + "a\tb\n" + prose, "x").rules.wrap);
  // A transliterated letter takes the columns of its Latin letters: ж is "zh".
  const auto letters = [](const char* letter, int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += letter;
    return line + "\n";
  };
  EXPECT_FALSE(lay_out_text_book(letters("\xD0\xB6", 39), "x").rules.wrap) << "78 columns";
  EXPECT_TRUE(lay_out_text_book(letters("\xD0\xB6", 40), "x").rules.wrap) << "80 columns";
  // Here a line has fewer bytes than columns, so a short byte length alone cannot show that a line
  // fits.
  EXPECT_TRUE(lay_out_text_book(letters("\xD1\x89", 20), "x").rules.wrap) << "shch: 80 columns in 40 bytes";
  // In a single-byte encoding every byte is a column.
  std::string latin1 = std::string(70, 'a');
  for (int i = 0; i < 10; ++i) latin1 += "\xA9";  // as UTF-8 these would count as no columns
  // The first line's accents are not valid UTF-8, which makes the file a single-byte one. The
  // second line is then 70 + 10 = 80 columns wide, enough to wrap.
  EXPECT_TRUE(lay_out_text_book("caf\xE9 caf\xE9\n" + latin1 + "\n", "x").rules.wrap);
  // In a UTF-8 file a line with a stray byte reads as PC bytes, a column a
  // byte: 81 bytes are 81 columns, though they would be 76 decoded.
  std::string utf8_prose;
  // Twenty lines of valid UTF-8 go on each side of the line under test, so that one stray byte
  // does not change the encoding found for the file.
  for (int i = 0; i < 20; ++i) utf8_prose += "caf\xC3\xA9 na\xC3\xAFve \xC3\xA9t\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D\n";
  const std::string letters_then = std::string(70, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  // The stray byte comes last in one line and first in another, and both must wrap: the whole line
  // is judged as bytes, wherever in it the byte stands. The line ending in "!" has 81 bytes too,
  // but all of it decodes, to 76 columns, so it does not wrap.
  for (const auto& [line, wraps] : {std::pair{letters_then + "\x9B", true}, std::pair{letters_then + "!", false},
                                    std::pair{"\x9B" + letters_then, true}}) {
    const TextBookLayout book = lay_out_text_book(utf8_prose + line + "\n" + utf8_prose, "x");
    // Checked along with the wrapping, so that a wrong result cannot come from the file having
    // been taken for a single-byte one.
    EXPECT_EQ(book.encoding, "UTF-8");
    EXPECT_EQ(book.rules.wrap, wraps) << line;
  }
}

TEST(TextBookTest, ASingleByteFileIsConvertedAndItsTitlesAreUtf8) {
  std::string file = "Title: Les Mis\xE9rables\n\n*** START OF THE BOOK ***\n\n";
  for (int i = 1; i <= 3; ++i) file += "Chapter " + std::to_string(i) + ". L'\xE9t\xE9\n\nIl \xE9tait une fois.\n\n";
  const TextBookLayout book = lay_out_text_book(file, "x");
  // A single-byte text has a table from byte to character in `code`; UTF-8 text has none, as the
  // test of a UTF-8 file below checks. The titles are already converted through it: byte E9 is
  // U+00E9, which UTF-8 writes as C3 A9.
  EXPECT_NE(book.rules.code, nullptr) << book.encoding;
  EXPECT_FALSE(book.rules.pc_bytes);
  EXPECT_EQ(book.title, "Les Mis\xC3\xA9rables");
  EXPECT_EQ(book.chapters[0].title, "Chapter 1. L'\xC3\xA9t\xC3\xA9");
}

TEST(TextBookTest, ACodePage437FileKeepsItsBytesAndItsTitlesAreUtf8) {
  std::string file = "Title: Les Mis\x82rables\n\n*** START OF THE BOOK ***\n\n";
  for (int i = 1; i <= 20; ++i)
    file += "Chapter " + std::to_string(i) + ". L'\x82t\x82\n\nIl \x82tait une fois, \x85 la fa\x87on d'un gar\x87on tr\x8As g\x82n\x82reux.\n\n";
  const TextBookLayout book = lay_out_text_book(file, "x");
  // In code page 437 byte 82 is the accented e. The text keeps such bytes as they are, while the
  // title and the chapter titles must still come out as UTF-8, here C3 A9.
  EXPECT_TRUE(book.rules.pc_bytes) << book.encoding;
  EXPECT_EQ(book.title, "Les Mis\xC3\xA9rables");
  EXPECT_EQ(book.chapters[0].title, "Chapter 1. L'\xC3\xA9t\xC3\xA9");
}

TEST(TextBookTest, AnAccentFarFromTheStartMiddleAndEndStillShowsTheEncoding) {
  // The accents stand at about 300 KiB of a text of 1 MiB, away from its start, its middle at 512
  // KiB and its end, so looking at those three places alone would show plain ASCII.
  std::string file;
  while (file.size() < (300 << 10)) file += "Plain ASCII prose, line after line of it.\n";
  file += "Only here: a caf\xE9 and a na\xEFve r\xF4le.\n";
  while (file.size() < (1 << 20)) file += "Plain ASCII prose, line after line of it.\n";
  const TextBookLayout book = lay_out_text_book(file, "x");
  ASSERT_NE(book.rules.code, nullptr) << book.encoding;
  // Checks what the byte means, not the encoding's name, since several Western encodings put the
  // same letter at E9.
  EXPECT_EQ(static_cast<std::uint32_t>((*book.rules.code)[0xE9]), 0xE9u) << book.encoding;
}

TEST(TextBookTest, AUtf8FileIsReadAsItStands) {
  const TextBookLayout book = lay_out_text_book("caf\xC3\xA9\n", "x");
  EXPECT_EQ(book.rules.code, nullptr);
  EXPECT_FALSE(book.rules.pc_bytes);
  EXPECT_FALSE(book.rules.transforms());
}

// A text made of the pieces chapter finding must get right, in random
// order: headings, blank lines, all three line ends, long lines, tabs,
// accents, the licence marks and a Ctrl-Z.
std::string random_text(std::mt19937& random) {
  // Pieces are joined as they are, so one without a line end, such as the byte order mark or
  // Ctrl-Z, runs into the next, and a "\r" followed by a "\n" turns into a single CR LF. Such
  // joins are part of what is tried.
  static const std::vector<std::string> pieces = {
      "Chapter 1\n", "CHAPTER II.\r\n", "Part Three\r", "\n", "\r\n", "\r", "  \n", "prose line\n",
      "Title: Some Book\n", "Author: Some One\r\n", "*** START OF IT ***\n", "*** END OF IT ***\n",
      "*** END OF\tTHE TAB ***\n", std::string(150, 'w') + "\n", "a\ttab\n", "caf\xC3\xA9\n", "caf\xE9\n",
      "\xEF\xBB\xBF", "\x1A", "I.\n", "II\r\n", "III.\n", "IV.          \n", "   CHAPTER V\n", "Usage\n",
      "=====\n", "-----\r\n", "  ----\n", "\"Quoted,\" he said.\n", " indented prose\n", "         \n",
      // Runs of empty lines longer than a 64-byte step, and short headings
      // between empty lines.
      std::string(70, '\n'), std::string(200, '\n'), "\nI\n\n\nI\n\n\nI\n\n\nII\n\n\nI\n\n\nI\n\n\nI\n\n\nI\n\n\nI\n\n",
      "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nV\n\n\n"};
  // Both bounds of the distribution are included, hence size() - 1.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  // A count of zero is allowed, so an empty text is tried too. A piece skipped below still uses up
  // its turn, so a text may hold fewer pieces than the count.
  std::uniform_int_distribution<int> count(0, 60);
  std::string text;
  for (int n = count(random); n > 0; --n) {
    // No piece may be empty, as its first character is read below. A licence mark or Ctrl-Z is
    // kept only if a second draw gives 0, 1 or 2, which is 3 of the 35 indexes.
    const std::string& piece = pieces[pick(random)];
    // The licence marks and a Ctrl-Z end a text early: rarely.
    if ((piece[0] == '*' || piece[0] == '\x1A') && pick(random) > 2) continue;
    text += piece;
  }
  return text;
}

// The comparisons of whole, chunked and segmented readings go through this string, so they see
// only what is put in it: a field added to the layout is not compared until it is added here. The
// byte ranges are included, so a chapter with the right title at the wrong place still fails.
std::string described(const TextBookLayout& book) {
  std::string out = book.title + "|" + book.author + "|" + book.encoding + "|" + (book.rules.wrap ? "wrap" : "") + "|";
  for (const TextChapter& c : book.chapters) {
    out += std::to_string(c.begin) + "-" + std::to_string(c.end) + " " + c.title + ";";
  }
  return out;
}

// A footer line longer than a chunk, holding a tab: the tab is no part of
// the text, whether the line came whole or in pieces.
TEST(TextFileScanTest, ATabInTheFooterLineDoesNotWrapTheTextHoweverItIsRead) {
  // The footer line runs from offset 12 to its newline at 54, with its tab at 22. Chunks of 8 or
  // 16 bytes therefore bring the tab before the rest of the line, while the default chunk holds
  // the whole text. The tab in the last line lies past the mark and must not count either.
  const std::string text = "Some prose.\n*** END OF\tTHE PROJECT GUTENBERG EBOOK ***\nlicence\tafter\n";
  const int fd = memfd_create("text_book_test", MFD_CLOEXEC);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_FALSE(lay_out_text_book(text, "t.txt").rules.wrap);
  for (std::size_t chunk : {std::size_t{8}, std::size_t{16}, kTextChunkBytes}) {
    int error = 0;
    const auto by_chunks = lay_out_text_file(fd, "t.txt", error, {.chunk_bytes = chunk});
    ASSERT_TRUE(by_chunks.has_value()) << error;
    EXPECT_FALSE(by_chunks->rules.wrap) << "chunk " << chunk;
  }
  ::close(fd);
}

// A text in a file of its own, as the reader opens it.
class MemoryFile {
 public:
  // EXPECT and not ASSERT, since GoogleTest's fatal checks return from the function and cannot be
  // used in a constructor.
  explicit MemoryFile(const std::string& text) : fd_(memfd_create("text_book_test", MFD_CLOEXEC)) {
    EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  ~MemoryFile() { ::close(fd_); }
  // The descriptor stays owned by this object: a caller may read, reopen or truncate through it
  // but must not close it.
  int fd() const { return fd_; }
  // A copy would hold the same descriptor, and both destructors would close it.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // The book laid out as `how` reads the file, described.
  std::string laid_out(const TextFileReading& how) const {
    int error = 0;
    const auto book = lay_out_text_file(fd_, "t.txt", error, how);
    return book ? described(*book) : "error " + std::to_string(error);
  }

 private:
  int fd_;
};

// The ways a file is cut into segments here: few segments and many (a cut
// at almost every place one may stand), each read by tiny chunks and by
// whole ones, a cut looked for a few bytes on or far, on one thread or
// several (the threads take the segments in turn).
std::vector<TextFileReading> segmented_readings(std::initializer_list<unsigned> segment_counts,
                                                std::initializer_list<std::size_t> chunks) {
  // Gives two readings for each pair of segment count and chunk size. As the search distance is
  // the innermost loop and has two values, the alternating thread count pairs the 16-byte search
  // with one thread and the long search with four. A least segment of one byte lets even the
  // shortest texts be cut.
  std::vector<TextFileReading> readings;
  for (unsigned segments : segment_counts)
    for (std::size_t chunk : chunks)
      for (std::uint64_t search : {std::uint64_t{16}, kSplitSearchBytes})
        readings.push_back({.chunk_bytes = chunk,
                            .threads = readings.size() % 2 == 0 ? 1u : 4u,
                            .segments = segments,
                            .min_segment_bytes = 1,
                            .split_search_bytes = search});
  return readings;
}

std::string reading_named(const TextFileReading& how) {
  return std::to_string(how.segments) + " segments on " + std::to_string(how.threads) + " threads, chunk " +
         std::to_string(how.chunk_bytes) + ", search " + std::to_string(how.split_search_bytes);
}

TEST(TextFileScanTest, ReadingByChunksFindsWhatReadingWholeFinds) {
  // A fixed seed makes a failure come back on the next run with the same standard library. What
  // the distributions draw from it may differ between libraries.
  std::mt19937 random(1342);
  // Two segment counts, two chunk sizes and two search distances make 8 readings, so with the five
  // plain chunk sizes each text is read from its file 13 times.
  const std::vector<TextFileReading> segmented = segmented_readings({3, 16}, {5, kTextChunkBytes});
  for (int i = 0; i < 600; ++i) {
    // Past a licence header's end the scan passes plain lines in 64-byte
    // steps, which reading by tiny chunks never does: the two must agree.
    const std::string text = (i % 2 == 0 ? "*** START OF IT ***\n" : "") + random_text(random);
    const MemoryFile file(text);
    // The scan of the text in memory is the reference that every reading from the file is held
    // against.
    const std::string whole = described(lay_out_text_book(text, "t.txt"));
    for (std::size_t chunk : {std::size_t{4}, std::size_t{5}, std::size_t{13}, std::size_t{64}, kTextChunkBytes}) {
      // Threads and segments keep their defaults here, but these texts are at most some 12,000
      // bytes, far below the least size of a segment, so each is read in one scan.
      EXPECT_EQ(file.laid_out({.chunk_bytes = chunk}), whole)
          << "chunk " << chunk << ", text " << ::testing::PrintToString(text);
    }
    for (const TextFileReading& how : segmented)
      EXPECT_EQ(file.laid_out(how), whole) << reading_named(how) << ", text " << ::testing::PrintToString(text);
  }
}

// Texts whose scan in segments must find what one scan from the start
// finds, each a trap for the merge of the segments' scans.
struct SegmentedCase {
  // Made into the test's name by case_name, so two cases must not give the same name.
  std::string what;
  std::string text;
  bool apart;  // some later segment's own scan is used (else each is scanned again, or the file is not cut)
};

std::ostream& operator<<(std::ostream& out, const SegmentedCase& c) { return out << c.what; }

// `n` copies of `piece`, with `{}` in it numbered from 1 (or from `first`).
std::string repeated(const std::string& piece, int n, int first = 1) {
  std::string text;
  // Only the first hole is filled, and a piece without one is repeated unchanged. For example,
  // "Part {}\n" twice gives "Part 1\nPart 2\n"; the + 2 steps over the two braces.
  const std::size_t hole = piece.find("{}");
  for (int i = first; i < first + n; ++i)
    text += hole == std::string::npos ? piece : piece.substr(0, hole) + std::to_string(i) + piece.substr(hole + 2);
  return text;
}

std::string roman(int n) {
  // The worths must stay in falling order with the subtractive pairs among them, because each is
  // taken as often as it fits before the next is tried: 14 gives X, leaves 4 and then gives IV,
  // where without the 4 it would end in IIII. Zero gives an empty string.
  static const std::vector<std::pair<int, std::string>> steps = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
  std::string out;
  for (const auto& [worth, digits] : steps)
    for (; n >= worth; n -= worth) out += digits;
  return out;
}

// Placed first in many of the texts below, so that what follows is the book's own text and the
// headings right after it already count.
const std::string kStart = "*** START OF THE PROJECT GUTENBERG EBOOK X ***\n";
const std::string kEnd = "*** END OF THE PROJECT GUTENBERG EBOOK X ***\n";

std::string with_line_ends(std::string text, const std::string& end) {
  std::string out;
  // The text must come in with plain "\n" ends: each one is replaced, so a "\r\n" would turn into
  // "\r\r\n". With "\r" as the end no newline is left anywhere.
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

std::string roman_chapters(std::initializer_list<int> values) {
  std::string text = kStart;
  // Two lines of prose follow each numeral, so that nothing but the numerals stands alone between
  // blank lines.
  for (int v : values) text += roman(v) + ".\n\nIt went on.\nAnd on.\n\n";
  return text;
}

std::string high_lines_past_the_sample() {
  // The sample of lines with accents stops at 128 KiB: here Latin-1 lines
  // fill it, and lines of code page 437 after them, which the sample must
  // not hold, would make the text read as code page 437. The start, middle
  // and end of the text, which the encoding is judged by too, are ASCII.
  std::string text = kStart + repeated("Plain prose, line {} of it.\n", 3000);
  // 3,500 of these lines are about 139,000 bytes, more than the 131,072 of the sample, so it is
  // full before the first code page 437 line comes. With many fewer lines the text would no longer
  // test the limit.
  text += repeated("Latin caf\xE9 line {}, na\xEFve, \xE0 la r\xF4le.\n", 3500);
  text += repeated("Il \x82tait une fois, \x85 la fa\x87on d'un gar\x87on tr\x8As g\x82n\x82reux {}.\n", 4000);
  // These lines add about 919,000 bytes. The accented lines end near 475,000, so the middle of the
  // text, near 697,000, falls in plain prose. The total of about 1.39 million bytes also puts the
  // case among the large ones, which are read in fewer ways.
  return text + repeated("Plain prose, line {} of it.\n", 30000);
}

TEST(TextFileScanTest, OnlyAFileOfTwoSegmentsAtLeastIsCutAndIntoAFewSegmentsAThread) {
  std::string text = kStart;
  while (text.size() < 20000) text += "Chapter 1\n\nSome text.\nMore text.\n\n";
  const MemoryFile file(text);
  // Takes the reading by value, so that each call can point it at a tally of its own, which needs
  // to live only until laid_out returns. The book itself is not looked at here.
  const auto segments_of = [&](TextFileReading how) {
    TextScanTally tally;
    how.tally = &tally;
    file.laid_out(how);
    return tally.segments;
  };
  // The text is 20,005 bytes, so two segments of 10,003 would need one byte more than there is,
  // while two of 10,002, as in the next check, fit.
  EXPECT_EQ(segments_of({.threads = 2, .min_segment_bytes = text.size() / 2 + 1}), 1u) << "shorter than two segments";
  EXPECT_EQ(segments_of({.threads = 2, .min_segment_bytes = text.size() / 2}), 2u);
  // Some 200 segments of 100 bytes would fit, so here the number is limited by the threads: two of
  // them at four segments each make 8.
  EXPECT_EQ(segments_of({.threads = 2, .min_segment_bytes = 100}), 2 * kSegmentsPerThread);
  EXPECT_EQ(segments_of({.threads = 2, .segments = 3, .min_segment_bytes = 100}), 3u);
  // The 100 threads asked for are first held to the most allowed, 8, which gives 32 segments.
  EXPECT_EQ(segments_of({.threads = 100, .min_segment_bytes = 100}), kMaxScanThreads * kSegmentsPerThread);
  EXPECT_EQ(segments_of({.threads = 1, .min_segment_bytes = 100}), 1u) << "one thread";
  // A segment count asked for outright is used even on one thread, where the default would leave
  // the file whole.
  EXPECT_EQ(segments_of({.threads = 1, .segments = 5, .min_segment_bytes = 100}), 5u);
  EXPECT_EQ(segments_of({}), 1u) << "the least size of a segment in the reader";
}

// A file cut short while its segments are scanned (after its cuts were
// found, before any segment is read) reads as the file it became: the
// segments past its new end hold nothing, and the book ends where it does.
TEST(TextFileScanTest, AFileCutShortWhileItIsScannedReadsAsTheFileItBecame) {
  const std::string text = kStart + repeated("CHAPTER {}\n\nSome text.\nMore text of it.\n\n", 400);
  // The new ends fall at different kinds of place: nothing left, inside the licence mark, three
  // bytes into a line of the first chapter, somewhere in the middle, and just before the last
  // newline.
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, kStart.size() + 25, text.size() / 3,
                                 text.size() / 2 + 7, text.size() - 1}) {
    const std::string kept = text.substr(0, size);
    for (const TextFileReading& reading : segmented_readings({4, 16}, {64})) {
      SCOPED_TRACE(reading_named(reading) + ", cut to " + std::to_string(size));
      // A new file for each reading, since the truncation below shortens it for good and the next
      // reading must start from the full text.
      const MemoryFile file(text);
      TextFileReading how = reading;
      TextScanTally tally;
      how.tally = &tally;
      // The call comes after the cuts were chosen for the full length, so some segments start past
      // the new end. ASSERT works here because the lambda returns nothing; a failure leaves only
      // the lambda.
      how.cuts_found = [&] { ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(size)), 0); };
      EXPECT_EQ(file.laid_out(how), described(lay_out_text_book(kept, "t.txt")));
      // Were the file read in one piece, the comparison above could pass without showing anything
      // about segments.
      EXPECT_GT(tally.segments, 1u) << "the file was not cut";
    }
  }
}

// A read that fails is the book's error, however the file was to be cut:
// here every read fails (the file is open for writing only), so no cut is
// found and no thread started.
TEST(TextFileScanTest, AFailedReadIsTheErrorHoweverTheFileWasToBeCut) {
  std::string text = kStart;
  while (text.size() < 20000) text += "Chapter 1\n\nSome text.\nMore text.\n\n";
  const MemoryFile file(text);
  // Opening through /proc gives a second descriptor for the same file with an access mode of its
  // own; a dup would share the first one's and stay readable. Reads on it then fail with EBADF,
  // the error expected below.
  const int write_only = ::open(("/proc/self/fd/" + std::to_string(file.fd())).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(write_only, 0);
  for (const TextFileReading& how : segmented_readings({1, 4, 16}, {64})) {
    int error = 0;
    EXPECT_FALSE(lay_out_text_file(write_only, "t.txt", error, how).has_value()) << reading_named(how);
    EXPECT_EQ(error, EBADF) << reading_named(how);
  }
  ::close(write_only);
}

class SegmentedScanTest : public ::testing::TestWithParam<SegmentedCase> {};

TEST_P(SegmentedScanTest, FindsWhatOneScanFinds) {
  const SegmentedCase& c = GetParam();
  const MemoryFile file(c.text);
  const std::string single = described(lay_out_text_book(c.text, "t.txt"));
  // Stops the case if one scan of the file already differs from the scan in memory, since a
  // difference found with several segments would then say nothing about the merge.
  ASSERT_EQ(file.laid_out({.segments = 1}), single);
  unsigned apart = 0;
  const bool large = c.text.size() > (1 << 20);
  // Texts over 1 MiB are read in 12 ways with larger chunks, the others in 64 ways with chunks
  // down to 4 bytes, which keeps the time of the large cases bounded.
  for (TextFileReading how : large ? segmented_readings({2, 3, 8}, {4096, kTextChunkBytes})
                                   : segmented_readings({2, 3, 4, 5, 8, 13, 32, 64}, {4, 7, 64, 1000})) {
    TextScanTally tally;
    how.tally = &tally;
    EXPECT_EQ(file.laid_out(how), single) << reading_named(how);
    // The first segment is not counted as scanned apart, so the count must stay below the number
    // of segments. The max covers a tally left at zero segments.
    EXPECT_LE(tally.scanned_apart + 1, std::max(tally.segments, 1u)) << reading_named(how);
    apart += tally.scanned_apart;
  }
  // Added up over all the readings, so `apart` asks only that some reading used some later
  // segment's own scan. A merge that scanned each segment again would find the right book every
  // time and be caught only here.
  EXPECT_EQ(apart > 0, c.apart) << apart << " segments scanned apart";
}

// Sizes that depend on the cap are built from kMaxTextChapters, so they follow it if it changes.
// For example, 2 * cap + 10 headings cut in two leave about cap + 5 in each half, so a single
// segment already goes over the limit. Where repeated() is nested, the inner call has no hole, and
// the outer one numbers the headings.
INSTANTIATE_TEST_SUITE_P(
    Texts, SegmentedScanTest,
    ::testing::Values(
        SegmentedCase{"headings around every cut",
                      kStart + "A Title\n\n" + repeated("CHAPTER {}\n\nIt began.\nIt went on.\n\n", 60), true},
        SegmentedCase{"headings as the lines before and after cuts",
                      kStart + repeated("Some prose.\n\nChapter {}\nstill prose.\nChapter {}\n\n", 30), true},
        SegmentedCase{"underlined titles before cuts",
                      kStart + repeated("Text.\n\nPart {}\n------\n\nText.\nMore text.\nTitle {}\n=======\n\n", 25),
                      true},
        SegmentedCase{"paragraphs between empty lines, headings after cuts",
                      kStart + repeated("Chapter {}\n\nA paragraph.\n\n" + std::string(100, 'p') + "\n\n", 40), true},
        SegmentedCase{"underlines, licence marks and Roman numerals after empty lines",
                      kStart + repeated("Intro {}\n=======\n\nText.\n\nI.\n\nText.\n\nII.\n\n", 20) +
                          "\n\n" + kEnd + "\n\nChapter 9\n\n",
                      true},
        SegmentedCase{"the opening title after empty lines",
                      kStart + "\n\n\n\n\n\nThe Title\n\n\n\n" + repeated("Chapter {}\n\nText.\n\n", 20), true},
        SegmentedCase{"CR LF line ends",
                      with_line_ends(kStart + repeated("CHAPTER {}\n\nIt began.\nIt went on.\n\n", 40), "\r\n"), true},
        SegmentedCase{"lone CR line ends: no place to cut",
                      with_line_ends(kStart + repeated("CHAPTER {}\n\nIt began.\nIt went on.\n\n", 40), "\r"), false},
        SegmentedCase{"a header's title and author among the first lines, no licence mark",
                      repeated("Note {} first.\n", 300) + "Title: The Book\nMore notes.\nAuthor: A Writer\nNotes.\n\n" +
                          repeated("Chapter {}\n\nText.\nMore text.\n\n", 150),
                      true},
        SegmentedCase{"the licence header ends in a later segment",
                      repeated("Licence {} line.\nChapter {}\n\nIts text.\nMore.\n\n", 100) + kStart +
                          "The Book\n\n" + repeated("Chapter {}\n\nText.\nMore text.\n\n", 40),
                      true},
        SegmentedCase{"the licence mark as the line before a cut",
                      repeated("Licence {} line.\nMore of it.\n", 250) + kStart + "Chapter 1\n\n" +
                          repeated("Chapter {}\n\nText.\nMore text.\n\n", 20),
                      true},
        SegmentedCase{"the opening title line before a cut",
                      kStart + "\nThe Title\nGoes on.\n\n" + repeated("Chapter {}\n\nText.\nMore text.\n\n", 20),
                      true},
        SegmentedCase{"the licence footer early, tabs and headings after it",
                      kStart + repeated("Chapter {}\n\nText.\nMore text.\n\n", 3) + kEnd +
                          repeated("Licence\ttext {}.\nMore\tof it.\n\nChapter {}\n\n", 40),
                      true},
        SegmentedCase{"a Ctrl-Z early, tabs and wide lines after it",
                      kStart + repeated("Chapter {}\n\nText.\nMore text.\n\n", 3) + "Last.\x1A\n" +
                          repeated("After\tit {}.\n" + std::string(100, 'w') + "\n\nChapter {}\n\n", 40),
                      true},
        SegmentedCase{"a tab and a wide line only in the last segment",
                      kStart + repeated("Chapter {}\n\nText.\nMore text.\n\n", 40) + "A\ttab.\n" +
                          std::string(90, 'w') + "\n",
                      true},
        SegmentedCase{"Roman numerals in order across cuts", roman_chapters({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                      true},
        SegmentedCase{"Roman numerals out of order across cuts",
                      roman_chapters({1, 2, 5, 3, 4, 9, 1, 2, 3, 7, 4, 12, 5}), true},
        SegmentedCase{"one Roman numeral in each of two segments", roman_chapters({1, 1}) + "Plain prose.\n", true},
        SegmentedCase{"lines longer than a chunk across cuts",
                      kStart + repeated("Chapter {}\n\n" + std::string(5000, 'a') + "\n" + std::string(300, 'b') +
                                            "\n" + std::string(5000, ' ') + "x\n\n",
                                        12),
                      true},
        SegmentedCase{"accented lines past the sample's size", high_lines_past_the_sample(), true},
        SegmentedCase{"more headings than the cap",
                      kStart + repeated("Chapter {}\n\nText.\nMore.\n\n", static_cast<int>(kMaxTextChapters) + 5000),
                      true},
        SegmentedCase{"more headings in one segment than the cap",
                      kStart + repeated("Chapter {}\n\nText.\nMore.\n\n", 2 * static_cast<int>(kMaxTextChapters) + 10),
                      true},
        SegmentedCase{"empty lines alone", std::string(300000, '\n'), true},
        SegmentedCase{"empty lines after the licence mark, then headings",
                      kStart + std::string(200000, '\n') + repeated("Chapter {}\n\nText.\n\n", 5) +
                          std::string(100000, '\n'),
                      true},
        SegmentedCase{"Roman numerals alone between empty lines", repeated("\nI\n\n", 60000), true},
        SegmentedCase{"Roman numerals between empty lines, more than the cap",
                      repeated("\nI\n\n", static_cast<int>(kMaxTextChapters) + 3000) + "\nII\n\nV\n\n", true},
        SegmentedCase{"Roman numerals I to VII again and again, three times the cap",
                      repeated("\nI\n\n\nII\n\n\nIII\n\n\nIV\n\n\nV\n\n\nVI\n\n\nVII\n\n",
                               3 * static_cast<int>(kMaxTextChapters) / 7) +
                          "\nIII\n\n\nVI\n\nprose\n",
                      true},
        SegmentedCase{"chapters to the cap, then Roman numerals out of order",
                      kStart + repeated("\nChapter {}\n\n", static_cast<int>(kMaxTextChapters) - 3) +
                          repeated("\nI\n\n\nII\n\n\nIII\n\n\nIX\n\n\nIV\n\n", 60000) + "\nV\n\n\nX\n\n",
                      true},
        SegmentedCase{"runs of one heading alone past the cap, a heading before a line of blanks after each",
                      repeated(repeated("\nI\n\n", 50) + "\nCHAPTER {}\n  \n", 5000), true},
        SegmentedCase{"headings between runs of empty lines",
                      kStart + repeated(std::string(150, '\n') + "CHAPTER {}\n" + std::string(70, '\n'), 500), true},
        SegmentedCase{"an empty file", "", false}, SegmentedCase{"one byte", "a", false},
        SegmentedCase{"two lines", "A\nB\n", false},
        SegmentedCase{"a heading at the very end", kStart + "Chapter 1\n\nText.\nMore.\n\nChapter 2", true}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

}  // namespace
}  // namespace books::textbook
