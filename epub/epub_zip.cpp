#include "epub/epub_zip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <initializer_list>
#include <unordered_map>

#include "epub/libzip_functions.h"
#include "base/read_fully.h"

namespace books::epub {

namespace {

constexpr std::string_view kChanged = "the EPUB changed while it was read";

// The file as libzip reads it: by pread at the offsets it asks for, so a
// file cut short while it is read gives a failed read, never a signal. The
// size is the one the file had when it was opened; fewer bytes there mean
// the file changed.
struct FileSource {
  // libzip reads a header at a time: small reads come from a block read
  // ahead, so that checking every local header costs one read per block.
  static constexpr std::size_t kBlock = 64 << 10;

  const LibZip* libzip = nullptr;  // the libzip functions
  int fd = -1;                // the archive file (not owned)
  std::uint64_t size = 0;     // its size when opened
  std::uint64_t offset = 0;   // where the next read starts
  bool changed = false;       // a read found the file shorter than `size`
  zip_error_t error{};        // the last failure, for libzip
  std::string block;          // bytes of the file read ahead ...
  std::uint64_t block_at = 0; // ... from here

  // Reads `n` bytes at `at`, all of them (they are inside the file's size).
  bool read_at(char* into, std::size_t n, std::uint64_t at) {
    const ssize_t got = base::read_fully(fd, into, n, at);
    if (got < 0) {
      libzip->zip_error_set(&error, ZIP_ER_READ, errno);
      return false;
    }
    if (static_cast<std::size_t>(got) < n) {
      changed = true;
      libzip->zip_error_set(&error, ZIP_ER_READ, EIO);
      return false;
    }
    return true;
  }

  zip_int64_t read(void* into, zip_uint64_t wanted) {
    if (offset >= size) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(wanted, size - offset));
    char* out = static_cast<char*>(into);
    const bool in_block = offset >= block_at && offset + n <= block_at + block.size();
    if (!in_block && n < kBlock) {
      block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - offset)));
      block_at = offset;
      if (!read_at(block.data(), block.size(), block_at)) {
        block.clear();
        return -1;
      }
    }
    if (offset >= block_at && offset + n <= block_at + block.size()) {
      std::copy_n(block.data() + (offset - block_at), n, out);
    } else if (!read_at(out, n, offset)) {
      return -1;
    }
    offset += n;
    return static_cast<zip_int64_t>(n);
  }

  // The bitmap of `supported` commands the source answers ZIP_SOURCE_SUPPORTS with.
  static zip_int64_t commands(std::initializer_list<zip_source_cmd_t> supported) {
    zip_int64_t bits = 0;
    for (const zip_source_cmd_t command : supported) bits |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(command);
    return bits;
  }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    FileSource& source = *static_cast<FileSource*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        source.offset = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return source.read(data, length);
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return -1;
        zip_stat_t* stat = static_cast<zip_stat_t*>(data);
        source.libzip->zip_stat_init(stat);
        stat->size = source.size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return source.libzip->zip_error_to_data(&source.error, data, length);
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = source.libzip->zip_source_seek_compute_offset(source.offset, source.size, data, length, &source.error);
        if (to < 0) return -1;
        source.offset = static_cast<std::uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(source.offset);
      case ZIP_SOURCE_SUPPORTS:
        return commands({ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                         ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS});
      default:
        source.libzip->zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

}  // namespace

struct ZipArchive::Impl {
  std::unique_ptr<const LibZip> libzip;  // libzip's functions, loaded as the archive opens
  ZipLimits limits;              // the caps every read keeps
  FileSource file;               // the archive file, read by pread
  zip_t* archive = nullptr;      // libzip's view of the file, or null
  std::string error;             // why opening failed, or ""; past the entry cap
                                 // the archive stays open for read_small
  std::uint64_t total_read = 0;  // uncompressed bytes handed out so far
  // Each entry's index by its name folded to lower case (the first entry of
  // a folded name wins), made at the first name with no exact match.
  mutable std::optional<std::unordered_map<std::string, zip_uint64_t>> folded;

  ~Impl() {
    if (!libzip) return;
    if (archive) libzip->zip_discard(archive);
    libzip->zip_error_fini(&file.error);
  }
  bool attach_file(int fd);
  zip_int64_t locate(const std::string& name) const;
  bool open_archive();
  bool entries_overlap() const;
  std::string read_capped(zip_file_t* entry, const zip_stat_t& stat, const std::string& name,
                          std::string* error);
  // `reason`, unless the file changed under the read: then that.
  std::string failure(std::string reason) const { return file.changed ? std::string(kChanged) : reason; }
};

bool ZipArchive::Impl::attach_file(int fd) {
  libzip->zip_error_init(&file.error);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  if (st.st_size == 0) {
    error = "the file is empty, not a ZIP archive";
    return false;
  }
  file.fd = fd;
  file.size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool ZipArchive::Impl::open_archive() {
  zip_error_t zerror;
  libzip->zip_error_init(&zerror);
  zip_source_t* source = libzip->zip_source_function_create(FileSource::callback, &file, &zerror);
  if (source) {
    archive = libzip->zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!archive) libzip->zip_source_free(source);
  }
  if (!archive) {
    error = failure(std::string("the ZIP archive is damaged (") + libzip->zip_error_strerror(&zerror) + ")");
    libzip->zip_error_fini(&zerror);
    return false;
  }
  libzip->zip_error_fini(&zerror);
  if (static_cast<std::uint64_t>(libzip->zip_get_num_entries(archive, 0)) > limits.max_entries) {
    error = "the ZIP archive has more than " + std::to_string(limits.max_entries) + " entries";
    return false;
  }
  if (entries_overlap()) {
    error = failure("the ZIP archive is damaged (its entries share their data)");
    return false;
  }
  return true;
}

// Entries that do not overlap hold at most the file's bytes between them;
// more means some share theirs, the way an archive hands out one block of
// data under many names.
bool ZipArchive::Impl::entries_overlap() const {
  const zip_int64_t count = libzip->zip_get_num_entries(archive, 0);
  std::uint64_t held = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    libzip->zip_stat_init(&stat);
    if (libzip->zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
      continue;
    if (stat.comp_size > file.size - held) return true;
    held += stat.comp_size;
  }
  return false;
}

// Reads in chunks and counts what arrives rather than trusting the sizes the
// archive declares, which a hostile file can set to anything.
std::string ZipArchive::Impl::read_capped(zip_file_t* entry, const zip_stat_t& stat,
                                          const std::string& name, std::string* why) {
  const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  std::string data;
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t got = libzip->zip_fread(entry, chunk, sizeof chunk);
    if (got < 0) {
      *why = failure("ZIP entry " + name + " is damaged (" + libzip->zip_file_strerror(entry) + ")");
      return {};
    }
    if (got == 0) return data;
    data.append(chunk, static_cast<std::size_t>(got));
    total_read += static_cast<std::uint64_t>(got);
    const std::uint64_t size = data.size();
    const bool too_big = size > limits.max_entry_size || total_read > limits.max_total_size;
    const bool too_packed = (size > limits.ratio_checked_after &&
                             size > limits.max_ratio * std::max<std::uint64_t>(compressed, 1)) ||
                            (total_read > limits.total_ratio_checked_after &&
                             total_read > limits.max_ratio * file.size);
    if (too_big || too_packed) {
      *why = "ZIP entry " + name + " unpacks to too much data: refused as a ZIP bomb";
      return {};
    }
  }
}

ZipArchive::ZipArchive(int fd, ZipLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  std::string problem;
  impl_->libzip = LibZip::load(problem);
  if (!impl_->libzip) {
    impl_->error = "libzip, which reads EPUBs, cannot be loaded (" + problem + ")";
    return;
  }
  impl_->file.libzip = impl_->libzip.get();
  if (impl_->attach_file(fd)) impl_->open_archive();
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::ok() const { return impl_->error.empty(); }

std::uint64_t ZipArchive::file_size() const { return impl_->file.size; }

const std::string& ZipArchive::error() const { return impl_->error; }

namespace {

std::string folded_name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace

// The entry's index, or -1. A name with no exact match finds an entry that
// matches it case-blind: EPUBs made on case-blind systems mix the two. The
// case-blind names are indexed once, so that each look-up costs the same
// however many entries the archive has.
zip_int64_t ZipArchive::Impl::locate(const std::string& name) const {
  const zip_int64_t index = libzip->zip_name_locate(archive, name.c_str(), 0);
  if (index >= 0) return index;
  if (!folded) {
    folded.emplace();
    const zip_int64_t count = libzip->zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* entry = libzip->zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
      if (entry) folded->emplace(folded_name(entry), static_cast<zip_uint64_t>(i));
    }
  }
  const auto found = folded->find(folded_name(name));
  return found == folded->end() ? -1 : static_cast<zip_int64_t>(found->second);
}

bool ZipArchive::contains(const std::string& name) const {
  return ok() && impl_->locate(name) >= 0;
}

ZipRead ZipArchive::read(const std::string& name) {
  if (!ok()) return {std::nullopt, impl_->error};
  const zip_int64_t index = impl_->locate(name);
  if (index < 0) return {std::nullopt, "the EPUB has no " + name};
  const LibZip& libzip = *impl_->libzip;
  zip_stat_t stat;
  libzip.zip_stat_init(&stat);
  if (libzip.zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
    return {std::nullopt, "ZIP entry " + name + " is damaged"};
  zip_file_t* file = libzip.zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
  if (!file)
    return {std::nullopt, impl_->failure("ZIP entry " + name + " cannot be read (" +
                                         libzip.zip_strerror(impl_->archive) + ")")};
  std::string error;
  std::string data = impl_->read_capped(file, stat, name, &error);
  libzip.zip_fclose(file);
  if (!error.empty()) return {std::nullopt, error};
  return {std::move(data), ""};
}

std::optional<std::string> ZipArchive::read_small(const std::string& name, std::size_t most) {
  if (!impl_->archive) return std::nullopt;
  const zip_int64_t index = impl_->locate(name);
  if (index < 0) return std::nullopt;
  const LibZip& libzip = *impl_->libzip;
  zip_file_t* file = libzip.zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
  if (!file) return std::nullopt;
  // One byte more than allowed tells a larger entry.
  std::string data(most + 1, '\0');
  std::size_t have = 0;
  zip_int64_t got = 0;
  while (have < data.size() && (got = libzip.zip_fread(file, data.data() + have, data.size() - have)) > 0)
    have += static_cast<std::size_t>(got);
  libzip.zip_fclose(file);
  if (got < 0 || have > most) return std::nullopt;
  data.resize(have);
  return data;
}

bool starts_like_zip(int fd) {
  char magic[4];
  return pread(fd, magic, sizeof magic, 0) == 4 && std::memcmp(magic, "PK\3\4", 4) == 0;
}

}  // namespace books::epub
