/*
 * Builds a book out of open descriptors and serves it by file name. Each factory groups the
 * chapters into menu entries, makes the config file from the title box and those entries, and then
 * adds one Served per entry, in order, because open() finds an entry by its index. An entry is
 * either a byte range of the file its text already lies in or a joined copy in a memory file of
 * its own. A factory that fails returns null with the reason in `error`.
 */
#include "books/memory_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "text/read_fully.h"

namespace books {
namespace {

using config::kConfigName;

// The duplicate shares its file offset with the original, so readers of the same file disturb each
// other unless they read by position. Gives -1 with errno set on failure.
int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// The `auto` parameter takes the chapter type of each factory, as all it needs is a `title`.
std::vector<std::string> titles_of(const auto& chapters) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const auto& chapter : chapters) titles.push_back(chapter.title);
  return titles;
}

}  // namespace

bool has_long_line(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The byte count is a cheap first test: columns are counted only for lines with more bytes
    // than the limit. This relies on a line never taking more columns than it has bytes.
    if (end - start > text::kWrapColumns && pc_columns(text.substr(start, end - start)) > text::kWrapColumns)
      return true;
    start = end + 1;
  }
  return false;
}

std::string chapter_text(const LaidOutFileBook& book, const ChapterRange& chapter) {
  std::string text;
  const auto append = [&](std::uint64_t begin, std::uint64_t end) {
    const std::size_t at = text.size();
    // The text grows by the whole range and is then cut back to what was read, so a short read
    // loses the end and a failed one adds nothing, with no error to the caller. `end` must not be
    // below `begin`, or the unsigned difference wraps.
    text.resize(at + (end - begin));
    const ssize_t got = text::read_fully(book.text.get(), text.data() + at, end - begin, begin);
    text.resize(at + (got > 0 ? static_cast<std::size_t>(got) : 0));
  };
  append(chapter.begin, chapter.end);
  // One line end goes before each further range whatever came before it: "abc\n" and "def" become
  // "abc\n\ndef", while "abc" and "def" end up on adjoining lines.
  for (const ByteRange& part : chapter.more) {
    text += '\n';
    append(part.begin, part.end);
  }
  return text;
}

MemoryBook::~MemoryBook() = default;

bool MemoryBook::serve_config(const std::array<std::string, kTitleBoxLines>& box,
                              const std::vector<MenuEntry>& entries, std::string& error) {
  config_file_.fd.reset(memory_file(kConfigName, {config_text(box, entries)}));
  if (!config_file_.fd.ok()) error = std::string("cannot make the book in memory: ") + std::strerror(errno);
  return config_file_.fd.ok();
}

// The pieces are views, so the chapters' storage has to stay unchanged until memory_file has
// returned.
bool MemoryBook::serve_joined(std::size_t entry, const std::vector<std::string_view>& chapters, std::string& error) {
  // Chapters grouped in one entry follow one another, a blank line apart;
  // they go into the file as they stand, not copied into one text first.
  std::vector<std::string_view> pieces;
  bool wide = false;
  std::string tail;  // the last two bytes of the text so far
  const auto add = [&](std::string_view piece) {
    pieces.push_back(piece);
    // The old tail is kept in front because a piece can be a single byte: after "a\n", adding "\n"
    // has to give "\n\n", not "\n".
    tail = (tail + std::string(piece.substr(piece.size() - std::min<std::size_t>(piece.size(), 2))));
    tail.erase(0, tail.size() - std::min<std::size_t>(tail.size(), 2));
  };
  for (const std::string_view chapter : chapters) {
    // A chapter ending in "end." gets two line ends after it, "end.\n" gets one and "end.\n\n"
    // none. Nothing is added before the first text, and an empty chapter leaves the tail as it
    // was, so blank lines do not pile up around it.
    if (!tail.empty() && !tail.ends_with("\n\n")) add(tail.ends_with('\n') ? "\n" : "\n\n");
    add(chapter);
    // A line never runs from one piece into the next: a chapter starts
    // the text, or after a line end.
    wide = wide || has_long_line(chapter);
  }
  Served served;
  served.fd.reset(memory_file(entry_file_name(entry), pieces));
  if (!served.fd.ok()) {
    error = std::string("cannot make the book in memory: ") + std::strerror(errno);
    return false;
  }
  served.rules.wrap = wide;
  entries_.push_back(std::move(served));
  return true;
}

std::unique_ptr<MemoryBook> MemoryBook::from_laid_out(const LaidOutBook& book, std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  const std::vector<MenuEntry> entries = menu_entries(titles_of(book.chapters));
  if (!made->serve_config(title_box(book.title, book.author), entries, error)) return nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::string_view> chapters;
    // `last` is inclusive. The views point into `book`, which is needed only until serve_joined
    // returns.
    for (std::size_t c = entries[i].first; c <= entries[i].last; ++c) chapters.push_back(book.chapters[c].text);
    if (!made->serve_joined(i, chapters, error)) return nullptr;
  }
  return made;
}

std::unique_ptr<MemoryBook> MemoryBook::from_laid_out_file(const LaidOutFileBook& book, std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  const std::vector<MenuEntry> entries = menu_entries(titles_of(book.chapters));
  if (!made->serve_config(title_box(book.title, book.author), entries, error)) return nullptr;
  const auto read = [&](std::uint64_t at, std::uint64_t end) {
    std::string bytes(end - at, '\0');
    const ssize_t got = text::read_fully(book.text.get(), bytes.data(), bytes.size(), at);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<ChapterRange>& chapters = book.chapters;
    const std::size_t first = entries[i].first, last = entries[i].last;
    // In place when every chapter has text and the line ends between each
    // and the next are just those joining them would add (see
    // serve_joined): none after a blank line, one after a line end, two
    // after a chapter that ends without one.
    bool in_place = true;
    bool wide = false;
    std::string tail;  // the last two bytes of the entry's text so far
    for (std::size_t c = first; c <= last && in_place; ++c) {
      // A chapter with more ranges needs line ends between them that chapter_text puts in, so it
      // cannot be served as one stretch of the file.
      in_place = chapters[c].begin < chapters[c].end && chapters[c].more.empty();
      wide = wide || chapters[c].wide;
      if (!in_place) break;
      if (c > first) {
        const std::uint64_t gap = tail.ends_with("\n\n") ? 0 : tail.ends_with('\n') ? 1 : 2;
        // If the previous chapter ends at byte 500 with a single line end, this one has to begin
        // at 501. A chapter lying earlier in the file makes the unsigned difference huge, so it
        // fails the test too. Only the length of the gap is compared: the bytes in it are taken to
        // be line ends.
        in_place = chapters[c].begin - chapters[c - 1].end == gap;
        tail += std::string(gap, '\n');
      }
      // Only the chapter's last two bytes are read, or its one byte if it has no more, so the
      // check does not load the text.
      tail += read(chapters[c].end - std::min<std::uint64_t>(2, chapters[c].end - chapters[c].begin), chapters[c].end);
      tail.erase(0, tail.size() - std::min<std::size_t>(tail.size(), 2));
    }
    if (in_place) {
      Served served;
      served.fd.reset(duplicate(book.text.get()));
      if (!served.fd.ok()) {
        error = std::string("cannot open the book's text again: ") + std::strerror(errno);
        return nullptr;
      }
      // One range runs from the first chapter's start to the last one's end and so takes in the
      // line ends between them.
      served.rules.begin = chapters[first].begin;
      served.rules.end = chapters[last].end;
      served.rules.wrap = wide;
      made->entries_.push_back(std::move(served));
      continue;
    }
    std::vector<std::string> texts;
    // `texts` owns the strings that the views passed to serve_joined point into. `wide` is not
    // handed on, as the loop may have stopped before the last chapter; serve_joined measures the
    // lines itself.
    for (std::size_t c = first; c <= last; ++c) texts.push_back(chapter_text(book, chapters[c]));
    if (!made->serve_joined(i, std::vector<std::string_view>(texts.begin(), texts.end()), error)) return nullptr;
  }
  return made;
}

std::unique_ptr<MemoryBook> MemoryBook::from_text_file(UniqueFd fd, const TextBookLayout& layout,
                                                       std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  const std::vector<MenuEntry> entries = menu_entries(titles_of(layout.chapters));
  if (!made->serve_config(title_box(layout.title, layout.author), entries, error)) return nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Served served;
    // Every entry holds a duplicate of its own, so none depends on `fd`, which goes out of scope
    // when this returns.
    served.fd.reset(duplicate(fd.get()));
    // The layout's rules are copied first and the range set after; the other way round, the copy
    // would overwrite the entry's range.
    served.rules = layout.rules;
    served.rules.begin = layout.chapters[entries[i].first].begin;
    served.rules.end = layout.chapters[entries[i].last].end;
    if (!served.fd.ok()) {
      error = std::string("cannot open the file again: ") + std::strerror(errno);
      return nullptr;
    }
    made->entries_.push_back(std::move(served));
  }
  return made;
}

OpenedFile MemoryBook::open(std::string_view name) const {
  const Served* served = nullptr;
  if (name == kConfigName) served = &config_file_;
  for (std::size_t i = 0; !served && i < entries_.size(); ++i) {
    if (name == entry_file_name(i)) served = &entries_[i];
  }
  // An unknown name gives ENOENT, the error a missing file in a directory would give.
  if (!served) return {-1, ENOENT, {}};
  // The caller gets a duplicate, so closing it leaves the book's own descriptor open for the next
  // call.
  const int fd = duplicate(served->fd.get());
  if (fd < 0) return {-1, errno, {}};
  return {fd, 0, served->rules};
}

}  // namespace books
