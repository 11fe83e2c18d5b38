// Tables laid out as text: aligned when they fit, wrapped within their
// columns when that makes them fit, else a block of "header: value" lines
// per row.
#include "charset/columns.h"
#include "epub/epub_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "epub/epub_layout.h"
#include "epub/epub_test_maker.h"
#include "epub/epub_xml.h"
#include "testkit/case_name.h"

namespace books::epub {
namespace {

// Lays the rows out at the default width, under a text limit of 2^30 bytes, so large that no case
// here is cut short and the whole result can be compared.
std::string table_text(const std::vector<TableRow>& rows, std::string_view indent = "") {
  std::string out;
  lay_out_table(rows, indent, out, std::size_t{1} << 30);
  return out;
}

// The flag decides the row's part: a header row gets the rule beneath it when columns are aligned,
// and supplies the labels when rows become blocks.
TableRow header(std::vector<std::string> cells) { return {std::move(cells), true}; }
TableRow row(std::vector<std::string> cells) { return {std::move(cells), false}; }

// Joins n copies with single blanks and none at the ends, as cell text must be; n of 0 gives an
// empty cell.
std::string words(int n, const std::string& word) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? " " : "") + word;
  return text;
}

// `what` also becomes the test's name, so it must differ from case to case.
struct TableCase {
  const char* what;
  std::vector<TableRow> rows;
  std::string indent;
  std::string expected;
};

class TableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableTest, LaysOutTheRows) {
  const std::string text = table_text(GetParam().rows, GetParam().indent);
  EXPECT_EQ(text, GetParam().expected);
  std::istringstream in(text);
  // Width is measured in screen columns, not bytes, and apart from the exact comparison, so an
  // expected text that is itself too wide fails as well.
  for (std::string line; std::getline(in, line);) EXPECT_LE(charset::pc_columns(line), max_line_columns) << line;
}

// The wrapped case's rule has 59 dashes, six nine-letter words and five blanks, because
// narrow_to_wrapped cuts the column to its widest filled line. Block cases must be too wide even
// at their longest words: the first of them needs 38 + 33 + 7 columns and two gaps of 2, or 82.
// Labels are cut at 40 columns, where five "heading"s take 39 and a sixth would not fit.
const TableCase kTableCases[] = {
    {"columns that fit are aligned under a rule",
     {header({"Name", "Price", "Notes"}), row({"Tea", "2.50", "green or black"}), row({"Bread", "1.20", "baked daily"})},
     "",
     "Name   Price  Notes\n-----  -----  --------------\nTea    2.50   green or black\n"
     "Bread  1.20   baked daily\n"},
    {"a column empty everywhere is left out and short rows are padded",
     {row({"a", "", "b"}), row({"c"})}, "  ", "  a  b\n  c\n"},
    {"cells wrap within their columns when that makes the table fit",
     {header({"Key", "Meaning"}), row({"--verbose", words(20, "talkative")})},
     "",
     "Key        Meaning\n---------  -----------------------------------------------------------\n"
     "--verbose  talkative talkative talkative talkative talkative talkative\n"
     "           talkative talkative talkative talkative talkative talkative\n"
     "           talkative talkative talkative talkative talkative talkative\n"
     "           talkative talkative\n"},
    {"a table that cannot fit is a block of header: value lines per row",
     {header({"Option name", "Default value", "Meaning"}),
      row({"a-configuration-directory-that-is-long", "/usr/share/something-long-as-well", "where"}),
      row({"b", "", "two"})},
     "",
     "Option name: a-configuration-directory-that-is-long\nDefault value: /usr/share/something-long-as-well\n"
     "Meaning: where\n\nOption name: b\nMeaning: two\n"},
    {"without a header row a block shows the values alone",
     {row({words(1, "x") + std::string(60, 'y'), std::string(30, 'z')}), row({"p", "q"})},
     "",
     "x" + std::string(60, 'y') + "\n" + std::string(30, 'z') + "\n\np\nq\n"},
    {"a long block value wraps under its header",
     {header({"Text", std::string(76, 'w')}), row({words(16, "word"), "v"})},
     "",
     "Text: word word word word word word word word word word word word word word\n    word word\n" +
         std::string(40, 'w') + "...: v\n"},
    {"a long header names its values by its first words",
     {header({words(12, "heading"), "b"}), row({"x", std::string(75, 'q')})},
     "",
     "heading heading heading heading heading...: x\nb: " + std::string(75, 'q') + "\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, TableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// A table of `rows` rows of `columns` cells, its first row the header.
std::string big_table(int rows, int columns) {
  // `rows` counts the header row too. The closing paragraph shows that layout carries on after the
  // table.
  std::string markup = "<table>";
  for (int r = 0; r < rows; ++r) {
    markup += "<tr>";
    for (int c = 0; c < columns; ++c) markup += r == 0 ? "<th>h" + std::to_string(c) + "</th>" : "<td>v</td>";
    markup += "</tr>";
  }
  return markup + "</table><p>After.</p>";
}

TEST(TableLayout, TenThousandColumnsOrRowsAreLaidOutInTimeWithTheirCells) {
  // Both shapes hold 30,000 cells, but the first must become blocks and the second stays aligned.
  for (const auto& [rows, columns] : {std::pair{3, 10000}, std::pair{10000, 3}}) {
    XmlDoc doc = parse_markup(testing::xhtml(big_table(rows, columns)));
    ASSERT_TRUE(doc);
    const std::string text = lay_out_document(doc.get(), std::size_t{1} << 30).text;
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (columns > rows) {
      // Too wide: two blocks of 10,000 "hN: v" lines each.
      EXPECT_NE(text.find("h0: v\nh1: v\n"), std::string::npos);
      // The last column of one block, the blank line, then the first column of the next.
      EXPECT_NE(text.find("h9999: v\n\nh0: v\n"), std::string::npos);
      // One blank line parts the two blocks; the last 2 are the blank line before the paragraph
      // and the paragraph itself.
      EXPECT_EQ(lines, 2u * 10000 + 1 + 2);
    } else {
      EXPECT_TRUE(text.starts_with("h0  h1  h2\n--  --  --\nv   v   v\n")) << text.substr(0, 80);
      // 10,000 rows with the header, one rule, then the same two closing lines.
      EXPECT_EQ(lines, 10000u + 1 + 2);
    }
    EXPECT_TRUE(text.ends_with("\nAfter.\n"));
  }
}

TEST(TableLayout, StopsAtTheTextLimit) {
  // Two 60-letter words and a gap need 122 columns, which forces the block form.
  std::vector<TableRow> rows{header({std::string(60, 'h'), std::string(60, 'k')})};
  for (int i = 0; i < 1000; ++i) rows.push_back(row({"a", "b"}));
  std::string out;
  lay_out_table(rows, "", out, 1000);
  // Each block is two 47-byte lines, plus a blank line after the first block. Ten blocks make 949
  // bytes, so an eleventh is added and the text ends at 1044: the limit is tested between rows,
  // never inside one.
  EXPECT_GT(out.size(), 1000u);
  EXPECT_LT(out.size(), 1300u) << "rows stop once the text passes its limit";
}

}  // namespace
}  // namespace books::epub
