// Hostile books run through the whole program: broken and malicious book.cfg
// files, names that point out of the book or at things that are not files,
// and chapters of every awkward shape. Each session opens every chapter,
// pages to the end and back, searches, and leaves by its own Esc; the
// program must end with code 0 and show what the book deserves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/tour.h"
#include "reader/testing/window_check.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::PcKey;
using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;
using testing::ReaderSession;
using testing::TempDir;
using testing::Tour;

constexpr PcKey kSpace = PcKey::character(' ');
// Row 25 is compared with this for equality, five leading blanks included, on the first page,
// after End and once the searches are over.
const std::string kHints = "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit.";

// Bytes from a fixed seed, with no Ctrl-Z so that the whole file is read.
std::string noise(std::size_t size, std::uint32_t seed) {
  // The standard fixes the output of mt19937, and its raw draws are used without a distribution,
  // so one seed gives the same bytes with any library.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() & 0xFF);
    // The byte is replaced, not dropped, so the result keeps exactly `size` bytes.
    if (c == 26) c = 27;
  }
  return bytes;
}

// Writes `repeat` copies of `piece` without holding the whole file.
void write_big(const std::filesystem::path& path, const std::string& piece, std::size_t repeat,
               const std::string& tail = "") {
  // Binary mode keeps the line ends in `piece` and `tail` as given on any platform.
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < repeat; ++i) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out << tail;
}

// ------------------------------------------------------------------ chapters

// One chapter and what its walk must show.
struct ChapterPlan {
  std::string name;  // for messages
  // Called by run_book once the session exists, with the name "chapN.txt", N being the 1-based
  // position of the entry.
  std::function<void(ReaderSession&, const std::string& file)> write;
  int numbered_lines = 0;  // > 0: "line k!" lines, pages checked
  std::string phrase;
  // How many stops the search for `phrase` makes before it reports that nothing more is found.
  int matches = 0;
  // May be empty. The tag is the prefix, such as "entry1:", of the names under which this
  // chapter's screens were marked.
  std::function<void(const Tour&, const std::string& tag)> facts;  // more checks
  friend void PrintTo(const ChapterPlan& p, std::ostream* os) { *os << p.name; }
};

ChapterPlan numbered_chapter(int n, std::vector<std::string> ends = {"\n"}, std::string name = "") {
  ChapterPlan plan;
  plan.name = name.empty() ? std::to_string(n) + " lines" : name;
  // `n` and `ends` are captured by value because the lambda runs long after this function has
  // returned.
  plan.write = [n, ends](ReaderSession& s, const std::string& file) {
    s.write_file(file, testing::numbered_lines({.last = n, .suffix = "!", .ends = ends}));
  };
  plan.numbered_lines = n;
  plan.phrase = "LINE " + std::to_string(n) + "!";  // case-blind: matches the last line only
  plan.matches = 1;
  return plan;
}

ChapterPlan chapter_of(std::string name, std::string content, std::string phrase, int matches,
                       std::function<void(const Tour&, const std::string&)> facts) {
  ChapterPlan plan;
  plan.name = std::move(name);
  // The closure owns the content, as the plan is copied into the test parameters and used later.
  // `numbered_lines` stays 0 for these chapters, so what is special about them has to be checked
  // in `facts`.
  plan.write = [content = std::move(content)](ReaderSession& s, const std::string& file) {
    s.write_file(file, content);
  };
  plan.phrase = std::move(phrase);
  plan.matches = matches;
  plan.facts = std::move(facts);
  return plan;
}

// Checks that hold for the walk of any chapter.
void check_walk(const Tour& tour, const std::string& tag, const ChapterPlan& plan) {
  SCOPED_TRACE("chapter " + plan.name);
  EXPECT_EQ(tour.row(tag + "first", 25), kHints);
  const Tour::Seen& end = tour.at(tag + "end");
  // LIMIT is kEndNotSeen, larger than any slot, until the chapter's last line is in the window, so
  // equality also shows that the end was seen. An empty chapter passes with both at 0.
  EXPECT_EQ(end.DC, end.LIMIT) << "End lands on the last line";
  EXPECT_EQ(tour.row(tag + "end", 25), kHints);
  EXPECT_NE(tour.at(tag + "prompt").screen.row_text(6).find("What are you looking for?"), std::string::npos);
  // Runs zero times for a phrase that is not in the chapter; the "nothing" mark below is checked
  // either way.
  for (int m = 1; m <= plan.matches; ++m)
    EXPECT_NE(tour.row(tag + "match" + std::to_string(m), 25).find("to continue search"), std::string::npos)
        << "match " << m;
  // This screen follows the last expected match, so a chapter with more matches than the plan says
  // fails here.
  EXPECT_NE(tour.row(tag + "nothing", 25).find("Nothing found."), std::string::npos);
  EXPECT_EQ(tour.row(tag + "searched", 25), kHints);

  const int n = plan.numbered_lines;
  if (n > 0) {
    auto line = [](int k) { return "line " + std::to_string(k) + "!"; };
    EXPECT_EQ(tour.row(tag + "first", 1), line(1));
    EXPECT_EQ(tour.row(tag + "end", 24), line(n)) << "the last page ends on the last line";
    // A page has 24 rows, so line n at the bottom puts line n - 23 at the top: 377 for a chapter
    // of 400 lines.
    EXPECT_EQ(tour.row(tag + "end", 1), line(n - 23));
    EXPECT_EQ(tour.row(tag + "home", 1), line(1));
    EXPECT_EQ(tour.row(tag + "down", 24), line(std::min(n, 24 + 40 * 23)));
    EXPECT_EQ(tour.row(tag + "up", 1), line(1));
    EXPECT_EQ(tour.row(tag + "match1", 11), line(n)) << "ten lines of context above the match";
    EXPECT_EQ(tour.row(tag + "searched", 24), line(n)) << "a search that ran to the end shows the last page";
  }
  // Plans made with nullptr hold an empty function, and calling that would throw.
  if (plan.facts) plan.facts(tour, tag);
}

// ------------------------------------------------------------------- books

// What choosing one menu entry does: either refuses the named file, or opens
// a chapter that is walked.
struct EntryPlan {
  // May contain "{outside}", which run_book replaces with the name of the temporary directory,
  // unknown when the cases are built.
  std::optional<std::string> refused;  // the name on the failure screen
  // Must be set whenever `refused` is not: run_book dereferences it without a further test. The
  // helpers refused() and opens() set exactly one of the two.
  std::optional<ChapterPlan> chapter;
};

EntryPlan refused(std::string name) { return EntryPlan{std::move(name), std::nullopt}; }
EntryPlan opens(ChapterPlan chapter) { return EntryPlan{std::nullopt, std::move(chapter)}; }

struct BookCase {
  std::string name;
  // Writes book.cfg and whatever else the book holds; `outside` is a
  // directory beside the book for names that try to leave it.
  std::function<void(ReaderSession&, const std::filesystem::path& outside)> build;
  int total = 0;  // chapter entries book.cfg gives; -1: book.cfg itself is refused
  // In menu order, as run_book reaches entry i + 1 by pressing Down once from entry i.
  std::vector<EntryPlan> entries;
  // Called last, on the reader's state after the program has ended. It is not called when `total`
  // is negative.
  std::function<void(Reader&, const Tour&)> facts;
  friend void PrintTo(const BookCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> config_lines(std::vector<std::string> titles, std::vector<std::string> names,
                                      std::string sound = "no sound") {
  std::vector<std::string> lines = {"", "A HOSTILE BOOK", "", "", "", sound, ""};
  // Pads with empty titles up to twenty; with fewer lines here, the first file names would stand
  // where titles are read.
  titles.resize(20);
  lines.insert(lines.end(), titles.begin(), titles.end());
  lines.insert(lines.end(), names.begin(), names.end());
  return lines;
}

// Runs the program over the book: every entry chosen in turn, each chapter
// walked, then Esc in the menu.
void run_book(const BookCase& c) {
  SCOPED_TRACE("book " + c.name);
  ReaderSession session;
  TempDir outside;
  // The build step comes before the chapters are written, so it may create links to chapter files
  // that do not exist yet.
  c.build(session, outside.path());
  for (std::size_t i = 0; i < c.entries.size(); ++i)
    if (c.entries[i].chapter) c.entries[i].chapter->write(session, "chap" + std::to_string(i + 1) + ".txt");
  Tour tour(session);
  // The chapter last chosen (CC) says which line numbers its pages hold.
  tour.check_each_wait([&c](const Reader& r, const console::ScreenModel& screen) {
    // An empty string means no problem. Bounds are checked first and for any chapter, since the
    // content checks below rely on the counters.
    if (std::string p = testing::window_bounds_problem(r); !p.empty()) return p;
    // CC counts from 1. At 0 the subtraction wraps to a huge value, which is why CC itself is
    // tested before `entry` is used as an index.
    const std::size_t entry = static_cast<std::size_t>(r.menu.CC) - 1;
    if (r.menu.CC < 1 || entry >= c.entries.size() || !c.entries[entry].chapter) return std::string();
    const std::int64_t numbered_lines = c.entries[entry].chapter->numbered_lines;
    if (numbered_lines == 0) return std::string();
    if (std::string p = testing::window_content_problem(r, numbered_lines, "line "); !p.empty()) return p;
    return testing::page_problem(screen, "line ");
  });

  if (c.total < 0) {
    tour.mark("refused");
    tour.key(Esc);
  } else {
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const std::string tag = "entry" + std::to_string(i + 1) + ":";
      // Counts on the menu still highlighting the entry just left. If it went back to the first
      // one, the third entry and those after it would be missed.
      if (i > 0) tour.key(Down);
      tour.mark(tag + "menu");
      tour.key(Enter);
      const EntryPlan& entry = c.entries[i];
      if (entry.refused) {
        tour.mark(tag + "refused");
        tour.key(kSpace);
      } else {
        tour.walk_chapter(tag, entry.chapter->phrase, entry.chapter->matches);
      }
    }
    tour.mark("last menu");
    tour.key(Esc);
  }

  // A refused book.cfg is expected to end the program with 1, anything else with 0. After a failed
  // run the marks read below may not exist, so the checks stop here.
  if (!tour.run_to_the_end(c.total < 0 ? 1 : 0)) return;
  EXPECT_FALSE(session.script_ran_out());
  EXPECT_EQ(tour.problem(), "");

  if (c.total < 0) {
    EXPECT_EQ(tour.row("refused", 2), "Cannot find file BOOK.CFG, which is essential.");
    return;
  }
  EXPECT_EQ(session.reader().menu.TOTAL, c.total + 1) << "the chapters and QUIT";
  // The row of the first entry depends on how full the menu is. Two chapters and QUIT start at row
  // 4, with QUIT on row 6; twenty chapters and QUIT start at row 3, with QUIT on row 23.
  const int place = c.total + 1 < 20 ? 3 : 2;
  EXPECT_NE(tour.at("last menu").screen.row_text(place + c.total + 1).find("QUIT "), std::string::npos)
      << "QUIT is the menu's last entry";
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    const std::string tag = "entry" + std::to_string(i + 1) + ":";
    const EntryPlan& entry = c.entries[i];
    if (entry.refused) {
      std::string want = "CANNOT READ FILE: " + *entry.refused;
      // The 9 below is the length of "{outside}".
      if (std::size_t at = want.find("{outside}"); at != std::string::npos)
        want.replace(at, 9, outside.path().filename().string());
      // Trimmed because an empty file name leaves the message ending in a blank.
      EXPECT_EQ(tour.row(tag + "refused", 1), testing::trimmed(want)) << "entry " << i + 1;
      EXPECT_EQ(tour.row(tag + "refused", 4), "Press any key to return to menu.");
    } else {
      check_walk(tour, tag, *entry.chapter);
    }
  }
  if (c.facts) c.facts(session.reader(), tour);
}

// ------------------------------------------------------------------- cases

void make_fifo(const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// The list is built while tests are registered, before any session exists, so the cases touch the
// disk only inside their build functions.
std::vector<BookCase> config_cases() {
  std::vector<BookCase> cases;
  cases.push_back({"book.cfg empty",
                   [](ReaderSession& s, auto&) { s.write_file("book.cfg", ""); },
                   0,
                   {},
                   [](const Reader& r, const Tour&) { EXPECT_EQ(r.menu.TITLESTR[1].str(), "    "); }});
  // One character in a width of four leaves three blanks: one goes to the left and two to the
  // right.
  cases.push_back({"book.cfg of one byte",
                   [](ReaderSession& s, auto&) { s.write_file("book.cfg", "x"); },
                   0,
                   {},
                   [](const Reader& r, const Tour&) { EXPECT_EQ(r.menu.TITLESTR[1].str(), " x  "); }});
  cases.push_back(
      {"book.cfg of 10 MB in one line",
       [](ReaderSession& s, auto&) { write_big(s.book_path() / "book.cfg", "0123456789", 1024 * 1024, "\nsecond\n"); },
       0,
       {},
       [](const Reader& r, const Tour&) {
         // Of the 10,485,760 digits, 34 are kept as the title. The second title is centred to the
         // same width: 34 - 6 leaves 14 blanks on each side.
         EXPECT_EQ(r.menu.TITLESTR[1].str(), "0123456789012345678901234567890123");
         EXPECT_EQ(r.menu.TITLESTR[2].str(), std::string(14, ' ') + "second" + std::string(14, ' '))
             << "the rest of the long line is skipped";
       }});
  {
    // Forty lines of NUL bytes: twenty titles of NULs and twenty names of
    // NULs, which name no file.
    std::vector<EntryPlan> entries;
    for (int i = 0; i < 20; ++i) entries.push_back(refused(std::string(30, '\0')));
    cases.push_back({"book.cfg of NUL lines",
                     [](ReaderSession& s, auto&) {
                       std::string text;
                       // 47 lines are the 7 before the titles, 20 titles and 20 names. A line of
                       // NULs counts as a title where an empty line would not, hence twenty
                       // entries; 12 of the 30 NULs remain in a stored name.
                       for (int i = 0; i < 47; ++i) text += std::string(30, '\0') + "\r\n";
                       s.write_file("book.cfg", text);
                     },
                     20, entries,
                     [](const Reader& r, const Tour&) { EXPECT_EQ(r.menu.FILENAME[1].str(), std::string(12, '\0')); }});
  }
  cases.push_back({"book.cfg with a Ctrl-Z on line 3",
                   [](ReaderSession& s, auto&) {
                     // The escape \x1a ends before the "n" because that is not a hex digit; a word
                     // starting with a to f would be drawn into it.
                     s.write_file("book.cfg", "Title one\nTitle two\n\x1ano sound\n\nChapter\n" +
                                                  std::string(19, '\n') + "chap1.txt\n");
                     // The file exists, so the count of zero entries can only come from reading of
                     // book.cfg having stopped at the Ctrl-Z.
                     s.write_file("chap1.txt", "text\n");
                   },
                   0,
                   {},
                   [](Reader& r, const Tour&) {
                     EXPECT_EQ(r.menu.TITLESTR[2].str(), "Title two");
                     // Nine blanks are the width of "Title two": the empty third title is padded
                     // to the widest one.
                     EXPECT_EQ(r.menu.TITLESTR[3].str(), std::string(9, ' '));
                     EXPECT_TRUE(r.sound().MUSICON) << "the sound line lies after the end";
                   }});
  {
    std::vector<EntryPlan> entries(20, refused(""));
    cases.push_back({"all twenty titles and no file names",
                     [](ReaderSession& s, auto&) {
                       std::vector<std::string> titles;
                       for (int i = 1; i <= 20; ++i) titles.push_back("Chapter " + std::to_string(i));
                       // With no names the file ends after the titles, so each entry has a title
                       // and an empty file name.
                       s.write_config(config_lines(titles, {}));
                     },
                     20, entries, nullptr});
  }
  cases.push_back(
      {"more file names than titles",
       [](ReaderSession& s, auto&) {
         // The blank title makes no entry and uses up no name: "Two" is entry 2 and opens
         // chap2.txt, not chap3.txt. The two names left over are dropped.
         s.write_config(config_lines({"One", "", "Two"}, {"chap1.txt", "chap2.txt", "chap3.txt", "chap4.txt"}));
         // run_book writes files for entries 1 and 2 only, so the spare names are given real files
         // here.
         for (int i = 3; i <= 4; ++i) s.write_file("chap" + std::to_string(i) + ".txt", "extra\n");
       },
       2,
       {opens(numbered_chapter(30)), opens(numbered_chapter(401))},
       [](const Reader& r, const Tour&) { EXPECT_EQ(r.menu.FILENAME[3].str(), ""); }});
  {
    // Names that must not open: each gets the failure screen. Chapters
    // around them still open, one through a link inside the book.
    const std::string secret = "secret.txt";
    cases.push_back(
        {"names that lead out of the book or to what is not a file",
         [secret](ReaderSession& s, const std::filesystem::path& outside) {
           namespace fs = std::filesystem;
           // The file really exists, so a refusal cannot be put down to a missing file. The path
           // works because the book and `outside` share a parent directory, and the same relative
           // path serves the link and book.cfg below.
           s.write_file("../" + outside.filename().string() + "/" + secret, "SECRET\n");
           const fs::path book = s.book_path();
           fs::create_symlink(outside / secret, book / "out.txt");
           fs::create_symlink("../" + outside.filename().string() + "/" + secret, book / "up.txt");
           // Reading /dev/zero never reaches an end or a line break, so a reader that took it for
           // a chapter would not finish.
           fs::create_symlink("/dev/zero", book / "zero.txt");
           fs::create_directory(book / "sub");
           s.write_file("sub/inside.txt", "inside\n");
           // A blocking open of a FIFO for reading waits for a writer, and none ever comes here.
           make_fifo(book / "pipe");
           // Dangling until run_book writes chap1.txt. The plan of this entry must therefore
           // describe the same 700 lines as that of the first.
           fs::create_symlink("chap1.txt", book / "inner.txt");
           std::vector<std::string> titles = {"Good",    "Empty", "Absolute", "Dot dot", "Link out",
                                              "Link up", "Dir",   "Fifo",     "Zero",    "Inner link"};
           s.write_config(
               config_lines(titles, {"chap1.txt", "", "/etc/passwd", "../" + outside.filename().string() + "/" + secret,
                                     "out.txt", "up.txt", "sub", "pipe", "zero.txt", "inner.txt"}));
         },
         10,
         {opens(numbered_chapter(700)), refused(""), refused("/etc/passwd"), refused("../{outside}/" + secret),
          refused("out.txt"), refused("up.txt"), refused("sub"), refused("pipe"), refused("zero.txt"),
          opens(numbered_chapter(700, {"\n"}, "the same chapter through a link"))},
         nullptr});
  }
  cases.push_back({"book.cfg is a directory",
                   [](ReaderSession& s, auto&) { std::filesystem::create_directory(s.book_path() / "book.cfg"); },
                   -1,
                   {},
                   nullptr});
  cases.push_back(
      {"book.cfg is a FIFO", [](ReaderSession& s, auto&) { make_fifo(s.book_path() / "book.cfg"); }, -1, {}, nullptr});
  cases.push_back(
      {"book.cfg is a link to /dev/zero",
       [](ReaderSession& s, auto&) { std::filesystem::create_symlink("/dev/zero", s.book_path() / "book.cfg"); },
       -1,
       {},
       nullptr});
  return cases;
}

std::vector<ChapterPlan> chapter_cases() {
  std::vector<ChapterPlan> cases;
  cases.push_back(chapter_of("empty", "", "anything", 0, [](const Tour& t, const std::string& tag) {
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(t.row(tag + "first", r), "") << "row " << r;
    EXPECT_EQ(t.at(tag + "end").LIMIT, 0);
  }));
  {
    // One line of 100 MB: only its first 80 characters exist for the
    // reader, so the phrase is found in them only.
    ChapterPlan plan;
    plan.name = "one line of 100 MB";
    plan.write = [](ReaderSession& s, const std::string& file) {
      write_big(s.book_path() / file, "0123456789", 10 * 1024 * 1024);
    };
    plan.phrase = "789012";
    // The 80 characters kept are eight runs of "0123456789". The phrase starts at the 7 of one run
    // and ends in the next, so the first seven runs match and the eighth has no successor.
    plan.matches = 7;
    plan.facts = [](const Tour& t, const std::string& tag) {
      std::string shown;
      for (int i = 0; i < 8; ++i) shown += "0123456789";
      EXPECT_EQ(t.row(tag + "first", 1), shown);
      EXPECT_EQ(t.at(tag + "end").LIMIT, 1);
    };
    cases.push_back(plan);
  }
  {
    ChapterPlan plan;
    plan.name = "1 MB of NUL bytes";
    plan.write = [](ReaderSession& s, const std::string& file) {
      write_big(s.book_path() / file, std::string(1024, '\0'), 1024);
    };
    plan.phrase = "x";
    // Without a single line end the whole megabyte is one line.
    plan.facts = [](const Tour& t, const std::string& tag) { EXPECT_EQ(t.at(tag + "end").LIMIT, 1); };
    cases.push_back(plan);
  }
  {
    std::string text;
    for (int i = 0; i < 500; ++i) text += std::string(100, '\0') + "\r\n";
    cases.push_back(chapter_of("500 lines of NUL bytes", text, "x", 0, [](const Tour& t, const std::string& tag) {
      EXPECT_EQ(t.at(tag + "end").LIMIT, 200) << "lines 301-500 in slots 1-200";
      // FILECOUNT counts a full window, not the lines read: 400 after the first load, 700 after
      // one move by 300, though the chapter has 500 lines.
      EXPECT_EQ(t.at(tag + "end").FILECOUNT, 700);
    }));
  }
  // Where the lines fall is not known in advance, so this chapter gets only the checks common to
  // all walks and the window's bounds.
  cases.push_back(chapter_of("256 KB of random bytes", noise(256 * 1024, 8), "NO SUCH PHRASE", 0, nullptr));
  // CR LF ends one line, but LF CR ends two, which gives the empty row 5. In CR CR LF the first CR
  // ends "five" and the pair ends the empty row 7. "six" counts without a line end.
  cases.push_back(chapter_of("mixed CR, LF and CR LF", "one\rtwo\nthree\r\nfour\n\rfive\r\r\nsix", "F", 2,
                             [](const Tour& t, const std::string& tag) {
                               const char* rows[] = {"one", "two", "three", "four", "", "five", "", "six"};
                               for (int r = 1; r <= 8; ++r) EXPECT_EQ(t.row(tag + "first", r), rows[r - 1]);
                               EXPECT_EQ(t.at(tag + "end").LIMIT, 8);
                               // Fewer than ten lines stand above either match, so the page stays
                               // at the top and each match is on its own row.
                               EXPECT_EQ(t.row(tag + "match1", 4), "four") << "the first F";
                               EXPECT_EQ(t.row(tag + "match2", 6), "five");
                             }));
  {
    ChapterPlan plan = numbered_chapter(1000, {"\r", "\n", "\r\n"}, "1000 lines with CR, LF and CR LF in turn");
    plan.facts = [](const Tour& t, const std::string& tag) {
      // From line 944 back: twice PgUp near a window's top goes only to
      // its first page, so 40 presses end with line 48 at the bottom.
      EXPECT_EQ(t.row(tag + "back", 24), "line 48!");
    };
    cases.push_back(plan);
  }
  // Sizes around the 400 slots and the move of 300. With 400 lines the first window is full and
  // the end unseen; the next move reads nothing and sets LIMIT to 100, while 401 lines give 101.
  // With 699 one move finds the end at slot 399; 700 fills that window exactly, and 701 needs a
  // second move for its last line.
  for (int n : {400, 401, 699, 700, 701}) cases.push_back(numbered_chapter(n));
  return cases;
}

class HostileConfigurations : public ::testing::TestWithParam<BookCase> {};

TEST_P(HostileConfigurations, AreReadOrRefusedSafely) { run_book(GetParam()); }

// GoogleTest needs unique names of letters, digits and underscores, so case_name converts the free
// text, and the names in the list must stay distinct.
INSTANTIATE_TEST_SUITE_P(HostileBooksTest, HostileConfigurations, ::testing::ValuesIn(config_cases()),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

class ChapterShapes : public ::testing::TestWithParam<ChapterPlan> {};

TEST_P(ChapterShapes, AreReadWhole) {
  const ChapterPlan& plan = GetParam();
  // The book is as plain as possible, one title and one name, so a failure points at the chapter.
  // run_book writes chap1.txt from the plan.
  run_book({plan.name,
            [](ReaderSession& s, auto&) { s.write_config(config_lines({"The chapter"}, {"chap1.txt"})); },
            1,
            {opens(plan)},
            nullptr});
}

INSTANTIATE_TEST_SUITE_P(HostileBooksTest, ChapterShapes, ::testing::ValuesIn(chapter_cases()),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace reader
