#include "text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/numbered_lines.h"
#include "testkit/temp_dir.h"

namespace text {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Block sizes that put block boundaries everywhere: inside CR LF pairs,
// inside UTF-8 sequences, on and beside the 64-byte bulk chunks.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 64, 65, 100, 256 * 1024};

std::string escaped(const std::string& s) {
  std::string out;
  for (char byte : s) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The quotes tell no line from one empty line: { } against { "" }.
std::string escaped(const Lines& lines) {
  std::string out = "{";
  for (const auto& l : lines) out += " \"" + escaped(l) + "\"";
  return out + " }";
}

using testkit::TempDir;

class TextFileTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& bytes, const std::string& name = "chapter.txt") {
    const fs::path p = dir_.path() / name;
    // The temporary stream is flushed and closed at the end of this statement, so a reader that
    // opens the path next finds all the bytes. A longer file left by an earlier open() is cut
    // first.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }

  // Opens a fresh file of these bytes in a reader of its own.
  TextFile& open(const std::string& bytes, TextFile::Options options = {}) {
    path_ = write(bytes);
    // Destroys the previous reader, which closes its descriptor; the new one starts without
    // remembered lines.
    file_.emplace(options);
    file_->attach(::open(path_.c_str(), O_RDONLY));
    return *file_;
  }

  std::string read(std::size_t capacity = 255) {
    std::string line;
    file_->read_line(line, capacity);
    return line;
  }

  // Asks eof() before each read, so a last line without a line end is included but the end itself
  // adds no empty line.
  Lines read_all(std::size_t capacity = 255) {
    Lines lines;
    while (!file_->eof()) lines.push_back(read(capacity));
    return lines;
  }

  // Replaces bytes of the open file in place, behind the reader's back.
  void overwrite(std::uint64_t offset, const std::string& bytes) {
    // Uses a descriptor of its own and leaves the reader's untouched. Bytes the reader already
    // holds in its buffer stay as they were; only what it reads afterwards shows the change.
    const int fd = ::open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  // Declared before file_ and so destroyed after it: the reader has closed its descriptor by the
  // time the directory object goes.
  TempDir dir_;
  fs::path path_;
  std::optional<TextFile> file_;
};

// ---------------------------------------------------------------- line ends

struct SplitCase {
  std::string bytes;
  Lines lines;
};

// A Ctrl-Z inside a line ends both that line and the file, so "a", Ctrl-Z, " b" gives only "a"; at
// a line start it adds no line. In CR CR LF the first CR stands alone and the second takes the LF,
// which makes one empty line between "a" and "b". A NUL is ordinary text, and that case gives its
// length to keep the zero bytes.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"\n", {""}},
    {"\r", {""}},
    {"\r\n", {""}},
    {"a", {"a"}},
    {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"a\n\nb", {"a", "", "b"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
    {"a\r\n\r\n", {"a", ""}},
    {"\r\n\n\r", {"", "", ""}},
    {"a\x1a b\n", {"a"}},
    {"a\n\x1a", {"a"}},
    {"a\r\x1a\r\n", {"a"}},
    {"\x1a", {}},
    {"\x1a" "abc\n", {}},
    {std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
    {"tab\there\x7f\x01\n", {"tab\there\x7f\x01"}},
};

TEST_F(TextFileTest, SplitsLinesAtCrLfAndCrLfPairsAndStopsAtCtrlZ) {
  for (const auto& c : kSplitCases) {
    for (std::size_t block : kBlockSizes) {
      SCOPED_TRACE("bytes \"" + escaped(c.bytes) + "\", block " + std::to_string(block));
      open(c.bytes, {.block_size = block});
      EXPECT_EQ(escaped(read_all()), escaped(c.lines));
      EXPECT_EQ(file_->tell().line, c.lines.size());

      // A fresh reader, so that counting starts at the first byte and takes the bulk path instead
      // of read_line.
      open(c.bytes, {.block_size = block});
      EXPECT_EQ(file_->count_lines_to_end(), c.lines.size());
      EXPECT_TRUE(file_->eof());
      // Counting does not step over a Ctrl-Z, so it ends the file again here.
      EXPECT_EQ(file_->count_lines_to_end(), 0u);
    }
  }
}

TEST_F(TextFileTest, ReadingAtTheEndGivesEmptyLinesAndStaysThere) {
  open("one\r\n");
  EXPECT_FALSE(file_->eof());
  EXPECT_EQ(read(), "one");
  EXPECT_TRUE(file_->eof());
  const TextFile::Position end = file_->tell();
  // Filled beforehand to show that a read at the end clears the string.
  std::string line = "left over";
  for (int i = 0; i < 3; ++i) {
    file_->read_line(line, 80);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(file_->eof());
  }
  // The target is five lines on, but skipping stops at the end and the line number counts only
  // lines really passed.
  file_->skip_lines(5);
  EXPECT_EQ(file_->tell().line, end.line);
  EXPECT_EQ(file_->tell().offset, end.offset);
}

TEST_F(TextFileTest, AClosedOrNeverOpenedFileReadsAsItsEnd) {
  // With no descriptor, filling the buffer gives up before any read, which looks the same as the
  // end of a file.
  TextFile never;
  EXPECT_FALSE(never.is_open());
  EXPECT_TRUE(never.eof());
  std::string line = "x";
  never.read_line(line, 80);
  EXPECT_EQ(line, "");
  EXPECT_EQ(never.count_lines_to_end(), 0u);

  open("a\nb\n");
  EXPECT_TRUE(file_->is_open());
  // Both lines are still unread here, so the end reported below comes from closing and not from
  // having read everything.
  file_->close();
  EXPECT_FALSE(file_->is_open());
  EXPECT_TRUE(file_->eof());
  EXPECT_EQ(read(), "");
}

// --------------------------------------------------------------- truncation

TEST_F(TextFileTest, KeepsTheFirstCapacityCharactersAndSkipsTheRest) {
  struct Case {
    std::string bytes;
    std::size_t capacity;
    Lines lines;
  };
  // Capacity limits what is kept, not what is scanned. With 0, lines come back empty but are still
  // passed one by one; with 2, the scan beyond "12" still meets the Ctrl-Z, so "678" never becomes
  // a line.
  const Case cases[] = {
      {"abcdef\r\nxyz", 3, {"abc", "xyz"}},
      {"abc\nxyz\n", 3, {"abc", "xyz"}},
      {"abcd\rxy\r\n", 0, {"", ""}},
      {std::string(80, 'w') + "tail\n" + "next", 80, {std::string(80, 'w'), "next"}},
      {"12345\x1a" "678", 2, {"12"}},
  };
  for (const auto& c : cases) {
    for (std::size_t block : kBlockSizes) {
      SCOPED_TRACE("bytes \"" + escaped(c.bytes) + "\", capacity " + std::to_string(c.capacity) + ", block " +
                   std::to_string(block));
      open(c.bytes, {.block_size = block});
      EXPECT_EQ(escaped(read_all(c.capacity)), escaped(c.lines));
    }
  }
}

TEST_F(TextFileTest, SkipsAVeryLongLineAndItsLineEnd) {
  // 3 MB in one line, CR LF split across a block boundary.
  std::string bytes = "head\n" + std::string(3'000'000 - 1, 'z') + "\r\nafter\n";
  for (std::size_t block : {std::size_t{4096}, std::size_t{256 * 1024}}) {
    SCOPED_TRACE("block " + std::to_string(block));
    open(bytes, {.block_size = block});
    EXPECT_EQ(read(), "head");
    EXPECT_EQ(read(80), std::string(80, 'z'));
    EXPECT_EQ(read(), "after");
    EXPECT_TRUE(file_->eof());
    file_->rewind();
    // Passes the long line a second time by counting and skipping, a different path from the reads
    // above.
    file_->skip_lines(2);
    EXPECT_EQ(read(), "after");
  }
}

// ------------------------------------------------------------------- UTF-8

struct DecodeCase {
  const char* what;
  std::string bytes;
  // Counts PC characters after decoding when the whole line is valid UTF-8, and raw bytes when it
  // is not.
  std::size_t capacity;
  std::string line;
};

// Several invalid cases begin with a valid C3 A9, so decoding has already produced 0x82 when the
// bad bytes arrive and has to be dropped for the raw line. Validity is judged over the whole line,
// even past the capacity: in C3 A9 "xxxx" FF with capacity 2 the FF is never kept, yet it makes
// the result the raw C3 A9. In a valid line each PC character counts: "ab" and a long dash decode
// to "ab--", and capacity 3 leaves "ab-".
const DecodeCase kDecodeCases[] = {
    {"accent to its PC byte", "caf\xC3\xA9", 80, "caf\x82"},
    {"umlaut, capital", "\xC3\x9C" "ber", 80, "\x9A" "ber"},
    {"box drawing", "\xE2\x94\x80\xE2\x95\x90", 80, "\xC4\xCD"},
    {"greek in latin letters and fractions", "\xCE\xB1\xC2\xBD", 80, "a\xAB"},
    {"glyph of a low PC byte", "\xE2\x98\xBA!", 80, "\x01!"},
    {"control code stays itself", "\x01\xC3\xA9\x7f", 80, "\x01\x82\x7f"},
    {"curly single quotes", "\xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\xB2", 80, "'it's'''"},
    {"curly double quotes", "\xE2\x80\x9CHi\xE2\x80\x9D\xE2\x80\x9E\xE2\x80\x9F\xE2\x80\xB3", 80, "\"Hi\"\"\"\""},
    {"hyphens and short dashes", "\xE2\x80\x90\xE2\x80\x91\xE2\x80\x92\xE2\x80\x93\xE2\x88\x92", 80, "-----"},
    {"long dashes", "a\xE2\x80\x94" "b\xE2\x80\x95", 80, "a--b--"},
    {"ellipsis", "wait\xE2\x80\xA6", 80, "wait..."},
    {"odd spaces", "a\xC2\xA0" "b\xE2\x80\x80" "c\xE2\x80\x8A" "d\xE2\x80\xAF" "e\xE2\x81\x9F" "f", 80, "a b c d e f"},
    {"invisible characters", "co\xC2\xAD" "op\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF!", 80, "coop!"},
    {"bullet", "\xE2\x80\xA2 item", 80, "\xF9 item"},
    {"glyphs of screen controls", "\xE2\x99\xAA \xE2\x97\x99 \xE2\x86\x92 \xE2\x97\x98 \xE2\x80\xA2\xE2\x98\xBA", 80,
     "? ? -> ? \xF9\x01"},  // the arrow's nearest text is "->"
    {"no PC glyph", "\xE4\xB8\xAD\xF0\x9F\x98\x80.", 80, "??."},
    {"latin-1 is not UTF-8", "caf\xE9", 80, "caf\xE9"},
    {"PC bytes are not UTF-8", "\x82\x81\xC4\xCD", 80, "\x82\x81\xC4\xCD"},
    {"overlong", "\xC3\xA9\xC0\xAF", 80, "\xC3\xA9\xC0\xAF"},
    {"overlong three bytes", "\xC3\xA9\xE0\x80\xAF", 80, "\xC3\xA9\xE0\x80\xAF"},
    {"surrogate", "\xC3\xA9\xED\xA0\x80", 80, "\xC3\xA9\xED\xA0\x80"},
    {"beyond U+10FFFF", "\xC3\xA9\xF4\x90\x80\x80", 80, "\xC3\xA9\xF4\x90\x80\x80"},
    {"truncated at the line end", "ab\xC3", 80, "ab\xC3"},
    {"truncated before ASCII", "\xC3" "A", 80, "\xC3" "A"},
    {"stray continuation", "\xC3\xA9\xA9", 80, "\xC3\xA9\xA9"},
    {"counted after decoding", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\x82\x82"},
    {"expansion counts each character", "\xE2\x80\xA6\xE2\x80\xA6", 4, "...."},
    {"expansion cut at the capacity", "ab\xE2\x80\x94", 3, "ab-"},
    {"invisible characters take no room", "\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B" "abc", 3, "abc"},
    {"invalid beyond the capacity keeps it raw", "\xC3\xA9" "xxxx\xFF", 2, "\xC3\xA9"},
    {"truncated beyond the capacity keeps it raw", "\xC3\xA9\xC3\xA9\xE2\x80", 1, "\xC3"},
    {"ASCII after the capacity", "\xC3\xA9" "abcdef", 3, "\x82" "ab"},
};

TEST_F(TextFileTest, DecodesValidUtf8LinesAndKeepsOthersAsPcBytes) {
  for (const auto& c : kDecodeCases) {
    for (std::size_t block : kBlockSizes) {
      SCOPED_TRACE(std::string(c.what) + ": \"" + escaped(c.bytes) + "\", block " + std::to_string(block));
      // The second line shows that the case's line was consumed to its end, whatever the capacity
      // kept of it.
      open(c.bytes + "\r\nnext\n", {.block_size = block});
      EXPECT_EQ(escaped(read(c.capacity)), escaped(c.line));
      EXPECT_EQ(read(), "next");
    }
  }
}

TEST_F(TextFileTest, RawLinesKeepTheirBytesWithTheSameLineRules) {
  open("caf\xC3\xA9.txt\r\n\xE2\x80\x94\ncaf\xC3\xA9\n");
  std::string line;
  file_->read_raw_line(line, 255);
  EXPECT_EQ(escaped(line), escaped("caf\xC3\xA9.txt"));
  // Cuts inside the three bytes of the long dash; a decoded read with the same capacity would give
  // "--".
  file_->read_raw_line(line, 2);
  EXPECT_EQ(escaped(line), escaped("\xE2\x80")) << "capacity counts bytes";
  EXPECT_EQ(escaped(read()), escaped("caf\x82")) << "the next line decodes as before";
  EXPECT_TRUE(file_->eof());
}

TEST_F(TextFileTest, EachLineIsJudgedOnItsOwn) {
  // The bare E9 makes only the middle line invalid; the lines on either side are decoded, so
  // nothing of the decoder's state may carry over.
  open("caf\xC3\xA9\ncaf\xE9\n\xE2\x80\x94\n");
  EXPECT_EQ(escaped(read_all()), escaped(Lines{"caf\x82", "caf\xE9", "--"}));
}

TEST_F(TextFileTest, SkipsAByteOrderMarkOnlyAtTheStartOfTheFile) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // Two bytes of a mark are no mark and stay as text, and a file holding just the mark has no
  // lines. With an FF behind it the line is not UTF-8, so a mark that had been left in would show
  // up as raw bytes.
  const Case cases[] = {
      {"\xEF\xBB\xBF" "abc\n", {"abc"}},
      // Raw PC bytes show whether the mark itself was dropped or decoded.
      {"\xEF\xBB\xBF\xFF", {"\xFF"}},
      {"x\n\xEF\xBB\xBF\xFF", {"x", "\xEF\xBB\xBF\xFF"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\r\n", {""}},
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const auto& c : cases) {
    // Blocks of 1 and 2 bytes are smaller than the mark, which is read apart from the block
    // buffer.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{256 * 1024}}) {
      SCOPED_TRACE("bytes \"" + escaped(c.bytes) + "\", block " + std::to_string(block));
      open(c.bytes, {.block_size = block});
      EXPECT_EQ(escaped(read_all()), escaped(c.lines));
      // Rewinding goes to the first line, past the mark, so the second pass matches the first.
      file_->rewind();
      EXPECT_EQ(escaped(read_all()), escaped(c.lines));
    }
  }
  open("\xEF\xBB\xBF" "abc\n");
  EXPECT_EQ(file_->tell().line, 0u);
  // Offsets count from the file's first byte, with the mark's three bytes included.
  EXPECT_EQ(file_->tell().offset, 3u);
}

// ------------------------------------------ skipping, counting, positions

// The lines of a file by the rules, written out plainly as a reference.
Lines reference_lines(const std::string& bytes) {
  Lines lines;
  std::size_t i = 0;
  // A line begins only where a byte other than Ctrl-Z is left, so "a" and LF make one line and not
  // a second, empty one.
  while (i < bytes.size() && bytes[i] != '\x1a') {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\x1a') line += bytes[i++];
    lines.push_back(line);
    // A CR takes a following LF with it, but an LF never takes a following CR: LF CR is two line
    // ends.
    if (i < bytes.size() && bytes[i] == '\r') {
      ++i;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    } else if (i < bytes.size() && bytes[i] == '\n') {
      ++i;
    }
  }
  return lines;
}

std::string random_file(std::mt19937& rng) {
  // Some files have short lines, some long ones (past the 64-byte chunks);
  // a Ctrl-Z is rare so that most files run to their physical end.
  const int line_end_percent = std::uniform_int_distribution<int>(1, 60)(rng);
  // Counts draws, not bytes: a CR LF draw adds two bytes.
  const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 6000)(rng);
  std::uniform_int_distribution<int> percent(0, 9999);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    const int p = percent(rng);
    // Two values in 10,000, so about 1.2 Ctrl-Z are expected in the longest file of 6000 draws.
    // The next test scales the percentage to the same range: 60 percent means p below 6000.
    if (p < 2) {
      bytes += '\x1a';
    } else if (p < line_end_percent * 100) {
      const char ends[] = {'\r', '\n', '\r', '\n'};
      // A remainder of 2 writes a CR here and its LF below. A lone CR drawn just before a lone LF
      // also forms a pair, and the reference reads it as one line end too.
      bytes += ends[p % 3];  // CR, LF, CR LF by turns
      if (p % 3 == 2) bytes += '\n';
    } else {
      bytes += static_cast<char>('a' + p % 26);
    }
  }
  return bytes;
}

TEST_F(TextFileTest, SkippingCountingAndSeekingAgreeWithReadingOnRandomFiles) {
  std::mt19937 rng(20240229);
  for (std::size_t round = 0; round < 400; ++round) {
    const std::string bytes = random_file(rng);
    const Lines expected = reference_lines(bytes);
    const std::size_t block = kBlockSizes[round % std::size(kBlockSizes)];
    const std::size_t index_capacity = round % 3 == 0 ? 65536 : 1 + round % 4;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes, " +
                 std::to_string(expected.size()) + " lines, block " + std::to_string(block) + ", index " +
                 std::to_string(index_capacity));
    const TextFile::Options options{.block_size = block, .index_capacity = index_capacity};

    // Reading every line, remembering where each began.
    open(bytes, options);
    std::vector<TextFile::Position> starts;
    Lines got;
    while (!file_->eof()) {
      starts.push_back(file_->tell());
      got.push_back(read(1000));
    }
    ASSERT_EQ(got, expected);
    starts.push_back(file_->tell());

    // Counting from a random line, in a fresh reader and then in the one
    // whose index is filled.
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, expected.size())(rng);
    open(bytes, options);
    file_->skip_lines(from);
    ASSERT_EQ(file_->tell().offset, starts[from].offset);
    ASSERT_EQ(file_->count_lines_to_end(), expected.size() - from);
    file_->rewind();
    ASSERT_EQ(file_->count_lines_to_end(), expected.size());
    ASSERT_TRUE(file_->eof());

    // Skipping from random lines by random steps, with the index in use.
    for (int jump = 0; jump < 20; ++jump) {
      const std::size_t a = std::uniform_int_distribution<std::size_t>(0, expected.size())(rng);
      const std::size_t n = std::uniform_int_distribution<std::size_t>(0, expected.size() + 5)(rng);
      file_->rewind();
      file_->skip_lines(a);
      file_->skip_lines(n);
      const std::size_t to = std::min(a + n, expected.size());
      ASSERT_EQ(file_->tell().line, to) << "skip " << a << " then " << n;
      ASSERT_EQ(file_->tell().offset, starts[to].offset) << "skip " << a << " then " << n;
      ASSERT_EQ(read(1000), to < expected.size() ? expected[to] : "") << "skip " << a << " then " << n;
    }

    // Seeking back to remembered positions.
    for (int jump = 0; jump < 10; ++jump) {
      const std::size_t k = std::uniform_int_distribution<std::size_t>(0, expected.size())(rng);
      file_->seek(starts[k]);
      ASSERT_EQ(read(1000), k < expected.size() ? expected[k] : "") << "seek to line " << k;
      ASSERT_EQ(file_->tell().line, std::min(k + 1, expected.size()));
    }
  }
}

// Fixed-width lines "line 0000" ... CR LF ended, so that line n starts at
// byte 11 * n.
const testkit::NumberedLines kFixedWidth{.first = 0, .width = 4, .ends = {"\r\n"}};
constexpr std::uint64_t kNumberedWidth = 11;

std::string fixed_width_lines(int count) {
  testkit::NumberedLines shape = kFixedWidth;
  shape.last = count - 1;
  return testkit::numbered_lines(shape);
}

// Line n of such a file.
std::string fixed_width_line(int n) { return testkit::numbered_line(kFixedWidth, n); }

TEST_F(TextFileTest, SkippingJumpsToRememberedLineStarts) {
  open(fixed_width_lines(2000));
  // Counting notes a line start every 300 lines. Meeting the physical end also empties the read
  // buffer, so after the rewind the bytes come from the changed file and not from memory.
  EXPECT_EQ(file_->count_lines_to_end(), 2000u);
  // Wipe the line ends before line 1500 behind the reader's back: only a
  // jump to the remembered start of line 1500 still finds line 1600.
  overwrite(0, std::string(1500 * kNumberedWidth, 'x'));
  file_->rewind();
  file_->skip_lines(1600);
  EXPECT_EQ(read(), fixed_width_line(1600));
  // From line 1601 the furthest start at or before 1899 is line 1800.
  overwrite(1601 * kNumberedWidth, std::string(199 * kNumberedWidth, 'x'));
  file_->skip_lines(298);
  EXPECT_EQ(read(), fixed_width_line(1899));
}

TEST_F(TextFileTest, AFullIndexKeepsEverySecondStartAndStillJumps) {
  // Four entries: after 6000 lines the stride has doubled three times and
  // the index holds the starts of lines 2400, 4800 and 6000 (the end).
  open(fixed_width_lines(6000), {.index_capacity = 4});
  EXPECT_EQ(file_->count_lines_to_end(), 6000u);
  overwrite(0, std::string(4800 * kNumberedWidth, 'x'));
  file_->rewind();
  file_->skip_lines(5000);
  EXPECT_EQ(read(), fixed_width_line(5000));
  file_->rewind();
  // Asks for more lines than there are; the number stops at the real count, 6000.
  file_->skip_lines(7000);
  EXPECT_TRUE(file_->eof());
  EXPECT_EQ(file_->tell().line, 6000u);
}

TEST_F(TextFileTest, ReadingLinesFillsTheIndexToo) {
  // A block of 7 bytes is shorter than a line of 11, so each line is put together from several
  // reads.
  open(fixed_width_lines(1000), {.block_size = 7});
  Lines all = read_all();
  ASSERT_EQ(all.size(), 1000u);
  overwrite(0, std::string(900 * kNumberedWidth, 'x'));
  file_->rewind();
  file_->skip_lines(950);
  EXPECT_EQ(read(), fixed_width_line(950));
}

TEST_F(TextFileTest, AttachForgetsTheEarlierFile) {
  open(fixed_width_lines(1000));
  EXPECT_EQ(file_->count_lines_to_end(), 1000u);
  // A second file whose line 600 lies elsewhere: a stale index would land
  // on a wrong line.
  const fs::path other = write("short\n" + fixed_width_lines(999), "other.txt");
  // Attaches to the same reader, where open() would build a new one; the first file's descriptor
  // is closed on the way.
  file_->attach(::open(other.c_str(), O_RDONLY));
  file_->skip_lines(601);
  EXPECT_EQ(read(), fixed_width_line(600));
}

TEST_F(TextFileTest, TellAndSeekReturnToALine) {
  open("first\r\nsecond\rthird\nfourth");
  read();
  const TextFile::Position second = file_->tell();
  EXPECT_EQ(second.line, 1u);
  // "first" and its CR LF take 7 bytes.
  EXPECT_EQ(second.offset, 7u);
  read();
  read();
  EXPECT_EQ(read(), "fourth");
  // Reading the unended last line ran into the physical end and emptied the buffer, so the bytes
  // are read from the file again.
  file_->seek(second);
  EXPECT_EQ(read(), "second");
  EXPECT_EQ(file_->tell().line, 2u);
  file_->rewind();
  EXPECT_EQ(read(), "first");
}

// ----------------------------------------------------- failures and changes

TEST_F(TextFileTest, AFailedReadIsReportedAndTheRestReadsAsTheEnd) {
  // A directory can be opened for reading, but reading bytes from it fails with EISDIR, which
  // gives a read error on demand.
  const int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  TextFile file;
  file.attach(fd);
  // Known before any line is read, because attach() already reads while looking for a byte-order
  // mark.
  EXPECT_EQ(file.read_error(), EISDIR);
  EXPECT_TRUE(file.eof());
  std::string line = "x";
  file.read_line(line, 80);
  EXPECT_EQ(line, "");
  EXPECT_EQ(file.count_lines_to_end(), 0u);
  // Rewinding does not clear the error, and no block is read while one is set; only attaching or
  // closing resets it.
  file.rewind();
  EXPECT_TRUE(file.eof());

  open("fine\n");
  EXPECT_EQ(file_->read_error(), 0);
}

TEST_F(TextFileTest, AFileTruncatedWhileOpenReadsAsItsEnd) {
  // Small blocks keep most of the file out of memory, so the truncation below is noticed.
  open(fixed_width_lines(1000), {.block_size = 64});
  EXPECT_EQ(read(), fixed_width_line(0));
  EXPECT_EQ(file_->count_lines_to_end(), 999u);
  const TextFile::Position near_end = file_->tell();
  fs::resize_file(path_, 10 * kNumberedWidth);

  file_->rewind();
  file_->skip_lines(700);  // remembered start beyond the new end
  EXPECT_TRUE(file_->eof());
  EXPECT_EQ(read(), "");
  file_->seek(near_end);
  EXPECT_TRUE(file_->eof());
  file_->rewind();
  EXPECT_EQ(file_->count_lines_to_end(), 10u);
  file_->rewind();
  file_->skip_lines(5);
  EXPECT_EQ(read(), fixed_width_line(5));
  // Reading past the end of a shrunken file gives zero bytes, which counts as the end and not as a
  // failure.
  EXPECT_EQ(file_->read_error(), 0);
}

TEST_F(TextFileTest, AFileGrownWhileOpenReadsOn) {
  open("a\nb\n");
  EXPECT_EQ(read_all(), (Lines{"a", "b"}));
  std::ofstream(path_, std::ios::binary | std::ios::app) << "c\n";
  // The end is not remembered: with the buffer empty, eof() tries another read at offset 4 and
  // finds the new line.
  EXPECT_FALSE(file_->eof());
  EXPECT_EQ(read(), "c");
}

}  // namespace
}  // namespace text
