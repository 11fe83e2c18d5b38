#pragma once
// The ZIP container of an EPUB, read in place: libzip reads the file by
// pread at the offsets it needs, so nothing is ever extracted, an entry's
// name (even one with "..") only names an entry, and a file cut short while
// it is read fails with "the EPUB changed while it was read". Every read is
// capped: the number of entries, each entry's and the total uncompressed size,
// and the compression ratio of each entry and of all the bytes read against
// the file's size, so a ZIP bomb fails with a message instead of filling
// memory. Entries whose data overlap (their compressed sizes add up to more
// than the file) make a damaged archive: a small file cannot hand out its
// bytes many times over, stored or deflated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace books::epub {

struct ZipLimits {
  std::uint64_t max_entries = 65536;                  // entries in the central directory
  // Uncompressed bytes of one entry: a whole novel in one document is a few
  // MiB, and its parsed tree takes several times the bytes in memory.
  std::uint64_t max_entry_size = 32ull << 20;
  std::uint64_t max_total_size = 1ull << 30;          // uncompressed bytes of all entries read
  std::uint64_t max_ratio = 100;                      // uncompressed / compressed bytes ...
  std::uint64_t ratio_checked_after = 1ull << 20;     // ... once an entry is past this size
  // All bytes read together against the file's size, by the same ratio,
  // once they are past this many: what bounds entries read again under
  // another name, and stored entries, whose own ratio is always 1.
  std::uint64_t total_ratio_checked_after = 64ull << 20;
};

// What reading one entry gave: its bytes, or why not.
struct ZipRead {
  std::optional<std::string> data;  // the entry's uncompressed bytes
  std::string error;                // when data is empty: one line
};

class ZipArchive {
 public:
  // Opens the archive on `fd` (still owned by the caller; its offset is left
  // alone). On failure ok() is false and error() says why.
  explicit ZipArchive(int fd, ZipLimits limits = {});
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool ok() const;
  const std::string& error() const;
  // The archive file's size in bytes.
  std::uint64_t file_size() const;
  // Names match exactly, else case-blind.
  bool contains(const std::string& name) const;
  // The entry's uncompressed bytes, read within the limits.
  ZipRead read(const std::string& name);
  // An entry of at most `most` bytes, read even when the archive has more
  // entries than its cap: what tells the kind of archive. Nothing when the
  // archive did not open, the entry is missing, damaged or larger.
  std::optional<std::string> read_small(const std::string& name, std::size_t most);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when the bytes at the start of the file are a ZIP local header.
bool starts_like_zip(int fd);

}  // namespace books::epub
