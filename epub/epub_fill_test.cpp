/*
 * Runs fill_paragraph and cut_preformatted on made-up texts and checks the exact text, or the
 * columns and bytes, that they append. The output strings start empty, so they hold one call's
 * result alone. fill_paragraph has two routes: a paragraph that is_plain accepts starts in
 * add_plain_lines, while others go word by word through add. A blank at the end of an input is
 * enough to choose the second route, so small changes to these texts can change which code is
 * tested.
 */
#include "charset/columns.h"
#include "epub/epub_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

namespace books::epub {
namespace {

// getline drops each LF, so the LF that ends the output adds no extra entry, while an empty line
// in the middle stays as an empty string.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(FillParagraph, BreaksAtBlanksWithinTheWidth) {
  // The last piece leaves a blank at the end, so is_plain says no and every word goes through add.
  // The 40 words fill lines of 16, 16 and 8.
  const std::string words = repeated("word ", 40);
  std::string out;
  fill_paragraph(words, "", "", out);
  for (const std::string& line : lines_of(out)) {
    EXPECT_LE(line.size(), max_line_columns) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  // 15 words of 4 with blanks make 74 columns; a 16th would make 79: fits.
  EXPECT_EQ(lines_of(out).front(), repeated("word ", 15) + "word");
  EXPECT_EQ(out.back(), '\n');
}

TEST(FillParagraph, CutsAWordWiderThanTheLine) {
  std::string out;
  // Both routes take part: add_plain_lines writes "x" and stops before the long word, then add
  // hands that word to cut_word, which cuts it into 79, 79 and 42 columns.
  fill_paragraph("x " + std::string(200, 'a'), "", "", out);
  const std::vector<std::string> lines = lines_of(out);
  // The long word starts a line of its own, then runs on in full lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "x");
  EXPECT_EQ(lines[1], std::string(79, 'a'));
  EXPECT_EQ(lines[2], std::string(79, 'a'));
  EXPECT_EQ(lines[3], std::string(200 - 79 - 79, 'a'));
}

TEST(FillParagraph, MeasuresWideStandInsByTheirColumns) {
  std::string out;
  fill_paragraph(repeated("\u2014", 50), "", "", out);  // 100 columns of "--"
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u);
  // Each dash is three bytes but two columns, so the line's size() would be 117 here; 39 dashes
  // make 78 columns, and the other 11 make 22.
  EXPECT_EQ(charset::pc_columns(lines[0]), 78u);  // a 40th dash would make 80
  EXPECT_EQ(charset::pc_columns(lines[1]), 22u);
}

TEST(FillParagraph, HangsTheRestUnderTheFirstLinesPrefix) {
  std::string out;
  // The prefix leaves 74 of the 79 columns: seven words with their blanks take 69, and an eighth
  // would make 79. The returned width leaves the prefix out.
  const std::size_t widest = fill_paragraph(repeated("abcdefghi ", 10), "  1. ", "     ", out);
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  1. " + repeated("abcdefghi ", 6) + "abcdefghi");
  EXPECT_EQ(lines[1], "     abcdefghi abcdefghi abcdefghi");
  EXPECT_EQ(widest, 69u);
}

TEST(FillParagraph, KeepsNoBreakSpacesTogetherAndShowsThemAsBlanks) {
  std::string out;
  // The name takes 9 columns, so 70 + 1 + 9 = 80 is one too many and it moves down whole. If
  // U+00A0 were a break point, "Mr." would have stayed on the first line at column 74.
  fill_paragraph(std::string(70, 'a') + " Mr.\u00a0Darcy", "", "", out);
  EXPECT_EQ(out, std::string(70, 'a') + "\nMr. Darcy\n");
}

TEST(FillParagraph, ForcedBreaksAndKeptGapsBetweenWords) {
  std::string out;
  // The two blanks reach add as one gap and are kept; the second of two LFs in a row ends a line
  // with nothing on it.
  fill_paragraph("one  two\nthree\n\nfour", "", "", out);
  EXPECT_EQ(out, "one  two\nthree\n\nfour\n");
}

// Random paragraphs of words one blank apart (ASCII, or with typographic
// quotes, an em dash shown as "--", an accented letter), filled under two
// prefixes at several widths: every line holds the most words that fit.
TEST(FillParagraph, EveryLineTakesTheMostWordsThatFit) {
  // A fixed seed, so a failing round comes back when the test is run again.
  std::mt19937 random(21);
  for (int round = 0; round < 300; ++round) {
    // Widths change every three rounds and prefixes every two, so six rounds cover all the pairs.
    // The tightest is 12 - 5 = 7 columns, which is also the longest word made below: no word is
    // ever cut, as the checks on joined text need.
    const std::size_t width = std::vector<std::size_t>{12, 30, 79}[static_cast<std::size_t>(round % 3)];
    const std::string first_prefix = round % 2 ? "  1. " : "";
    const std::string rest_prefix = round % 2 ? "     " : "";
    std::vector<std::string> words(1 + random() % 60);
    std::string paragraph;
    const char* marked[] = {"\u201chi\u201d", "don\u2019t", "\u2014", "caf\u00e9", "a\u2014b"};
    for (std::string& word : words) {
      word = std::string(1 + random() % 7, static_cast<char>('a' + random() % 26));
      if (round % 4 == 3 && random() % 3 == 0) word = marked[random() % std::size(marked)];
      paragraph += (paragraph.empty() ? "" : " ") + word;
    }
    std::string out;
    const std::size_t widest = fill_paragraph(paragraph, first_prefix, rest_prefix, out, width);
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& prefix = i == 0 ? first_prefix : rest_prefix;
      ASSERT_EQ(lines[i].compare(0, prefix.size(), prefix), 0) << lines[i];
      const std::string text = lines[i].substr(prefix.size());
      const std::size_t room = width - prefix.size();
      ASSERT_FALSE(text.empty());
      EXPECT_LE(charset::pc_columns(text), room) << text;
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      if (i + 1 < lines.size()) {
        const std::string next = lines[i + 1].substr(rest_prefix.size());
        const std::size_t next_word = charset::pc_columns(next.substr(0, std::min(next.find(' '), next.size())));
        // The 1 is the blank that would have joined the two words.
        EXPECT_GT(charset::pc_columns(text) + 1 + next_word, room)
            << "the next line's first word would have fitted after: " << text;
      }
      longest = std::max(longest, charset::pc_columns(text));
      joined += (joined.empty() ? "" : " ") + text;
    }
    // Putting the lines back together with single blanks shows that no word was lost, repeated or
    // moved.
    EXPECT_EQ(joined, paragraph);
    EXPECT_EQ(widest, longest);
  }
}

TEST(FillParagraph, AWordWiderThanTheLineAfterFullLinesIsCutThere) {
  std::string out;
  // add_plain_lines must stop at the start of a fresh line here, after the 14 words that take 69
  // columns; add then cuts the long word and places "end" after its last 21 columns.
  std::string paragraph = repeated("abcd ", 30) + std::string(100, 'z') + " end";
  fill_paragraph(paragraph, "", "", out);
  // 16 words of 4 make exactly 79 columns; the long word starts a line.
  EXPECT_EQ(out, repeated("abcd ", 15) + "abcd\n" + repeated("abcd ", 13) + "abcd\n" + std::string(79, 'z') +
                     "\n" + std::string(21, 'z') + " end\n");
}

TEST(CutPreformatted, KeepsLinesAndExpandsTabsToEightColumnStops) {
  std::string out;
  // The tab after "a" fills 7 columns, the one after the 10 columns of "  indented" fills 6. The
  // empty line loses even its margin, because end_line trims blanks back to the line's start.
  cut_preformatted("a\tb\n\n  indented\tx", "  ", out);
  // Stops count from the text's own start, not the margin's.
  EXPECT_EQ(out, "  a       b\n\n    indented      x\n");
}

TEST(CutPreformatted, ALineTooWideGoesOnAfterAMarkerInTheLastColumn) {
  std::string out;
  cut_preformatted(std::string(79, '#') + "\n" + std::string(200, '=') + "\nend", "", out);
  // A line of exactly the width fits; a wider one is continued, nothing lost.
  EXPECT_EQ(out, std::string(79, '#') + "\n" + std::string(78, '=') + "\\\n" + std::string(78, '=') +
                     "\\\n" + std::string(44, '=') + "\nend\n");
}

TEST(CutPreformatted, TheMarkerStaysInTheLastColumnAfterAMarginAndWideCharacters) {
  std::string out;
  // Forty em dashes, each two columns ("--"), after a margin of five.
  std::string dashes;
  for (int i = 0; i < 40; ++i) dashes += "\u2014";
  cut_preformatted(dashes, "     ", out);
  const std::string first = out.substr(0, out.find('\n'));
  EXPECT_EQ(charset::pc_columns(first), max_line_columns) << first;
  EXPECT_TRUE(first.starts_with("     \u2014")) << first;
  // 36 dashes take 72 of the row's 73 columns: one blank pads to the marker.
  EXPECT_TRUE(first.ends_with("\u2014 \\")) << first;
  EXPECT_EQ(out.substr(out.find('\n') + 1), "     \u2014\u2014\u2014\u2014\n");
}

TEST(CutPreformatted, StopsAtTheEndOfTheRowThatPassesTheMost) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one line of tabs", std::string(10000, '\t')},
      {"many short lines of tabs", [] {
         std::string lines;
         // Each of these lines comes out as a bare LF, its blanks trimmed, so the whole is 1001
         // bytes and the cut one stops at 501.
         for (int i = 0; i < 1000; ++i) lines += "\t\t\t\n";
         return lines;
       }()},
      {"one line of letters", std::string(10000, 'x')},
  };
  constexpr std::size_t kMost = 500;
  for (const Case& c : cases) {
    std::string whole, cut;
    cut_preformatted(c.text, "  ", whole);
    cut_preformatted(c.text, "  ", cut, max_line_columns, kMost);
    // Without this the text could end by itself before the limit mattered.
    ASSERT_GT(whole.size(), kMost + max_line_columns) << c.name;
    EXPECT_GT(cut.size(), kMost) << c.name;
    // The row that passes the limit starts at 500 bytes or fewer and adds at most 79 columns and
    // an LF.
    EXPECT_LE(cut.size(), kMost + max_line_columns + 1) << c.name;
    EXPECT_TRUE(whole.starts_with(cut)) << c.name;
    EXPECT_EQ(cut.back(), '\n') << c.name;
  }
}

}  // namespace
}  // namespace books::epub
