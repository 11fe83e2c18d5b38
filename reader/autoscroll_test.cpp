// Autoscroll on the virtual clock: the nine speeds, switching speed with a
// digit, stopping on any other key, and scrolling on at the chapter's end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/testing/cues.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::PcKey;
using testing::key;
using testing::kStatusHints;
using testing::line;
using testing::numbered_lines;

// Starts the viewer over `lines` lines with a digit pressed at once, then
// keys typed at given virtual times.
void scroll(testing::ReaderSession& s, int lines, char digit, std::vector<std::pair<PcKey, std::uint64_t>> later,
            bool sound) {
  s.open_chapter(numbered_lines(lines));
  s.reader().sound().MUSICON = sound;
  s.reader().viewer.FIRSTTIME = true;
  s.press(key(digit));
  for (auto [k, at] : later) s.press_at(k, at);
  s.run_step([](Reader& r) { r.FIRSTINFO(); });
}

// The start times of the clicks after the first (the digit's own click).
std::vector<std::uint64_t> step_clicks(testing::ReaderSession& s) {
  std::vector<std::uint64_t> starts;
  bool digit_click = true;
  for (const testing::HeardCue& cue : testing::heard_cues(s.platform().tones())) {
    if (cue.name != "PINK") continue;
    if (digit_click) {
      digit_click = false;
      continue;
    }
    starts.push_back(cue.start_ms);
  }
  return starts;
}

TEST(AutoscrollTest, EachDigitWaitsTenDelayUnitsPerLine) {
  const int amounts[] = {0, 500, 250, 120, 60, 30, 15, 8, 4, 2};
  for (int d = 1; d <= 9; ++d) {
    const char digit = static_cast<char>('0' + d);
    const std::uint64_t per_line = 10u * static_cast<std::uint64_t>(amounts[d]);
    {
      // Without sound a step is its ten delays: a key at 3.5 lines' time
      // ends the fourth step.
      testing::ReaderSession s;
      scroll(s, 1000, digit, {{key('x'), per_line * 3 + per_line / 20 + 1}}, false);
      EXPECT_EQ(s.reader().viewer.AMOUNT, amounts[d]) << "digit " << digit;
      EXPECT_EQ(s.reader().window.DC, 28) << "digit " << digit;
      EXPECT_EQ(s.trimmed_row(24), line(28)) << "digit " << digit;
      EXPECT_EQ(s.trimmed_row(1), line(5)) << "digit " << digit;
      EXPECT_EQ(s.row(25), kStatusHints) << "digit " << digit;
      EXPECT_TRUE(s.script_ran_out()) << "digit " << digit << ": still in the viewer";
    }
    {
      // With sound each step also clicks, which takes 23 ms.
      testing::ReaderSession s;
      scroll(s, 1000, digit, {{key('x'), 1000 + (per_line + 23) * 4}}, true);
      const std::vector<std::uint64_t> clicks = step_clicks(s);
      ASSERT_GE(clicks.size(), 3u) << "digit " << digit;
      for (std::size_t i = 1; i < clicks.size(); ++i)
        EXPECT_EQ(clicks[i] - clicks[i - 1], per_line + 23) << "digit " << digit << ", step " << i;
      EXPECT_EQ(s.reader().window.DC, 24 + static_cast<int>(clicks.size())) << "digit " << digit;
    }
  }
}

TEST(AutoscrollTest, AtTheChaptersEndTheLastPageIsRedrawnWithAClickEachStep) {
  testing::ReaderSession s;
  // 30 lines at speed 9 (43 ms a step with its click) for about 40 steps.
  scroll(s, 30, '9', {{key('x'), 1000 + 43 * 40}}, true);
  const std::vector<std::uint64_t> clicks = step_clicks(s);
  EXPECT_GE(clicks.size(), 38u);
  for (std::size_t i = 1; i < clicks.size(); ++i) EXPECT_EQ(clicks[i] - clicks[i - 1], 43u) << "step " << i;
  EXPECT_EQ(s.reader().window.DC, 30);
  EXPECT_EQ(s.trimmed_row(24), line(30));
  EXPECT_EQ(s.trimmed_row(1), line(7));
  EXPECT_TRUE(s.script_ran_out());
}

TEST(AutoscrollTest, ADigitSwitchesTheSpeedWithoutStopping) {
  testing::ReaderSession s;
  // Speed 1 (5 s a line) until 9 is pressed at 6 s, then 20 ms a line.
  scroll(s, 1000, '1', {{key('9'), 6000}, {key('x'), 7000}}, true);
  const std::vector<std::uint64_t> clicks = step_clicks(s);
  ASSERT_GE(clicks.size(), 5u);
  EXPECT_EQ(clicks[1] - clicks[0], 5023u);
  // The 9 is seen at the end of the first 500 ms delay after it came.
  EXPECT_EQ(clicks[2], clicks[1] + 23 + 500 * ((6000 - clicks[1] - 23 + 499) / 500));
  for (std::size_t i = 3; i < clicks.size(); ++i) EXPECT_EQ(clicks[i] - clicks[i - 1], 43u) << "step " << i;
  EXPECT_EQ(s.reader().viewer.AMOUNT, 2);
  EXPECT_EQ(s.reader().window.DC, 24 + static_cast<int>(clicks.size()));
  EXPECT_TRUE(s.script_ran_out());
}

struct AnyOtherKeyStopsAndIsConsumedCase {
  const char* what;
  PcKey stop;
  friend void PrintTo(const AnyOtherKeyStopsAndIsConsumedCase& c, std::ostream* os) { *os << c.what; }
};

const AnyOtherKeyStopsAndIsConsumedCase kAnyOtherKeyStopsAndIsConsumedCases[] = {
    {"x", key('x')},
    {"Q would leave", key('Q')},
    {"Esc would leave", console::keys::Esc},
    {"P would print", key('P')},
    {"PgDn would page", console::keys::PgDn},
    {"F1 would open help", console::keys::F1},
    {"0 is no speed", key('0')},
};

class AnyOtherKeyStopsAndIsConsumed : public ::testing::Test,
                                      public ::testing::WithParamInterface<AnyOtherKeyStopsAndIsConsumedCase> {};

TEST_P(AnyOtherKeyStopsAndIsConsumed, Case) {
  const AnyOtherKeyStopsAndIsConsumedCase& c = GetParam();
  testing::ReaderSession s;
  // Speed 9 without sound: steps start every 20 ms; a key at 95 ms is seen
  // at 96 ms, in the fifth step.
  scroll(s, 1000, '9', {{c.stop, 95}}, false);
  EXPECT_TRUE(s.script_ran_out()) << c.what << ": the viewer goes on";
  EXPECT_EQ(s.reader().window.DC, 29) << c.what;
  EXPECT_EQ(s.trimmed_row(24), line(29)) << c.what;
  EXPECT_EQ(s.row(25), kStatusHints) << c.what;
  EXPECT_TRUE(s.printer().jobs().empty()) << c.what;
  EXPECT_EQ(s.reader().U, menumake::kNeutral) << c.what;
  EXPECT_EQ(s.platform().now(), 96u) << c.what << ": no more scrolling after the stop";
}

INSTANTIATE_TEST_SUITE_P(AutoscrollTest, AnyOtherKeyStopsAndIsConsumed,
                         ::testing::ValuesIn(kAnyOtherKeyStopsAndIsConsumedCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST(AutoscrollTest, AnExtendedKeyWhoseScanCodeIsADigitSelectsThatSpeed) {
  testing::ReaderSession s;
  // Speed 9 for five steps (to 100 ms), then scan code 51 ('3'): 1200 ms a
  // line, three steps until a key at 2600 ms is seen at 2620 ms.
  scroll(s, 1000, '9', {{PcKey::extended('3'), 100}, {key('x'), 2600}}, false);
  EXPECT_EQ(s.reader().viewer.AMOUNT, 120);
  EXPECT_EQ(s.reader().window.DC, 24 + 5 + 3);
  EXPECT_EQ(s.platform().now(), 2620u);
  EXPECT_TRUE(s.script_ran_out());
}

TEST(AutoscrollTest, ScrollsOnAcrossTheWindowsForwardMove) {
  testing::ReaderSession s;
  // 401 steps at 20 ms: the window moves forward once on the way.
  scroll(s, 1000, '9', {{key('x'), 20 * 400 + 5}}, false);
  EXPECT_EQ(s.reader().window.DC, 425 - 300);
  EXPECT_EQ(s.reader().window.FILECOUNT, 700);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(s.trimmed_row(row), line(401 + row)) << "row " << row;
  EXPECT_EQ(s.row(25), kStatusHints);
}

}  // namespace
}  // namespace reader
