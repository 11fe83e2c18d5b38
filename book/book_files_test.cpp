// Which names of a downloaded book's book.cfg open a file, and which are
// refused without blocking.

#include "book/book_files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "testkit/temp_dir.h"

namespace books {
namespace {

namespace fs = std::filesystem;

class BookFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(book() / "Part2");
    write(book() / "START.TXT", "start");
    write(book() / "Part2" / "Two.txt", "two");
    write(book() / "twin.txt", "lower");
    write(book() / "TWIN.TXT", "upper");
    write(outside.path() / "secret.txt", "secret");
    fs::create_symlink(outside.path() / "secret.txt", book() / "escape.txt");
    fs::create_symlink("START.TXT", book() / "alias.txt");
    fs::create_symlink("/dev/zero", book() / "zero.txt");
    fs::create_directories(book() / "folder");
    mkfifo((book() / "pipe.txt").c_str(), 0600);
  }
  fs::path book() const { return dir.path() / "book"; }
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  // The content of the file a name opens, or "refused".
  std::string open(std::string_view name) {
    BookDirectory directory(book().string());
    OpenedFile file = directory.open(name);
    if (!file.ok()) return "refused";
    char buffer[64];
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    ::close(file.fd);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  }

  testkit::TempDir dir;
  testkit::TempDir outside;
};

TEST_F(BookFilesTest, NamesAndWhatTheyOpen) {
  struct Case {
    std::string name, opens;
  } cases[] = {
      {"START.TXT", "start"},
      {"start.txt", "start"},              // case-blind when no exact match
      {"Part2\\Two.txt", "two"},           // DOS folder separator
      {"part2\\two.TXT", "two"},           // case-blind in every component
      {"Part2/Two.txt", "two"},
      {"twin.txt", "lower"},               // an exact match wins
      {"Twin.txt", "refused"},             // two case-blind matches: none is "the one"
      {"alias.txt", "start"},              // a link that stays inside the book
      {"escape.txt", "refused"},           // a link out of the book
      {"zero.txt", "refused"},             // endless content behind a link
      {"../book/START.TXT", "refused"},    // leaves the directory on the way
      {"Part2/../START.TXT", "start"},     // stays inside
      {"Part2\\..\\START.TXT", "start"},   // the same with DOS separators
      {"folder/../Part2/./Two.txt", "two"},
      {"Part2/../../book/START.TXT", "refused"},  // out and back in: refused
      {"/etc/passwd", "refused"},
      {"\\etc\\passwd", "refused"},
      {"folder", "refused"},
      {"pipe.txt", "refused"},             // a FIFO: refused, and the open does not block
      {"", "refused"},
      {"missing.txt", "refused"},
      {std::string("START.TXT\0x", 11), "refused"},
  };
  for (const Case& c : cases) EXPECT_EQ(open(c.name), c.opens) << "name '" << c.name << "'";
}

TEST_F(BookFilesTest, ADirectoryThatCannotBeOpenedRefusesEverything) {
  BookDirectory directory((dir.path() / "no-such-book").string());
  EXPECT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), ENOENT);
  EXPECT_FALSE(directory.open("START.TXT").ok());
  EXPECT_EQ(refusal_text(directory.open("START.TXT")), std::strerror(ENOENT));
}

// Each refused name says why, in the book's terms where it has them.
TEST_F(BookFilesTest, ARefusedNameSaysWhy) {
  fs::create_symlink("/dev/null", book() / "null.txt");
  fs::create_symlink("loop.txt", book() / "loop.txt");
  struct Case {
    std::string name;
    Refusal refusal;
    std::string text;
  } cases[] = {
      {"missing.txt", Refusal::kMissing, "no such file"},
      {"", Refusal::kMissing, "no such file"},
      {"START.TXT/x", Refusal::kMissing, "no such file"},
      {"/etc/passwd", Refusal::kAbsolute, "an absolute name, outside the book"},
      {"\\etc\\passwd", Refusal::kAbsolute, "an absolute name, outside the book"},
      {"escape.txt", Refusal::kOutside, "leads out of the book"},
      {"zero.txt", Refusal::kOutside, "leads out of the book"},
      {"../book/START.TXT", Refusal::kOutside, "leads out of the book"},
      {"folder", Refusal::kDirectory, "is a directory"},
      {"FOLDER", Refusal::kDirectory, "is a directory"},
      {"pipe.txt", Refusal::kFifo, "is a FIFO"},
      {"Twin.txt", Refusal::kAmbiguous, "several files match it case-blind"},
      {"loop.txt", Refusal::kOutside, "leads out of the book"},
  };
  BookDirectory directory(book().string());
  for (const Case& c : cases) {
    OpenedFile file = directory.open(c.name);
    EXPECT_FALSE(file.ok()) << c.name;
    EXPECT_EQ(file.refusal, c.refusal) << c.name;
    EXPECT_EQ(refusal_text(file), c.text) << c.name;
  }
  // A device inside the book (a link to one is already refused above).
  if (::mknod((book() / "dev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    EXPECT_EQ(directory.open("dev").refusal, Refusal::kDevice);
  }
}

}  // namespace
}  // namespace books
