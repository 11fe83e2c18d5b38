#include "reader/command_line.h"

#include <gtest/gtest.h>

#include "reader/testing/reader_fixture.h"

namespace reader {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, ArgumentsAndWhatTheyDo) {
  testing::TempDir book;
  const std::string dir = book.path().string();
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string book_dir;
  } cases[] = {
      {{}, Action::Read, "."},
      {{dir}, Action::Read, dir},
      {{"--", dir}, Action::Read, dir},
      {{"--help"}, Action::Help, "."},
      {{"-h", "--bogus"}, Action::Help, "."},
      {{"--version"}, Action::Version, "."},
      {{"-V"}, Action::Version, "."},
      {{"--bogus"}, Action::Error, "."},
      {{"-x", dir}, Action::Error, "."},
      {{dir, dir}, Action::Error, "."},
      {{dir + "/no-such-book"}, Action::Error, "."},
      {{"/dev/null"}, Action::Error, "."},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.book_dir, c.book_dir) << shown;
    EXPECT_EQ(line.error.empty(), c.action != Action::Error) << shown;
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
  }
}

TEST(CommandLineTest, ErrorsNameWhatWasWrong) {
  EXPECT_NE(parse_command_line({"--bogus"}).error.find("--bogus"), std::string::npos);
  EXPECT_NE(parse_command_line({"nowhere-at-all"}).error.find("nowhere-at-all"), std::string::npos);
}

}  // namespace
}  // namespace reader
