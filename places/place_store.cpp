#include "places/place_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace places {

namespace {

// A file descriptor closed at the end of its scope.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes it now, for the error a close of a written file can give; 0 or errno.
  int close_now() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;  // open, or -1
};

Status failed(Problem problem, int error = 0) { return Status{problem, error}; }

// The places file's entries as the folder holds them, or why they cannot be
// trusted. An absent file is an empty list.
struct ReadPlaces {
  std::vector<PlaceEntry> entries;  // most recently used first
  Status status;                    // ok, or why `entries` is empty
};

// Appends at most `limit` + 1 bytes of the file to `text`, so that a file
// grown past the limit since fstat() is still seen as too large. 0 or errno.
int read_bounded(int fd, std::size_t limit, std::string& text) {
  char chunk[4096];
  while (text.size() <= limit) {
    const ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit + 1 - text.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return 0;
}

ReadPlaces read_places(int folder_fd) {
  // O_NOFOLLOW: a symbolic link is refused, not followed; O_NONBLOCK: a FIFO
  // opens at once instead of waiting for a writer, and fstat() refuses it.
  OwnedFd file(openat(folder_fd, kPlacesFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.ok()) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP) return {{}, failed(Problem::kNotRegular)};
    return {{}, failed(Problem::kUnreadable, errno)};
  }
  struct stat about;
  if (fstat(file.get(), &about) != 0) return {{}, failed(Problem::kUnreadable, errno)};
  if (!S_ISREG(about.st_mode)) return {{}, failed(Problem::kNotRegular)};
  if (about.st_uid != geteuid()) return {{}, failed(Problem::kNotOwned)};
  if (static_cast<std::uint64_t>(about.st_size) > kMaxPlacesFileBytes) return {{}, failed(Problem::kTooLarge)};
  std::string text;
  text.reserve(static_cast<std::size_t>(about.st_size));
  if (const int error = read_bounded(file.get(), kMaxPlacesFileBytes, text)) {
    return {{}, failed(Problem::kUnreadable, error)};
  }
  if (text.size() > kMaxPlacesFileBytes) return {{}, failed(Problem::kTooLarge)};
  auto entries = parse_places(text);
  if (!entries) return {{}, failed(Problem::kDamaged)};
  return {std::move(*entries), {}};
}

// Makes `folder` and every missing folder above it, each with mode 0700
// exactly (the umask does not narrow what only the user may use anyway); the
// folders that exist are left as they are. A folder is made only in a
// folder the user owns, so that nothing made here belongs to someone other
// than the owner of the folder it is in. Something other than a folder in
// the way is kBadFolder.
Status make_folders(const std::filesystem::path& folder) {
  struct stat about;
  if (stat(folder.c_str(), &about) == 0) return S_ISDIR(about.st_mode) ? Status{} : failed(Problem::kBadFolder, ENOTDIR);
  if (errno == ENOTDIR) return failed(Problem::kBadFolder, ENOTDIR);
  if (errno != ENOENT) return failed(Problem::kUnwritable, errno);
  const std::filesystem::path parent = folder.parent_path();
  if (parent.empty() || parent == folder) return failed(Problem::kUnwritable, ENOENT);
  if (const Status made = make_folders(parent); !made.ok()) return made;
  if (stat(parent.c_str(), &about) != 0) return failed(Problem::kUnwritable, errno);
  if (about.st_uid != geteuid()) return failed(Problem::kForeignFolder);
  if (mkdir(folder.c_str(), 0700) == 0) {
    return chmod(folder.c_str(), 0700) == 0 ? Status{} : failed(Problem::kUnwritable, errno);
  }
  if (errno != EEXIST) return failed(Problem::kUnwritable, errno);
  // Made by another writer just now.
  if (stat(folder.c_str(), &about) != 0) return failed(Problem::kUnwritable, errno);
  return S_ISDIR(about.st_mode) ? Status{} : failed(Problem::kBadFolder, ENOTDIR);
}

// How often a writer waiting for the lock tries it again.
inline constexpr std::chrono::milliseconds kLockRetry{2};

// Takes the lock beside the places file, waiting at most `wait` for another
// writer to let it go; the lock goes with `lock`'s descriptor.
Status take_lock(int folder_fd, std::chrono::milliseconds wait, OwnedFd& lock) {
  // O_NOFOLLOW: no link planted under the name is followed; O_NONBLOCK: a
  // FIFO there does not stall the open, and fstat() refuses it. Read only:
  // flock needs no more, so a lock file of any mode the user owns serves.
  lock = OwnedFd(openat(folder_fd, kPlacesLockName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!lock.ok()) return failed(Problem::kUnwritable, errno);
  struct stat about;
  if (fstat(lock.get(), &about) != 0) return failed(Problem::kUnwritable, errno);
  if (!S_ISREG(about.st_mode)) return failed(Problem::kUnwritable, EINVAL);
  // 0600 whatever the umask made of it.
  if ((about.st_mode & 07777) != 0600 && about.st_uid == geteuid()) fchmod(lock.get(), 0600);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return failed(Problem::kUnwritable, errno);
    if (std::chrono::steady_clock::now() >= deadline) return failed(Problem::kBusy);
    std::this_thread::sleep_for(kLockRetry);
  }
  return {};
}

// Removes the temporary files a killed writer left: those older than
// kStaleTemporaryAge. Called with the lock held, when no other writer of
// this store is between making its temporary file and renaming it; the age
// still spares the file of a writer that took no lock, one that stalled,
// and one on a clock a little off.
void remove_stale_temporaries(int folder_fd) {
  // A descriptor of its own, so that the listing's position is not shared.
  const int listing_fd = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (!listing) {
    close(listing_fd);
    return;
  }
  const std::string_view prefix = kTemporaryPrefix;
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    struct stat about;
    if (fstatat(folder_fd, entry->d_name, &about, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(about.st_mode)) continue;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(about.st_mtim.tv_sec)));
    if (now - changed > kStaleTemporaryAge) stale.emplace_back(name);
  }
  closedir(listing);
  for (const std::string& name : stale) unlinkat(folder_fd, name.c_str(), 0);
}

// How many names a temporary file tries before it gives up: a name taken by
// another writer is rare, so the chance of running out is nil.
inline constexpr int kTemporaryNameTries = 16;

// A new file of mode 0600 in the folder under a name no other writer has
// (O_EXCL makes sure; O_NOFOLLOW refuses a link planted under that name).
// The name is made of this process, this thread, the time and the attempt,
// so writers rarely meet and one that does tries again. Sets `name`; -1 with
// errno on failure.
int create_temporary(int folder_fd, std::string& name) {
  const std::uint64_t writer = static_cast<std::uint64_t>(getpid()) * std::uint64_t{0x9e3779b97f4a7c15} ^
                               std::hash<std::thread::id>()(std::this_thread::get_id());
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::uint64_t tag = writer ^ (static_cast<std::uint64_t>(now) * 31 + static_cast<std::uint64_t>(attempt));
    name = kTemporaryPrefix + std::to_string(tag);
    const int fd = openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

// Writes `text` to a temporary file, flushes it and renames it over the
// places file; on failure removes the temporary file. `before_sync`, when
// set, is called between the write and the flush. 0 or errno.
int replace_places(int folder_fd, std::string_view text, const std::function<void()>& before_sync) {
  std::string name;
  OwnedFd file(create_temporary(folder_fd, name));
  if (!file.ok()) return errno;
  int error = fchmod(file.get(), 0600) == 0 ? 0 : errno;  // 0600 whatever the umask
  if (!error) error = write_all(file.get(), text);
  if (!error && before_sync) before_sync();
  if (!error && fsync(file.get()) != 0) error = errno;
  if (const int close_error = file.close_now(); !error) error = close_error;
  if (!error && renameat(folder_fd, name.c_str(), folder_fd, kPlacesFileName) != 0) error = errno;
  if (error) {
    unlinkat(folder_fd, name.c_str(), 0);
    return error;
  }
  // The rename itself on disk; a file system that cannot flush a folder
  // still has the new file in place.
  fsync(folder_fd);
  return 0;
}

OwnedFd open_folder(const std::filesystem::path& folder) {
  return OwnedFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

std::string Status::text() const {
  switch (problem) {
    case Problem::kNone: return {};
    case Problem::kDamaged: return "places file damaged, not used";
    case Problem::kTooLarge: return "places file too large, not used";
    case Problem::kNotRegular: return "places file not a plain file, not used";
    case Problem::kNotOwned: return "places file not yours, not used";
    case Problem::kUnreadable: return "places file unreadable: " + std::system_category().message(error);
    case Problem::kUnwritable: return "places not saved: " + std::system_category().message(error);
    case Problem::kBusy: return "places not saved: another reader is writing them";
    case Problem::kBadFolder: return "places not kept: state folder: " + std::system_category().message(error);
    case Problem::kForeignFolder: return "places not kept: HOME belongs to another user";
  }
  return {};
}

PlaceStore::PlaceStore(std::filesystem::path folder, StoreOptions options)
    : folder_(std::move(folder)), options_(std::move(options)) {}

Recalled PlaceStore::recall(const Fingerprint& book) const {
  const OwnedFd folder = open_folder(folder_);
  if (!folder.ok()) {
    if (errno == ENOENT) return {};
    if (errno == ENOTDIR) return {std::nullopt, failed(Problem::kBadFolder, ENOTDIR)};
    return {std::nullopt, failed(Problem::kUnreadable, errno)};
  }
  const ReadPlaces read = read_places(folder.get());
  const auto known = std::find_if(read.entries.begin(), read.entries.end(),
                                  [&](const PlaceEntry& entry) { return entry.book == book; });
  if (known == read.entries.end()) return {std::nullopt, read.status};
  return {known->place, read.status};
}

Status PlaceStore::remember(const Fingerprint& book, const Place& place) {
  return remember(book, place, options_.lock_wait);
}

Status PlaceStore::remember(const Fingerprint& book, const Place& place, std::chrono::milliseconds lock_wait) {
  // A base that is there must be the user's own, even when every folder
  // below it is there already; one not there yet is made like the folders
  // below it, only in a folder of the user's own.
  if (!options_.base.empty()) {
    struct stat about;
    if (stat(options_.base.c_str(), &about) == 0) {
      if (!S_ISDIR(about.st_mode)) return failed(Problem::kBadFolder, ENOTDIR);
      if (about.st_uid != geteuid()) return failed(Problem::kForeignFolder);
    } else if (errno == ENOTDIR) {
      return failed(Problem::kBadFolder, ENOTDIR);
    } else if (errno != ENOENT) {
      return failed(Problem::kUnwritable, errno);
    }
  }
  if (const Status made = make_folders(folder_); !made.ok()) return made;
  const OwnedFd folder = open_folder(folder_);
  if (!folder.ok()) return failed(errno == ENOTDIR ? Problem::kBadFolder : Problem::kUnwritable, errno);
  // The lock file, the temporary file and the places file are all made here:
  // none of them may belong to another user than the folder's owner.
  struct stat about;
  if (fstat(folder.get(), &about) != 0) return failed(Problem::kUnwritable, errno);
  if (about.st_uid != geteuid()) return failed(Problem::kForeignFolder);
  OwnedFd lock(-1);
  if (const Status locked = take_lock(folder.get(), lock_wait, lock); !locked.ok()) return locked;
  remove_stale_temporaries(folder.get());
  // The file as it is now, with every other writer's latest places; only
  // this book's line changes.
  ReadPlaces read = read_places(folder.get());
  if (read.status.problem == Problem::kUnreadable) return read.status;
  put_first(read.entries, {book, place});
  if (const int error = replace_places(folder.get(), format_places(read.entries), options_.before_sync)) {
    return failed(Problem::kUnwritable, error);
  }
  return {};
}

}  // namespace places
