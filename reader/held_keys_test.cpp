// A key held down: bursts of 10,000 PgDn and then 10,000 PgUp through a
// chapter of a million lines, typed faster than the window can move. Keys
// typed during a move are dropped, so where the bursts end depends on
// timing; but every page shown must be 24 consecutive chapter lines with the
// window's invariant intact, the program must come through to its own end,
// and its memory must stay flat.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "reader/testing/reader_fixture.h"
#include "reader/testing/window_check.h"

namespace reader {
namespace {

using namespace console::keys;

// Kilobytes of a /proc/self/status field ("VmRSS", "VmHWM").
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

TEST(HeldKeysTest, BurstsOfPageKeysThroughAMillionLines) {
  constexpr int kLines = 1000000;
  constexpr int kBurst = 10000;
  testing::ReaderSession session;
  session.make_book({{"Huge", ""}}, "no sound");
  {
    std::ofstream out(session.book_path() / "chap1.txt", std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= kLines; ++i) out << "line " << i << "!\n";
  }

  // Sixteen keys to the millisecond: the rest of a millisecond's keys are
  // waiting when a window move ends, and are dropped.
  std::uint64_t key = 0;
  auto at = [&key] { return key++ / 16; };
  session.press_at(Enter, at());
  for (int i = 0; i < kBurst; ++i) session.press_at(PgDn, at());
  for (int i = 0; i < kBurst; ++i) session.press_at(PgUp, at());
  session.press(End);
  session.press(Home);
  session.press(Esc);
  session.press(Esc);

  std::string problem;
  int waits = 0, pages = 0;
  std::int64_t down_top = 0, end_top = 0, home_top = 0;
  long rss_early = 0, rss_peak = 0;
  session.platform().on_key_wait = [&](const console::ScreenModel& screen) {
    ++waits;
    if (waits % 1000 == 0) {
      const long rss = status_kb("VmRSS");
      if (waits == 1000) rss_early = rss;
      rss_peak = std::max(rss_peak, rss);
    }
    if (waits == 1 || waits == 2 * kBurst + 5 || !problem.empty()) return;  // the menu
    const Reader& r = session.reader();
    std::int64_t top = 0;
    problem = testing::window_content_problem(r, kLines, "line ");
    if (problem.empty()) problem = testing::page_problem(screen, "line ", &top);
    if (problem.empty() && !testing::line_number(screen.row_text(24), "line "))
      problem = "row 24 holds no chapter line";
    if (!problem.empty()) problem = "at key " + std::to_string(waits) + ": " + problem;
    ++pages;
    if (waits == 2 + kBurst) down_top = top;
    if (waits == 2 + 2 * kBurst + 1) end_top = top;
    if (waits == 2 + 2 * kBurst + 2) home_top = top;
  };
  session.run();

  ASSERT_TRUE(session.ended());
  EXPECT_EQ(session.exit_code(), 0);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(session.platform().keys_left(), 0u);
  EXPECT_EQ(end_top, kLines - 23) << "End shows the last page";
  EXPECT_EQ(home_top, 1) << "Home shows the first page";
  // Every key is read once, taken or dropped, and each time the screen was
  // checked; the keys dropped during window moves kept the burst short of
  // its full length.
  EXPECT_EQ(pages, 2 * kBurst + 3);
  EXPECT_LT(down_top, 1 + 23 * kBurst) << "keys typed during window moves were dropped";
  EXPECT_GT(down_top, 23 * kBurst / 2) << "most keys were taken";
  // A bounded window and a bounded line index: a leak of even a few bytes a
  // key would show here.
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer holds freed memory back on purpose
  EXPECT_LT(rss_peak - rss_early, 16 * 1024) << "kB of resident memory gained during the bursts";
#endif
  std::cout << "held keys: page top after the PgDn burst " << down_top << " (" << (down_top - 1) / 23
            << " of " << kBurst << " PgDn taken)"
            << ", VmRSS after 1000 keys " << rss_early << " kB, peak " << rss_peak << " kB, VmHWM "
            << status_kb("VmHWM") << " kB\n";
}

}  // namespace
}  // namespace reader
