#include "book/book_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "book/book_config.h"
#include "book/book_config_file.h"
#include "book/outline.h"
#include "base/unique_fd.h"
#include "text/encoding.h"
#include "text/line_scan.h"
#include "base/read_fully.h"
#include "text/safe_text.h"

namespace books {
namespace {

constexpr std::size_t kReadBytes = 256 << 10;  // what one read takes of a file

// Calls `each(line)` for every line of the opened file, in UTF-8: the
// bytes its rules make the file (its range; to a Ctrl-Z), split at CR LF,
// LF or CR. False, with errno's reason in `error`, when a read fails.
template <typename EachLine>
bool for_each_line(const OpenedFile& file, EachLine each, std::string& error) {
  std::string line;         // the line being gathered, as the file has it
  bool after_cr = false;    // the byte before was a CR: an LF now ends nothing more
  std::vector<char> block(kReadBytes);
  for (std::uint64_t at = file.rules.begin; at < file.rules.end;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, file.rules.end - at));
    const ssize_t got = base::read_fully(file.fd, block.data(), want, at);
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char c = block[static_cast<std::size_t>(i)];
      if (c == text::kEndOfFile) {
        if (!line.empty()) each(text::utf8_of_line(line, file.rules));
        return true;
      }
      if (c == text::kLineFeed && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == text::kCarriageReturn;
      if (c == text::kLineFeed || c == text::kCarriageReturn) {
        each(text::utf8_of_line(line, file.rules));
        line.clear();
      } else {
        line += c;
      }
    }
    if (static_cast<std::size_t>(got) < want) break;
    at += static_cast<std::uint64_t>(got);
  }
  if (!line.empty()) each(text::utf8_of_line(line, file.rules));
  return true;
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

}  // namespace

bool write_book_text(const BookFiles& book, std::ostream& out, std::string& error) {
  // A book with parts lists its chapters in its outline; its book.cfg
  // would name only the first chapter of each part.
  std::vector<std::pair<std::string, std::string>> chapters;  // title, file name
  if (const Outline* outline = book.outline()) {
    for (const OutlineEntry* entry : chapters_of(*outline)) chapters.emplace_back(entry->title, entry->file);
  } else if (!config_chapters(book, chapters, error)) {
    return false;
  }
  for (const auto& [title, name] : chapters) {
    if (name.empty()) continue;
    OpenedFile chapter;
    if (!open_in(book, name, chapter, error)) return false;
    const base::UniqueFd chapter_owner(chapter.fd);
    // A book's text may hold what a terminal acts on; it is shown escaped,
    // so `reader --text BOOK` on a terminal is as safe as in a pipe.
    out << text::safe_to_print(title, text::Tab::kKept) << '\n';
    const bool whole = for_each_line(
        chapter, [&](const std::string& line) { out << text::safe_to_print(line, text::Tab::kKept) << '\n'; }, error);
    if (!whole) {
      error = name + ": " + error;
      return false;
    }
  }
  out.flush();
  if (!out) {
    error = "cannot write the text out";
    return false;
  }
  return true;
}

}  // namespace books
