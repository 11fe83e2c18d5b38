// Where the reader is in a book made from a file: the percentage that ends
// the status line, the = and Ctrl-G line, each chapter opened again at the
// page it was left at, and the place kept between runs in a places file
// (a second reader, a renamed copy, a damaged file, a folder that cannot be
// written); a book directory's screens show none of it.

#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_fit.h"
#include "places/places_file.h"
#include "reader/book_places.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

namespace keys = console::keys;
using console::PcKey;
using testing::key;
using testing::kStatusHints;
using testing::status_with_place;
using testing::trimmed;
using testkit::TempDir;

// A note of the store on the status line, with the percentage after it.
std::string note_with(const std::string& note, const std::string& percent) {
  std::string line = " " + note;
  line.resize(75, ' ');
  return line + std::string(4 - percent.size(), ' ') + percent + " ";
}

// One chapter (a text without headings) of 1,000 lines: lines 1-500 take 50
// bytes each, lines 501-1000 ten, so that the share of the bytes above a
// line differs from the share of the lines.
std::string uneven_chapter() {
  std::string text;
  for (int n = 1; n <= 1000; ++n) {
    std::string line = "line " + std::to_string(n);
    line.resize(n <= 500 ? 49 : 9, '.');
    text += line + "\n";
  }
  return text;
}

// Three chapters of the same size, 105 lines each: the heading, a blank
// line, "Chapter C, line NNN." for NNN = 001..100, a blank line, a last
// line and a blank line.
std::string three_chapters() {
  std::string text;
  for (int c = 1; c <= 3; ++c) {
    text += "CHAPTER " + std::to_string(c) + ".\n\n";
    for (int n = 1; n <= 100; ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "Chapter %d, line %03d.\n", c, n);
      text += line;
    }
    text += "\nThe end of chapter " + std::to_string(c) + ".\n\n";
  }
  return text;
}

// The text line `n` (1-based) of chapter `c` of three_chapters() holds.
std::string chapter_line(int c, int n) {
  if (n == 1) return "CHAPTER " + std::to_string(c) + ".";
  char line[32];
  std::snprintf(line, sizeof line, "Chapter %d, line %03d.", c, n - 2);
  return line;
}

// The text of the menu entry shown highlighted (the cells in highlight
// colours), without its padding.
std::string highlighted_entry(const console::ScreenModel& s) {
  std::string entry;
  for (int row = 1; row <= s.rows(); ++row) {
    for (int column = 1; column <= s.columns(); ++column) {
      if (s.cell(column, row).attr == 0x71) entry += static_cast<char>(s.cell(column, row).ch);
    }
  }
  entry.erase(0, entry.find_first_not_of(' '));
  return trimmed(entry);
}

std::vector<PcKey> repeated(PcKey k, int times) { return std::vector<PcKey>(static_cast<std::size_t>(times), k); }

std::vector<PcKey> joined(std::initializer_list<std::vector<PcKey>> runs) {
  std::vector<PcKey> all;
  for (const auto& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

class PlaceTest : public testing::ReaderFixture {
 protected:
  void press_all(const std::vector<PcKey>& keys) {
    for (PcKey k : keys) press(k);
  }
};

// ---- The percentage at the end of the status line.

struct PercentCase {
  const char* what;
  std::vector<PcKey> keys;  // pressed in the chapter
  std::string percent;
};

const PercentCase kPercentCases[] = {
    {"at the start", {}, "0%"},
    // Top line 231: 230 lines of 50 bytes above it, of 30,000 bytes.
    {"ten pages in before the end was seen, by bytes", repeated(keys::PgDn, 10), "38%"},
    {"at the end", {keys::End}, "100%"},
    // The same top line once the chapter's 1,000 lines are counted.
    {"ten pages in after the end was seen, by lines", joined({{keys::End, keys::Home}, repeated(keys::PgDn, 10)}),
     "23%"},
    // Top line 976: 975 of 1,000 lines above it, and the end just off the page.
    {"a line short of the end", {keys::End, keys::Up}, "97%"},
    {"back to the start", {keys::End, keys::Home}, "0%"},
};

class PercentOnTheStatusLine : public PlaceTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(PercentOnTheStatusLine, Case) {
  const PercentCase& c = GetParam();
  use_file_book("uneven.txt", uneven_chapter());
  press(keys::Enter);
  press_all(c.keys);
  run();
  EXPECT_EQ(row(25), status_with_place(c.percent)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, PercentOnTheStatusLine, ::testing::ValuesIn(kPercentCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST_F(PlaceTest, OnAWideTerminalThePercentageEndsTheCentredStatusText) {
  use_terminal({200, 60});
  use_file_book("uneven.txt", uneven_chapter());
  press({keys::Enter, keys::End});
  run();
  ASSERT_EQ(screen().rows(), 60);
  EXPECT_EQ(row(60), status_with_place("100%"));
  const console::ScreenModel shown = console::screen_on_terminal(screen(), {200, 60});
  EXPECT_EQ(shown.row_text(60), std::string(60, ' ') + status_with_place("100%") + std::string(60, ' '));
  EXPECT_EQ(shown.cell(200, 60).attr, shown.cell(140, 60).attr) << "in the status colours to the edge";
}

TEST_F(PlaceTest, AChapterThatFitsOnePageIsAllSeen) {
  use_file_book("short.txt", "A short text.\nOf three lines.\nThe end.\n");
  press(keys::Enter);
  run();
  EXPECT_EQ(row(25), status_with_place("100%"));
}

TEST_F(PlaceTest, AutoscrollMovesThePercentageWithThePage) {
  use_file_book("uneven.txt", uneven_chapter());
  press(keys::Enter);
  press(key('9'));
  // Fast autoscroll moves a line per 20 ms: by 11 s the page stands far in,
  // the end still unseen.
  press_at(keys::Down, 11000);
  record_key_waits();
  run();
  ASSERT_FALSE(key_waits().empty());
  const std::string status = key_waits().back().row_text(25);
  EXPECT_EQ(status.substr(0, 75), kStatusHints.substr(0, 75));
  EXPECT_NE(status.substr(75), " 0% ") << status;
  EXPECT_NE(status.substr(75), "100% ") << status;
}

// ---- = and Ctrl-G.

struct WhereKeyCase {
  const char* what;
  PcKey where;
};

class WhereKeys : public PlaceTest, public ::testing::WithParamInterface<WhereKeyCase> {};

TEST_P(WhereKeys, ShowTheChapterAndThePlacesUntilTheNextKey) {
  use_file_book("three.txt", three_chapters());
  record_key_waits();
  press({keys::Down, keys::Enter, GetParam().where, keys::End, GetParam().where, keys::Down});
  run();
  const auto& waits = key_waits();
  ASSERT_EQ(waits.size(), 6u);
  EXPECT_EQ(waits[2].row_text(25), status_with_place("0%")) << "the first page";
  EXPECT_EQ(trimmed(waits[3].row_text(25)), " CHAPTER 2.  chapter 2 of 3 at 0%, the book at 33%");
  EXPECT_EQ(waits[3].row_text(1).substr(0, 10), "CHAPTER 2.") << "the page stays";
  EXPECT_EQ(waits[4].row_text(25), status_with_place("100%")) << "End cleared it";
  EXPECT_EQ(trimmed(waits[5].row_text(25)), " CHAPTER 2.  chapter 2 of 3 at 100%, the book at 66%");
  EXPECT_EQ(row(25), status_with_place("100%")) << "Down cleared it";
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, WhereKeys,
                         ::testing::Values(WhereKeyCase{"equals", key('=')}, WhereKeyCase{"Ctrl G", keys::ctrl('G')}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST_F(PlaceTest, TheFThreeKeyIsNotTakenForEquals) {
  // F3's scan code is the code of '='; it only changes the page colour.
  use_file_book("three.txt", three_chapters());
  press({keys::Enter, keys::F3});
  run();
  EXPECT_EQ(row(25), status_with_place("0%"));
}

// ---- The place kept in one run.

TEST_F(PlaceTest, AChapterOpenedAgainInTheRunOpensWhereItWasLeft) {
  use_file_book("three.txt", three_chapters());
  record_key_waits();
  // Chapter 2 three pages in (top line 70), chapter 1 two pages in (top
  // line 47), then chapter 2 again, and chapter 1 again.
  press({keys::Down, keys::Enter, keys::PgDn, keys::PgDn, keys::PgDn, keys::Esc});
  press({keys::Up, keys::Enter, keys::PgDn, keys::PgDn, keys::Esc});
  press({keys::Down, keys::Enter});
  press({keys::Esc, keys::Up, keys::Enter});
  run();
  const auto& waits = key_waits();
  ASSERT_EQ(waits.size(), 16u);
  const console::ScreenModel& chapter_two = waits[waits.size() - 3];
  EXPECT_EQ(trimmed(chapter_two.row_text(1)), chapter_line(2, 70));
  // 69 of its 105 lines above the page: the chapter's end came with its
  // first load, so its lines are counted.
  EXPECT_EQ(chapter_two.row_text(25), status_with_place("65%"));
  EXPECT_EQ(trimmed(row(1)), chapter_line(1, 47));
}

TEST_F(PlaceTest, PgUpFromAKeptPlaceReachesTheChaptersStart) {
  use_file_book("three.txt", three_chapters());
  press({keys::Enter, keys::PgDn, keys::PgDn, keys::PgDn, keys::Esc, keys::Enter});
  press({keys::PgUp, keys::PgUp, keys::PgUp, keys::PgUp});
  run();
  EXPECT_EQ(trimmed(row(1)), chapter_line(1, 1));
  EXPECT_EQ(row(25), status_with_place("0%"));
}

TEST_F(PlaceTest, ASearchThatStopsInAnotherChapterKeepsThePlaceOfTheFirst) {
  use_file_book("three.txt", three_chapters());
  // Chapter 1 two pages in (top line 47); the phrase is found in chapter 3,
  // where a key other than Enter stops; Esc, and chapter 1 again.
  press({keys::Enter, keys::PgDn, keys::PgDn, key('S')});
  type("end of chapter 3");
  press({keys::Enter, key('x'), keys::Esc, keys::Up, keys::Up, keys::Enter});
  run();
  EXPECT_EQ(trimmed(row(1)), chapter_line(1, 47));
}

// ---- The place kept between runs.

struct SecondReaderCase {
  const char* what;
  bool renamed_copy;  // the second reader opens a copy under another name and folder
};

class SecondReader : public PlaceTest, public ::testing::WithParamInterface<SecondReaderCase> {};

TEST_P(SecondReader, OpensAtTheRememberedChapterAndPage) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_in(state.path());
  press({keys::Down, keys::Down, keys::Enter, keys::PgDn, keys::PgDn, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());

  testing::ReaderSession second;
  if (GetParam().renamed_copy) {
    second.use_file_book("another name.txt", three_chapters());
  } else {
    second.read_file_book(file_book());
  }
  second.keep_places_in(state.path());
  second.record_key_waits();
  second.press({keys::Enter, keys::Esc, keys::Esc});
  second.run();
  ASSERT_TRUE(second.ended());
  const auto& waits = second.key_waits();
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(highlighted_entry(waits[0]), "CHAPTER 3.");
  EXPECT_EQ(trimmed(waits[1].row_text(1)), chapter_line(3, 47));
  EXPECT_EQ(highlighted_entry(waits[2]), "CHAPTER 3.") << "the menu after the chapter";
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, SecondReader,
                         ::testing::Values(SecondReaderCase{"the same file", false},
                                           SecondReaderCase{"a renamed copy", true}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST_F(PlaceTest, ThePartHoldingTheRememberedChapterIsHighlightedAndItsMenuHighlightsTheChapter) {
  // Two parts ("BOOK 1", "BOOK 2") of three chapters of 60 lines each.
  const std::string text = testkit::two_part_book(60);
  TempDir state;
  use_file_book("parts.txt", text);
  keep_places_in(state.path());
  // Book 2's menu (its own heading, then its chapters), its chapter 2, a page on.
  press({keys::Down, keys::Enter, keys::Down, keys::Down, keys::Enter, keys::PgDn});
  press({keys::Esc, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());

  testing::ReaderSession second;
  second.read_file_book(file_book());
  second.keep_places_in(state.path());
  second.record_key_waits();
  second.press({keys::Enter, keys::Enter});
  second.run();
  const auto& waits = second.key_waits();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(highlighted_entry(waits[0]), "BOOK 2");
  EXPECT_EQ(highlighted_entry(waits[1]), "CHAPTER 2");
  EXPECT_EQ(trimmed(second.row(1)), "Book 2, chapter 2, line 22.") << "top line 24 of the chapter";
}

TEST_F(PlaceTest, AnotherBookStartsOnItsFirstChapter) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_in(state.path());
  press({keys::Down, keys::Enter, keys::PgDn, keys::Esc, keys::Esc});
  run();

  testing::ReaderSession other;
  other.use_file_book("other.txt", three_chapters() + "One more line.\n");
  other.keep_places_in(state.path());
  other.record_key_waits();
  other.press({keys::Enter, keys::Esc, keys::Esc});
  other.run();
  ASSERT_EQ(other.key_waits().size(), 3u);
  EXPECT_EQ(highlighted_entry(other.key_waits()[0]), "CHAPTER 1.");
  EXPECT_EQ(trimmed(other.key_waits()[1].row_text(1)), chapter_line(1, 1));
}

TEST_F(PlaceTest, ASignalInAChapterKeepsItsPlace) {
  // The script running dry stops the program as a signal does.
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_in(state.path());
  press({keys::Enter, keys::PgDn});
  run();
  ASSERT_TRUE(script_ran_out());

  testing::ReaderSession second;
  second.read_file_book(file_book());
  second.keep_places_in(state.path());
  second.press(keys::Enter);
  second.run();
  EXPECT_EQ(trimmed(second.row(1)), chapter_line(1, 24));
}

struct UnfitPlaceCase {
  const char* what;
  places::Place place;       // written for the book before the reader starts
  std::string highlighted;   // the menu's entry
};

class AnUnfitPlaceIsNotUsed : public PlaceTest, public ::testing::WithParamInterface<UnfitPlaceCase> {};

TEST_P(AnUnfitPlaceIsNotUsed, Case) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  const int fd = ::open(file_book().c_str(), O_RDONLY | O_CLOEXEC);
  const auto book = places::fingerprint(fd);
  ::close(fd);
  ASSERT_TRUE(book);
  places::PlaceStore store(state.path());
  ASSERT_TRUE(store.remember(*book, GetParam().place).ok());
  keep_places_in(state.path());
  record_key_waits();
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  ASSERT_EQ(key_waits().size(), 3u);
  EXPECT_EQ(highlighted_entry(key_waits()[0]), GetParam().highlighted);
  EXPECT_EQ(trimmed(key_waits()[1].row_text(1)).substr(0, 8), "CHAPTER ") << "opened at the start";
  EXPECT_EQ(key_waits()[1].row_text(25), status_with_place("0%"));
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, AnUnfitPlaceIsNotUsed,
                         ::testing::Values(UnfitPlaceCase{"a chapter the book lacks", {7, 50}, "CHAPTER 1."},
                                           UnfitPlaceCase{"a line past the chapter's end", {1, 5000}, "CHAPTER 2."}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// ---- A store that cannot be used: the reader reads on and says so once.

struct StoreProblemCase {
  const char* what;
  // Spoils the state folder (a temporary directory) and gives the folder
  // the reader is to use.
  std::function<std::filesystem::path(const std::filesystem::path&)> spoil;
  std::string note;
  bool replaced;  // the next write leaves a sound places file there
  bool needs_permissions = false;  // the case relies on file modes, which root passes by
};

const StoreProblemCase kStoreProblems[] = {
    {"a damaged places file",
     [](const std::filesystem::path& dir) {
       std::ofstream(dir / "places") << "reader places 1\nnot a place\n";
       return dir;
     },
     "places file damaged, not used", true},
    // The book's own line, with a top line that would overflow the
    // reader's arithmetic: the whole file is refused as damaged.
    {"a top line near 2 to the 63",
     [](const std::filesystem::path& dir) {
       const std::filesystem::path copy = dir / "copy.txt";
       std::ofstream(copy) << three_chapters();
       const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
       const auto book = places::fingerprint(fd);
       ::close(fd);
       std::filesystem::remove(copy);
       std::string line = places::format_places({{*book, {1, 1}}});
       line.replace(line.size() - 2, 1, "9223372036854775807");
       std::ofstream(dir / "places") << line;
       return dir;
     },
     "places file damaged, not used", true},
    {"a places file that is a link",
     [](const std::filesystem::path& dir) {
       std::ofstream(dir / "elsewhere") << "reader places 1\n";
       std::filesystem::create_symlink(dir / "elsewhere", dir / "places");
       return dir;
     },
     "places file not a plain file, not used", true},
    // Found on reading the place, before any write.
    {"a folder that cannot be made",
     [](const std::filesystem::path& dir) {
       std::ofstream(dir / "a file") << "in the way";
       return dir / "a file" / "reader";
     },
     "places not kept: state folder: Not a directory", false},
    // Found on the first write, as the chapter opens.
    {"a folder that cannot be written",
     [](const std::filesystem::path& dir) {
       std::filesystem::create_directory(dir / "reader");
       std::filesystem::permissions(dir / "reader", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       return dir / "reader";
     },
     "places not saved: Permission denied", false, true},
};

class AStoreThatCannotBeUsed : public PlaceTest, public ::testing::WithParamInterface<StoreProblemCase> {};

TEST_P(AStoreThatCannotBeUsed, IsToldOnceAndTheReaderReadsOn) {
  const StoreProblemCase& c = GetParam();
  if (c.needs_permissions && geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir state;
  const std::filesystem::path folder = c.spoil(state.path());
  use_file_book("three.txt", three_chapters());
  keep_places_in(folder);
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Esc, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended()) << c.what;
  EXPECT_EQ(exit_code(), 0) << c.what;
  const auto& waits = key_waits();
  ASSERT_EQ(waits.size(), 7u) << c.what;
  EXPECT_EQ(waits[1].row_text(25), note_with(c.note, "0%")) << c.what;
  EXPECT_EQ(trimmed(waits[1].row_text(1)), chapter_line(1, 1)) << c.what;
  EXPECT_EQ(waits[2].row_text(25), status_with_place("0%")) << c.what << ": the next key clears it";
  EXPECT_EQ(waits[5].row_text(25), status_with_place("0%")) << c.what << ": told once";
  EXPECT_EQ(trimmed(waits[5].row_text(1)), chapter_line(2, 1)) << c.what;

  const std::filesystem::path file = folder / "places";
  if (c.replaced) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << c.what;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto entries = places::parse_places(text);
    ASSERT_TRUE(entries) << c.what << ": " << text;
    ASSERT_EQ(entries->size(), 1u) << c.what;
    EXPECT_EQ(entries->front().place, (places::Place{1, 1})) << c.what << ": chapter 2 left at its start";
  } else {
    EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, AStoreThatCannotBeUsed, ::testing::ValuesIn(kStoreProblems),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// ---- Another reader writing its places at the same time.

// While another reader holds the places file's lock, a write is skipped
// without a word and made at the next: the chapter's place, kept as it
// opens while the lock is held, is written as it is left.
TEST_F(PlaceTest, AWriteSkippedForAnotherReadersLockIsMadeAtTheNext) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_in(state.path());
  int lock = ::open((state.path() / places::kPlacesLockName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::vector<console::ScreenModel> waits;
  bool file_while_locked = true;
  platform().on_key_wait = [&](const console::ScreenModel& s) {
    waits.push_back(s);
    if (waits.size() == 2) {
      // In the chapter: its opening's write found the lock held.
      file_while_locked = std::filesystem::exists(state.path() / "places");
      ::close(std::exchange(lock, -1));
    }
  };
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  if (lock >= 0) ::close(lock);
  ASSERT_TRUE(ended());
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_FALSE(file_while_locked) << "written while another reader held the lock";
  EXPECT_EQ(waits[1].row_text(25), status_with_place("0%")) << "nothing to tell";
  std::ifstream in(state.path() / "places");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto entries = places::parse_places(text);
  ASSERT_TRUE(entries) << text;
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().place, (places::Place{0, 1}));
}

// The places file's lock in `folder`, held as another reader's write holds
// it, until closed.
int hold_places_lock(const std::filesystem::path& folder) {
  const int lock = ::open((folder / places::kPlacesLockName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0 && flock(lock, LOCK_EX) != 0) {
    ::close(lock);
    return -1;
  }
  return lock;
}

// The places in the places file of `folder`; none when it is not there or
// cannot be read as one.
std::optional<std::vector<places::PlaceEntry>> places_in(const std::filesystem::path& folder) {
  std::ifstream in(folder / places::kPlacesFileName);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return places::parse_places(text);
}

// Keeps places in `folder` for the fixture's book, the run's last write
// waiting `last_lock_wait` for the lock.
void keep_places_waiting(testing::ReaderFixture& fixture, const std::filesystem::path& folder,
                         std::chrono::milliseconds last_lock_wait) {
  const int fd = ::open(fixture.file_book().c_str(), O_RDONLY | O_CLOEXEC);
  const auto book = places::fingerprint(fd);
  ::close(fd);
  ASSERT_TRUE(book);
  fixture.reader().remember_places_in({places::PlaceStore(folder), *book, "HOME", last_lock_wait});
}

const char* const kPlaceNotKept = "your place was not kept: another reader held the places file";

// Both writes of the chapter (as it opens, as it is left) find the lock
// held; the lock is let go at the menu, and quitting writes the place the
// chapter was left at, with nothing to tell.
TEST_F(PlaceTest, APlaceSkippedForAnotherReadersLockIsWrittenAsTheReaderQuits) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_in(state.path());
  int lock = hold_places_lock(state.path());
  ASSERT_GE(lock, 0);
  int waits = 0;
  bool file_while_locked = true;
  platform().on_key_wait = [&](const console::ScreenModel&) {
    if (++waits == 4) {
      // Back at the menu, the chapter left: no write got through.
      file_while_locked = std::filesystem::exists(state.path() / places::kPlacesFileName);
      ::close(std::exchange(lock, -1));
    }
  };
  press({keys::Enter, keys::PgDn, keys::Esc, keys::Esc});
  run();
  if (lock >= 0) ::close(lock);
  ASSERT_TRUE(ended());
  ASSERT_EQ(waits, 4);
  EXPECT_FALSE(file_while_locked) << "written while another reader held the lock";
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(end_message(), "");
  EXPECT_EQ(end_note(), "") << "the place was kept";
  const auto entries = places_in(state.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().place, (places::Place{0, 24})) << "the chapter's place as it was left";
}

// A place written in the run needs no write at the end: another reader may
// hold the lock as the reader quits, and nothing is told.
TEST_F(PlaceTest, APlaceWrittenInTheRunIsNotWrittenAgainAtTheEnd) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_waiting(*this, state.path(), std::chrono::milliseconds(1));
  int lock = -1;
  int waits = 0;
  platform().on_key_wait = [&](const console::ScreenModel&) {
    if (++waits == 4) lock = hold_places_lock(state.path());
  };
  press({keys::Enter, keys::PgDn, keys::Esc, keys::Esc});
  run();
  ASSERT_GE(lock, 0);
  ::close(lock);
  ASSERT_TRUE(ended());
  EXPECT_EQ(end_note(), "");
  const auto entries = places_in(state.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().place, (places::Place{0, 24}));
}

// Another reader holds the lock all through the run: the place is lost,
// and the run's end says so in one line, its status still 0.
TEST_F(PlaceTest, APlaceThatCannotBeWrittenAtTheEndIsToldOnceAndTheStatusStaysZero) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_waiting(*this, state.path(), std::chrono::milliseconds(1));
  const int lock = hold_places_lock(state.path());
  ASSERT_GE(lock, 0);
  record_key_waits();
  press({keys::Enter, keys::PgDn, keys::Esc, keys::Esc});
  run();
  ::close(lock);
  ASSERT_TRUE(ended());
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(end_message(), "") << "no failure of the run";
  EXPECT_EQ(end_note(), kPlaceNotKept);
  ASSERT_EQ(key_waits().size(), 4u);
  EXPECT_EQ(key_waits()[1].row_text(25), status_with_place("0%")) << "nothing told in the run";
  EXPECT_FALSE(std::filesystem::exists(state.path() / places::kPlacesFileName));
}

// A signal in a chapter while another reader holds the lock: the chapter's
// place is written once more at the end, and when that too finds the lock
// held, the end says so.
TEST_F(PlaceTest, ASignalWhileAnotherReaderHoldsTheLockTellsThePlaceWasNotKept) {
  TempDir state;
  use_file_book("three.txt", three_chapters());
  keep_places_waiting(*this, state.path(), std::chrono::milliseconds(1));
  const int lock = hold_places_lock(state.path());
  ASSERT_GE(lock, 0);
  press({keys::Enter, keys::PgDn});
  run();
  ::close(lock);
  ASSERT_TRUE(script_ran_out());
  EXPECT_EQ(end_note(), kPlaceNotKept);
  EXPECT_FALSE(std::filesystem::exists(state.path() / places::kPlacesFileName));
}

// ---- A HOME of another user's, as when root runs the reader with a user's
// environment: nothing is made there, and the reader says so once.

struct ForeignBaseCase {
  const char* what;
  bool named_by_xdg_state_home;  // the folder comes from XDG_STATE_HOME, not HOME
  std::string note;
};

class AForeignBase : public PlaceTest, public ::testing::WithParamInterface<ForeignBaseCase> {};

TEST_P(AForeignBase, KeepsNoPlaceAndSaysSoOnce) {
  const ForeignBaseCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path base = dir.path() / "base";
  std::filesystem::create_directory(base);
  if (chown(base.c_str(), 65534, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "cannot give a folder away: not root";
  use_file_book("three.txt", three_chapters());
  const std::string base_text = base.string();
  auto kept = c.named_by_xdg_state_home ? place_store_for(file_book().string(), true, base_text.c_str(), nullptr)
                                        : place_store_for(file_book().string(), true, nullptr, base_text.c_str());
  ASSERT_TRUE(kept);
  reader().remember_places_in(std::move(*kept));
  record_key_waits();
  press({keys::Enter, keys::Down, keys::Esc, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const auto& waits = key_waits();
  ASSERT_EQ(waits.size(), 7u);
  EXPECT_EQ(waits[1].row_text(25), note_with(c.note, "0%"));
  EXPECT_EQ(waits[5].row_text(25), status_with_place("0%")) << "told once";
  EXPECT_TRUE(std::filesystem::is_empty(base)) << "nothing made in another user's folder";
}

INSTANTIATE_TEST_SUITE_P(PlaceTest, AForeignBase,
                         ::testing::Values(ForeignBaseCase{"HOME", false, "places not kept: HOME belongs to another user"},
                                           ForeignBaseCase{"XDG_STATE_HOME", true,
                                                           "places not kept: XDG_STATE_HOME belongs to another user"}),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// ---- Where the store is, and when there is none.

TEST(PlaceStoreForTest, NamesTheStateFolderAndTheBooksContent) {
  TempDir dir;
  const std::filesystem::path book = dir.path() / "book.txt";
  const std::filesystem::path copy = dir.path() / "copy of the book.txt";
  std::ofstream(book) << three_chapters();
  std::ofstream(copy) << three_chapters();
  const std::string state = (dir.path() / "state").string();
  const std::string home = (dir.path() / "home").string();

  const auto kept = place_store_for(book.string(), true, state.c_str(), home.c_str());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->store.folder(), dir.path() / "state" / "reader");
  const auto kept_copy = place_store_for(copy.string(), true, nullptr, home.c_str());
  ASSERT_TRUE(kept_copy);
  EXPECT_EQ(kept_copy->store.folder(), dir.path() / "home" / ".local" / "state" / "reader");
  EXPECT_EQ(kept_copy->book, kept->book) << "a copy is the same book";

  EXPECT_FALSE(place_store_for(book.string(), false, state.c_str(), home.c_str())) << "remembering off";
  EXPECT_FALSE(place_store_for(book.string(), true, "relative", nullptr)) << "no absolute folder";
  EXPECT_FALSE(place_store_for((dir.path() / "missing.txt").string(), true, state.c_str(), nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "state")) << "naming the store writes nothing";
}

// ---- A book directory: its screens as ever, and nothing kept.

TEST_F(PlaceTest, ABookDirectoryShowsNoPlaceAndKeepsNone) {
  TempDir state;
  make_book({{"One", testing::numbered_lines(100)}, {"Two", testing::numbered_lines(10)}});
  reader().remember_places_in({places::PlaceStore(state.path() / "reader"), places::Fingerprint{1, 2}});
  record_key_waits();
  press({keys::Enter, key('='), keys::ctrl('G'), keys::PgDn, keys::End, keys::Esc});
  press({keys::Enter, keys::Esc, keys::Esc});
  run();
  ASSERT_TRUE(ended());
  const auto& waits = key_waits();
  ASSERT_EQ(waits.size(), 9u);
  for (std::size_t wait : {1u, 2u, 3u, 4u, 5u}) EXPECT_EQ(waits[wait].row_text(25), kStatusHints) << "wait " << wait;
  EXPECT_EQ(trimmed(waits[7].row_text(1)), testing::line(1)) << "the chapter opens at its start again";
  EXPECT_FALSE(std::filesystem::exists(state.path() / "reader"));
}

}  // namespace
}  // namespace reader
