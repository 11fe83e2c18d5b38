#pragma once
// The PC speaker of the terminal platform: a square wave that starts on
// sound(hz) and stops on nosound(). Each change takes effect in the audio
// stream at the moment it was made, so the few-millisecond steps of the cues
// keep their length.

namespace console {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void sound(int hz) = 0;
  virtual void nosound() = 0;
};

// A speaker that plays nothing (no audio device, or sound not wanted).
class SilentSpeaker : public Speaker {
 public:
  void sound(int) override {}
  void nosound() override {}
};

}  // namespace console
