// The place part's chapters: their sizes, line counts and top lines in a
// book made from a file, and the store that keeps the place between runs
// (book_places.h).

#include "reader/book_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "places/state_folder.h"
#include "text/ruled_bytes.h"

namespace reader {

std::optional<BookPlaceStore> place_store_for(const std::string& path, bool remembering,
                                              const char* xdg_state_home, const char* home) {
  if (!remembering) return std::nullopt;
  const std::optional<std::filesystem::path> folder = places::places_folder(xdg_state_home, home);
  const std::optional<places::PlacesBase> base = places::places_base(xdg_state_home, home);
  if (!folder || !base) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::optional<places::Fingerprint> book = places::fingerprint(fd);
  close(fd);
  if (!book) return std::nullopt;
  places::StoreOptions options;
  options.base = base->folder;
  return BookPlaceStore{places::PlaceStore(*folder, std::move(options)), *book, base->variable};
}

BookPlaces::BookPlaces(const books::FileBook* book)
    : book_(book), chapters_(book ? book->chapter_count() : 0) {}

std::uint64_t BookPlaces::bytes_of(std::size_t number) {
  Chapter& chapter = chapters_[number];
  if (chapter.bytes) return *chapter.bytes;
  // The bytes the chapter is read from: its byte range of the file, as far
  // as the file goes.
  const books::OpenedFile file = book_->open_chapter(number);
  chapter.bytes = 0;
  struct stat about {};
  if (file.ok() && fstat(file.fd, &about) == 0 && about.st_size > 0)
    chapter.bytes = text::ruled_size(file.rules, static_cast<std::uint64_t>(about.st_size));
  if (file.ok()) close(file.fd);
  return *chapter.bytes;
}

std::uint64_t BookPlaces::bytes_before(std::size_t number) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < number && i < chapters_.size(); ++i) bytes += bytes_of(i);
  return bytes;
}

void BookPlaces::use_store(BookPlaceStore store) { store_.emplace(std::move(store)); }

std::optional<std::size_t> BookPlaces::recall() {
  if (!store_ || !active()) return std::nullopt;
  const places::Recalled recalled = store_->store.recall(store_->book);
  note(recalled.status);
  if (!recalled.place || recalled.place->chapter >= chapters_.size()) return std::nullopt;
  const auto number = static_cast<std::size_t>(recalled.place->chapter);
  // A line number too large for the reader's count is no place of this book.
  if (recalled.place->top_line > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  chapters_[number].top_line = std::max<std::int64_t>(1, static_cast<std::int64_t>(recalled.place->top_line));
  // Counts as already written, so keeping the same chapter and line again writes nothing.
  written_ = recalled.place;
  latest_ = number;
  return number;
}

void BookPlaces::keep(std::size_t number, std::int64_t top_line) {
  chapters_[number].top_line = std::max<std::int64_t>(1, top_line);
  latest_ = number;
  if (!store_) return;
  const places::Place place{number, static_cast<std::uint64_t>(chapters_[number].top_line)};
  if (written_ == place) return;
  const places::Status status = store_->store.remember(store_->book, place);
  // Another reader held the places file's lock too long: this place is not
  // written yet, and the next keep tries again, or keep_last at the run's
  // end.
  if (status.problem == places::Problem::kBusy) return;
  if (!status.ok()) {
    // Read on without remembering: the next write would fail the same way.
    note(status);
    store_.reset();
    return;
  }
  written_ = place;
}

std::string BookPlaces::keep_last() {
  if (!store_ || !latest_) return {};
  const places::Place place{*latest_, static_cast<std::uint64_t>(chapters_[*latest_].top_line)};
  if (written_ == place) return {};
  const places::Status status = store_->store.remember(store_->book, place, store_->last_lock_wait);
  if (status.ok()) {
    written_ = place;
    return {};
  }
  if (status.problem == places::Problem::kBusy) return "your place was not kept: another reader held the places file";
  return status.text();
}

void BookPlaces::note(const places::Status& status) {
  if (status.ok() || told_) return;
  // The store names HOME; the folder may have come from XDG_STATE_HOME.
  if (status.problem == places::Problem::kForeignFolder && store_) {
    note_ = "places not kept: " + store_->base_variable + " belongs to another user";
  } else {
    note_ = status.text();
  }
  told_ = true;
}

std::string BookPlaces::take_note() { return std::exchange(note_, {}); }

}  // namespace reader
