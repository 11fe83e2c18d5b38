// TextFile::skip_lines_before against reading line by line: with block
// boundaries everywhere, every kind of line end and a Ctrl-Z, it must stop
// at the start of the first line holding a stop byte, or at the end, and
// leave the file and its remembered line starts as reading would.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"
#include "text/text_file.h"

namespace text {
namespace {

// Stops at '#' only.
const char* first_hash(const char* begin, const char* end) {
  const void* at = std::memchr(begin, '#', static_cast<std::size_t>(end - begin));
  return at == nullptr ? end : static_cast<const char*>(at);
}

struct Chapter {
  std::string bytes;
  std::vector<std::string> lines;  // as read_raw_line gives them, to the end
};

// Random lines of letters, sometimes a '#', with LF, CR or CR LF ends; the
// last line ended or not; sometimes a Ctrl-Z somewhere.
Chapter random_chapter(std::mt19937& rng) {
  Chapter c;
  const int count = static_cast<int>(rng() % 200);
  const int hash_every = 1 + static_cast<int>(rng() % 300);
  for (int n = 0; n < count; ++n) {
    std::string line(rng() % (rng() % 4 == 0 ? 150 : 6), 'a');
    if (!line.empty() && static_cast<int>(rng() % static_cast<unsigned>(hash_every)) == 0)
      line[rng() % line.size()] = '#';
    c.bytes += line;
    if (n + 1 < count || rng() % 2 == 0) c.bytes += n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\r" : "\n";
  }
  if (!c.bytes.empty() && rng() % 5 == 0) c.bytes.insert(rng() % c.bytes.size(), "\x1A");
  return c;
}

class SkipLinesBeforeTest : public ::testing::Test {
 protected:
  // A file of `bytes` read with `block_size`.
  TextFile& open(const std::string& bytes, std::size_t block_size) {
    const auto path = dir_.path() / "chapter.txt";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file_ = std::make_unique<TextFile>(TextFile::Options{.block_size = block_size, .index_capacity = 4});
    file_->attach(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return *file_;
  }

 private:
  testkit::TempDir dir_;
  std::unique_ptr<TextFile> file_;
};

TEST_F(SkipLinesBeforeTest, StopsWhereReadingLineByLineFindsTheFirstStop) {
  std::mt19937 rng(1500);
  for (int round = 0; round < 600; ++round) {
    const Chapter chapter = random_chapter(rng);
    for (std::size_t block_size : std::initializer_list<std::size_t>{1, 2, 3, 63, 64, 65, 130, 4096}) {
      const std::string label = "round " + std::to_string(round) + ", block " + std::to_string(block_size);
      // The reference: read lines until one holds a '#', or the end.
      TextFile& plain = open(chapter.bytes, block_size);
      std::vector<std::string> lines;
      std::vector<TextFile::Position> starts;
      std::uint64_t want = 0;
      bool found = false;
      while (!plain.eof()) {
        starts.push_back(plain.tell());
        std::string line;
        plain.read_raw_line(line, 1000);
        lines.push_back(line);
        if (!found && line.find('#') != std::string::npos) found = true;
        if (!found) ++want;
      }
      starts.push_back(plain.tell());
      // A last line that no CR or LF ends (the physical end or a Ctrl-Z
      // does) is left for reading.
      const std::uint64_t after_last = starts.back().offset;
      if (!found && want > 0 && after_last > starts[want - 1].offset && chapter.bytes[after_last - 1] != '\n' &&
          chapter.bytes[after_last - 1] != '\r')
        --want;

      TextFile& fast = open(chapter.bytes, block_size);
      ASSERT_EQ(fast.skip_lines_before(first_hash), want) << label;
      ASSERT_EQ(fast.tell().line, starts[want].line) << label;
      ASSERT_EQ(fast.tell().offset, starts[want].offset) << label;
      std::string line;
      fast.read_raw_line(line, 1000);
      ASSERT_EQ(line, want < lines.size() ? lines[want] : "") << label;
      // The line starts remembered on the way lead back to the right lines.
      for (std::uint64_t n : {std::uint64_t{0}, want / 2, want}) {
        fast.rewind();
        fast.skip_lines(n);
        fast.read_raw_line(line, 1000);
        ASSERT_EQ(line, n < lines.size() ? lines[n] : "") << label << ", line " << n;
      }
    }
  }
}

}  // namespace
}  // namespace text
