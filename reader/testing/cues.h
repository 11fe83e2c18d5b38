#pragma once
// Names the speaker cues in a run of recorded tones, so a test can say which
// cues played and in what order: PINK, TWINKLE, SOUNDUP, SOUNDDOWN.

#include <string>
#include <vector>

#include "console/headless_platform.h"

namespace reader::testing {

struct HeardCue {
  std::string name;
  std::uint64_t start_ms;
  friend bool operator==(const HeardCue&, const HeardCue&) = default;
};

// Each cue is told by its first tone and length in tones; a tone that starts
// none of them is named by its pitch.
inline std::vector<HeardCue> heard_cues(const std::vector<console::HeadlessPlatform::Tone>& tones) {
  std::vector<HeardCue> cues;
  for (std::size_t i = 0; i < tones.size();) {
    const int hz = tones[i].hz;
    const std::uint64_t at = tones[i].start_ms;
    if (hz == 300) {
      cues.push_back({"PINK", at});
      i += 11;
    } else if (hz == 1000) {
      cues.push_back({"TWINKLE", at});
      i += 3;
    } else if (hz == 100) {
      cues.push_back({"SOUNDUP", at});
      i += 60;
    } else if (hz == 6000) {
      cues.push_back({"SOUNDDOWN", at});
      i += 60;
    } else {
      cues.push_back({std::to_string(hz) + " Hz", at});
      i += 1;
    }
  }
  return cues;
}

inline std::vector<std::string> cue_names(const std::vector<console::HeadlessPlatform::Tone>& tones) {
  std::vector<std::string> names;
  for (const HeardCue& cue : heard_cues(tones)) names.push_back(cue.name);
  return names;
}

}  // namespace reader::testing
