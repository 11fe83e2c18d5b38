#include "book/text_export.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "book/book_config.h"
#include "book/book_config_file.h"
#include "base/unique_fd.h"
#include "text/encoding.h"
#include "text/line_scan.h"
#include "text/ruled_bytes.h"
#include "text/safe_text.h"

namespace books {
namespace {

constexpr std::size_t kReadBytes = 256 << 10;  // what one read takes of a file

// Calls `each(line)` for every line of the opened file, in UTF-8: the
// bytes its rules make the file (its ranges; to a Ctrl-Z), split at CR LF,
// LF or CR, until `each` returns false. False when `each` did (`error` is
// left as it is), or with errno's reason in `error` when a read fails.
template <typename EachLine>
bool for_each_line(const OpenedFile& file, EachLine each, std::string& error) {
  std::string line;         // the line being gathered, as the file has it
  bool after_cr = false;    // the byte before was a CR: an LF now ends nothing more
  std::vector<char> block(kReadBytes);
  for (std::uint64_t at = 0;;) {
    const std::size_t want = kReadBytes;
    const ssize_t got = text::read_ruled(file.fd, file.rules, block.data(), want, at);
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char c = block[static_cast<std::size_t>(i)];
      if (c == text::kEndOfFile) return line.empty() || each(text::utf8_of_line(line, file.rules));
      if (c == text::kLineFeed && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == text::kCarriageReturn;
      if (c == text::kLineFeed || c == text::kCarriageReturn) {
        if (!each(text::utf8_of_line(line, file.rules))) return false;
        line.clear();
      } else {
        line += c;
      }
    }
    if (static_cast<std::size_t>(got) < want) break;
    at += static_cast<std::uint64_t>(got);
  }
  return line.empty() || each(text::utf8_of_line(line, file.rules));
}

// The file `name` of the book, or false with `error` saying why not.
bool open_in(const BookFiles& book, std::string_view name, OpenedFile& file, std::string& error) {
  file = name == config::kConfigName ? book.open(name) : open_chapter_file(book, name);
  if (file.ok()) return true;
  error = std::string(name) + ": " + refusal_text(file);
  return false;
}

// The chapters a book directory's book.cfg gives, as the menu pairs them:
// each title (in UTF-8) with the file name of its turn. False, with
// `error` set, when book.cfg cannot be read.
bool config_chapters(const BookFiles& book, std::vector<std::pair<std::string, std::string>>& chapters,
                     std::string& error) {
  OpenedFile opened;
  if (!open_in(book, config::kConfigName, opened, error)) return false;
  text::TextFile file;
  file.attach(opened.fd, opened.rules);
  const BookConfig config = read_book_config(file);
  if (config.read_error != 0) {
    error = std::string(config::kConfigName) + ": " + std::strerror(config.read_error);
    return false;
  }
  for (const ConfigChapter& chapter : config.chapters)
    chapters.emplace_back(text::utf8_of_line(chapter.title.bytes, opened.rules), chapter.name.name());
  return true;
}

// Writes the chapter open in `chapter` (and closes it): its title on a
// line of its own, then its lines. False when a read fails, with errno's
// reason in `error`, or when a write to `out` fails: the stream is looked
// at after every line, and nothing more is read once it has gone bad.
bool write_chapter(std::string_view title, const OpenedFile& chapter, std::ostream& out, std::string& error) {
  const base::UniqueFd chapter_owner(chapter.fd);
  // A book's text may hold what a terminal acts on; it is shown escaped,
  // so `reader --text BOOK` on a terminal is as safe as in a pipe.
  if (!(out << text::safe_to_print(title, text::Tab::kKept) << '\n')) return false;
  const auto write_line = [&](const std::string& line) {
    return static_cast<bool>(out << text::safe_to_print(line, text::Tab::kKept) << '\n');
  };
  return for_each_line(chapter, write_line, error);
}

// True when everything written reached `out`; else false, with `error` set.
bool flushed(std::ostream& out, std::string& error) {
  out.flush();
  if (out) return true;
  error = std::string(kNotWritten);
  return false;
}

}  // namespace

bool write_book_text(const BookFiles& book, std::ostream& out, std::string& error) {
  std::vector<std::pair<std::string, std::string>> chapters;  // title, file name
  if (!config_chapters(book, chapters, error)) return false;
  for (const auto& [title, name] : chapters) {
    if (name.empty()) continue;
    OpenedFile chapter;
    if (!open_in(book, name, chapter, error)) return false;
    if (!write_chapter(title, chapter, out, error)) {
      error = out ? name + ": " + error : std::string(kNotWritten);
      return false;
    }
  }
  return flushed(out, error);
}

bool write_book_text(const FileBook& book, std::ostream& out, std::string& error) {
  for (std::size_t c = 0; c < book.chapter_count(); ++c) {
    const OpenedFile chapter = book.open_chapter(c);
    if (!chapter.ok()) {
      error = book.chapter_title(c) + ": " + refusal_text(chapter);
      return false;
    }
    if (!write_chapter(book.chapter_title(c), chapter, out, error)) {
      error = out ? book.chapter_title(c) + ": " + error : std::string(kNotWritten);
      return false;
    }
  }
  return flushed(out, error);
}

}  // namespace books
