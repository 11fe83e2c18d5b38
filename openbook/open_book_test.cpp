// Opening a file named on the command line: which kind it is, and the
// clear refusals of what cannot be read.

#include "openbook/open_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "epub/epub_test_maker.h"
#include "testkit/case_name.h"
#include "testkit/temp_dir.h"
#include "text/text_file.h"

namespace books {
namespace {

// Files of known bytes are written into a temporary directory, opened with open_file_book, and
// judged by what comes back. When a book is expected, a chapter is opened and read through
// text::TextFile under the rules that came with it. When a refusal is expected, the book must be
// null, and the exit status and error line are compared. The memory test opens its file in a
// forked child, so the lowered limit dies with that process. The damaged archives run through one
// parameterized body, with builders that start from a well-formed archive and spoil one thing.
class OpenBookTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // file is complete before the path is returned. Writing the same name again truncates the
  // earlier file, which is what the loop over wide texts does with "wide.txt".
  std::string write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  testkit::TempDir dir_;
};

// The chapter index counts from 0, so 1 asks for the second chapter. The rules must go to the
// reader with the descriptor, because they say how and where in the file the chapter is read.
std::string first_line(const FileBook& book, std::size_t chapter) {
  const OpenedFile file = book.open_chapter(chapter);
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string line;
  reader.read_line(line, 255);
  return line;
}

TEST_F(OpenBookTest, ATextFileOpensAsABook) {
  const std::string path = write("tale.txt", "Chapter 1\n\nOnce.\n\nChapter 2\n\nTwice.\n");
  const OpenedBook book = open_file_book(path);
  ASSERT_NE(book.book, nullptr) << book.error;
  // Reading the second heading rather than the first proves that the text was split and that the
  // second chapter starts exactly at its heading.
  EXPECT_EQ(first_line(*book.book, 1), "Chapter 2");
}

// What Windows calls "Unicode" text: UTF-16 with or without its mark, and
// UTF-32 with one, read as the same book as its UTF-8 form.
TEST_F(OpenBookTest, AWideTextFileOpensAsTheSameBook) {
  const std::string utf8 = "Chapter 1\n\nOnce.\n\nChapter 2\n\nTwice.\n";
  // Each char becomes one unit of `unit` bytes with the char at its low end: "C" gives 43 00 in
  // little-endian UTF-16 and 00 43 in big-endian. This is a correct widening only while the sample
  // text stays ASCII.
  const auto widened = [&](bool big_endian, int unit) {
    std::string out;
    for (char c : utf8) {
      std::string code(static_cast<std::size_t>(unit), '\0');
      code[big_endian ? code.size() - 1 : 0] = c;
      out += code;
    }
    return out;
  };
  // The UTF-32 mark needs an explicit length, since its two NULs would otherwise end the string.
  // Its first two bytes equal the little-endian UTF-16 mark, so the last case also proves that the
  // two are told apart.
  const std::string cases[] = {"\xFF\xFE" + widened(false, 2), "\xFE\xFF" + widened(true, 2), widened(false, 2),
                               widened(true, 2), std::string("\xFF\xFE\0\0", 4) + widened(false, 4)};
  for (const std::string& bytes : cases) {
    const OpenedBook book = open_file_book(write("wide.txt", bytes));
    ASSERT_NE(book.book, nullptr) << book.error;
    EXPECT_EQ(first_line(*book.book, 1), "Chapter 2") << ::testing::PrintToString(bytes.substr(0, 6));
  }
}

TEST_F(OpenBookTest, ABinaryFileIsRefusedWithExitStatus2) {
  // The literal is split after \x7F because a hex escape swallows every hex digit that follows,
  // and E is one. The length 7 covers one byte, three letters and three NULs, which a plain C
  // string would lose.
  const std::string path = write("program.bin", std::string("\x7F" "ELF\0\0\0", 7) + "rest");
  const OpenedBook book = open_file_book(path);
  EXPECT_EQ(book.book, nullptr);
  EXPECT_EQ(book.exit_code, 2);
  EXPECT_EQ(book.error, path + ": binary data: neither a text file nor an EPUB");
}

TEST_F(OpenBookTest, AFileThatCannotBeReadFailsWithExitStatus1) {
  const OpenedBook book = open_file_book((dir_.path() / "missing.txt").string());
  EXPECT_EQ(book.book, nullptr);
  EXPECT_EQ(book.exit_code, 1);
  // Only the file name and the colon are compared, leaving the wording of the reason open.
  EXPECT_NE(book.error.find("missing.txt: "), std::string::npos);
}

TEST_F(OpenBookTest, NulFreeBinaryNoiseOpensWithEveryLineFittingTheScreen) {
  // A fixed seed makes the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(4 << 20, ' ');
  // The remainder is 0 to 254, so the bytes run from 1 to 255 and none is NUL, which would invite
  // the binary refusal.
  for (char& c : noise) c = static_cast<char>(1 + random() % 255);
  const OpenedBook book = open_file_book(write("noise.dat", noise));
  ASSERT_NE(book.book, nullptr) << book.error;
  const OpenedFile file = book.book->open_chapter(0);
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string line;
  std::uint64_t lines = 0;
  // The cap ends the loop even if the reader stops advancing; the check for end of file after it
  // then turns that into a failure instead of a hang.
  while (!reader.eof() && lines < 100000) {
    reader.read_line(line, 255);
    ASSERT_LE(line.size(), 79u) << "line " << lines;
    ++lines;
  }
  EXPECT_TRUE(reader.eof());
}

// A text file of one huge line (2 GiB in the wild; here 80 MiB, hundreds of
// read chunks, so the line is followed across chunks as a huge one is): the
// book opens, and the line reads in pieces of the screen's width to its end.
TEST_F(OpenBookTest, OneHugeLineReadsInPiecesAndCountsToItsEnd) {
  // 80 << 20 is 83,886,080 bytes. The eight-byte word fills a 1 MiB block exactly, so eighty
  // blocks give this size with no word cut, while only one block is held in memory.
  constexpr std::size_t kSize = 80 << 20;
  const std::filesystem::path path = dir_.path() / "one-line.txt";
  {
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (1 << 20)) block += "endless ";
    for (std::size_t written = 0; written < kSize; written += block.size()) out << block;
  }
  const OpenedBook book = open_file_book(path.string());
  ASSERT_NE(book.book, nullptr) << book.error;
  const OpenedFile file = book.book->open_chapter(0);
  EXPECT_TRUE(file.rules.wrap);
  text::TextFile reader;
  reader.attach(file.fd, file.rules);
  std::string piece;
  reader.read_line(piece, 80);
  // Ten words of eight columns, the blank at column 80 dropped at the wrap.
  EXPECT_EQ(piece, "endless endless endless endless endless endless endless endless endless endless");
  // Each piece uses up 80 bytes, 79 shown and one blank, so the file holds 83,886,080 / 80 =
  // 1,048,576 pieces. The 1 added on the left is the piece already read above.
  EXPECT_EQ(reader.count_lines_to_end() + 1, (kSize + 79) / 80);
}

// Opens `path` in a child process whose address space may grow by only
// `more_bytes`; the child's exit status and the error line it gave.
std::pair<int, std::string> open_with_little_memory(const std::string& path, std::size_t more_bytes) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {-1, "no pipe"};
  // A lowered address space limit would hamper every later test in this process, so only the child
  // takes it on.
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    // The first field of statm is the process's total size in pages. Building the limit on it
    // makes `more_bytes` the room left for growth, however large the test program already is.
    const rlim_t limit = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + more_bytes;
    const rlimit address_space{limit, limit};
    setrlimit(RLIMIT_AS, &address_space);
    const OpenedBook book = open_file_book(path);
    const ssize_t ignored = ::write(pipe_fds[1], book.error.data(), book.error.size());
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(book.book ? 0 : book.exit_code);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char chunk[256];
  // The read returns 0 only once every write end is closed, which is why the parent closes its own
  // copy first. Draining the pipe before waitpid also means the child cannot be stuck on a full
  // one.
  for (ssize_t got; (got = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives 128 plus its number, for example 134 for SIGABRT (6), so an
  // abort is never mistaken for the orderly status 1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), said};
}

TEST_F(OpenBookTest, RunningOutOfMemoryWhileOpeningIsOneLineAndStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves the address space a limit would cap";
#endif
  // A stored document of 24 MiB: reading it alone needs more than the child may take.
  std::string body;
  std::mt19937 random(7);
  while (body.size() < (24u << 20)) body += static_cast<char>('a' + random() % 26) + std::string(random() % 2 ? " " : "");
  books::epub::testing::EpubMaker maker;
  maker.document("big.xhtml", books::epub::testing::xhtml("<p>" + body + "</p>"));
  std::vector<books::epub::testing::ZipEntry> entries = maker.entries();
  for (books::epub::testing::ZipEntry& entry : entries) entry.store = true;
  const std::string path = (dir_.path() / "big.epub").string();
  books::epub::testing::write_zip(path, entries);
  body.clear();
  body.shrink_to_fit();

  // 16 MiB of growth is less than the 24 MiB document, so the opening must run out partway.
  const auto [status, said] = open_with_little_memory(path, 16u << 20);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said, path + ": out of memory");
}

// An EPUB's bytes, or a ZIP's, damaged on purpose, and how opening it ends.
struct DamagedCase {
  const char* name;
  // A function rather than a string, so that the archive is built when its test runs and not while
  // the cases are being registered.
  std::function<std::string()> bytes;  // the file
  int exit_code;                       // 1: a damaged EPUB, 2: no EPUB at all
  std::string reason;                  // what the line says after the path (its start)
};

std::string zip_bytes(const std::vector<books::epub::testing::ZipEntry>& entries, bool encrypt = false) {
  testkit::TempDir dir;
  const std::filesystem::path path = dir.path() / "made.zip";
  books::epub::testing::write_zip(path, entries);
  if (encrypt) {
    zip_t* archive = zip_open(path.c_str(), 0, nullptr);
    // libzip only records the change here and rewrites the archive in zip_close, so the file may
    // be read back only after that call.
    for (zip_uint64_t i = 0; i < entries.size(); ++i) zip_file_set_encryption(archive, i, ZIP_EM_AES_256, "secret");
    zip_close(archive);
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string epub_bytes() {
  books::epub::testing::EpubMaker maker;
  maker.document("one.xhtml", books::epub::testing::xhtml("<p>One.</p>"));
  return zip_bytes(maker.entries());
}

std::string with_mimetype(const std::string& mimetype) {
  std::vector<books::epub::testing::ZipEntry> entries = books::epub::testing::EpubMaker().document("one.xhtml", "<p/>").entries();
  // Relies on the maker putting the mimetype entry first; the case without that entry erases the
  // first one on the same ground.
  entries.front().data = mimetype;
  return zip_bytes(entries);
}

class DamagedEpubTest : public OpenBookTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedEpubTest, IsRefusedWithItsReasonAndStatus) {
  const DamagedCase& c = GetParam();
  const std::string path = write("book.epub", c.bytes());
  const OpenedBook book = open_file_book(path);
  ASSERT_EQ(book.book, nullptr);
  EXPECT_EQ(book.exit_code, c.exit_code);
  // rfind with position 0 matches only at the start, so the text after a reason's opening
  // parenthesis is left free.
  EXPECT_EQ(book.error.rfind(path + ": " + c.reason, 0), 0u) << book.error;
  EXPECT_EQ(book.error.find('\n'), std::string::npos);
}

// Status 1 stands for an EPUB that is damaged, even one lacking its mimetype entry, and 2 for a
// ZIP that is none. A ZIP's closing directory record is at least 22 bytes long, so dropping ten
// bytes already breaks it.
INSTANTIATE_TEST_SUITE_P(
    Zips, DamagedEpubTest,
    ::testing::Values(
        DamagedCase{"cut in half", [] { const std::string b = epub_bytes(); return b.substr(0, b.size() / 2); }, 1,
                    "the ZIP archive is damaged ("},
        DamagedCase{"its last ten bytes gone", [] { const std::string b = epub_bytes(); return b.substr(0, b.size() - 10); },
                    1, "the ZIP archive is damaged ("},
        DamagedCase{"no mimetype entry",
                    [] {
                      std::vector<books::epub::testing::ZipEntry> entries = books::epub::testing::EpubMaker().document("a.xhtml", "<p/>").entries();
                      entries.erase(entries.begin());
                      return zip_bytes(entries);
                    },
                    1, "no mimetype entry"},
        DamagedCase{"a mimetype with a byte order mark", [] { return with_mimetype("\xEF\xBB\xBF" "application/epub+zip"); },
                    1, "the mimetype entry does not say application/epub+zip"},
        DamagedCase{"every entry encrypted",
                    [] { return zip_bytes(books::epub::testing::EpubMaker().document("a.xhtml", "<p/>").entries(), true); }, 1,
                    "ZIP entry mimetype cannot be read ("},
        DamagedCase{"a local header and the directory disagree",
                    [] {
                      // Adding 6 skips "OEBPS/", so the local header says "OEBPS/Xne.xhtml" while
                      // the directory keeps the old name. The length is unchanged, so the offsets
                      // stay right and the names are the only disagreement.
                      std::string b = epub_bytes();
                      // The first naming of the document is its local header's.
                      b[b.find("OEBPS/one.xhtml") + 6] = 'X';
                      return b;
                    },
                    1, "the ZIP archive is damaged ("},
        DamagedCase{"a ZIP of other things", [] { return zip_bytes({{"photo.jpg", "not really"}, {"notes.txt", "hi"}}); }, 2,
                    "a ZIP archive, not an EPUB"}),
    [](const ::testing::TestParamInfo<DamagedCase>& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace books
