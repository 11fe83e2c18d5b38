// `reader --check`: each slip a book's writer makes is reported on its own
// line with the line it is on, a clean book passes, and the count says which.

#include "book/book_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/case_name.h"
#include "testkit/failing_output.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

namespace fs = std::filesystem;

// A book directory built on disk for one test and put through check_book by check(). Each object
// has its own temporary directory, so no case sees another's files. The tests write book.cfg and
// the chapter files first and check afterwards, since the check reads what is on disk at that
// moment.
class Book {
 public:
  void write(const std::string& name, const std::string& content) const {
    fs::path file = dir_.path() / name;
    // An output stream creates no directories, so a name such as Sub/two.txt needs its folder made
    // first. For a plain name the parent is the book's directory itself.
    fs::create_directories(file.parent_path());
    // Binary mode keeps bytes such as "\r\n" as the case gives them. The temporary stream closes
    // at the end of the statement, so the content is on disk before a check reads it.
    std::ofstream(file, std::ios::binary) << content;
  }
  // book.cfg: the five title lines, the options, `titles` on lines 8 on
  // (padded to line 27), then `names` from line 28 on.
  void config(const std::vector<std::string>& titles, const std::vector<std::string>& names,
              const std::string& sound = "", const std::string& layout = "",
              const std::string& title_line = "A BOOK") const {
    std::string text = "\n" + title_line + "\n\n\n\n" + sound + "\n" + layout + "\n";
    // Exactly 20 lines are written whatever the number of titles, so that 7 + 20 = 27 lines stand
    // before the first name. An empty title keeps its line but makes no chapter.
    for (std::size_t i = 0; i < 20; ++i) text += (i < titles.size() ? titles[i] : "") + "\n";
    for (const std::string& name : names) text += name + "\n";
    write("book.cfg", text);
  }
  // A clean chapter file.
  void chapter(const std::string& name) const { write(name, "A short chapter.\nIt is fine.\n"); }
  const fs::path& path() const { return dir_.path(); }

  // The problem lines of a check and its count; the summary line is checked
  // against the count.
  std::vector<std::string> check(int* count = nullptr) const {
    BookDirectory directory(path().string());
    std::ostringstream out;
    const int problems = check_book(directory, out);
    if (count) *count = problems;
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // EXPECT lets the function go on after a failure, so the return below keeps lines.back() from
    // being called on an empty vector.
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return lines;
    const std::string summary = lines.back();
    lines.pop_back();
    EXPECT_EQ(summary, path().string() + ": " +
                           (problems == 0 ? "no problems found"
                                          : std::to_string(problems) + (problems == 1 ? " problem" : " problems")));
    EXPECT_EQ(static_cast<int>(lines.size()), problems) << "one line per problem";
    return lines;
  }

 private:
  testkit::TempDir dir_;
};

TEST(BookCheckTest, ACleanBookHasNoProblems) {
  Book book;
  book.config({"One", "", "Two"}, {"one.txt", "Sub\\TWO.TXT"}, "no sound", "center");
  book.chapter("one.txt");
  book.chapter("Sub/two.txt");
  int count = -1;
  EXPECT_EQ(book.check(&count), std::vector<std::string>{});
  EXPECT_EQ(count, 0);
}

// One slip: make fills an empty book, and problems lists the expected lines in the check's order:
// book.cfg's own lines, then where the names start, then the chapter files. The name becomes part
// of the test's name unchanged, so it must be unique and hold only letters, digits and
// underscores.
struct SlipCase {
  const char* name;
  std::function<void(const Book&)> make;
  std::vector<std::string> problems;
};

void PrintTo(const SlipCase& c, std::ostream* out) { *out << c.name; }

class BookCheckSlipTest : public ::testing::TestWithParam<SlipCase> {};

TEST_P(BookCheckSlipTest, ReportsEachProblemWithItsLine) {
  Book book;
  GetParam().make(book);
  EXPECT_EQ(book.check(), GetParam().problems);
}

// The shortest line that is reported as too long; one character fewer fits.
const std::string k80(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Slips, BookCheckSlipTest,
    ::testing::Values(
        SlipCase{"names_from_line_29",
                 [](const Book& b) {
                   b.config({"One", "Two"}, {"", "one.txt", "two.txt"});
                   b.chapter("one.txt");
                   b.chapter("two.txt");
                 },
                 {"book.cfg:29: the file names start on line 29, but they are read from line 28: each chapter "
                  "would open the wrong file",
                  "book.cfg:28: the chapter 'One' (line 8) has no file name"}},
        SlipCase{"names_paired_by_turn_across_empty_title_lines",
                 [](const Book& b) {
                   b.config({"One", "", "", "Two", "", "Three"}, {"one.txt", "", "three.txt"});
                   b.chapter("one.txt");
                 },
                 {"book.cfg:29: the chapter 'Two' (line 11) has no file name",
                  "book.cfg:30: the chapter file 'three.txt' cannot be opened: no such file"}},
        SlipCase{"only_the_first_file_missing_is_no_shift",
                 [](const Book& b) {
                   b.config({"One", "Two", "Three"}, {"one.txt", "two.txt", "three.txt"});
                   b.chapter("two.txt");
                   b.chapter("three.txt");
                 },
                 {"book.cfg:28: the chapter file 'one.txt' cannot be opened: no such file"}},
        SlipCase{"name_among_titles",
                 [](const Book& b) {
                   b.config({"One", "one.txt"}, {"one.txt"});
                   b.chapter("one.txt");
                 },
                 {"book.cfg:9: names the file 'one.txt' among the chapter titles: file names belong on lines 28 on",
                  "book.cfg:29: the chapter 'one.txt' (line 9) has no file name"}},
        SlipCase{"refused_files",
                 [](const Book& b) {
                   b.config({"Gone", "Folder", "Pipe", "Out", "Twins", "Self"},
                            {"gone.txt", "folder", "pipe.txt", "../x.txt", "twin.txt", "book.cfg"});
                   fs::create_directory(b.path() / "folder");
                   // Nothing writes to this FIFO, so a plain blocking open for reading would hang
                   // the test instead of failing it.
                   mkfifo((b.path() / "pipe.txt").c_str(), 0600);
                   // Neither spelling is exactly twin.txt, so the name can match only case-blind,
                   // and then twice. The case needs a file system that tells the two spellings
                   // apart.
                   b.chapter("TWIN.txt");
                   b.chapter("Twin.TXT");
                 },
                 {"book.cfg:28: the chapter file 'gone.txt' cannot be opened: no such file",
                  "book.cfg:29: the chapter file 'folder' cannot be opened: is a directory",
                  "book.cfg:30: the chapter file 'pipe.txt' cannot be opened: is a FIFO",
                  "book.cfg:31: the chapter file '../x.txt' cannot be opened: leads out of the book",
                  "book.cfg:32: the chapter file 'twin.txt' cannot be opened: several files match it case-blind",
                  "book.cfg:33: the chapter 'Self' names book.cfg itself, which shows nothing"}},
        SlipCase{"a_link_out_of_the_book",
                 [](const Book& b) {
                   b.config({"Link"}, {"link.txt"});
                   fs::create_symlink("/etc/hostname", b.path() / "link.txt");
                 },
                 {"book.cfg:28: the chapter file 'link.txt' cannot be opened: leads out of the book"}},
        SlipCase{"widths",
                 [](const Book& b) {
                   // Each limit is tried just past its edge: 37 against the 36 columns a title may
                   // take (80 / 2 - 4), and 35 against 34 in the title box. The 36 passes
                   // unreported, and 70 passes 68 too, which adds the second half of the message.
                   b.config({std::string(37, 'w'), std::string(36, 'n'), std::string(70, 'c')},
                            {"a.txt", "a.txt", "a.txt"}, "", "", std::string(35, 't'));
                   b.chapter("a.txt");
                 },
                 {"book.cfg:2: a title line of 35 characters: only the first 34 show",
                  "book.cfg:8: a chapter title of 37 characters is wider than the menu's right half (36 at most)",
                  "book.cfg:10: a chapter title of 70 characters is wider than the menu's right half (36 at "
                  "most); only its first 68 are kept"}},
        SlipCase{"lines_longer_than_measured",
                 [](const Book& b) {
                   b.config({"One"}, {"a.txt"}, "", "", std::string(300000, 't'));
                   b.write("a.txt", std::string(100000, 'x') + "\n");
                 },
                 {"book.cfg:2: a title line of more than 65536 characters: only the first 34 show",
                  "a.txt:1: a line of more than 65536 characters: a line of 80 or more pushes a page row off the "
                  "screen"}},
        SlipCase{"near_options",
                 [](const Book& b) {
                   // Both options differ from the exact words only in case or in a trailing blank,
                   // so they have no effect but still match once trimmed and lowered. The message
                   // quotes the line untouched, blank included.
                   b.config({"One"}, {"one.txt"}, "No Sound", "center ");
                   b.chapter("one.txt");
                 },
                 {"book.cfg:6: 'No Sound' is not exactly \"no sound\": the sound stays on",
                  "book.cfg:7: 'center ' is not exactly \"center\": the entries stay left-aligned"}},
        SlipCase{"centre_spelt_the_other_way",
                 [](const Book& b) {
                   b.config({"One"}, {"one.txt"}, "", "centre");
                   b.chapter("one.txt");
                 },
                 {"book.cfg:7: 'centre' is not exactly \"center\": the entries stay left-aligned"}},
        SlipCase{"chapter_lines_and_tabs",
                 [](const Book& b) {
                   b.config({"One\tTab", "Two"}, {"one.txt", "two.txt"});
                   // UTF-8 counts as the characters it shows: 79 of them fit.
                   std::string fits;
                   // Two bytes for one character: the line is 158 bytes long but 79 characters, so
                   // measuring bytes would report it wrongly.
                   for (int i = 0; i < 79; ++i) fits += "\xc3\xa9";
                   // The second line is reported as 80 characters, so the carriage return is not
                   // counted.
                   b.write("one.txt", "fine\r\n" + k80 + "\r\n" + fits + "\r\nend\r\n");
                   b.write("two.txt", "a\tb\n" + std::string(79, 'y') + "\n" + k80 + "z\n");
                 },
                 {"book.cfg:8: a tab, which shows as one odd character, not as blanks",
                  "one.txt:2: a line of 80 characters: a line of 80 or more pushes a page row off the screen",
                  "two.txt:1: a tab, which shows as one odd character, not as blanks",
                  "two.txt:3: a line of 81 characters: a line of 80 or more pushes a page row off the screen"}},
        SlipCase{"a_shared_chapter_file_is_read_once",
                 [](const Book& b) {
                   // Both names lead to the same device and inode, so the second chapter does not
                   // read the text again, and the problem appears once under the first chapter's
                   // spelling.
                   b.config({"One", "Again"}, {"one.txt", "ONE.TXT"});
                   b.write("one.txt", k80 + "\n");
                 },
                 {"one.txt:1: a line of 80 characters: a line of 80 or more pushes a page row off the screen"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A book whose book.cfg opens but cannot be read: a directory opens for
// reading, and every read of it fails.
class UnreadableConfig : public BookFiles {
 public:
  OpenedFile open(std::string_view) const override { return {::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0}; }
};

// The open succeeds and the first read fails with EISDIR, so the check stops before any chapter is
// looked at. The summary says "the book", the wording for a book with an empty location.
TEST(BookCheckTest, AnUnreadableBookCfgIsOneProblem) {
  UnreadableConfig book;
  std::ostringstream out;
  EXPECT_EQ(check_book(book, out), 1);
  EXPECT_EQ(out.str(), "book.cfg:1: cannot be read: " + refusal_text({-1, EISDIR}) + "\nthe book: 1 problem\n");
}

TEST(BookCheckTest, AMissingBookCfgIsOneProblem) {
  Book book;
  book.chapter("one.txt");
  int count = -1;
  EXPECT_EQ(book.check(&count), std::vector<std::string>{"book.cfg:1: cannot be opened: no such file"});
  EXPECT_EQ(count, 1);
}

// A stream that stops taking bytes part of the way: the check stops at the
// line that was not written, reads nothing more of the book, and counts the
// problems found till then.
struct FailedWriteCase {
  std::string name;
  std::size_t lines_taken;  // whole lines the stream takes
  std::size_t bytes_more;   // bytes it takes of the line after them
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }

class BookCheckFailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(BookCheckFailedWrite, StopsAtTheFirstLineNotWritten) {
  const FailedWriteCase& c = GetParam();
  Book book;
  book.config({"One", "", "Two"}, {"one.txt", "two.txt"});
  // Five problems in one file, then five in another: a check that goes on
  // after the failure finds them all.
  book.write("one.txt", "a\tb\nc\td\ne\tf\ng\th\ni\tj\n");
  book.write("two.txt", "a\tb\nc\td\ne\tf\ng\th\ni\tj\n");
  BookDirectory directory(book.path().string());
  std::ostringstream whole;
  const int problems = check_book(directory, whole);
  ASSERT_EQ(problems, 10);
  std::vector<std::string> lines;  // as written, each with its line end
  std::istringstream in(whole.str());
  // The line end goes back on because the sizes are added up below as bytes of output.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  ASSERT_EQ(lines.size(), 11u) << "ten problems and the summary";
  ASSERT_LT(c.lines_taken, lines.size());
  // Strictly less, so that the line at index lines_taken is never complete and is the one that
  // fails.
  ASSERT_LT(c.bytes_more, lines[c.lines_taken].size());

  std::size_t room = c.bytes_more;
  for (std::size_t i = 0; i < c.lines_taken; ++i) room += lines[i].size();
  testkit::FailingOutput failing(room);
  std::ostream out(&failing);
  const int counted = check_book(directory, out);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(failing.taken(), whole.str().substr(0, room));
  // One refusal shows that neither a later problem nor the summary was tried after the failure.
  EXPECT_EQ(failing.refusals(), 1);
  // The line that failed is a problem found (unless it was the summary).
  EXPECT_EQ(counted, std::min(static_cast<int>(c.lines_taken) + 1, problems));
}

INSTANTIATE_TEST_SUITE_P(
    BookCheckTest, BookCheckFailedWrite,
    ::testing::Values(FailedWriteCase{"the first line refused whole", 0, 0},
                      FailedWriteCase{"the first line cut short", 0, 7},
                      FailedWriteCase{"the second line refused", 1, 0},
                      FailedWriteCase{"in the first file's last problem", 4, 3},
                      FailedWriteCase{"at the second file's first problem", 5, 0},
                      FailedWriteCase{"the last problem cut short", 9, 1},
                      FailedWriteCase{"the summary refused", 10, 0},
                      FailedWriteCase{"the summary cut short", 10, 5}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

TEST(BookCheckTest, AStreamThatTakesEverythingStaysGood) {
  Book book;
  book.config({"One"}, {"one.txt"});
  book.write("one.txt", "a\tb\n");
  BookDirectory directory(book.path().string());
  std::ostringstream whole;
  ASSERT_EQ(check_book(directory, whole), 1);
  // Room for exactly the expected output: a single extra byte would be refused and turn the stream
  // bad.
  testkit::FailingOutput exact(whole.str().size());
  std::ostream out(&exact);
  EXPECT_EQ(check_book(directory, out), 1);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(exact.taken(), whole.str());
  EXPECT_EQ(exact.refusals(), 0);
}

}  // namespace
}  // namespace books
