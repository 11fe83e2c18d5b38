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

#include "base/unique_fd.h"
#include "text/line_rules.h"

namespace books {

// Why a name opened nothing, in the book's own terms.
enum class Refusal {
  kNone,         // it opened, or the system's error says why not
  kMissing,      // no file of that name
  kAbsolute,     // the name starts at the root
  kOutside,      // the name, or a link on its way, leads out of the book
  kDirectory,    // a folder, not a file
  kFifo,         // a named pipe
  kDevice,       // a device or a socket
  kAmbiguous,    // no exact match, and several names match it case-blind
};

struct OpenedFile {
  OpenedFile() = default;
  OpenedFile(int fd_, int error_, text::LineRules rules_ = {}) : fd(fd_), error(error_), rules(rules_) {}
  OpenedFile(int fd_, int error_, Refusal refusal_) : fd(fd_), error(error_), refusal(refusal_) {}

  int fd = -1;      // open for reading (the caller closes it), or -1
  int error = 0;    // errno-style reason when fd is -1
  Refusal refusal = Refusal::kNone;  // the book's reason when fd is -1, if it has one
  text::LineRules rules;  // which bytes of it are the file, and how its lines are read
  bool ok() const { return fd >= 0; }
};

// Why `file` did not open, as a short phrase ("is a directory",
// "leads out of the book", "Permission denied", ...).
std::string refusal_text(const OpenedFile& file);

class BookFiles {
 public:
  virtual ~BookFiles() = default;
  virtual OpenedFile open(std::string_view name) const = 0;
  // Where the book is, for messages (a directory's path); empty when the
  // book has no place worth naming.
  virtual std::string location() const { return {}; }
};

// How long a DOS file name may be.
inline constexpr std::size_t kDosNameLength = 12;

// Opens a chapter by the name its book.cfg line gives: the file of that
// whole name, or, when a name longer than a DOS name opens nothing, the file
// of its first 12 characters, as on DOS. When neither opens, the whole
// name's failure.
OpenedFile open_chapter_file(const BookFiles& book, std::string_view name);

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

  bool ok() const { return dir_fd_.ok(); }
  // The errno-style reason the directory did not open, or 0.
  int error() const { return dir_error_; }
  OpenedFile open(std::string_view name) const override;
  std::string location() const override { return path_; }

 private:
  std::string path_;   // the directory as it was named
  base::UniqueFd dir_fd_;    // the directory, open for the whole life of the book
  int dir_error_ = 0;  // why dir_fd_ is -1, or 0
  bool wrap_chapters_ = false;  // chapters read with long lines wrapped
};

}  // namespace books
