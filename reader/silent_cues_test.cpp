// The cues where nothing can hear them: with no audio device, or while it is
// still being opened, a whole session shows the same screens as with one but
// spends no time on cues; and the sound switch as the reader starts (a book
// made from a file starts silent and never asks for the speaker).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/testing/cues.h"
#include "reader/testing/reader_fixture.h"
#include "testkit/case_name.h"

namespace reader {
namespace {

using console::keys::Down;
using console::keys::Enter;
using console::keys::Esc;
using console::keys::F1;
using console::keys::PgDn;
using testing::key;
using testing::numbered_lines;

// One session through every kind of cue: the start, the menu, a chapter
// opened, keys, the help page, a search to its end, leaving, QUIT.
void tour(testing::ReaderSession& s) {
  s.make_book({{"One", numbered_lines(200)}, {"Two", numbered_lines(30)}});
  s.record_key_waits();
  s.press({Enter, PgDn, Down, key('z'), F1, key('x'), key('S')});
  s.type("no such words");
  s.press({Enter, key('x'), Esc, Down, Down, Enter});
  s.run();
}

struct Screens {
  std::vector<std::string> rows;  // every row of every screen a key was read on
};

Screens screens(const testing::ReaderSession& s) {
  Screens all;
  for (const console::ScreenModel& screen : s.key_waits())
    for (int row = 1; row <= 25; ++row) all.rows.push_back(screen.row_text(row));
  return all;
}

TEST(SilentCues, WithoutADeviceTheSameSessionShowsTheSameScreensInNoTime) {
  testing::ReaderSession heard;
  tour(heard);
  ASSERT_TRUE(heard.ended());
  const std::vector<std::string> cues = testing::cue_names(heard.platform().tones());
  ASSERT_GE(cues.size(), 10u) << "the reference session played too few cues to show anything";
  EXPECT_EQ(cues.front(), "SOUNDUP");
  EXPECT_GT(heard.platform().now(), 500u);

  testing::ReaderSession unheard;
  unheard.platform().speaker_opens_in_ms.reset();
  tour(unheard);
  ASSERT_TRUE(unheard.ended());
  EXPECT_EQ(unheard.exit_code(), heard.exit_code());
  EXPECT_TRUE(unheard.platform().tones().empty());
  EXPECT_EQ(unheard.platform().now(), 0u) << "a cue waited with no device to play it";
  ASSERT_EQ(unheard.key_waits().size(), heard.key_waits().size());
  EXPECT_EQ(screens(unheard).rows, screens(heard).rows);
}

TEST(SilentCues, CuesStartOnceTheDeviceHasOpened) {
  // The start sweep asks first and finds the device still opening; by the
  // time the chapter opens, 1 s later, it is there.
  testing::ReaderSession s;
  s.platform().speaker_opens_in_ms = 1000;
  s.make_book({{"One", numbered_lines(30)}});
  s.press_at(Enter, 1000);
  s.press(Esc);
  s.run();
  const std::vector<testing::HeardCue> cues = testing::heard_cues(s.platform().tones());
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(cues.front().name, "PINK") << "the start sweep sounded although the device was not open";
  EXPECT_EQ(cues.front().start_ms, 1000u);
  EXPECT_EQ(testing::cue_names(s.platform().tones()),
            (std::vector<std::string>{"PINK", "SOUNDUP", "TWINKLE", "PINK", "SOUNDDOWN"}));
}

struct StartCase {
  const char* what;
  bool on_at_start;         // as main sets it (on for a book directory)
  std::string sound_line;   // book.cfg line 6
  bool music_on;            // MUSICON once start-up has read book.cfg
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }
};

const StartCase kStartCases[] = {
    {"book directory", true, "", true},
    {"book directory with no sound", true, "no sound", false},
    {"book from a file", false, "", false},
    {"book from a file with no sound", false, "no sound", false},
};

class SoundAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SoundAtStart, Case) {
  const StartCase& c = GetParam();
  testing::ReaderSession s;
  s.make_book({{"One", numbered_lines(30)}}, c.sound_line);
  s.reader().sound().on_at_start = c.on_at_start;
  s.run_step([](Reader& r) { r.startup(); });
  EXPECT_EQ(s.reader().sound().MUSICON, c.music_on);
  EXPECT_EQ(s.platform().speaker_asked(), c.music_on) << "the speaker is to be asked for exactly when sound is on";
  EXPECT_EQ(s.platform().now(), c.music_on ? 168u : 0u);  // the start sweep, or nothing
}

INSTANTIATE_TEST_SUITE_P(SilentCues, SoundAtStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST(SilentCues, ABookStartedSilentAsksForTheSpeakerOnlyOnceTTurnsTheSoundOn) {
  testing::ReaderSession s;
  s.make_book({{"One", numbered_lines(30)}});
  s.reader().sound().on_at_start = false;
  s.press({Enter, Down, key('x')});
  s.press(key('T'));
  bool asked_before_t = true;
  s.platform().on_key_wait = [&](const console::ScreenModel&) {
    if (s.platform().keys_left() == 3) asked_before_t = s.platform().speaker_asked();
  };
  s.press({Down, Esc});
  s.run();
  EXPECT_FALSE(asked_before_t);
  EXPECT_TRUE(s.platform().speaker_asked());
  // T's own click came while the switch was still off; then Down's and Esc's
  // clicks and the sweep of leaving the chapter.
  EXPECT_EQ(testing::cue_names(s.platform().tones()), (std::vector<std::string>{"PINK", "PINK", "SOUNDDOWN"}));
}

}  // namespace
}  // namespace reader
