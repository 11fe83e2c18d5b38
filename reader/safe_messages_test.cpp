// Every line the program writes to its standard output or error goes
// through text::safe_to_print, which escapes what a terminal would act on:
// the program's sources are read, and each statement that writes to a
// stream or a standard file either makes its text safe or is one of the few
// that write only the program's own words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace reader {
namespace {

namespace fs = std::filesystem;

// Writes of the program's own text alone, by file and what the line holds.
struct OwnWords {
  const char* file;
  const char* holds;
};
constexpr OwnWords kOwnWords[] = {
    {"reader/main.cpp", "usage_text()"},     // --help, from the user text
    {"reader/main.cpp", "READER_VERSION"},   // --version
    {"reader/main.cpp", "check_book("},      // hands the stream to the check, which writes safely
    {"reader/main.cpp", "write_book_text("}, // hands the stream to the book's text, written safely
};

bool own_words(const std::string& file, const std::string& line) {
  for (const OwnWords& own : kOwnWords)
    if (file == own.file && line.find(own.holds) != std::string::npos) return true;
  return false;
}

// The program's sources (tests left out) in the modules that print.
std::vector<fs::path> program_sources() {
  std::vector<fs::path> sources;
  for (const char* module : {"reader", "base", "charset", "book", "textbook", "epub", "openbook", "text", "printing"})
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(READER_SOURCE_DIR) / module)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".cpp") && !name.ends_with("_test.cpp")) sources.push_back(entry.path());
    }
  return sources;
}

TEST(SafeMessagesTest, EveryWriteToTheTerminalMakesItsTextSafe) {
  const std::regex writes(
      R"(\b(fprintf|printf|fputs|puts|perror|dprintf|vfprintf)\s*\(|std::(cerr|cout|clog)\b|\bout_?\s*<<|\bwrite\s*\(\s*(STDOUT_FILENO|STDERR_FILENO|1|2)\s*,)");
  std::vector<fs::path> sources = program_sources();
  ASSERT_FALSE(sources.empty()) << READER_SOURCE_DIR;
  int writes_seen = 0;
  for (const fs::path& source : sources) {
    const std::string file = fs::relative(source, READER_SOURCE_DIR).string();
    std::ifstream in(source);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::size_t comment = line.find("//");
      const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
      if (!std::regex_search(code, writes)) continue;
      ++writes_seen;
      EXPECT_TRUE(code.find("safe_to_print(") != std::string::npos || own_words(file, code))
          << file << ":" << number << " writes text that is not made safe: " << line;
    }
  }
  EXPECT_GT(writes_seen, 0) << "the pattern finds the program's own writes";
}

}  // namespace
}  // namespace reader
