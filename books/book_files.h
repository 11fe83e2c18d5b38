#pragma once
// Opens the files of one book by the names its book.cfg gives. A book arrives
// from anywhere, so a name opens only a regular file inside the book's
// directory: absolute names, names that lead out of it (through "..", or a
// symbolic link), directories, FIFOs and devices are refused, and nothing
// blocks while opening. Books made on DOS name their files case-blind with
// "\" between folders: "\" reads as "/", and a name with no exact match opens
// the one file of that folder whose name matches it case-blind.

#include <string>
#include <string_view>

#include "text/line_rules.h"

namespace books {

struct OpenedFile {
  OpenedFile() = default;
  OpenedFile(int fd_, int error_, text::LineRules rules_ = {}) : fd(fd_), error(error_), rules(rules_) {}

  int fd = -1;      // open for reading, or -1
  int error = 0;    // errno-style reason when fd is -1
  text::LineRules rules;  // which bytes of it are the file, and how its lines are read
  bool ok() const { return fd >= 0; }
};

class BookFiles {
 public:
  virtual ~BookFiles() = default;
  virtual OpenedFile open(std::string_view name) const = 0;
};

// The book in a directory of the file system.
class BookDirectory : public BookFiles {
 public:
  // The directory is opened at once; a directory that cannot be opened makes
  // every open() fail.
  explicit BookDirectory(const std::string& path);
  // The same, with every chapter's long lines wrapped (book.cfg stays as it is).
  BookDirectory(const std::string& path, bool wrap_chapters);
  ~BookDirectory() override;
  BookDirectory(const BookDirectory&) = delete;
  BookDirectory& operator=(const BookDirectory&) = delete;

  bool ok() const { return dir_fd_ >= 0; }
  OpenedFile open(std::string_view name) const override;

 private:
  int dir_fd_ = -1;
  bool wrap_chapters_ = false;  // chapters read with long lines wrapped
};

}  // namespace books
