// The command line's book: what its path names, and that book opened
// (book_path.h).

#include "reader/book_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "openbook/open_book.h"

namespace reader {

// Turns the command line's path into an opened book, or into an exit status and one line of error.
// open_book wraps open_named_book, which has classify_book_path sort the path and then opens it as
// a directory or a file. A path of the wrong kind leaves both book pointers null.
BookPath classify_book_path(const std::string& path) {
  struct stat info {};
  const std::string quoted = "'" + path + "'";
  if (stat(path.c_str(), &info) != 0) {
    // ENOTDIR comes from a path such as 'notes.txt/one', whose parent is a file; stat follows
    // links, so a dangling link ends here too.
    if (errno == ENOENT || errno == ENOTDIR) return {BookPath::Kind::Error, quoted + " does not exist"};
    return {BookPath::Kind::Error, quoted + ": " + std::strerror(errno)};
  }
  if (S_ISDIR(info.st_mode)) return {BookPath::Kind::Directory, {}};
  if (S_ISREG(info.st_mode)) return {BookPath::Kind::File, {}};
  return {BookPath::Kind::Error, quoted + " is neither a book directory nor a file"};
}

namespace {

ChosenBook open_named_book(const CommandLine& line) {
  const BookPath path = classify_book_path(line.book_path);
  if (path.kind == BookPath::Kind::Error) return {nullptr, nullptr, 2, path.error};
  if (path.kind == BookPath::Kind::File) {
    if (line.action == CommandLine::Action::Check)
      return {nullptr, nullptr, 2, "--check looks over a book directory, not a file"};
    books::OpenedBook opened = books::open_file_book(line.book_path);
    return {nullptr, std::move(opened.book), opened.exit_code, opened.error};
  }
  auto directory = std::make_unique<books::BookDirectory>(line.book_path, line.wrap);
  // stat needs no read permission on the directory itself, so one that passed classification can
  // still fail to open.
  if (!directory->ok())
    return {nullptr, nullptr, 1, "cannot open '" + line.book_path + "': " + std::strerror(directory->error())};
  return {std::move(directory), nullptr, 0, {}};
}

}  // namespace

ChosenBook open_book(const CommandLine& line) {
  // Only bad_alloc becomes a result here; other exceptions pass to the caller.
  try {
    return open_named_book(line);
  } catch (const std::bad_alloc&) {
    return {nullptr, nullptr, 1, line.book_path + ": out of memory"};
  }
}

}  // namespace reader
