/*
 * Checks how argument words become a CommandLine, and how a path is classed as a directory, a file
 * or an error. The parser tests work on word lists alone, so the book they name need not exist.
 * The path test makes a real file in a temporary directory, because classifying looks at the file
 * system.
 */
#include "reader/command_line.h"

#include <gtest/gtest.h>

#include <fstream>

#include "reader/book_path.h"
#include "testkit/temp_dir.h"


namespace reader {
namespace {

using Action = CommandLine::Action;

// Rows with two words pin the order of parsing: -h before --bogus is still Help, since the parser
// stops there, and after -- the word --wrap is a path.
TEST(CommandLineTest, ArgumentsAndWhatTheyDo) {
  const std::string dir = "some/book";
  // The flags come last and have defaults, so a row spells out only what it needs; one that
  // expects classic must also give wrap's value before it.
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string book_path;
    bool wrap = false;
    bool classic = false;
    bool no_remember = false;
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
      {{"--wrap", dir}, Action::Read, dir, true},
      {{"--check", dir}, Action::Check, dir},
      {{"--text", dir}, Action::Text, dir},
      {{"--", "--wrap"}, Action::Read, "--wrap"},
      {{"--classic", dir}, Action::Read, dir, false, true},
      {{dir, "--classic", "--wrap"}, Action::Read, dir, true, true},
      {{"--", "--classic"}, Action::Read, "--classic"},
      {{"--no-remember", dir}, Action::Read, dir, false, false, true},
      {{dir, "--no-remember", "--classic"}, Action::Read, dir, false, true, true},
      {{"--", "--no-remember"}, Action::Read, "--no-remember"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.book_path, c.book_path) << shown;
    EXPECT_EQ(line.wrap, c.wrap) << shown;
    EXPECT_EQ(line.classic, c.classic) << shown;
    EXPECT_EQ(line.no_remember, c.no_remember) << shown;
    // Holds both ways: an Error carries a text, and any other action leaves it empty.
    EXPECT_EQ(line.error.empty(), c.action != Action::Error) << shown;
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
  }
}

TEST(CommandLineTest, SoundIsOnAtStartForABookDirectoryOrWhenAsked) {
  // A book directory's book.cfg decides for itself; a book made from a file
  // starts silent unless --sound is given.
  const std::string file = "novel.txt";
  // The argument says whether the book was made from a file. Without --sound the answer is its
  // opposite, so the directory starts with its cues on.
  EXPECT_TRUE(parse_command_line({"dir"}).sound_at_start(false));
  EXPECT_TRUE(parse_command_line({"--sound", "dir"}).sound_at_start(false));
  EXPECT_FALSE(parse_command_line({file}).sound_at_start(true));
  EXPECT_TRUE(parse_command_line({"--sound", file}).sound_at_start(true));
  EXPECT_TRUE(parse_command_line({file, "--sound"}).sound_at_start(true));
  EXPECT_FALSE(parse_command_line({"--", file}).sound_at_start(true));
  // After -- even an option's own name is the book's path.
  EXPECT_EQ(parse_command_line({"--", "--sound"}).book_path, "--sound");
}

TEST(CommandLineTest, ErrorsNameWhatWasWrong) {
  EXPECT_NE(parse_command_line({"--bogus"}).error.find("--bogus"), std::string::npos);
}

TEST(BookPathTest, WhatAPathNames) {
  testkit::TempDir dir;
  const std::string file = (dir.path() / "book.txt").string();
  // The unnamed stream is closed at the end of the statement, so the file is complete before any
  // path is classed.
  std::ofstream(file) << "text";
  struct Case {
    std::string path;
    BookPath::Kind kind;
    // Part of the message only: the temporary directory's name changes from run to run, so the
    // rows give the end of the path and what follows it.
    std::string error;
  } cases[] = {
      {dir.path().string(), BookPath::Kind::Directory, ""},
      {file, BookPath::Kind::File, ""},
      {dir.path().string() + "/nowhere", BookPath::Kind::Error, "/nowhere' does not exist"},
      {file + "/inside", BookPath::Kind::Error, "/inside' does not exist"},
      {"/dev/null", BookPath::Kind::Error, "'/dev/null' is neither a book directory nor a file"},
  };
  for (const Case& c : cases) {
    const BookPath named = classify_book_path(c.path);
    EXPECT_EQ(named.kind, c.kind) << c.path;
    EXPECT_NE(named.error.find(c.error), std::string::npos) << c.path << ": " << named.error;
  }
}

}  // namespace
}  // namespace reader
