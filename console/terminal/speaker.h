#pragma once
// The PC speaker of the terminal platform: a square wave that starts on
// sound(hz) and stops on nosound(). Each change takes effect in the audio
// stream at the moment it was made, so the few-millisecond steps of the cues
// keep their length.

namespace console {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // True when a tone started now would be heard. The first call may start
  // opening the audio device in the background; until it is open the answer
  // is false, and tones are not played.
  virtual bool ready() = 0;
  virtual void sound(int hz) = 0;
  virtual void nosound() = 0;
};

// A speaker that plays nothing (no audio device, or sound not wanted).
class SilentSpeaker : public Speaker {
 public:
  bool ready() override { return false; }
  void sound(int) override {}
  void nosound() override {}
};

}  // namespace console
