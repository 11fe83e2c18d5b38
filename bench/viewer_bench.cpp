// The viewer on a large chapter: the End key from the first page beside
// `wc -l` on the same file, and a backward move of the line window far into
// the chapter beside one near its start, each with the peak resident memory
// before and after.
//
// The chapter is the generated one of generated_chapter.h (1 GB of short
// CR LF lines by default; READER_BENCH_CHAPTER_BYTES sets another size).

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "console/headless_platform.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"

namespace {

using Clock = std::chrono::steady_clock;

class NoBook : public books::BookFiles {
 public:
  books::OpenedFile open(std::string_view) const override { return {-1, ENOENT}; }
};

// Peak resident memory of this process so far, in kilobytes.
double peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// A reader with the sound off, the generated chapter open and its first
// window loaded as the viewer loads it.
class ViewerOnChapter {
 public:
  ViewerOnChapter() {
    r.sound().MUSICON = false;
    r.viewer.FIRSTTIME = false;
    const int fd = ::open(bench::generated_chapter().c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + bench::generated_chapter().string());
    r.INFILE.attach(fd);
    r.MENUBAR();
    r.GETFIRST();
    r.window.DC = reader::LineWindow::kPage;
  }
  // What the key loop does for the End key.
  void end_key() {
    r.WAIT();
    r.go_to_end();
    r.MENUBAR();
  }
  std::int64_t last_line() const { return r.window.FILECOUNT - reader::LineWindow::kSlots + r.window.LIMIT; }

  console::HeadlessPlatform platform;
  NoBook book;
  printing::RecordingPrinter printer;
  reader::Reader r{platform, book, printer};
};

// Seconds `wc -l` takes on the chapter (the best of three), and its count.
std::pair<double, std::uint64_t> time_wc() {
  const std::string command = "wc -l < '" + bench::generated_chapter().string() + "'";
  double best = 1e30;
  unsigned long long counted = 0;
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run wc");
    if (std::fscanf(pipe, "%llu", &counted) != 1) counted = 0;
    ::pclose(pipe);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return {best, counted};
}

// The End key from the first page (each time from a freshly loaded first
// window), with `wc -l` on the same file timed in the same run.
void BM_ViewerEndKeyVsWc(benchmark::State& state) {
  const double rss_before = peak_rss_kb();
  const auto [wc_seconds, wc_lines] = time_wc();
  ViewerOnChapter viewer;
  double total = 0;
  for (auto _ : state) {
    viewer.r.GETFIRST();
    viewer.r.window.DC = reader::LineWindow::kPage;
    const Clock::time_point start = Clock::now();
    viewer.end_key();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  // wc counts line feeds; every line of the generated chapter ends with one.
  if (static_cast<std::uint64_t>(viewer.last_line()) != wc_lines)
    state.SkipWithError("the End key and wc -l see different line counts");
  const double end_seconds = total / static_cast<double>(state.iterations());
  state.counters["end_ms"] = end_seconds * 1e3;
  state.counters["wc_ms"] = wc_seconds * 1e3;
  state.counters["end_per_wc"] = end_seconds / wc_seconds;
  state.counters["lines"] = static_cast<double>(viewer.last_line());
  state.counters["rss_before_kb"] = rss_before;
  state.counters["rss_after_kb"] = peak_rss_kb();
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(bench::generated_chapter())) *
                          static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ViewerEndKeyVsWc)->Unit(benchmark::kMillisecond)->UseManualTime();

// One backward move of the window (GETLESS) whose first line lies `line`
// lines into the chapter, after the chapter was read to its end once (the End
// key), as when the reader comes back from the end.
void BM_ViewerBackwardMove(benchmark::State& state) {
  const double rss_before = peak_rss_kb();
  ViewerOnChapter viewer;
  viewer.end_key();
  const std::int64_t wanted = state.range(0);
  // The window's first line before the move is a multiple of 300 past the
  // start; the move reads the 400 lines from 300 before it.
  std::int64_t base = (wanted / reader::LineWindow::kShift) * reader::LineWindow::kShift;
  const std::int64_t lines = viewer.last_line();
  if (base + reader::LineWindow::kSlots > lines) {
    base = std::max<std::int64_t>((lines - reader::LineWindow::kSlots) / reader::LineWindow::kShift, 1) *
           reader::LineWindow::kShift;
    state.SetLabel("chapter too short: moves back from line " + std::to_string(base));
  }
  reader::Reader& r = viewer.r;
  for (auto _ : state) {
    r.window.FILECOUNT = base + reader::LineWindow::kSlots;
    r.window.LESS = true;
    r.window.DC = reader::LineWindow::kBackAt - 1;
    r.GETLESS();
    benchmark::DoNotOptimize(r.window.THING[1].view().data());
  }
  if (r.window.FILECOUNT != base - reader::LineWindow::kShift + reader::LineWindow::kSlots)
    state.SkipWithError("the move went somewhere else");
  state.counters["from_line"] = static_cast<double>(base);
  state.counters["rss_before_kb"] = rss_before;
  state.counters["rss_after_kb"] = peak_rss_kb();
}
BENCHMARK(BM_ViewerBackwardMove)->Arg(400)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
