// The text line file over the fuzz bytes: reading line by line, skipping,
// counting to the end and going back to a told position must all agree with
// each other, whatever the read block and index sizes, and no line may
// exceed the capacity it was read with.
//
// Input: byte 0 picks the read block size, byte 1 the index capacity, byte 2
// the line capacity, byte 3 a line to skip to; the rest is the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/text_file.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

int file_of(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("text-file-fuzz", MFD_CLOEXEC);
  require(fd >= 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0);
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

struct Reading {
  std::vector<std::string> lines;
  std::vector<text::TextFile::Position> starts;  // where each line began
};

Reading read_all(text::TextFile& file, std::size_t capacity, std::size_t size) {
  Reading r;
  while (!file.eof()) {
    r.starts.push_back(file.tell());
    std::string line = "stale";
    file.read_line(line, capacity);
    require(line.size() <= capacity);
    r.lines.push_back(line);
    require(r.lines.size() <= size + 1);  // every line but the last ends with a byte
  }
  std::string past_end = "stale";
  file.read_line(past_end, capacity);
  require(past_end.empty() && file.eof());
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t block = 1 + data[0] % 64;
  const std::size_t index_capacity = data[1] % 9;
  const std::size_t capacity = data[2];
  const std::uint64_t skip_to = data[3];
  data += 4;
  size -= 4;

  text::TextFile plain;
  text::TextFile tiny(text::TextFile::Options{.block_size = block, .index_capacity = index_capacity});
  plain.attach(file_of(data, size));
  tiny.attach(file_of(data, size));

  const Reading expected = read_all(plain, capacity, size);
  const Reading got = read_all(tiny, capacity, size);
  require(got.lines == expected.lines);
  const std::uint64_t n = expected.lines.size();

  tiny.rewind();
  require(tiny.count_lines_to_end() == n);
  require(tiny.eof());

  // Skipping lands where reading would have been, and counting from there
  // sees the rest.
  for (std::uint64_t k : {skip_to, skip_to / 2, n / 2, n}) {
    tiny.rewind();
    tiny.skip_lines(k);
    std::string line = "stale";
    if (k < n) {
      require(tiny.tell().line == expected.starts[k].line && tiny.tell().offset == expected.starts[k].offset);
      tiny.read_line(line, capacity);
      require(line == expected.lines[k]);
      tiny.rewind();
      tiny.skip_lines(k);
      require(tiny.count_lines_to_end() == n - k);
    } else {
      require(tiny.eof());
      tiny.read_line(line, capacity);
      require(line.empty());
    }
  }

  // A told position brings back the same line, after reading elsewhere.
  if (n > 0) {
    const std::size_t k = skip_to % n;
    tiny.rewind();
    tiny.skip_lines(n);
    tiny.seek(expected.starts[k]);
    std::string line;
    tiny.read_line(line, capacity);
    require(line == expected.lines[k]);
  }
  require(plain.read_error() == 0 && tiny.read_error() == 0);
  return 0;
}
