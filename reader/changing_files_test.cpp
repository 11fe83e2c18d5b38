// A chapter that changes while it is open: cut short, grown, rewritten,
// replaced by a rename or deleted between the window's forward and backward
// moves. The reader keeps working on what it can read (reads past the end
// give empty lines), every page it shows is still a run of chapter lines,
// and a chapter opened again from the menu shows the file as it now is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/tour.h"
#include "reader/testing/window_check.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

namespace fs = std::filesystem;
using console::PcKey;
using console::keys::End;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::Home;
using console::keys::PgDn;
using console::keys::PgUp;
using testing::ReaderSession;
using testing::Tour;

// "line from!" ... "line to!" (or another prefix), LF ended.
std::string lines_from(int from, int to, const std::string& prefix = "line ") {
  return testing::numbered_lines({.first = from, .last = to, .prefix = prefix, .suffix = "!"});
}

// Byte offset where line n (1-based) of lines_from(1, ...) starts.
std::uintmax_t start_of_line(int n) { return lines_from(1, n - 1).size(); }

struct ChangeCase {
  std::string name;
  // Changes the chapter file; returns how many whole numbered lines the
  // open file now holds for the reader.
  std::function<int(const fs::path& chapter)> change;
  // What the chapter shows when it is chosen again from the menu: the last
  // line after End, or the name on the failure screen.
  std::string reopened_last_line;
  bool reopen_fails = false;
  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
  // The numbered "line k!" lines the file holds when opened again, when it
  // is no longer the file the reader had open.
  int reopened_lines = -1;
};

void append(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

const ChangeCase kChanges[] = {
    {"cut to 100 lines",
     [](const fs::path& p) {
       fs::resize_file(p, start_of_line(101));
       return 100;
     },
     "line 100!"},
    {"cut to nothing",
     [](const fs::path& p) {
       fs::resize_file(p, 0);
       return 0;
     },
     ""},
    {"cut inside line 150",
     [](const fs::path& p) {
       fs::resize_file(p, start_of_line(150) + 3);
       return 149;
     },
     "lin"},
    {"grown to 3000 lines",
     [](const fs::path& p) {
       append(p, lines_from(1001, 3000));
       return 3000;
     },
     "line 3000!"},
    {"rewritten in place with 300 lines",
     [](const fs::path& p) {
       const int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
       const std::string text = lines_from(1, 300);
       EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
       ::close(fd);
       return 300;
     },
     "line 300!"},
    {"replaced by a rename",
     [](const fs::path& p) {
       const fs::path fresh = p.parent_path() / "fresh.tmp";
       std::ofstream(fresh, std::ios::binary) << lines_from(1, 500, "new ");
       fs::rename(fresh, p);
       return 1000;  // the open file is the old one
     },
     "new 500!", false, 0},
    {"deleted",
     [](const fs::path& p) {
       fs::remove(p);
       return 1000;
     },
     "", true},
};

class ChangingFilesTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingFilesTest, TheReaderKeepsWorkingWhileTheChapterChanges) {
  const ChangeCase& c = GetParam();
  ReaderSession session;
  session.make_book({{"Changing", lines_from(1, 1000)}}, "no sound");
  const fs::path chapter = session.book_path() / "chap1.txt";
  Tour tour(session);
  int lines_now = 1000;
  int lines_after_change = 0;
  tour.check_each_wait([&lines_now](const Reader& r, const console::ScreenModel& screen) {
    if (std::string p = testing::window_content_problem(r, lines_now, "line "); !p.empty()) return p;
    return testing::page_problem(screen, "line ");
  });

  tour.key(Enter);
  tour.key(PgDn, 20);  // two forward moves: lines 301-700 in the window
  tour.mark("before");
  tour.act_here([&] { lines_now = lines_after_change = c.change(chapter); });
  tour.key(PgUp, 30);  // back over both moves
  tour.mark("back");
  tour.key(PgDn, 30);
  tour.key(End);
  tour.mark("end");
  tour.key(PgUp, 3);
  tour.key(Home);
  tour.mark("home");
  tour.key(PcKey::character('S'));
  tour.text("zz");
  tour.key(Enter);
  tour.mark("nothing");
  tour.key(PcKey::character(' '));
  tour.key(Esc);
  // Chosen again from the menu.
  if (c.reopened_lines >= 0) tour.act_here([&] { lines_now = c.reopened_lines; });
  tour.key(Enter);
  if (c.reopen_fails) {
    tour.mark("refused");
    tour.key(PcKey::character(' '));
  } else {
    tour.key(End);
    tour.mark("reopened end");
    tour.key(Esc);
  }
  tour.key(Esc);

  if (!tour.run_to_the_end()) return;
  EXPECT_EQ(tour.problem(), "");
  EXPECT_EQ(tour.row("before", 24), "line 484!");
  EXPECT_NE(tour.row("nothing", 25).find("Nothing found."), std::string::npos);
  if (lines_after_change >= 24) {
    EXPECT_EQ(tour.row("home", 1), "line 1!");
  }
  // A file that shrank under the window may leave it past the new end,
  // where reads give empty lines; one that did not shrink still ends on
  // its last line.
  if (lines_after_change >= 1000) {
    EXPECT_EQ(tour.row("end", 24), "line " + std::to_string(lines_after_change) + "!");
  }
  if (c.reopen_fails) {
    EXPECT_EQ(tour.row("refused", 1), "CANNOT READ FILE: chap1.txt");
  } else if (!c.reopened_last_line.empty()) {
    const Tour::Seen& end = tour.at("reopened end");
    EXPECT_EQ(end.screen.row_text(end.DC < 24 ? end.DC : 24).substr(0, c.reopened_last_line.size()),
              c.reopened_last_line);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingFilesTest, ::testing::ValuesIn(kChanges),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.name); });

}  // namespace
}  // namespace reader
