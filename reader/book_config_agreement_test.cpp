// The chapter menu, `reader --check` and `reader --text` read one book.cfg
// the same way: each non-empty title line of 8-27 goes with the name line
// of its turn from line 28 on, whatever empty lines stand between the
// titles and whatever ends the lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "book/book_check.h"
#include "book/text_export.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;

struct AgreementCase {
  std::string name;
  std::string end;   // every line's end
  std::string tail;  // after the name lines
};

void PrintTo(const AgreementCase& c, std::ostream* out) { *out << c.name; }

// Titles on lines 8, 10 and 13; names on lines 28 and 29 only, so that the
// third chapter has none.
std::string config_of(const AgreementCase& c) {
  std::vector<std::string> lines = {"", "THREE CHAPTERS", "", "", "", "no sound", ""};
  std::vector<std::string> titles(20);
  titles[0] = "Alpha";
  titles[2] = "Beta";
  titles[5] = "Gamma";
  lines.insert(lines.end(), titles.begin(), titles.end());
  lines.push_back("alpha.txt");
  lines.push_back("beta.txt");
  std::string text;
  for (const std::string& line : lines) text += line + c.end;
  return text + c.tail;
}

std::string both_ends_trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : testing::trimmed(std::string(text.substr(first)));
}

class BookConfigAgreement : public ::testing::TestWithParam<AgreementCase>, public testing::ReaderSession {};

TEST_P(BookConfigAgreement, TheMenuTheCheckAndTheTextPairTitlesAndNamesAlike) {
  write_file("book.cfg", config_of(GetParam()));
  write_file("alpha.txt", "alpha text\n");
  write_file("beta.txt", "beta text\n");

  // The menu: the second entry opens the second name line's file.
  record_key_waits();
  press({Down, Enter, Esc, Esc});
  run();
  ASSERT_TRUE(ended());
  Reader& r = reader();
  std::vector<std::string> entries;
  for (std::size_t i = 1; i <= r.menu.TOTAL; ++i) entries.push_back(both_ends_trimmed(r.kit().MENUSTR[i].view()));
  EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "QUIT"}));
  EXPECT_EQ(r.menu.full_name[1].str(), "alpha.txt");
  EXPECT_EQ(r.menu.full_name[2].str(), "beta.txt");
  EXPECT_EQ(r.menu.full_name[3].str(), "") << "Gamma has no name line";
  bool beta_shown = false;
  for (const console::ScreenModel& screen : key_waits()) beta_shown |= screen.row_text(1).starts_with("beta text");
  EXPECT_TRUE(beta_shown) << "choosing Beta shows beta.txt";

  // --check: the one problem is Gamma's name line, line 30.
  const books::BookDirectory book(book_path().string());
  std::ostringstream check;
  EXPECT_EQ(books::check_book(book, check), 1);
  EXPECT_EQ(check.str(), "book.cfg:30: the chapter 'Gamma' (line 13) has no file name\n" + book_path().string() +
                             ": 1 problem\n");

  // --text: each title over its own file's text; Gamma names no file.
  std::ostringstream text;
  std::string error;
  EXPECT_TRUE(books::write_book_text(book, text, error)) << error;
  EXPECT_EQ(text.str(), "Alpha\nalpha text\nBeta\nbeta text\n");
}

INSTANTIATE_TEST_SUITE_P(StartupTest, BookConfigAgreement,
                         ::testing::Values(AgreementCase{"LF", "\n", ""}, AgreementCase{"CR LF", "\r\n", ""},
                                           AgreementCase{"CR", "\r", ""},
                                           AgreementCase{"a Ctrl-Z after the names", "\n", "\x1Astray.txt\n"}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace reader
