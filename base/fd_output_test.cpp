// Output through FdOutputBuffer: every byte reaches the descriptor in order,
// and a write that fails leaves the stream bad with the write's own errno,
// writing nothing more after it.

#include "base/fd_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "testkit/case_name.h"

namespace base {
namespace {

// Reads what `fd` holds from its start.
std::string contents(int fd) {
  std::string bytes;
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, block, sizeof block, at);
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
}

struct WritesCase {
  std::string name;
  std::size_t block;                // the buffer's size
  std::vector<std::string> pieces;  // written one after the other
};

void PrintTo(const WritesCase& c, std::ostream* out) { *out << c.name; }

class FdOutputWrites : public ::testing::TestWithParam<WritesCase> {};

TEST_P(FdOutputWrites, EveryByteArrivesInOrder) {
  const WritesCase& c = GetParam();
  char path[] = "/tmp/fd-output-XXXXXX";
  const UniqueFd fd(::mkstemp(path));
  ASSERT_TRUE(fd.ok());
  ::unlink(path);
  std::string wanted;
  {
    FdOutputBuffer buffer(fd.get(), c.block);
    std::ostream out(&buffer);
    for (const std::string& piece : c.pieces) {
      out << piece;
      wanted += piece;
    }
    out.put('.');
    wanted += '.';
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.error(), 0);
  }
  EXPECT_EQ(contents(fd.get()), wanted);
}

INSTANTIATE_TEST_SUITE_P(
    FdOutputTest, FdOutputWrites,
    ::testing::Values(WritesCase{"nothing but the last byte", 8, {}},
                      WritesCase{"pieces within one block", 64, {"one ", "two ", "three"}},
                      WritesCase{"pieces filling the block exactly", 4, {"abcd", "efgh"}},
                      WritesCase{"pieces over the block's edge", 5, {"abc", "def", "ghi", "jkl"}},
                      WritesCase{"a piece longer than the block", 4, {"ab", std::string(37, 'x'), "cd"}},
                      WritesCase{"a block of one byte", 1, {"hello", " ", "world"}},
                      WritesCase{"the usual block, a long text", FdOutputBuffer::kBlock,
                                 {std::string(FdOutputBuffer::kBlock - 3, 'a'), std::string(200000, 'b'), "end"}}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

struct FailureCase {
  std::string name;
  std::function<UniqueFd()> open;  // the descriptor written to
  int error;                       // the errno its first write gives
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FdOutputFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FdOutputFailures, TheStreamTurnsBadWithTheWritesOwnReason) {
  const FailureCase& c = GetParam();
  const UniqueFd fd = c.open();
  FdOutputBuffer buffer(fd.ok() ? fd.get() : 1000, 16);
  std::ostream out(&buffer);
  out << "short";
  EXPECT_TRUE(out.good()) << "nothing is written while the buffer has room";
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), c.error) << std::strerror(buffer.error());
  // Later calls that set errno to something else leave the reason kept.
  errno = 0;
  EXPECT_EQ(::close(-1), -1);
  EXPECT_EQ(buffer.error(), c.error);
}

TEST_P(FdOutputFailures, ALongPieceFailsAtOnce) {
  const FailureCase& c = GetParam();
  const UniqueFd fd = c.open();
  FdOutputBuffer buffer(fd.ok() ? fd.get() : 1000, 16);
  std::ostream out(&buffer);
  out << std::string(100, 'x');
  EXPECT_TRUE(out.bad()) << "a piece longer than the buffer is written as it comes";
  EXPECT_EQ(buffer.error(), c.error) << std::strerror(buffer.error());
}

INSTANTIATE_TEST_SUITE_P(
    FdOutputTest, FdOutputFailures,
    ::testing::Values(FailureCase{"a full device", [] { return UniqueFd(::open("/dev/full", O_WRONLY)); }, ENOSPC},
                      FailureCase{"a descriptor open only for reading",
                                  [] { return UniqueFd(::open("/dev/null", O_RDONLY)); }, EBADF},
                      // Far above any descriptor the test has open.
                      FailureCase{"a closed descriptor", [] { return UniqueFd(); }, EBADF}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

// A pipe that is full refuses a write (EAGAIN); once it is emptied it would
// take one again, but the buffer writes nothing more after a failure.
TEST(FdOutputTest, NothingIsWrittenAfterAFailure) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  const UniqueFd read_end(ends[0]);
  const UniqueFd write_end(ends[1]);
  const std::string fill(1 << 16, 'f');
  while (::write(write_end.get(), fill.data(), fill.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  FdOutputBuffer buffer(write_end.get(), 8);
  std::ostream out(&buffer);
  out << "refused";
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), EAGAIN);
  char block[1 << 16];
  while (::read(read_end.get(), block, sizeof block) > 0) {
  }
  EXPECT_EQ(buffer.sputn("later", 5), 0);
  EXPECT_EQ(buffer.pubsync(), -1);
  EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof());
  EXPECT_EQ(::read(read_end.get(), block, sizeof block), -1) << "the pipe stays empty";
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace base
