// The options and keys are written once, in docs/user-text.txt. --help is
// built from it; README.md, its copy docs/README-usage.md and the manual
// page are held to the same lines here, so none of them can drift.

#include "reader/user_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "reader/command_line.h"
#include "text/blanks.h"

namespace reader {
namespace {

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(READER_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs of blanks as one blank, none at the ends.
std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return std::string(text::trim_padding(out));
}

std::vector<std::string> words_of(const std::vector<UserTextLine>& lines) {
  std::vector<std::string> words;
  for (const UserTextLine& line : lines) words.push_back(line.words);
  return words;
}

std::vector<std::string> rows_of(const std::vector<UserTextLine>& lines) {
  std::vector<std::string> rows;
  for (const UserTextLine& line : lines) rows.push_back(line.words + " | " + line.meaning);
  return rows;
}

// The rows of the first Markdown table after the line that starts with
// `marker`, as "WORDS | MEANING" (header and rule left out).
std::vector<std::string> markdown_table_after(const std::string& text, const std::string& marker) {
  const std::vector<std::string> lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(marker, 0) != 0) ++i;
  if (i == lines.size()) throw std::runtime_error("no line starting \"" + marker + "\"");
  while (i < lines.size() && lines[i].rfind("|", 0) != 0) ++i;
  std::vector<std::string> rows;
  for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
    std::vector<std::string> cells;
    std::istringstream row(lines[i].substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.emplace_back(text::trim_padding(cell));
    rows.push_back(cells.size() == 2 ? cells[0] + " | " + cells[1] : lines[i]);
  }
  return rows;
}

// A manual page's text with the font changes and escapes of its tags taken
// out: ".B Up\fR, \fPH" is "Up, H", `.BR \-h ", " \-\-help` is "-h, --help".
std::string plain_troff(const std::string& line) {
  // .BR alternates its arguments between fonts and prints them without the
  // blanks between them; a quoted argument keeps its blanks.
  std::string text = line;
  if (line.rfind(".BR ", 0) == 0) {
    text.clear();
    bool quoted = false;
    for (char c : line.substr(4)) {
      if (c == '"') quoted = !quoted;
      else if (c != ' ' || quoted) text += c;
    }
  } else if (line.rfind(".B ", 0) == 0) {
    text = line.substr(3);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == 'f') {
        i += 2;  // a font change: \fR, \fP, \fB
      } else {
        out += text[++i];  // \- is a minus, \\ a backslash
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// The tags of the .TP entries between the line `heading` and the next
// section or subsection heading.
std::vector<std::string> man_tags_under(const std::string& text, const std::string& heading) {
  const std::vector<std::string> lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  if (i == lines.size()) throw std::runtime_error("no heading \"" + heading + "\"");
  std::vector<std::string> tags;
  for (++i; i < lines.size() && lines[i].rfind(".SH", 0) != 0 && lines[i].rfind(".SS", 0) != 0; ++i) {
    if (lines[i].rfind(".TP", 0) == 0 && i + 1 < lines.size()) tags.push_back(squeezed(plain_troff(lines[++i])));
  }
  return tags;
}

// ---- The source file itself.

TEST(UserText, ParsesSectionsAndLines) {
  const std::vector<UserTextLine> lines = parse_user_text(
      "# a comment\n\n[keys]\nA, B | does a thing\n  C |  another  \n[more]\nD | x | y\n");
  const std::vector<UserTextLine> expected = {
      {"keys", "A, B", "does a thing"}, {"keys", "C", "another"}, {"more", "D", "x | y"}};
  EXPECT_EQ(lines, expected);
}

TEST(UserText, RefusesALineWithoutItsBarOrSection) {
  EXPECT_THROW(parse_user_text("[keys]\nA does a thing\n"), std::invalid_argument);
  EXPECT_THROW(parse_user_text("A | before any section\n"), std::invalid_argument);
}

TEST(UserText, BuiltInTextIsTheFileAsItStands) {
  EXPECT_EQ(built_in_user_text(), parse_user_text(read_source_file("docs/user-text.txt")))
      << "the build has an old copy: configure again";
  for (const char* section : {"usage", "options", "menu keys", "viewer keys"})
    EXPECT_FALSE(user_text_section(built_in_user_text(), section).empty()) << section;
}

// ---- --help.

TEST(UserText, HelpCarriesEveryLineWithinTheTerminalWidth) {
  const std::vector<std::string> help = lines_of(usage_text());
  std::vector<std::string> help_rows;
  for (const std::string& line : help) {
    EXPECT_LE(line.size(), 79u) << line;
    help_rows.push_back(squeezed(line));
  }
  for (const UserTextLine& line : built_in_user_text()) {
    const std::string want = squeezed(line.words + " " + line.meaning);
    EXPECT_NE(std::find(help_rows.begin(), help_rows.end(), want), help_rows.end()) << want;
  }
}

// ---- README.md and the manual page: one case per document and section.

struct DocumentCase {
  const char* name;
  const char* file;
  const char* section;  // of docs/user-text.txt
  const char* anchor;   // README: the line the table follows; man: the heading
  friend void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }
};

class ReadmeTable : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ReadmeTable, HoldsTheSectionsLinesInOrder) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(markdown_table_after(read_source_file(c.file), c.anchor),
            rows_of(user_text_section(built_in_user_text(), c.section)));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ReadmeTable,
    ::testing::Values(DocumentCase{"ReadmeOptions", "README.md", "options", "Options:"},
                      DocumentCase{"ReadmeMenuKeys", "README.md", "menu keys", "In the chapter menu:"},
                      DocumentCase{"ReadmeViewerKeys", "README.md", "viewer keys", "While reading a chapter"},
                      DocumentCase{"CopyOptions", "docs/README-usage.md", "options", "Options:"},
                      DocumentCase{"CopyMenuKeys", "docs/README-usage.md", "menu keys", "In the chapter menu:"},
                      DocumentCase{"CopyViewerKeys", "docs/README-usage.md", "viewer keys",
                                   "While reading a chapter"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class ManPageEntries : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ManPageEntries, TagTheSectionsWordsInOrder) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(man_tags_under(read_source_file(c.file), c.anchor),
            words_of(user_text_section(built_in_user_text(), c.section)));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ManPageEntries,
    ::testing::Values(DocumentCase{"Options", "docs/reader.1", "options", ".SH OPTIONS"},
                      DocumentCase{"MenuKeys", "docs/reader.1", "menu keys", ".SS Chapter menu"},
                      DocumentCase{"ViewerKeys", "docs/reader.1", "viewer keys", ".SS Viewer"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(UserText, ReadmeShowsEveryUsageLine) {
  std::vector<std::string> readme;
  for (const std::string& line : lines_of(read_source_file("README.md"))) readme.push_back(squeezed(line));
  for (const UserTextLine& line : user_text_section(built_in_user_text(), "usage")) {
    const std::string want = squeezed(line.words + " # " + line.meaning);
    EXPECT_NE(std::find(readme.begin(), readme.end(), want), readme.end()) << want;
  }
}

TEST(UserText, UsageCopyIsTheReadmeSection) {
  const std::string readme = read_source_file("README.md");
  const std::size_t from = readme.find("## Using the reader");
  const std::size_t to = readme.find("\n## ", from + 1);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(read_source_file("docs/README-usage.md"), readme.substr(from, to - from))
      << "docs/README-usage.md is README.md's \"Using the reader\" section, copied whole";
}

}  // namespace
}  // namespace reader
