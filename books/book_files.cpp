#include "books/book_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
// matches `component` case-blind; empty when there is none, or several.
std::string find_case_blind(int dir_fd, const std::string& folder, const std::string& component) {
  int fd = open_beneath(dir_fd, folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  DIR* dir = fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return {};
  }
  std::string found;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (same_ignoring_case(entry->d_name, component)) {
      found = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? found : std::string{};
}

bool exists_beneath(int dir_fd, const std::string& path) {
  int fd = open_beneath(dir_fd, path, O_PATH);
  if (fd < 0) return false;
  ::close(fd);
  return true;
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

}  // namespace

BookDirectory::BookDirectory(const std::string& path) : BookDirectory(path, false) {}

BookDirectory::BookDirectory(const std::string& path, bool wrap_chapters) : wrap_chapters_(wrap_chapters) {
  dir_fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

BookDirectory::~BookDirectory() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

OpenedFile BookDirectory::open(std::string_view name) const {
  if (dir_fd_ < 0) return {-1, EBADF};
  if (name.empty()) return {-1, ENOENT};
  if (name.front() == '/' || name.front() == '\\') return {-1, EACCES};
  if (name.find('\0') != std::string_view::npos) return {-1, ENOENT};

  std::string path;
  for (const std::string& component : components_of(name)) {
    std::string next = path.empty() ? component : path + "/" + component;
    if (component != "." && component != ".." && !exists_beneath(dir_fd_, next)) {
      std::string match = find_case_blind(dir_fd_, path, component);
      if (!match.empty()) next = path.empty() ? match : path + "/" + match;
    }
    path = next;
  }
  if (path.empty()) return {-1, ENOENT};

  // O_NONBLOCK keeps a FIFO or a device from blocking the open; only a
  // regular file is kept, and it is read in blocking mode.
  int fd = open_beneath(dir_fd_, path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return {-1, errno};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return {-1, reason};
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  OpenedFile opened{fd, 0, {}};
  opened.rules.wrap = wrap_chapters_ && name != "book.cfg";
  return opened;
}

}  // namespace books
