#pragma once
// Remembers where the reader was in each book, between runs, in one small
// file ("places") in a folder of the user's own. The file is read whole on
// each recall and replaced whole on each remember: a temporary file of mode
// 0600 is written beside it, flushed to disk and renamed over it, so a
// reader that stops halfway leaves either the old file or a new one, never a
// mixture. Each remember holds an advisory lock (flock on "places.lock"
// beside the file) from the read of the file as it is now to the rename of
// the new one, and changes only its own book's line, so any number of
// readers writing at once keep every book's latest place: none is lost or
// rolled back to an older copy. A writer that cannot get the lock within
// StoreOptions::lock_wait writes nothing (Problem::kBusy) and the caller
// tries again at its next write. Under the lock a remember also removes
// temporary files left by a writer that was killed halfway, once they are
// older than kStaleTemporaryAge.
//
// Nothing here throws or stops the reader: a file that cannot be trusted (a
// symbolic link, a FIFO or anything else but a regular file, one owned by
// another user, one over kMaxPlacesFileBytes, one whose text is damaged) is
// never followed or read as places; it counts as no places at all and is
// replaced by a fresh file on the next remember. What went wrong comes back
// as a Status with a short text the reader can show on its status line.
// The folder may be reached through symbolic links (home folders often
// are); the places file itself never is.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "places/fingerprint.h"
#include "places/places_file.h"

namespace places {

// The places file's name in its folder.
inline constexpr const char* kPlacesFileName = "places";
// The lock file's name beside it: held by flock around each remember.
inline constexpr const char* kPlacesLockName = "places.lock";
// The start of a temporary file's name; a number follows.
inline constexpr const char* kTemporaryPrefix = "places.new-";
// How old a temporary file must be before a writer takes it for one left by
// a killed writer and removes it: no live writer takes near this long
// between creating its file and renaming it.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Why a place could not be recalled or remembered.
enum class Problem {
  kNone,        // all went well
  kDamaged,     // the file's text is not a places file: ignored
  kTooLarge,    // the file is over kMaxPlacesFileBytes: ignored
  kNotRegular,  // a symbolic link, FIFO, folder or device, never opened as a file: ignored
  kNotOwned,    // the file belongs to another user: ignored
  kUnreadable,  // the folder or the file could not be opened or read (`error` says why)
  kUnwritable,  // the folder or the file could not be made or written (`error` says why)
  kBusy,        // another writer held the lock beyond lock_wait: nothing written, try again
  kBadFolder,   // the state folder cannot be a folder here, e.g. a file is in its way (`error` says why)
  kForeignFolder,  // the folder to make things in belongs to another user: nothing made
};

struct Status {
  Problem problem = Problem::kNone;  // what went wrong, if anything
  int error = 0;                     // the errno behind kUnreadable and kUnwritable, else 0
  bool ok() const { return problem == Problem::kNone; }
  // A short phrase for the status line ("places file damaged, not used",
  // "places not saved: Read-only file system"); empty when ok().
  std::string text() const;
};

// What recall() found.
struct Recalled {
  std::optional<Place> place;  // where the reader was in the book, when the file knows it
  Status status;               // why the file could not be used; ok when it could, or was absent
};

// How a store goes about its writes.
struct StoreOptions {
  // How long remember() waits for another writer's lock before it gives up
  // with kBusy. A write takes a few milliseconds; a reader must not stall.
  std::chrono::milliseconds lock_wait{200};
  // The folder the store's folder lies in (HOME or XDG_STATE_HOME), when the
  // caller knows one: it must be the user's own, or nothing is made in it.
  std::filesystem::path base;
  // Called with the lock held, after the new file is written and before it
  // is flushed: lets a test make one writer slow where a slow disk would.
  std::function<void()> before_sync;
};

// The places kept in one folder. The object holds only the folder's path:
// any number of stores, in one process or several, may use one folder at
// once. A store is not itself shared between threads.
class PlaceStore {
 public:
  // The folder need not exist yet; remember() makes it, and any missing
  // folder above it, with mode 0700, but only in folders that are the
  // user's own (so that a root reader run with a user's HOME makes nothing
  // there that the user could not remove).
  explicit PlaceStore(std::filesystem::path folder, StoreOptions options = {});

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / kPlacesFileName; }

  // Where the reader was in `book`. No place and an ok status when the book,
  // the file or the folder is not there yet; no place and the problem when
  // the file cannot be used.
  Recalled recall(const Fingerprint& book) const;

  // Keeps `place` as `book`'s, as the most recently used book, forgetting
  // the least recently used beyond kMaxBooks, and writes the file anew. An
  // untrusted old file is replaced by one holding only this place (recall()
  // reports that file's problem; here it is no failure). Fails, leaving the
  // old file and no temporary file behind, with kUnwritable when the folder
  // or the file cannot be made or written, and with kUnreadable when an
  // existing file cannot be read (its places are not thrown away unseen),
  // with kBusy when another writer held the lock too long, with kBadFolder
  // when something that is no folder stands where a folder must be, and
  // with kForeignFolder when the folder it would make something in is
  // another user's.
  Status remember(const Fingerprint& book, const Place& place);
  // The same, waiting up to `lock_wait` for another writer's lock instead
  // of StoreOptions::lock_wait: for a last write, which has no next one to
  // try again at.
  Status remember(const Fingerprint& book, const Place& place, std::chrono::milliseconds lock_wait);

 private:
  std::filesystem::path folder_;  // where the places file is kept
  StoreOptions options_;          // how writes are made
};

}  // namespace places
