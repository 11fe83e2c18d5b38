#pragma once
// Where the reader is and was in a book made from a file: the book's
// chapters by their index (their sizes, their line counts once seen), the top
// line each chapter was left at in this run, and, when a store is given, the
// place kept between runs. A store that fails is never the reader's failure:
// its problem is told once (take_note) and the run goes on, remembering no
// more when the store cannot be written.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/file_book.h"
#include "places/fingerprint.h"
#include "places/place_store.h"

namespace reader {

// A place store and the book it keeps the place of, as main finds them.
struct BookPlaceStore {
  places::PlaceStore store;      // the folder the places file is kept in
  places::Fingerprint book;      // the book's identity in that file
  // The variable that named the folder the store lies in, for the note
  // told when that folder belongs to another user.
  std::string base_variable = "HOME";
  // How long the run's last write waits for another reader's lock on the
  // places file: longer than each write in the run waits, since no later
  // write will try again.
  std::chrono::milliseconds last_lock_wait{2000};
};

// The store that keeps the place of the book file at `path` between runs:
// in the folder places::places_folder() names for these values of
// XDG_STATE_HOME and HOME (each null when unset), under the file's
// fingerprint. The store makes folders only below the folder the variable
// names, and only when that is the running user's own. None when
// `remembering` is off, no folder can be named or the file cannot be read
// for its fingerprint.
std::optional<BookPlaceStore> place_store_for(const std::string& path, bool remembering,
                                              const char* xdg_state_home, const char* home);

class BookPlaces {
 public:
  // The chapters of `book` (null for a book directory: then nothing here is used).
  explicit BookPlaces(const books::FileBook* book);

  // True for a book opened from a file: it has chapters to keep places in.
  bool active() const { return !chapters_.empty(); }
  // How many chapters the book has.
  std::size_t count() const { return chapters_.size(); }
  // The chapter's size in bytes (0 when it cannot be opened), learnt from its
  // file the first time it is asked for.
  std::uint64_t bytes_of(std::size_t number);
  // The bytes of the chapters before `number`.
  std::uint64_t bytes_before(std::size_t number);
  // The bytes of the whole book.
  std::uint64_t book_bytes() { return bytes_before(count()); }

  // The chapter's line count, once the reader has seen its end.
  std::optional<std::int64_t> lines_of(std::size_t number) const { return chapters_[number].lines; }
  void set_lines(std::size_t number, std::int64_t lines) { chapters_[number].lines = lines; }

  // Keeps places between runs in `store` from now on.
  void use_store(BookPlaceStore store);
  // Reads the book's place from the store: the chapter it names then opens
  // at its top line, and its number is returned, for the menu to highlight.
  // Nothing when there is no store, no place, or none that fits the book.
  std::optional<std::size_t> recall();

  // The chapter of the book's place: the one kept last in this run, or the
  // one recalled from the store; none before either.
  std::optional<std::size_t> latest() const { return latest_; }

  // The top line (1-based) chapter `number` was left at in this run, or 1.
  std::int64_t top_line_of(std::size_t number) const { return chapters_[number].top_line; }
  // Keeps `top_line` as chapter `number`'s place, and as the book's place in
  // the store when that differs from the place last written there.
  void keep(std::size_t number, std::int64_t top_line);

  // At the end of the run: writes the book's latest place when the store
  // does not hold it yet (a write in the run found the lock held), waiting
  // the store's last_lock_wait for the lock. Gives a line to tell on
  // standard error when that place could not be written, else nothing.
  std::string keep_last();

  // A problem of the store not yet told, once: gives it and forgets it;
  // empty when there is none.
  std::string take_note();

 private:
  struct Chapter {
    std::optional<std::uint64_t> bytes;  // its size, once learnt
    std::optional<std::int64_t> lines;   // its line count, once its end was seen
    std::int64_t top_line = 1;           // where it was left in this run
  };
  // Notes a store problem to tell, unless one was told already.
  void note(const places::Status& status);

  const books::FileBook* book_;          // opens the chapters for their sizes
  std::vector<Chapter> chapters_;        // in the book's order, by index
  std::optional<BookPlaceStore> store_;  // where places are kept between runs; none when off or failed
  std::optional<places::Place> written_;  // the place last written to the store
  std::optional<std::size_t> latest_;    // the chapter of the book's place, once there is one
  std::string note_;                     // a store problem still to tell
  bool told_ = false;                    // a store problem was noted: no other is told
};

}  // namespace reader
