/*
 * Tests ZipArchive on files written into a temporary directory: finding entries by name, refusing
 * what passes a cap, a file cut short between reads, and text that only begins like a ZIP. The
 * fixture writes an archive and keeps one descriptor open on it; the limit tests build on that
 * fixture and run one body over a table of cases.
 */
#include "books/epub_zip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "books/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books {
namespace {

class ZipArchiveTest : public ::testing::Test {
 protected:
  ~ZipArchiveTest() override {
    if (fd_ >= 0) close(fd_);
  }
  // Writes the entries as a ZIP and opens it for reading.
  int zip_of(const std::vector<testing::ZipEntry>& entries) {
    const auto path = dir_.path() / "test.zip";
    testing::write_zip(path, entries);
    // Each call writes to the same path and closes the descriptor it gave out before, so a test
    // can use only the latest one.
    if (fd_ >= 0) close(fd_);
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_;
  }

  testkit::TempDir dir_;
  int fd_ = -1;  // the ZIP last written, open for reading
};

TEST_F(ZipArchiveTest, ReadsEntriesByNameAndLeavesTheOffsetAlone) {
  const int fd = zip_of({{"a.txt", "alpha"}, {"dir/../b.txt", "beta", true}});
  ZipArchive zip(fd);
  ASSERT_TRUE(zip.ok()) << zip.error();
  EXPECT_EQ(zip.read("a.txt").data, "alpha");
  EXPECT_EQ(zip.read("dir/../b.txt").data, "beta");
  // Names are matched as they are spelled, not resolved as paths: "dir/../b.txt" is not also found
  // as "b.txt".
  EXPECT_FALSE(zip.contains("b.txt"));
  EXPECT_EQ(zip.read("A.TXT").data, "alpha");  // no exact match: case-blind
  EXPECT_EQ(zip.read("c.txt").error, "the EPUB has no c.txt");
  // Reads go through the mapping, so the caller's offset is still at the start.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
}

// One row of the limit table. Every row runs on the same three entries, of 1000, 200000 and 36
// bytes, with other limits.
struct LimitCase {
  const char* name;
  ZipLimits limits;
  std::vector<const char*> readable;  // entries that still read within the limits
  const char* refused;                // the first entry refused, or "" when opening fails
  const char* error;                  // why
};

class ZipLimitTest : public ZipArchiveTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ZipLimitTest, RefusesPastTheLimit) {
  const LimitCase& c = GetParam();
  ZipArchive zip(zip_of({{"small", std::string(1000, 'x')},
                         {"packed", std::string(200000, 'z')},
                         {"random", "qwertyuiopasdfghjklzxcvbnm1234567890"}}),
                 c.limits);
  // An empty `refused` marks the row where opening itself fails, so there is no entry to read.
  if (*c.refused == '\0') {
    EXPECT_FALSE(zip.ok());
    EXPECT_EQ(zip.error(), c.error);
    return;
  }
  ASSERT_TRUE(zip.ok()) << zip.error();
  // These reads count towards the total, so they have to come before the refused one: in the
  // TotalSize row "small" uses 1000 of the 1100 bytes, and "packed" then goes over.
  for (const char* name : c.readable) EXPECT_TRUE(zip.read(name).data) << name;
  const ZipRead refused = zip.read(c.refused);
  EXPECT_FALSE(refused.data);
  EXPECT_EQ(refused.error, c.error);
}

// The member pointer lets one helper set whichever field a row is about, with the others left at
// their defaults.
ZipLimits with(std::uint64_t ZipLimits::*field, std::uint64_t value) {
  ZipLimits limits;
  limits.*field = value;
  return limits;
}

// The 200000 equal bytes of "packed" deflate to far less than the 4000 that a ratio of 50 would
// need. "small" and "random" stay under 10000 bytes, so their ratio is never checked.
ZipLimits ratio_limit() {
  ZipLimits limits;
  limits.max_ratio = 50;
  limits.ratio_checked_after = 10000;
  return limits;
}

// Three entries pass a cap of 2, so that row fails at opening; a cap of 5000 lets 1000 and 36
// bytes through but not 200000. The lambda makes each row's name part of its test's name, so names
// have to be unique and without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Caps, ZipLimitTest,
    ::testing::Values(
        LimitCase{"Entries", with(&ZipLimits::max_entries, 2), {}, "",
                  "the ZIP archive has more than 2 entries"},
        LimitCase{"EntrySize", with(&ZipLimits::max_entry_size, 5000), {"small", "random"}, "packed",
                  "ZIP entry packed unpacks to too much data: refused as a ZIP bomb"},
        LimitCase{"TotalSize", with(&ZipLimits::max_total_size, 1100), {"small"}, "packed",
                  "ZIP entry packed unpacks to too much data: refused as a ZIP bomb"},
        LimitCase{"Ratio", ratio_limit(), {"small", "random"}, "packed",
                  "ZIP entry packed unpacks to too much data: refused as a ZIP bomb"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(ZipArchiveTest, AFileCutShortWhileReadIsAChangeNotASignal) {
  // A megabyte of pseudo-random bytes, the top byte of each generator step, barely compresses, so
  // an entry holding it reaches far past the first 1000 bytes of the file. The fixed seed gives
  // the same bytes on every run.
  std::string noise;
  for (unsigned x = 1; noise.size() < (1u << 20); x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
  const int fd = zip_of({{"first", "read before the cut"}, {"noise", noise}, {"stored", noise, true}});
  ZipArchive zip(fd);
  ASSERT_TRUE(zip.ok()) << zip.error();
  EXPECT_EQ(zip.read("first").data, "read before the cut");
  ASSERT_EQ(truncate((dir_.path() / "test.zip").c_str(), 1000), 0);
  for (const char* name : {"noise", "stored"}) {
    const ZipRead cut = zip.read(name);
    EXPECT_FALSE(cut.data) << name;
    EXPECT_EQ(cut.error, "the EPUB changed while it was read") << name;
  }
}

TEST_F(ZipArchiveTest, NotAZipIsRefused) {
  const auto path = dir_.path() / "text.txt";
  { std::ofstream(path) << "PK\x03\x04 but nothing after"; }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The signature is all that starts_like_zip looks at, so this text passes it and is turned away
  // only when the archive is opened.
  EXPECT_TRUE(starts_like_zip(fd));
  ZipArchive zip(fd);
  EXPECT_FALSE(zip.ok());
  EXPECT_EQ(zip.error().rfind("the ZIP archive is damaged (", 0), 0u) << zip.error();
  // Opened here and not by zip_of, so the fixture does not close it.
  close(fd);
}

}  // namespace
}  // namespace books
