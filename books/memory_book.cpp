#include "books/memory_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace books {
namespace {

using config::kConfigName;

int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// True when some line is wider than the screen allows.
bool has_long_line(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > text::kWrapColumns && pc_columns(text.substr(start, end - start)) > text::kWrapColumns)
      return true;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> titles_of(const auto& chapters) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const auto& chapter : chapters) titles.push_back(chapter.title);
  return titles;
}

}  // namespace

int memory_file(std::string_view name, const std::vector<std::string_view>& pieces) {
  UniqueFd fd(memfd_create(std::string(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.ok()) return -1;
  for (const std::string_view content : pieces) {
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t wrote = ::write(fd.get(), content.data() + done, content.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        const int reason = wrote < 0 ? errno : ENOSPC;
        fd.reset();
        errno = reason;
        return -1;
      }
      done += static_cast<std::size_t>(wrote);
    }
  }
  fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
  return fd.release();
}

MemoryBook::~MemoryBook() = default;

bool MemoryBook::serve_config(const std::array<std::string, kTitleBoxLines>& box,
                              const std::vector<MenuEntry>& entries, std::string& error) {
  config_file_.fd.reset(memory_file(kConfigName, {config_text(box, entries)}));
  if (!config_file_.fd.ok()) error = std::string("cannot make the book in memory: ") + std::strerror(errno);
  return config_file_.fd.ok();
}

std::unique_ptr<MemoryBook> MemoryBook::from_laid_out(const LaidOutBook& book, std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  const std::vector<MenuEntry> entries = menu_entries(titles_of(book.chapters));
  if (!made->serve_config(title_box(book.title, book.author), entries, error)) return nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Chapters grouped in one entry follow one another, a blank line apart;
    // they go into the file as they stand, not copied into one text first.
    std::vector<std::string_view> pieces;
    bool wide = false;
    std::string tail;  // the last two bytes of the text so far
    const auto add = [&](std::string_view piece) {
      pieces.push_back(piece);
      tail = (tail + std::string(piece.substr(piece.size() - std::min<std::size_t>(piece.size(), 2))));
      tail.erase(0, tail.size() - std::min<std::size_t>(tail.size(), 2));
    };
    for (std::size_t c = entries[i].first; c <= entries[i].last; ++c) {
      const std::string_view chapter = book.chapters[c].text;
      if (!tail.empty() && !tail.ends_with("\n\n")) add(tail.ends_with('\n') ? "\n" : "\n\n");
      add(chapter);
      // A line never runs from one piece into the next: a chapter starts
      // the text, or after a line end.
      wide = wide || has_long_line(chapter);
    }
    Served served;
    served.fd.reset(memory_file(entry_file_name(i), pieces));
    if (!served.fd.ok()) {
      error = std::string("cannot make the book in memory: ") + std::strerror(errno);
      return nullptr;
    }
    served.rules.wrap = wide;
    made->entries_.push_back(std::move(served));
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
    served.fd.reset(duplicate(fd.get()));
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

std::vector<std::string> MemoryBook::chapter_names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) names.push_back(entry_file_name(i));
  return names;
}

OpenedFile MemoryBook::open(std::string_view name) const {
  const Served* served = nullptr;
  if (name == kConfigName) served = &config_file_;
  for (std::size_t i = 0; !served && i < entries_.size(); ++i) {
    if (name == entry_file_name(i)) served = &entries_[i];
  }
  if (!served) return {-1, ENOENT, {}};
  const int fd = duplicate(served->fd.get());
  if (fd < 0) return {-1, errno, {}};
  return {fd, 0, served->rules};
}

}  // namespace books
