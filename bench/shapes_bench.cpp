// The search for an absent phrase and the End key on every shape of chapter
// (see chapter_shapes.h), each beside its yardstick run in the same process
// on the same file: `grep -c -i PHRASE` for the search, `wc -l` for End.
// Two phrases: one whose first letters are rare in the text, and one that
// starts with "th", whose first two characters stand everywhere in prose.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/chapter_shapes.h"

namespace {

using bench::Shape;

constexpr const char* kPhrases[] = {"Printer", "Thimble"};

void BM_ShapeSearch(benchmark::State& state, Shape shape, const char* phrase) {
  const std::filesystem::path chapter = bench::shape_chapter(shape);
  const auto [grep_seconds, grep_count] =
      bench::best_time_of(std::string("grep -c -i '") + phrase + "' '" + chapter.string() + "'");
  if (grep_count != 0) {
    state.SkipWithError("grep found the phrase, or did not run");
    return;
  }
  bench::HeadlessReader reader(chapter);
  reader::Reader& r = reader.r;
  double total = 0;
  for (auto _ : state) {
    for (const char* c = phrase; *c != '\0'; ++c)
      reader.platform.press(console::PcKey::character(static_cast<std::uint8_t>(*c)));
    reader.platform.press(console::keys::Enter);
    reader.platform.press(console::PcKey::character(' '));  // answers "Nothing found."
    const bench::Clock::time_point start = bench::Clock::now();
    r.SEARCH();
    const double seconds = bench::seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
    if (r.window.DC != r.window.LIMIT + 1) state.SkipWithError("the scan stopped before the chapter's end");
  }
  state.counters["grep_ms"] = grep_seconds * 1e3;
  state.counters["per_grep"] = total / static_cast<double>(state.iterations()) / grep_seconds;
  state.counters["lines"] = static_cast<double>(r.window.FILECOUNT - reader::LineWindow::kSlots + r.window.LIMIT);
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(chapter)) *
                          static_cast<std::int64_t>(state.iterations()));
}

void BM_ShapeEnd(benchmark::State& state, Shape shape) {
  const std::filesystem::path chapter = bench::shape_chapter(shape);
  const auto [wc_seconds, wc_lines] = bench::best_time_of("wc -l < '" + chapter.string() + "'");
  bench::HeadlessReader reader(chapter);
  reader::Reader& r = reader.r;
  double total = 0;
  for (auto _ : state) {
    // A fresh file each time: End counts the whole chapter, as the first
    // End after opening it does.
    reader.reopen();
    r.MENUBAR();
    r.GETFIRST();
    r.window.DC = reader::LineWindow::kPage;
    const bench::Clock::time_point start = bench::Clock::now();
    r.WAIT();
    r.go_to_end();
    r.MENUBAR();
    const double seconds = bench::seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["wc_ms"] = wc_seconds * 1e3;
  state.counters["per_wc"] = total / static_cast<double>(state.iterations()) / wc_seconds;
  state.counters["lines"] = static_cast<double>(reader.line_at_dc());
  state.counters["wc_lines"] = static_cast<double>(wc_lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(chapter)) *
                          static_cast<std::int64_t>(state.iterations()));
}

const bool registered = [] {
  for (Shape shape : bench::kShapes) {
    for (const char* phrase : kPhrases) {
      benchmark::RegisterBenchmark((std::string("BM_ShapeSearch/") + bench::shape_name(shape) + "/" + phrase).c_str(),
                                   BM_ShapeSearch, shape, phrase)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
    benchmark::RegisterBenchmark((std::string("BM_ShapeEnd/") + bench::shape_name(shape)).c_str(), BM_ShapeEnd,
                                 shape)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
