#include "book/file_book.h"

#include <fcntl.h>

#include <cassert>
#include <cerrno>

namespace books {

FileBook::FileBook(std::string_view title, std::string_view author, const std::vector<OutlineItem>& items,
                   const std::vector<LaidOutText>& chapters, base::UniqueFd text)
    : title_box_(books::title_box(title, author)), text_(std::move(text)) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const LaidOutText& chapter : chapters) titles.push_back(chapter.title);
  outline_ = outline_from(title, items, titles);
  // The one chapter order is the outline's: where an EPUB's table of
  // contents lists its documents out of the spine's order, the menus follow
  // the contents, and so do the percentages, =, the search, --text and the
  // places kept, which all count chapters by these numbers.
  const std::vector<std::size_t> laid_out = number_in_reading_order(outline_);
  chapters_.reserve(laid_out.size());
  for (const std::size_t index : laid_out) {
    assert(index < chapters.size());
    chapters_.push_back({{}, chapters[index].rules});
  }
  for (const OutlineEntry* entry : chapters_of(outline_)) chapters_[entry->chapter].title = entry->title;
}

OpenedFile FileBook::open_chapter(std::size_t chapter) const {
  if (chapter >= chapters_.size()) return {-1, ENOENT, {}};
  const int fd = fcntl(text_.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return {-1, errno, {}};
  return {fd, 0, chapters_[chapter].rules};
}

}  // namespace books
