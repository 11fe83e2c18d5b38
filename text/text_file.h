#pragma once
// A text line file read from its start: the book's configuration and its
// chapters. A line ends at CR, at LF, or at CR LF (one line end); a Ctrl-Z or
// the physical end ends the file. A line read into a slot of capacity N keeps
// its first N characters and skips the rest; reading at the end gives an
// empty line. A line that is valid UTF-8 and holds multi-byte sequences is
// decoded to the PC characters it stands for; any other line is taken as PC
// (code page 437) bytes unchanged. A wrapped line is judged the same way,
// by all its bytes, so each of its pieces reads as the line does.
//
// Reading is buffered and scans for line ends a block at a time. The file
// remembers where lines begin at a stride of 300 lines; when that bounded
// index fills it keeps every second entry and doubles the stride, so going
// back to an earlier line reads at most one stride, however large the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "text/line_rules.h"

namespace text {

class TextFile {
 public:
  // Where the next line starts: its number (lines before it) and byte offset.
  struct Position {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
  };

  // How it reads: the size of each read block and how many line starts it
  // may remember. The defaults suit books; tests use tiny values to reach
  // block boundaries and a full index with small files.
  struct Options {
    std::size_t block_size = 256 * 1024;
    std::size_t index_capacity = 65536;
  };

  TextFile();
  explicit TextFile(Options options);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Takes ownership of an open file descriptor for reading and positions at
  // the first line. Forgets what it knew of any earlier file.
  void attach(int fd);
  // The same, reading the file as `rules` say: only a byte range of it, and
  // its lines wrapped or converted from another encoding.
  void attach(int fd, const LineRules& rules);
  bool is_open() const;
  void close();

  // Back to the first line (the file itself stays open).
  void rewind();
  // True at the physical end or at a Ctrl-Z.
  bool eof();
  // Reads the next line into `out`, keeping its first `capacity` characters.
  void read_line(std::string& out, std::size_t capacity);
  // Reads the next line as its bytes, undecoded: a file name must stay the
  // name the file system has.
  void read_raw_line(std::string& out, std::size_t capacity);
  // Skips n lines, as n reads would; jumps ahead through remembered line
  // starts where it can.
  void skip_lines(std::uint64_t n);
  // Counts the lines from here to the end of the file and stays at the end.
  std::uint64_t count_lines_to_end();

  // Finds, in the raw bytes [begin, end) of one block, the first byte whose
  // line must not be passed over unread; gives end when there is none.
  using StopFinder = std::function<const char*(const char* begin, const char* end)>;
  // Skips lines from here, as skip_lines would, up to the first line that
  // holds a byte `find_stop` names, and stays at that line's start; or to the
  // end of the file, where an unended last line is not skipped. A line that
  // spans blocks is shown to `find_stop` in parts. Gives the lines skipped.
  std::uint64_t skip_lines_before(const StopFinder& find_stop);

  // The error code of a failed read since attach(), or 0. After a failed
  // read the rest of the file reads as its end.
  int read_error() const;

  // True when the lines read are exactly the file's lines, decoded as
  // UTF-8 or PC bytes the usual way: nothing wraps or converts them, so
  // scanning the raw bytes a block at a time finds what reading would.
  // Fast paths that work on raw blocks check it first.
  bool plain_bytes() const;

  Position tell() const;
  // Back to a position that tell() gave for this file.
  void seek(Position position);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace text
