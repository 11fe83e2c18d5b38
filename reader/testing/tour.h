#pragma once
// A scripted session through the whole program: keys typed when asked, named
// points at which the screen and the window state are looked at after the
// run, and an optional check run at every key wait. The standard walk
// through a chapter (End, Home, pages down and back, a search with Enter
// through its matches, Esc) is one verb.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_key.h"
#include "reader/testing/reader_fixture.h"

namespace reader::testing {

class Tour {
 public:
  // What the program showed and held when it asked for a key.
  struct Seen {
    console::ScreenModel screen;
    int DC = 0;
    int LIMIT = 0;
    std::int64_t FILECOUNT = 0;
  };

  explicit Tour(ReaderSession& session) : session_(session) {
    session_.platform().on_key_wait = [this](const console::ScreenModel& screen) {
      if (auto due = actions_.find(seen_.size()); due != actions_.end())
        for (auto& action : due->second) action();
      const Reader& r = session_.reader();
      seen_.push_back(Seen{screen, r.window.DC, r.window.LIMIT, r.window.FILECOUNT});
      if (check_ && problem_.empty()) {
        std::string problem = check_(r, screen);
        if (!problem.empty()) problem_ = "at key " + std::to_string(seen_.size()) + ": " + problem;
      }
    };
  }
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // Run at every key wait; the first problem it reports is kept.
  void check_each_wait(std::function<std::string(const Reader&, const console::ScreenModel&)> check) {
    check_ = std::move(check);
  }
  const std::string& problem() const { return problem_; }
  // Runs `action` when the program next asks for a key (before the check).
  void act_here(std::function<void()> action) { actions_[keys_].push_back(std::move(action)); }

  void key(console::PcKey k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      session_.press(k);
      ++keys_;
    }
  }
  // A key typed at virtual time at_ms: waiting (type-ahead) from then on.
  void key_at(console::PcKey k, std::uint64_t at_ms) {
    session_.press_at(k, at_ms);
    ++keys_;
  }
  void text(std::string_view t) {
    for (char c : t) key(console::PcKey::character(static_cast<std::uint8_t>(c)));
  }
  // Names the point where the program next asks for a key.
  void mark(const std::string& name) { marks_[name] = keys_; }
  bool has(const std::string& name) const { return marks_.count(name) > 0; }
  // What the program showed and held at a named point.
  const Seen& at(const std::string& name) const {
    const std::size_t index = marks_.at(name);
    if (index >= seen_.size()) throw std::out_of_range("the run never reached '" + name + "'");
    return seen_[index];
  }
  std::string row(const std::string& name, int r) const {
    return trimmed(at(name).screen.row_text(r));
  }
  std::size_t keys() const { return keys_; }
  std::size_t waits() const { return seen_.size(); }

  // Runs the whole program and checks that it ended by its own way out, with
  // `exit_code`, after asking for exactly the keys scripted and no more. A
  // caller goes on only when this returns true.
  [[nodiscard]] bool run_to_the_end(int exit_code = 0) {
    session_.run();
    EXPECT_TRUE(session_.ended()) << "the program did not end by its own Esc; waits seen " << waits();
    if (!session_.ended()) return false;
    EXPECT_EQ(session_.exit_code(), exit_code);
    EXPECT_EQ(session_.platform().keys_left(), 0u) << "keys left over";
    EXPECT_EQ(waits(), keys()) << "the program asked for exactly the keys scripted";
    return true;
  }

  // In the viewer: End, Home, PgDn `pages` times, PgUp as often and then ten
  // times more, a search for `phrase` with Enter through `matches` match
  // screens and a key on the end message, then Esc. Points are named with
  // `tag`: "first", "end", "home", "down", "back", "up", "prompt",
  // "match1"..., "nothing", "searched".
  void walk_chapter(const std::string& tag, std::string_view phrase, int matches, int pages = 40) {
    using namespace console::keys;
    mark(tag + "first");
    key(End);
    mark(tag + "end");
    key(Home);
    mark(tag + "home");
    key(PgDn, pages);
    mark(tag + "down");
    key(PgUp, pages);
    mark(tag + "back");
    // Near a window's top PgUp lands on the window's first page, so going
    // back takes a few more presses than going forward.
    key(PgUp, 10);
    mark(tag + "up");
    key(console::PcKey::character('S'));
    mark(tag + "prompt");
    text(phrase);
    key(Enter);
    for (int m = 1; m <= matches; ++m) {
      mark(tag + "match" + std::to_string(m));
      key(Enter);
    }
    mark(tag + "nothing");
    key(console::PcKey::character(' '));
    mark(tag + "searched");
    key(Esc);
  }

 private:
  ReaderSession& session_;
  std::map<std::string, std::size_t> marks_;
  std::map<std::size_t, std::vector<std::function<void()>>> actions_;
  std::vector<Seen> seen_;
  std::size_t keys_ = 0;
  std::function<std::string(const Reader&, const console::ScreenModel&)> check_;
  std::string problem_;
};

}  // namespace reader::testing
