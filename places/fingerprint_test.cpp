// The fingerprint a book is known by: its hash is FNV-1a as published, it
// reads the whole of a small file and the two ends of a large one, it stays
// with the content when the file is renamed or moved, and any change the
// ends or the size show gives another fingerprint.

#include "places/fingerprint.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace places {
namespace {

std::uint64_t fnv1a_of(const std::string& bytes) {
  return fnv1a(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Bytes that differ from their neighbours, so a sample taken from the wrong
// offset hashes differently.
std::string varied_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
  return bytes;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::optional<Fingerprint> fingerprint_of(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) ADD_FAILURE() << "cannot open " << path;
  const auto print = fingerprint(fd);
  close(fd);
  return print;
}

// The published test vectors of 64-bit FNV-1a: a hash that drifted from them
// would make every remembered place unknown after an update.
TEST(Fnv1a, GivesThePublishedValues) {
  EXPECT_EQ(fnv1a_of(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_of("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_of("foobar"), 0x85944171f73967e8ull);
  // One hash continued over pieces is the hash of the pieces joined.
  const std::uint64_t joined = fnv1a_of("foobar");
  const std::string bar = "bar";
  EXPECT_EQ(fnv1a(reinterpret_cast<const unsigned char*>(bar.data()), bar.size(), fnv1a_of("foo")), joined);
}

class FingerprintSizeTest : public ::testing::TestWithParam<std::size_t> {};

// Up to two samples' worth the file is hashed whole, each byte once; beyond
// that, its first and last sample and nothing between.
TEST_P(FingerprintSizeTest, HashesTheWholeSmallFileOrTheTwoEndsOfALargeOne) {
  const std::size_t size = GetParam();
  const std::string bytes = varied_bytes(size);
  testkit::TempDir dir;
  write_file(dir.path() / "book.txt", bytes);
  const auto print = fingerprint_of(dir.path() / "book.txt");
  ASSERT_TRUE(print);
  EXPECT_EQ(print->size, size);
  const std::size_t sample = kFingerprintSampleBytes;
  const std::string hashed = size <= 2 * sample ? bytes : bytes.substr(0, sample) + bytes.substr(size - sample);
  EXPECT_EQ(print->hash, fnv1a_of(hashed));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FingerprintSizeTest,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 8191, 8192, 8193, 12288, 100000),
                         [](const auto& test_case) { return "bytes_" + std::to_string(test_case.param); });

TEST(Fingerprint, StaysWithTheContentWhenTheFileIsRenamedOrMoved) {
  testkit::TempDir dir;
  const std::string bytes = varied_bytes(50000);
  write_file(dir.path() / "novel.txt", bytes);
  const auto before = fingerprint_of(dir.path() / "novel.txt");
  std::filesystem::create_directory(dir.path() / "elsewhere");
  std::filesystem::rename(dir.path() / "novel.txt", dir.path() / "elsewhere" / "renamed.epub");
  EXPECT_EQ(fingerprint_of(dir.path() / "elsewhere" / "renamed.epub"), before);
  write_file(dir.path() / "copy.txt", bytes);
  EXPECT_EQ(fingerprint_of(dir.path() / "copy.txt"), before);
}

TEST(Fingerprint, LeavesTheFileOffsetWhereItWas) {
  testkit::TempDir dir;
  write_file(dir.path() / "book.txt", varied_bytes(20000));
  const int fd = open((dir.path() / "book.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 123, SEEK_SET), 123);
  EXPECT_TRUE(fingerprint(fd));
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 123);
  close(fd);
}

struct ChangeCase {
  const char* what;
  std::size_t size;                          // of the original file
  std::function<void(std::string&)> change;  // made to its bytes
  bool same;                                 // whether the fingerprint stays
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.what; }

class FingerprintChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FingerprintChangeTest, ChangesWithWhatItReads) {
  testkit::TempDir dir;
  std::string bytes = varied_bytes(GetParam().size);
  write_file(dir.path() / "book.txt", bytes);
  const auto before = fingerprint_of(dir.path() / "book.txt");
  GetParam().change(bytes);
  write_file(dir.path() / "book.txt", bytes);
  const auto after = fingerprint_of(dir.path() / "book.txt");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(*before == *after, GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FingerprintChangeTest,
    ::testing::Values(
        ChangeCase{"first byte", 30000, [](std::string& b) { b[0] ^= 1; }, false},
        ChangeCase{"last byte of the head", 30000, [](std::string& b) { b[4095] ^= 1; }, false},
        ChangeCase{"first byte of the tail", 30000, [](std::string& b) { b[30000 - 4096] ^= 1; }, false},
        ChangeCase{"last byte", 30000, [](std::string& b) { b.back() ^= 1; }, false},
        ChangeCase{"a byte appended", 30000, [](std::string& b) { b += 'x'; }, false},
        ChangeCase{"the last byte cut", 30000, [](std::string& b) { b.pop_back(); }, false},
        ChangeCase{"two bytes swapped in the head", 30000, [](std::string& b) { std::swap(b[10], b[11]); }, false},
        ChangeCase{"middle byte of a small file", 6000, [](std::string& b) { b[3000] ^= 1; }, false},
        // The middle of a large file is never read: the price of reading a
        // few kilobytes of a book of any size.
        ChangeCase{"middle byte of a large file", 30000, [](std::string& b) { b[15000] ^= 1; }, true}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

TEST(Fingerprint, RefusesWhatIsNotARegularFile) {
  testkit::TempDir dir;
  const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  EXPECT_FALSE(fingerprint(folder)) << "a folder";
  close(folder);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(fingerprint(pipe_ends[0])) << "a pipe";
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_FALSE(fingerprint(-1)) << "no descriptor";
}

}  // namespace
}  // namespace places
