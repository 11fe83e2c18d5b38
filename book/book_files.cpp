#include "book/book_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "book/book_config.h"
#include "base/unique_fd.h"

namespace books {
namespace {

// Opens `path` below `dir_fd` without ever leaving it: "..", absolute
// symbolic links and links that lead out are refused by the kernel.
int open_beneath(int dir_fd, const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC | O_NOCTTY);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ENOSYS) {
    // Without openat2 no symbolic link is followed at all (still safe).
    fd = openat(dir_fd, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  }
  return static_cast<int>(fd);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The one entry of the folder `folder` (relative to dir_fd) whose name
// matches `component` case-blind; empty when there is none, or several
// (`several` then tells which).
std::string find_case_blind(int dir_fd, const std::string& folder, const std::string& component,
                            bool& several) {
  several = false;
  base::UniqueFd fd(open_beneath(dir_fd, folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY));
  if (!fd.ok()) return {};
  // The listing owns the descriptor once it is made, and closes it with itself.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd.get()), closedir);
  if (!dir) return {};
  fd.release();
  std::string found;
  int matches = 0;
  while (dirent* entry = readdir(dir.get())) {
    if (same_ignoring_case(entry->d_name, component)) {
      found = entry->d_name;
      ++matches;
    }
  }
  several = matches > 1;
  return matches == 1 ? found : std::string{};
}

bool exists_beneath(int dir_fd, const std::string& path) {
  return base::UniqueFd(open_beneath(dir_fd, path, O_PATH)).ok();
}

// Splits a book name into folder components, "\" and "/" both separating.
std::vector<std::string> components_of(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

OpenedFile refused(Refusal why, int error) { return {-1, error, why}; }

// The book's reason for an error of the final open.
Refusal refusal_of_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Refusal::kMissing;
    case EXDEV:  // RESOLVE_BENEATH: the path leaves the book
    case ELOOP: return Refusal::kOutside;  // without openat2: a link, never followed
    case ENXIO: return Refusal::kDevice;  // a socket
    default: return Refusal::kNone;
  }
}

Refusal refusal_of_type(mode_t mode) {
  if (S_ISDIR(mode)) return Refusal::kDirectory;
  if (S_ISFIFO(mode)) return Refusal::kFifo;
  return Refusal::kDevice;
}

}  // namespace

OpenedFile open_chapter_file(const BookFiles& book, std::string_view name) {
  OpenedFile file = book.open(name);
  if (!file.ok() && name.size() > kDosNameLength) {
    OpenedFile dos = book.open(name.substr(0, kDosNameLength));
    if (dos.ok()) return dos;
  }
  return file;
}

std::string refusal_text(const OpenedFile& file) {
  switch (file.refusal) {
    case Refusal::kMissing: return "no such file";
    case Refusal::kAbsolute: return "an absolute name, outside the book";
    case Refusal::kOutside: return "leads out of the book";
    case Refusal::kDirectory: return "is a directory";
    case Refusal::kFifo: return "is a FIFO";
    case Refusal::kDevice: return "is a device, not a file";
    case Refusal::kAmbiguous: return "several files match it case-blind";
    case Refusal::kNone: break;
  }
  if (file.ok()) return "opens";
  return std::strerror(file.error);
}

BookDirectory::BookDirectory(const std::string& path) : BookDirectory(path, false) {}

BookDirectory::BookDirectory(const std::string& path, bool wrap_chapters)
    : path_(path), wrap_chapters_(wrap_chapters) {
  dir_fd_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd_.ok()) dir_error_ = errno;
}

BookDirectory::~BookDirectory() = default;

OpenedFile BookDirectory::open(std::string_view name) const {
  if (!dir_fd_.ok()) return {-1, dir_error_ != 0 ? dir_error_ : EBADF};
  if (name.empty()) return refused(Refusal::kMissing, ENOENT);
  if (name.front() == '/' || name.front() == '\\') return refused(Refusal::kAbsolute, EACCES);
  if (name.find('\0') != std::string_view::npos) return refused(Refusal::kMissing, ENOENT);

  std::string path;
  bool ambiguous = false;
  for (const std::string& component : components_of(name)) {
    std::string next = path.empty() ? component : path + "/" + component;
    if (component != "." && component != ".." && !exists_beneath(dir_fd_.get(), next)) {
      bool several = false;
      std::string match = find_case_blind(dir_fd_.get(), path, component, several);
      if (!match.empty()) next = path.empty() ? match : path + "/" + match;
      ambiguous = ambiguous || several;
    }
    path = next;
  }
  if (path.empty()) return refused(Refusal::kMissing, ENOENT);

  // O_NONBLOCK keeps a FIFO or a device from blocking the open; only a
  // regular file is kept, and it is read in blocking mode.
  base::UniqueFd fd(open_beneath(dir_fd_.get(), path, O_RDONLY | O_NONBLOCK));
  if (!fd.ok()) {
    const int error = errno;
    if (error == ENOENT && ambiguous) return refused(Refusal::kAmbiguous, error);
    return refused(refusal_of_error(error), error);
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return refused(refusal_of_type(info.st_mode), reason);
  }
  int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  OpenedFile opened{fd.release(), 0, {}};
  opened.rules.wrap = wrap_chapters_ && name != config::kConfigName;
  return opened;
}

}  // namespace books
