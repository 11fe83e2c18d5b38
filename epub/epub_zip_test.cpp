#include "epub/epub_zip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "epub/epub_test_maker.h"
#include "testkit/temp_dir.h"

namespace books::epub {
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
  EXPECT_FALSE(zip.contains("b.txt"));
  EXPECT_EQ(zip.read("A.TXT").data, "alpha");  // no exact match: case-blind
  EXPECT_EQ(zip.read("c.txt").error, "the EPUB has no c.txt");
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
}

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
  if (*c.refused == '\0') {
    EXPECT_FALSE(zip.ok());
    EXPECT_EQ(zip.error(), c.error);
    return;
  }
  ASSERT_TRUE(zip.ok()) << zip.error();
  for (const char* name : c.readable) EXPECT_TRUE(zip.read(name).data) << name;
  const ZipRead refused = zip.read(c.refused);
  EXPECT_FALSE(refused.data);
  EXPECT_EQ(refused.error, c.error);
}

ZipLimits with(std::uint64_t ZipLimits::*field, std::uint64_t value) {
  ZipLimits limits;
  limits.*field = value;
  return limits;
}

ZipLimits ratio_limit() {
  ZipLimits limits;
  limits.max_ratio = 50;
  limits.ratio_checked_after = 10000;
  return limits;
}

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
                  "ZIP entry packed unpacks to too much data: refused as a ZIP bomb"},
        // Each entry alone is below the size the entry's own ratio is checked
        // at; together they are more than 100 times the file.
        LimitCase{"ArchiveRatio", with(&ZipLimits::total_ratio_checked_after, 10000), {"small", "random"},
                  "packed", "ZIP entry packed unpacks to too much data: refused as a ZIP bomb"}),
    [](const ::testing::TestParamInfo<LimitCase>& param_info) { return std::string(param_info.param.name); });

// Bytes that deflate cannot shrink.
std::string noise_of(std::size_t size) {
  std::string noise;
  for (unsigned x = 1; noise.size() < size; x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
  return noise;
}

TEST_F(ZipArchiveTest, AFileCutShortWhileReadIsAChangeNotASignal) {
  const std::string noise = noise_of(1u << 20);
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

TEST_F(ZipArchiveTest, AStoredEntryReadAgainUnderOtherNamesCountsAgainstTheFile) {
  ZipLimits limits;
  limits.max_ratio = 3;
  limits.total_ratio_checked_after = 0;
  ZipArchive zip(zip_of({{"doc", noise_of(40000), true}}), limits);
  ASSERT_TRUE(zip.ok()) << zip.error();
  // The file is a little over 40,000 bytes: three reads of the entry fit in
  // three times that, a fourth does not.
  for (const char* name : {"doc", "DOC", "Doc"}) EXPECT_TRUE(zip.read(name).data) << name;
  EXPECT_EQ(zip.read("dOC").error, "ZIP entry dOC unpacks to too much data: refused as a ZIP bomb");
}

std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP of `count` stored entries whose data overlap: each entry's local
// header stands inside the data of the entry before it, and every entry's
// data runs to the end of one shared `block`. Every header agrees with the
// central directory and every CRC is right, so only the overlap is wrong:
// the archive hands out about `count` times the block from one copy of it.
std::string overlapping_stored_zip(const std::string& block, std::size_t count) {
  std::vector<std::string> names, locals(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back("e" + std::to_string(i));
  std::vector<std::uint32_t> crcs(count), sizes(count);
  std::string after = block;  // the bytes after entry i's local header
  for (std::size_t i = count; i-- > 0;) {
    crcs[i] = crc32_of(after);
    sizes[i] = static_cast<std::uint32_t>(after.size());
    std::string& local = locals[i];
    put32(local, 0x04034b50);
    put16(local, 20);  // version needed
    put16(local, 0);   // flags
    put16(local, 0);   // stored
    put32(local, 0);   // time and date
    put32(local, crcs[i]);
    put32(local, sizes[i]);
    put32(local, sizes[i]);
    put16(local, static_cast<std::uint32_t>(names[i].size()));
    put16(local, 0);
    local += names[i];
    after = local + after;
  }
  std::string central;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < count; ++i) {
    put32(central, 0x02014b50);
    put16(central, 20);
    central += locals[i].substr(4, 26);  // the local header's fields, from version needed on
    put16(central, 0);                   // comment length
    put16(central, 0);                   // disk
    put16(central, 0);                   // internal attributes
    put32(central, 0);                   // external attributes
    put32(central, offset);
    central += names[i];
    offset += static_cast<std::uint32_t>(locals[i].size());
  }
  std::string end;
  put32(end, 0x06054b50);
  put32(end, 0);
  put16(end, static_cast<std::uint32_t>(count));
  put16(end, static_cast<std::uint32_t>(count));
  put32(end, static_cast<std::uint32_t>(central.size()));
  put32(end, static_cast<std::uint32_t>(after.size()));
  put16(end, 0);
  return after + central + end;
}

TEST_F(ZipArchiveTest, StoredEntriesSharingTheirDataAreADamagedArchive) {
  const auto path = dir_.path() / "overlap.zip";
  { std::ofstream(path, std::ios::binary) << overlapping_stored_zip(noise_of(20000), 50); }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ZipArchive zip(fd);
  EXPECT_FALSE(zip.ok());
  EXPECT_EQ(zip.error(), "the ZIP archive is damaged (its entries share their data)");
  close(fd);
  // The same bytes without the overlap, one entry: read as they stand.
  { std::ofstream(path, std::ios::binary) << overlapping_stored_zip(noise_of(20000), 1); }
  const int single = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ZipArchive one(single);
  ASSERT_TRUE(one.ok()) << one.error();
  EXPECT_EQ(one.read("e0").data, noise_of(20000));
  close(single);
}

TEST_F(ZipArchiveTest, NotAZipIsRefused) {
  const auto path = dir_.path() / "text.txt";
  { std::ofstream(path) << "PK\x03\x04 but nothing after"; }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(starts_like_zip(fd));
  ZipArchive zip(fd);
  EXPECT_FALSE(zip.ok());
  EXPECT_EQ(zip.error().rfind("the ZIP archive is damaged (", 0), 0u) << zip.error();
  close(fd);
}

}  // namespace
}  // namespace books::epub
