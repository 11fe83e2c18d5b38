#pragma once
// A platform without a terminal, for tests: keys come from a script on a
// virtual clock, DELAY advances the clock at once, every tone is recorded with
// its start and length, and the last screen shown can be read back. Its
// speaker is open from the start unless a test says it takes time to open or
// that the machine has none.
//
// A scripted key is either typed at a given virtual time (it is then seen by
// KEYPRESSED from that time on, as type-ahead) or typed "when asked": it
// arrives only when the program waits for a key, as a person would type after
// seeing the screen. A key may also be typed "during work": it is seen once
// the program has asked a given number of times whether a key waits, as a
// person would press one while a long step runs. A run whose script has run out stops with PlatformStop
// instead of waiting for ever.
//
// The terminal is 80 x 25 unless made another size; the script may resize it
// while the program waits for a key, and the screen shown is then placed on
// the terminal as screen_on_terminal places it.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/platform.h"

namespace console {

class HeadlessPlatform : public Platform {
 public:
  struct Tone {
    int hz;
    std::uint64_t start_ms;
    std::uint64_t length_ms;
    friend bool operator==(const Tone&, const Tone&) = default;
  };

  explicit HeadlessPlatform(TerminalSize size = {}) : size_(size) {}

  // Adds a key typed when the program next waits for one.
  void press(PcKey key);
  // Adds a resize of the terminal to `size`, made when the program next
  // waits for a key (that wait then goes on for the next key).
  void resize_to(TerminalSize size);
  // Adds a resize of the terminal to `size` at virtual time at_ms; it is not
  // a key: it ends no autoscroll, and a key wait goes on for the next key.
  void resize_at(TerminalSize size, std::uint64_t at_ms);
  // Makes the terminal `size` now, as it was when the program started.
  void set_size(TerminalSize size) { size_ = size; }
  // Adds a key typed at virtual time at_ms (type-ahead once that time comes).
  void press_at(PcKey key, std::uint64_t at_ms);
  // Adds a key that is seen as waiting from the polls-th KEYPRESSED poll
  // (key_waiting call) made while it is the next key in the script (1: the
  // first such poll sees it); a key wait reads it at once.
  void press_after_polls(PcKey key, int polls);
  std::size_t keys_left() const { return script_.size(); }

  // Virtual milliseconds since the start.
  std::uint64_t now() const { return now_ms_; }
  // Every tone so far; one still sounding has the length it has had so far.
  std::vector<Tone> tones() const;
  int bells() const { return bells_; }
  // The screen as last shown (the program shows it whenever it waits), as
  // the terminal has it: placed on the terminal's size when it fits there,
  // else as the program drew it.
  const ScreenModel& shown() const { return shown_; }
  int times_shown() const { return times_shown_; }

  // Called with the screen each time the program reads a key from the
  // platform, before the key is handed over; type-ahead that is read and
  // dropped counts too, so a test sees the screen at every key.
  std::function<void(const ScreenModel&)> on_key_wait;
  // The speaker: how many virtual milliseconds it takes to open, counted from
  // the first time the program asks for it; 0 (the default) is a device that
  // is ready at once, and no value a machine without an audio device.
  std::optional<std::uint64_t> speaker_opens_in_ms = 0;
  // True once the program has asked for the speaker: on the terminal it
  // would have loaded the audio library then.
  bool speaker_asked() const { return speaker_asked_at_ms_.has_value(); }

  // With no key left, the run is stopped once the clock has moved this far
  // past the last event (an autoscroll would otherwise run for ever).
  std::uint64_t idle_limit_ms = 10 * 60 * 1000;

  void show(const ScreenModel& screen) override;
  TerminalSize size() const override { return size_; }
  bool key_waiting() override;
  PcKey read_key() override;
  bool speaker_ready() override;
  void sound(int hz) override;
  void nosound() override;
  void delay(int ms) override;
  void bell() override { ++bells_; }

 private:
  struct ScriptedKey {
    PcKey key;
    std::optional<std::uint64_t> at_ms;     // typed at this time; else when asked
    std::optional<TerminalSize> resize;     // not a key: the terminal becomes this size
    std::optional<int> polls_left;          // typed during work: seen once this many more polls are made
  };
  void end_tone();
  // Makes the timed resizes at the head of the script whose time has come.
  void apply_due_resizes();

  TerminalSize size_;                  // the terminal's size now
  std::deque<ScriptedKey> script_;
  std::uint64_t now_ms_ = 0;
  std::uint64_t last_event_ms_ = 0;
  std::vector<Tone> tones_;
  std::optional<Tone> sounding_;
  ScreenModel shown_;
  int times_shown_ = 0;
  int bells_ = 0;
  std::optional<std::uint64_t> speaker_asked_at_ms_;  // the virtual time of the first ask
};

}  // namespace console
