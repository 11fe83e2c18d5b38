#include "openbook/memory_book.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/read_fully.h"

namespace books {
namespace {

using config::kConfigName;

int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

std::vector<std::string> titles_of(const auto& chapters) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const auto& chapter : chapters) titles.push_back(chapter.title);
  return titles;
}

}  // namespace

MemoryBook::~MemoryBook() = default;

bool MemoryBook::serve_config(const std::array<std::string, kTitleBoxLines>& box, std::string& error) {
  config_fd_.reset(base::memory_file(kConfigName, {config_text(box, outline_)}));
  if (!config_fd_.ok()) error = std::string("cannot make the book in memory: ") + std::strerror(errno);
  return config_fd_.ok();
}

std::unique_ptr<MemoryBook> MemoryBook::from_laid_out(const LaidOutBook& book, std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  made->outline_ = outline_from(book.title, book.structure, titles_of(book.chapters));
  if (!made->serve_config(title_box(book.title, book.author), error)) return nullptr;
  // The chapters go into one file as they stand, not copied into one text
  // first; each is its own byte range of it.
  std::vector<std::string_view> pieces;
  std::uint64_t offset = 0;
  for (const LaidOutChapter& chapter : book.chapters) {
    pieces.push_back(chapter.text);
    text::LineRules rules;
    rules.begin = offset;
    rules.end = offset + chapter.text.size();
    rules.wrap = has_long_line(chapter.text);
    made->chapters_.push_back(rules);
    offset = rules.end;
  }
  made->text_fd_.reset(base::memory_file("chapters", pieces));
  if (!made->text_fd_.ok()) {
    error = std::string("cannot make the book in memory: ") + std::strerror(errno);
    return nullptr;
  }
  return made;
}

std::unique_ptr<MemoryBook> MemoryBook::from_laid_out_file(const LaidOutFileBook& book, std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  made->outline_ = outline_from(book.title, book.structure, titles_of(book.chapters));
  if (!made->serve_config(title_box(book.title, book.author), error)) return nullptr;
  // A chapter in parts (a document left out between them) is read back,
  // joined, into a file of such chapters; every other one is served in place.
  std::vector<std::string> joined;
  std::uint64_t joined_size = 0;
  for (const ChapterRange& chapter : book.chapters) {
    text::LineRules rules;
    rules.wrap = chapter.wide;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    if (!chapter.more.empty()) {
      joined.push_back(chapter_text(book, chapter));
      rules.begin = joined_size;
      rules.end = joined_size += joined.back().size();
    }
    made->chapters_.push_back(rules);
    made->joined_.push_back(!chapter.more.empty());
  }
  made->text_fd_.reset(duplicate(book.text.get()));
  if (!made->text_fd_.ok()) {
    error = std::string("cannot open the book's text again: ") + std::strerror(errno);
    return nullptr;
  }
  if (!joined.empty()) {
    made->joined_fd_.reset(base::memory_file("joined-chapters", std::vector<std::string_view>(joined.begin(), joined.end())));
    if (!made->joined_fd_.ok()) {
      error = std::string("cannot make the book in memory: ") + std::strerror(errno);
      return nullptr;
    }
  }
  return made;
}

std::vector<OutlineItem> text_outline_items(const std::vector<TextChapter>& chapters) {
  std::vector<bool> part(chapters.size());
  bool parts = false, others = false;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    part[i] = is_part_heading(chapters[i].title);
    (part[i] ? parts : others) = true;
  }
  std::vector<OutlineItem> items;
  if (!parts || !others) return items;
  items.reserve(chapters.size());
  for (std::size_t i = 0; i < chapters.size(); ++i) items.push_back({chapters[i].title, part[i] ? 0u : 1u, i});
  return items;
}

std::unique_ptr<MemoryBook> MemoryBook::from_text_file(base::UniqueFd fd, const TextBookLayout& layout,
                                                       std::string& error) {
  std::unique_ptr<MemoryBook> made(new MemoryBook);
  made->outline_ = outline_from(layout.title, text_outline_items(layout.chapters), titles_of(layout.chapters));
  if (!made->serve_config(title_box(layout.title, layout.author), error)) return nullptr;
  for (const TextChapter& chapter : layout.chapters) {
    text::LineRules rules = layout.rules;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    made->chapters_.push_back(rules);
  }
  made->text_fd_ = std::move(fd);
  return made;
}

std::vector<std::string> MemoryBook::chapter_names() const {
  std::vector<std::string> names;
  names.reserve(chapters_.size());
  for (std::size_t i = 0; i < chapters_.size(); ++i) names.push_back(entry_file_name(i));
  return names;
}

OpenedFile MemoryBook::open(std::string_view name) const {
  int fd = -1;
  text::LineRules rules;
  if (name == kConfigName) {
    fd = duplicate(config_fd_.get());
  } else {
    // Chapter files are named by their number: "chapter01", "chapter02", ...
    constexpr std::string_view kPrefix = "chapter";
    const std::string_view digits = name.substr(std::min(name.size(), kPrefix.size()));
    std::size_t number = 0;
    const bool numbered = name.starts_with(kPrefix) && !digits.empty() && digits.size() <= 9 &&
                          digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (numbered) number = std::stoul(std::string(digits));
    if (number == 0 || number > chapters_.size() || entry_file_name(number - 1) != name) return {-1, ENOENT, {}};
    rules = chapters_[number - 1];
    const bool joined = number - 1 < joined_.size() && joined_[number - 1];
    fd = duplicate(joined ? joined_fd_.get() : text_fd_.get());
  }
  if (fd < 0) return {-1, errno, {}};
  return {fd, 0, rules};
}

}  // namespace books
