// The store of places on disk: a place remembered is recalled by another
// store on the same folder; the folder and the file are made private; the
// file is replaced whole, leaving no temporary file; the oldest book goes
// beyond kMaxBooks; a places file that cannot be trusted is ignored and then
// replaced; a folder that cannot be written fails softly; stores writing
// at once, in threads or in processes, always leave a whole file and lose
// no one's place, even with one of them slowed in its flush; a writer kept
// waiting for the lock skips its write; temporary files left by a killed
// writer go once a minute old; and nothing is made in another user's folder.

#include "places/place_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/case_name.h"
#include "testkit/temp_dir.h"

namespace places {
namespace {

namespace fs = std::filesystem;

const Fingerprint kNovel{712'345, 0x1234'5678'9abc'def0ull};
const Fingerprint kManual{98'765, 0x0fed'cba9'8765'4321ull};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names a folder holds, sorted.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// What a folder holds after writes: the places file and the lock beside it,
// no temporary file.
const std::set<std::string> kKeptNames{kPlacesFileName, kPlacesLockName};

mode_t mode_of(const fs::path& path) {
  struct stat about;
  EXPECT_EQ(lstat(path.c_str(), &about), 0) << path;
  return about.st_mode & 07777;
}

// A store on a folder two levels below a fresh temporary directory, so that
// it has folders to make.
class PlaceStoreTest : public ::testing::Test {
 protected:
  fs::path folder() const { return temp_.path() / "state" / "reader"; }
  fs::path file() const { return folder() / kPlacesFileName; }
  PlaceStore store() const { return PlaceStore(folder()); }
  // The entries the places file holds now; fails the test when it does not parse.
  std::vector<PlaceEntry> entries_on_disk() const {
    const auto entries = parse_places(read_text(file()));
    EXPECT_TRUE(entries) << read_text(file()).substr(0, 300);
    return entries.value_or(std::vector<PlaceEntry>{});
  }
  testkit::TempDir temp_;
};

TEST_F(PlaceStoreTest, AnotherStoreOnTheFolderRecallsWhatOneRemembered) {
  ASSERT_TRUE(store().remember(kNovel, {12, 3456}).ok());
  ASSERT_TRUE(store().remember(kManual, {2, 0}).ok());
  const PlaceStore later = store();
  EXPECT_EQ(later.recall(kNovel).place, (Place{12, 3456}));
  EXPECT_EQ(later.recall(kManual).place, (Place{2, 0}));
  EXPECT_TRUE(later.recall(kNovel).status.ok());
  // Remembered again, the newer place replaces the older one.
  ASSERT_TRUE(store().remember(kNovel, {13, 20}).ok());
  EXPECT_EQ(later.recall(kNovel).place, (Place{13, 20}));
  EXPECT_EQ(entries_on_disk(), (std::vector<PlaceEntry>{{kNovel, {13, 20}}, {kManual, {2, 0}}}));
}

TEST_F(PlaceStoreTest, AnUnknownBookHasNoPlaceAndNoProblem) {
  // Nothing there at all: recalling writes nothing either.
  Recalled nothing = store().recall(kNovel);
  EXPECT_FALSE(nothing.place);
  EXPECT_TRUE(nothing.status.ok()) << nothing.status.text();
  EXPECT_FALSE(fs::exists(temp_.path() / "state"));
  ASSERT_TRUE(store().remember(kManual, {1, 1}).ok());
  nothing = store().recall(kNovel);
  EXPECT_FALSE(nothing.place);
  EXPECT_TRUE(nothing.status.ok()) << nothing.status.text();
  // The same hash at another size is another book.
  EXPECT_FALSE(store().recall({kManual.size + 1, kManual.hash}).place);
}

class PlaceStoreModeTest : public PlaceStoreTest, public ::testing::WithParamInterface<mode_t> {
 protected:
  void SetUp() override { old_umask_ = umask(GetParam()); }
  void TearDown() override { umask(old_umask_); }
  mode_t old_umask_ = 0;
};

// Whatever the umask, the folders made are the user's alone (0700) and so is
// the file (0600); after many writes no temporary file is left.
TEST_P(PlaceStoreModeTest, MakesPrivateFoldersAndAPrivateFileAndLeavesNothingElse) {
  PlaceStore places = store();
  for (std::uint64_t n = 0; n < 5; ++n) ASSERT_TRUE(places.remember({n, n}, {n, n}).ok());
  EXPECT_EQ(mode_of(temp_.path() / "state"), 0700u);
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(folder() / kPlacesLockName), 0600u);
  EXPECT_EQ(names_in(folder()), kKeptNames);
  EXPECT_EQ(entries_on_disk().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PlaceStoreModeTest, ::testing::Values(022, 077, 0277, 0),
                         [](const auto& test_case) {
                           std::ostringstream name;
                           name << "umask_0" << std::oct << test_case.param;
                           return name.str();
                         });

TEST_F(PlaceStoreTest, LeavesTheModeOfAFolderThatWasThere) {
  fs::create_directories(folder());
  chmod(folder().c_str(), 0755);
  ASSERT_TRUE(store().remember(kNovel, {1, 2}).ok());
  EXPECT_EQ(mode_of(folder()), 0755u);
}

TEST_F(PlaceStoreTest, AFolderReachedThroughALinkIsUsed) {
  fs::create_directories(temp_.path() / "dotfiles" / "reader");
  fs::create_directory_symlink(temp_.path() / "dotfiles", temp_.path() / "state");
  ASSERT_TRUE(store().remember(kNovel, {1, 2}).ok());
  EXPECT_EQ(store().recall(kNovel).place, (Place{1, 2}));
  EXPECT_TRUE(fs::is_regular_file(temp_.path() / "dotfiles" / "reader" / kPlacesFileName));
}

// A full file of kMaxBooks books, book n at place {n, n}, book 1 the most
// recently used.
std::vector<PlaceEntry> full_list() {
  std::vector<PlaceEntry> entries;
  for (std::uint64_t n = 1; n <= kMaxBooks; ++n) entries.push_back({{n, n}, {n, n}});
  return entries;
}

TEST_F(PlaceStoreTest, ForgetsTheLeastRecentlyUsedBookBeyondTheBound) {
  fs::create_directories(folder());
  write_text(file(), format_places(full_list()));
  const Fingerprint oldest{kMaxBooks, kMaxBooks};
  const Fingerprint next_oldest{kMaxBooks - 1, kMaxBooks - 1};
  ASSERT_EQ(store().recall(oldest).place, (Place{kMaxBooks, kMaxBooks}));
  // Used again, the oldest becomes the newest; a new book then pushes out
  // the one that has become the oldest.
  ASSERT_TRUE(store().remember(oldest, {5, 5}).ok());
  ASSERT_TRUE(store().remember(kNovel, {6, 6}).ok());
  const auto entries = entries_on_disk();
  ASSERT_EQ(entries.size(), kMaxBooks);
  EXPECT_EQ(entries[0], (PlaceEntry{kNovel, {6, 6}}));
  EXPECT_EQ(entries[1], (PlaceEntry{oldest, {5, 5}}));
  EXPECT_FALSE(store().recall(next_oldest).place);
  EXPECT_EQ(store().recall({1, 1}).place, (Place{1, 1}));
}

// A places file that must not be trusted, made in the store's folder. Each
// one would hold kNovel's place at {1, 1} if it were read.
struct BadFileCase {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& outside)> make;
  Problem problem;
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.what; }

const std::string kNovelKnown = format_places({{kNovel, {1, 1}}});

class BadPlacesFileTest : public PlaceStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadPlacesFileTest, IsIgnoredAndThenReplacedByAFreshFile) {
  fs::create_directories(folder());
  const fs::path outside = temp_.path() / "outside";
  write_text(outside, kNovelKnown);
  GetParam().make(file(), outside);
  if (HasFatalFailure() || IsSkipped()) return;

  const Recalled recalled = store().recall(kNovel);
  EXPECT_FALSE(recalled.place);
  EXPECT_EQ(recalled.status.problem, GetParam().problem) << recalled.status.text();
  EXPECT_FALSE(recalled.status.text().empty());

  const Status saved = store().remember(kManual, {4, 40});
  ASSERT_TRUE(saved.ok()) << saved.text();
  struct stat about;
  ASSERT_EQ(lstat(file().c_str(), &about), 0);
  ASSERT_TRUE(S_ISREG(about.st_mode)) << "not replaced: reading it could block";
  EXPECT_EQ(about.st_uid, geteuid());
  EXPECT_EQ(about.st_mode & 07777, 0600u);
  EXPECT_EQ(read_text(file()), format_places({{kManual, {4, 40}}}));
  EXPECT_EQ(names_in(folder()), kKeptNames);
  // What a link pointed at is never written through it.
  EXPECT_EQ(read_text(outside), kNovelKnown);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, BadPlacesFileTest,
    ::testing::Values(
        BadFileCase{"damaged: cut short",
                    [](const fs::path& file, const fs::path&) {
                      write_text(file, kNovelKnown.substr(0, kNovelKnown.size() - 3));
                    },
                    Problem::kDamaged},
        BadFileCase{"damaged: binary junk",
                    [](const fs::path& file, const fs::path&) { write_text(file, std::string("\x7f" "ELF\0\1\2", 7)); },
                    Problem::kDamaged},
        BadFileCase{"huge: over the read limit",
                    [](const fs::path& file, const fs::path&) {
                      write_text(file, kNovelKnown + std::string(kMaxPlacesFileBytes, '\n'));
                    },
                    Problem::kTooLarge},
        BadFileCase{"huge: a sparse terabyte",
                    [](const fs::path& file, const fs::path&) {
                      write_text(file, kNovelKnown);
                      ASSERT_EQ(truncate(file.c_str(), off_t{1} << 40), 0);
                    },
                    Problem::kTooLarge},
        BadFileCase{"a symbolic link to a places file",
                    [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); },
                    Problem::kNotRegular},
        BadFileCase{"a dangling symbolic link",
                    [](const fs::path& file, const fs::path& outside) {
                      fs::create_symlink(outside.string() + ".missing", file);
                    },
                    Problem::kNotRegular},
        BadFileCase{"a FIFO",
                    [](const fs::path& file, const fs::path&) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
                    Problem::kNotRegular},
        BadFileCase{"owned by another user",
                    [](const fs::path& file, const fs::path&) {
                      write_text(file, kNovelKnown);
                      // Only root can give a file away.
                      if (chown(file.c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
                        GTEST_SKIP() << "cannot chown to another user here: not root";
                      }
                    },
                    Problem::kNotOwned}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

TEST_F(PlaceStoreTest, AFolderInPlaceOfTheFileIsNeverReplaced) {
  fs::create_directories(file() / "inside");
  const Recalled recalled = store().recall(kNovel);
  EXPECT_EQ(recalled.status.problem, Problem::kNotRegular);
  const Status saved = store().remember(kNovel, {1, 2});
  EXPECT_EQ(saved.problem, Problem::kUnwritable);
  EXPECT_NE(saved.error, 0);
  // The temporary file is gone again; the folder is as it was.
  EXPECT_EQ(names_in(folder()), kKeptNames);
  EXPECT_TRUE(fs::exists(file() / "inside"));
}

TEST_F(PlaceStoreTest, AFolderThatCannotBeMadeFailsSoftly) {
  // A plain file where the folder above the store's should be: the state
  // folder is the problem, not the places file.
  write_text(temp_.path() / "state", "not a folder");
  const Status saved = store().remember(kNovel, {1, 2});
  EXPECT_EQ(saved.problem, Problem::kBadFolder);
  EXPECT_EQ(saved.error, ENOTDIR);
  EXPECT_EQ(saved.text(), "places not kept: state folder: Not a directory");
  const Recalled recalled = store().recall(kNovel);
  EXPECT_FALSE(recalled.place);
  EXPECT_EQ(recalled.status.problem, Problem::kBadFolder);
  EXPECT_EQ(recalled.status.text(), "places not kept: state folder: Not a directory");
  EXPECT_EQ(read_text(temp_.path() / "state"), "not a folder");
}

// XDG_STATE_HOME naming a plain file: the state folder is named as the
// problem, on reading and on writing, and the file is left as it was.
TEST_F(PlaceStoreTest, ABaseThatIsAFileIsNamedAsTheStateFolder) {
  const fs::path base = temp_.path() / "state";
  write_text(base, "not a folder");
  StoreOptions options;
  options.base = base;
  PlaceStore places(base / "reader", options);
  EXPECT_EQ(places.recall(kNovel).status.text(), "places not kept: state folder: Not a directory");
  const Status saved = places.remember(kNovel, {1, 2});
  EXPECT_EQ(saved.problem, Problem::kBadFolder);
  EXPECT_EQ(saved.text(), "places not kept: state folder: Not a directory");
  EXPECT_EQ(read_text(base), "not a folder");
}

// Runs `check` where permissions hold: as the tests' own user, or, when
// they run as root (whom no mode stops), in a child process that has given
// root up for the user "nobody" and been given the temporary directory.
// `check` prints what went wrong and gives false; the child's exit says so.
void with_permissions_checked(const fs::path& dir, const std::function<bool()>& check) {
  if (geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  constexpr uid_t kNobody = 65534;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  ASSERT_EQ(lchown(dir.c_str(), kNobody, kNobody), 0);
  EXPECT_EXIT(
      {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        _exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Prints `what` when it does not hold; gives whether it holds.
bool holds(bool condition, const std::string& what) {
  if (!condition) fprintf(stderr, "does not hold: %s\n", what.c_str());
  return condition;
}

TEST_F(PlaceStoreTest, AFolderWithoutWritePermissionFailsSoftlyAndKeepsTheFile) {
  fs::create_directories(folder());
  write_text(file(), kNovelKnown);
  with_permissions_checked(temp_.path(), [&] {
    chmod(folder().c_str(), 0500);
    const Recalled recalled = store().recall(kNovel);
    const Status saved = store().remember(kManual, {3, 4});
    chmod(folder().c_str(), 0700);  // so that the temporary directory can go
    return holds(recalled.place == Place{1, 1}, "the place is recalled") &&
           holds(saved.problem == Problem::kUnwritable, "saving fails: " + saved.text()) &&
           holds(saved.text() == "places not saved: Permission denied", saved.text()) &&
           holds(read_text(file()) == kNovelKnown, "the file is as it was");
  });
}

TEST_F(PlaceStoreTest, AFileThatCannotBeReadIsNotThrownAway) {
  fs::create_directories(folder());
  write_text(file(), kNovelKnown);
  chmod(file().c_str(), 0);
  with_permissions_checked(temp_.path(), [&] {
    const Recalled recalled = store().recall(kNovel);
    const Status saved = store().remember(kManual, {3, 4});
    chmod(file().c_str(), 0600);
    return holds(!recalled.place, "no place") &&
           holds(recalled.status.problem == Problem::kUnreadable, "unreadable: " + recalled.status.text()) &&
           holds(saved.problem == Problem::kUnreadable, "not saved over it: " + saved.text()) &&
           holds(read_text(file()) == kNovelKnown, "the file is as it was");
  });
}

// How two writers run at once: as threads of this process, or as two
// processes, as two readers started on the same book would.
enum class Writers { kThreads, kProcesses };

const char* writers_name(Writers how) { return how == Writers::kThreads ? "threads" : "processes"; }
void PrintTo(Writers how, std::ostream* out) { *out << writers_name(how); }

// How many places each writer remembers.
constexpr std::uint64_t kWrites = 40;

// Writer w's stores books {w, 0} ... {w, kWrites - 1}, book {w, n} at place
// {w, n}, each with a store of its own on `folder`; gives how many failed.
int write_books(const fs::path& folder, std::uint64_t w) {
  PlaceStore places(folder);
  int failed = 0;
  for (std::uint64_t n = 0; n < kWrites; ++n) failed += places.remember({w, n}, {w, n}).ok() ? 0 : 1;
  return failed;
}

// Writers 1 and 2, started at once and running until they are done.
class TwoWriters {
 public:
  TwoWriters(Writers how, const fs::path& folder) : how_(how) {
    for (std::uint64_t w = 1; w <= 2; ++w) {
      if (how_ == Writers::kThreads) {
        threads_.emplace_back([this, folder, w] {
          failed_ += write_books(folder, w);
          --running_threads_;
        });
      } else if (const pid_t child = fork(); child == 0) {
        _exit(std::min(write_books(folder, w), 100));
      } else {
        children_.push_back(child);
      }
    }
  }
  ~TwoWriters() { wait(); }

  bool running() {
    if (how_ == Writers::kThreads) return running_threads_ > 0;
    for (pid_t& child : children_) {
      int status = 0;
      if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
        failed_ += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
        child = 0;
      }
    }
    return std::any_of(children_.begin(), children_.end(), [](pid_t child) { return child > 0; });
  }
  // How many writes failed, once both writers are done.
  int wait() {
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
    while (running()) {}
    return failed_;
  }

 private:
  Writers how_;
  std::vector<std::thread> threads_;
  std::atomic<int> running_threads_{2};  // the threads still writing
  std::vector<pid_t> children_;          // the processes still writing, 0 once reaped
  std::atomic<int> failed_{0};           // the writes that failed
};

class TwoWritersTest : public PlaceStoreTest, public ::testing::WithParamInterface<Writers> {};

// Two stores remember their own books as fast as they can while a third
// keeps recalling a book both keep: every file it reads is whole and holds
// that book, and the file left at the end is one a writer wrote.
TEST_P(TwoWritersTest, NeverCorruptTheFile) {
  ASSERT_TRUE(store().remember(kNovel, {9, 9}).ok());
  TwoWriters writers(GetParam(), folder());
  const PlaceStore watcher = store();
  int reads = 0;
  int bad_reads = 0;
  while (writers.running()) {
    const Recalled recalled = watcher.recall(kNovel);
    if (!recalled.status.ok() || recalled.place != Place{9, 9}) ++bad_reads;
    ++reads;
  }
  EXPECT_EQ(writers.wait(), 0);
  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads";
  EXPECT_EQ(names_in(folder()), kKeptNames);
  const auto entries = entries_on_disk();
  ASSERT_FALSE(entries.empty());
  // The last writer's last book is first; every book of both writers is
  // there (each write merged its book into the file as the lock found it)
  // and holds the place its writer gave it.
  EXPECT_EQ(entries.front().book.hash, kWrites - 1);
  EXPECT_EQ(entries.size(), 2 * kWrites + 1);
  for (const PlaceEntry& entry : entries) {
    if (entry.book == kNovel) continue;
    EXPECT_EQ(entry.place, (Place{entry.book.size, entry.book.hash}));
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, TwoWritersTest, ::testing::Values(Writers::kThreads, Writers::kProcesses),
                         [](const auto& test_case) { return std::string(writers_name(test_case.param)); });

// ---- Many writers at once, and one slowed in its flush.

// How many readers write at once, each on a book of its own.
constexpr std::uint64_t kReaders = 20;
// How many places each of them remembers, one after another.
constexpr std::uint64_t kReaderWrites = 8;

// Reader r remembers its book {r, r} at {r, 0} ... {r, kReaderWrites - 1}
// with a store of its own. A write refused as kBusy is tried again, as the
// reader tries at its next write; gives how many writes failed otherwise.
int read_and_keep(const fs::path& folder, std::uint64_t r) {
  PlaceStore places(folder);
  int failed = 0;
  for (std::uint64_t n = 0; n < kReaderWrites; ++n) {
    Status status = places.remember({r, r}, {r, n});
    for (int tries = 0; status.problem == Problem::kBusy && tries < 1000; ++tries) {
      status = places.remember({r, r}, {r, n});
    }
    failed += status.ok() ? 0 : 1;
  }
  return failed;
}

class ManyReadersTest : public PlaceStoreTest, public ::testing::WithParamInterface<Writers> {};

TEST_P(ManyReadersTest, KeepEveryOnesLatestPlace) {
  int failed = 0;
  if (GetParam() == Writers::kThreads) {
    std::atomic<int> thread_failures{0};
    std::vector<std::thread> readers;
    for (std::uint64_t r = 1; r <= kReaders; ++r) {
      readers.emplace_back([&, r] { thread_failures += read_and_keep(folder(), r); });
    }
    for (std::thread& reader : readers) reader.join();
    failed = thread_failures;
  } else {
    std::vector<pid_t> children;
    for (std::uint64_t r = 1; r <= kReaders; ++r) {
      const pid_t child = fork();
      if (child == 0) _exit(std::min(read_and_keep(folder(), r), 100));
      ASSERT_GT(child, 0);
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      failed += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(names_in(folder()), kKeptNames);
  const auto entries = entries_on_disk();
  EXPECT_EQ(entries.size(), kReaders);
  for (std::uint64_t r = 1; r <= kReaders; ++r) {
    EXPECT_EQ(store().recall({r, r}).place, (Place{r, kReaderWrites - 1})) << "reader " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ManyReadersTest, ::testing::Values(Writers::kThreads, Writers::kProcesses),
                         [](const auto& test_case) { return std::string(writers_name(test_case.param)); });

// One reader's write stalls before its flush, as on a slow disk, while
// another reader keeps a newer place of its own book: the stalled write must
// not put back the older copy of that place it would have read before.
TEST_F(PlaceStoreTest, ASlowWriterRollsNoOtherPlaceBack) {
  ASSERT_TRUE(store().remember(kManual, {1, 1}).ok());
  std::atomic<bool> slow_writer_in_flush{false};
  std::atomic<bool> other_writer_started{false};
  StoreOptions slow;
  slow.before_sync = [&] {
    slow_writer_in_flush = true;
    while (!other_writer_started) std::this_thread::yield();
    // Time for the other writer to finish, were it let in.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  };
  std::thread slow_reader([&] { EXPECT_TRUE(PlaceStore(folder(), slow).remember(kNovel, {5, 50}).ok()); });
  while (!slow_writer_in_flush) std::this_thread::yield();
  StoreOptions patient;
  patient.lock_wait = std::chrono::seconds(30);
  PlaceStore other(folder(), patient);
  other_writer_started = true;
  const Status newer = other.remember(kManual, {2, 20});
  slow_reader.join();
  ASSERT_TRUE(newer.ok()) << newer.text();
  EXPECT_EQ(store().recall(kManual).place, (Place{2, 20}));
  EXPECT_EQ(store().recall(kNovel).place, (Place{5, 50}));
}

// A writer that finds the lock held beyond its wait writes nothing and says
// so; its next write goes through.
TEST_F(PlaceStoreTest, AWriterKeptWaitingSkipsItsWriteAndTriesAtTheNext) {
  ASSERT_TRUE(store().remember(kManual, {1, 1}).ok());
  StoreOptions hasty;
  hasty.lock_wait = std::chrono::milliseconds(20);
  PlaceStore other(folder(), hasty);
  Status while_held;
  StoreOptions holding;
  // The hook runs with the lock held: the other store meets it there.
  holding.before_sync = [&] { while_held = other.remember(kManual, {2, 20}); };
  ASSERT_TRUE(PlaceStore(folder(), holding).remember(kNovel, {5, 50}).ok());
  EXPECT_EQ(while_held.problem, Problem::kBusy);
  EXPECT_FALSE(while_held.text().empty());
  EXPECT_EQ(store().recall(kManual).place, (Place{1, 1}));
  EXPECT_EQ(names_in(folder()), kKeptNames);
  ASSERT_TRUE(other.remember(kManual, {2, 20}).ok());
  EXPECT_EQ(store().recall(kManual).place, (Place{2, 20}));
  EXPECT_EQ(store().recall(kNovel).place, (Place{5, 50}));
}

// ---- Folders that belong to another user, as a HOME does for a reader run
// as root with that user's environment.

// Another user's id, for root to give folders to.
constexpr uid_t kOtherUser = 65534;

// Every path under `dir`, with its owner.
std::set<std::pair<std::string, uid_t>> owned_paths(const fs::path& dir) {
  std::set<std::pair<std::string, uid_t>> paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat about;
    EXPECT_EQ(lstat(entry.path().c_str(), &about), 0);
    paths.insert({fs::relative(entry.path(), dir).string(), about.st_uid});
  }
  return paths;
}

struct ForeignCase {
  const char* what;
  std::vector<std::string> made;     // the folders under HOME there before, in order
  std::vector<std::string> foreign;  // those of them, and HOME itself ("."), another user owns
  bool with_base;                    // the store is told HOME is its base
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.what; }

class ForeignFolderTest : public PlaceStoreTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFolderTest, MakesNothingInIt) {
  const fs::path home = temp_.path() / "home";
  fs::create_directory(home);
  for (const std::string& made : GetParam().made) fs::create_directory(home / made);
  for (const std::string& foreign : GetParam().foreign) {
    if (chown((home / foreign).c_str(), kOtherUser, static_cast<gid_t>(-1)) != 0) {
      GTEST_SKIP() << "cannot give a folder to another user here: not root";
    }
  }
  const auto before = owned_paths(home);
  StoreOptions options;
  if (GetParam().with_base) options.base = home;
  const Status saved = PlaceStore(home / ".local" / "state" / "reader", options).remember(kNovel, {1, 2});
  EXPECT_EQ(saved.problem, Problem::kForeignFolder) << saved.text();
  EXPECT_EQ(saved.text(), "places not kept: HOME belongs to another user");
  EXPECT_EQ(owned_paths(home), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ForeignFolderTest,
    ::testing::Values(ForeignCase{"HOME another's and empty", {}, {"."}, true},
                      ForeignCase{"HOME another's and empty, no base told", {}, {"."}, false},
                      ForeignCase{"HOME another's, the state folder there and one's own",
                                  {".local", ".local/state", ".local/state/reader"}, {"."}, true},
                      ForeignCase{".local another's", {".local"}, {".local"}, true},
                      ForeignCase{"only the state folder another's",
                                  {".local", ".local/state", ".local/state/reader"}, {".local/state/reader"}, true},
                      ForeignCase{"the state folder another's",
                                  {".local", ".local/state", ".local/state/reader"},
                                  {".", ".local", ".local/state", ".local/state/reader"}, false}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

// The same folders once the user owns them all: the store makes what is
// missing, and all it makes is the user's.
TEST_F(PlaceStoreTest, InAHomeOfOnesOwnMakesFoldersOfOnesOwn) {
  const fs::path home = temp_.path() / "home";
  fs::create_directory(home);
  StoreOptions options;
  options.base = home;
  ASSERT_TRUE(PlaceStore(home / ".local" / "state" / "reader", options).remember(kNovel, {1, 2}).ok());
  for (const auto& [path, owner] : owned_paths(home)) EXPECT_EQ(owner, geteuid()) << path;
  EXPECT_EQ(owned_paths(home).size(), 5u);
}

// A HOME not there yet is made, like the folders below it, in a folder of
// the user's own; in another user's folder nothing is made.
TEST_F(PlaceStoreTest, AHomeNotThereYetIsMadeOnlyInAFolderOfOnesOwn) {
  const fs::path home = temp_.path() / "home";
  StoreOptions options;
  options.base = home;
  ASSERT_TRUE(PlaceStore(home / ".local" / "state" / "reader", options).remember(kNovel, {1, 2}).ok());
  EXPECT_TRUE(fs::is_regular_file(home / ".local" / "state" / "reader" / kPlacesFileName));

  const fs::path others = temp_.path() / "others";
  fs::create_directory(others);
  if (chown(others.c_str(), kOtherUser, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "cannot give a folder to another user here: not root";
  }
  options.base = others / "home";
  const Status saved = PlaceStore(others / "home" / ".local" / "state" / "reader", options).remember(kNovel, {1, 2});
  EXPECT_EQ(saved.problem, Problem::kForeignFolder) << saved.text();
  EXPECT_TRUE(fs::is_empty(others));
}

// ---- Temporary files a killed writer left.

// Sets a file's times `age` into the past.
void make_old(const fs::path& path, std::chrono::seconds age) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= static_cast<time_t>(age.count());
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(PlaceStoreTest, TheNextWriteRemovesTemporaryFilesOlderThanAMinute) {
  fs::create_directories(folder());
  const std::string left = std::string(kTemporaryPrefix) + "123456";
  const std::string left_link = std::string(kTemporaryPrefix) + "777";
  const std::string in_progress = std::string(kTemporaryPrefix) + "654321";
  write_text(folder() / left, "reader places 1\n12 00");
  fs::create_symlink(temp_.path() / "elsewhere", folder() / left_link);
  write_text(folder() / in_progress, "reader places 1\n");
  write_text(folder() / "notes", "the user's own");
  make_old(folder() / left, std::chrono::minutes(2));
  make_old(folder() / left_link, std::chrono::minutes(2));
  make_old(folder() / "notes", std::chrono::hours(24));
  make_old(folder() / in_progress, std::chrono::seconds(10));
  ASSERT_TRUE(store().remember(kNovel, {1, 2}).ok());
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{kPlacesFileName, kPlacesLockName, in_progress, "notes"}));
  EXPECT_EQ(store().recall(kNovel).place, (Place{1, 2}));
}

}  // namespace
}  // namespace places
