/*
 * Reads the entries of a ZIP archive through libzip from a read-only mapping of the file, under
 * caps on the number of entries, their size and their compression ratio. The constructor maps the
 * file and then opens the archive over the mapping; a failure in either step leaves the message
 * that ok() and read() go by. read() adds what it unpacks to a total kept for the archive's whole
 * life, while read_small() keeps only to its caller's bound and leaves that total alone.
 */
#include "books/epub_zip.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>

namespace books {

struct ZipArchive::Impl {
  ZipLimits limits;              // the caps every read keeps
  void* map = MAP_FAILED;        // the whole file, mapped read-only
  std::size_t map_size = 0;      // bytes mapped
  zip_t* archive = nullptr;      // libzip's view of the mapped bytes, or null
  std::string error;             // why opening failed, or ""; past the entry cap
                                 // the archive stays open for read_small
  std::uint64_t total_read = 0;  // uncompressed bytes handed out so far

  // libzip reads straight from the mapping, so the archive has to go before the pages under it are
  // unmapped.
  ~Impl() {
    if (archive) zip_discard(archive);
    if (map != MAP_FAILED) munmap(map, map_size);
  }
  bool map_file(int fd);
  zip_int64_t locate(const std::string& name) const;
  bool open_archive();
  std::string read_capped(zip_file_t* file, const zip_stat_t& stat, const std::string& name,
                          std::string* error);
};

bool ZipArchive::Impl::map_file(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // mmap refuses a length of zero, so an empty file gets a message of its own here.
  if (st.st_size == 0) {
    error = "the file is empty, not a ZIP archive";
    return false;
  }
  map_size = static_cast<std::size_t>(st.st_size);
  // A mapping stays valid after its descriptor is closed, so `fd` is not kept and its file offset
  // is never moved.
  map = mmap(nullptr, map_size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) {
    error = std::string("cannot map the file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool ZipArchive::Impl::open_archive() {
  zip_error_t zerror;
  zip_error_init(&zerror);
  // The 0 tells libzip not to free the buffer: it is the mapping, which the destructor unmaps.
  zip_source_t* source = zip_source_buffer_create(map, map_size, 0, &zerror);
  if (source) {
    // On success the archive owns the source; on failure it is still ours, so it is freed only
    // then.
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!archive) zip_source_free(source);
  }
  if (!archive) {
    // The message is copied before zip_error_fini, which may release the string that
    // zip_error_strerror returned.
    error = std::string("damaged or not a ZIP archive (") + zip_error_strerror(&zerror) + ")";
    zip_error_fini(&zerror);
    return false;
  }
  zip_error_fini(&zerror);
  if (static_cast<std::uint64_t>(zip_get_num_entries(archive, 0)) > limits.max_entries) {
    error = "the ZIP archive has more than " + std::to_string(limits.max_entries) + " entries";
    return false;
  }
  return true;
}

// Reads in chunks and counts what arrives rather than trusting the sizes the
// archive declares, which a hostile file can set to anything.
std::string ZipArchive::Impl::read_capped(zip_file_t* file, const zip_stat_t& stat,
                                          const std::string& name, std::string* error) {
  // An unknown compressed size counts as 0 and is raised to 1 in the ratio check, the strictest
  // reading of it.
  const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  std::string data;
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
    if (got < 0) {
      *error = "ZIP entry " + name + " is damaged (" + zip_file_strerror(file) + ")";
      return {};
    }
    if (got == 0) return data;
    data.append(chunk, static_cast<std::size_t>(got));
    // Bytes of an entry that ends up refused count too, so repeated tries use up the total. The
    // caps are checked after each chunk, so `data` passes one by at most a chunk of 64 KiB.
    total_read += static_cast<std::uint64_t>(got);
    const std::uint64_t size = data.size();
    const bool too_big = size > limits.max_entry_size || total_read > limits.max_total_size;
    // Small entries may pack tightly. With a ratio of 50 checked after 10000 bytes, an entry
    // packed to 300 bytes may grow to 15000, and one packed to 100 bytes to 10000 rather than
    // 5000.
    const bool too_packed = size > limits.ratio_checked_after &&
                            size > limits.max_ratio * std::max<std::uint64_t>(compressed, 1);
    if (too_big || too_packed) {
      *error = "ZIP entry " + name + " unpacks to too much data: refused as a ZIP bomb";
      return {};
    }
  }
}

ZipArchive::ZipArchive(int fd, ZipLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  if (impl_->map_file(fd)) impl_->open_archive();
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::ok() const { return impl_->error.empty(); }

const std::string& ZipArchive::error() const { return impl_->error; }

// The entry's index, or -1. A name with no exact match finds an entry that
// matches it case-blind: EPUBs made on case-blind systems mix the two.
zip_int64_t ZipArchive::Impl::locate(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  return index >= 0 ? index : zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
}

// ok() is asked first because `archive` can be null after a failed opening.
bool ZipArchive::contains(const std::string& name) const {
  return ok() && impl_->locate(name) >= 0;
}

ZipRead ZipArchive::read(const std::string& name) {
  if (!ok()) return {std::nullopt, impl_->error};
  const zip_int64_t index = impl_->locate(name);
  if (index < 0) return {std::nullopt, "the EPUB has no " + name};
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
    return {std::nullopt, "ZIP entry " + name + " is damaged"};
  zip_file_t* file = zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
  if (!file)
    return {std::nullopt, "ZIP entry " + name + " cannot be read (" +
                              zip_strerror(impl_->archive) + ")"};
  // The message, not the data, tells a failure: an entry of no bytes comes back as an empty string
  // that is present.
  std::string error;
  std::string data = impl_->read_capped(file, stat, name, &error);
  zip_fclose(file);
  if (!error.empty()) return {std::nullopt, error};
  return {std::move(data), ""};
}

// The buffer is allocated in full before reading, so `most` sets the memory used whatever the
// entry's size. With `most` at 20 it holds 21 bytes: an entry of 20 is returned, while a longer
// one fills it and is refused without being unpacked further.
std::optional<std::string> ZipArchive::read_small(const std::string& name, std::size_t most) {
  if (!impl_->archive) return std::nullopt;
  const zip_int64_t index = impl_->locate(name);
  if (index < 0) return std::nullopt;
  zip_file_t* file = zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
  if (!file) return std::nullopt;
  // One byte more than allowed tells a larger entry.
  std::string data(most + 1, '\0');
  std::size_t have = 0;
  zip_int64_t got = 0;
  while (have < data.size() && (got = zip_fread(file, data.data() + have, data.size() - have)) > 0)
    have += static_cast<std::size_t>(got);
  zip_fclose(file);
  // `got` is negative only when a read failed; a full buffer ends the loop with it still positive.
  if (got < 0 || have > most) return std::nullopt;
  data.resize(have);
  return data;
}

// Looks only at the first four bytes and says nothing of whether the archive opens. pread leaves
// the file offset alone, and a file shorter than four bytes gives false.
bool starts_like_zip(int fd) {
  char magic[4];
  return pread(fd, magic, sizeof magic, 0) == 4 && std::memcmp(magic, "PK\3\4", 4) == 0;
}

}  // namespace books
