// Searching a large chapter for a phrase it does not hold: the reader's whole
// search (lines that cannot hold the phrase passed over a block at a time,
// the others through the 400-slot window, the first 80 characters of each
// compared case-blind) beside `grep -c -i` on the same file in the same
// run, the yardstick for what a case-blind scan of those bytes costs here.
//
// The chapter is the generated one of generated_chapter.h (1 GB by default;
// READER_BENCH_CHAPTER_BYTES sets another size).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "console/headless_platform.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"

namespace {

// A word absent from the chapter (checked against grep's count), whose first
// letter, in either case, is as common there as any other: the scan meets
// about one candidate column in 32.
constexpr char kAbsentPhrase[] = "Printer";

class NoBook : public books::BookFiles {
 public:
  books::OpenedFile open(std::string_view) const override { return {-1, ENOENT}; }
};

void BM_SearchAbsentPhrase(benchmark::State& state) {
  console::HeadlessPlatform platform;
  NoBook book;
  printing::RecordingPrinter printer;
  reader::Reader r(platform, book, printer);
  r.sound().MUSICON = false;
  r.viewer.FIRSTTIME = false;
  const int fd = ::open(bench::generated_chapter().c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + bench::generated_chapter().string());
  r.INFILE.attach(fd);

  std::int64_t lines = 0;
  for (auto _ : state) {
    for (const char* c = kAbsentPhrase; *c != '\0'; ++c)
      platform.press(console::PcKey::character(static_cast<std::uint8_t>(*c)));
    platform.press(console::keys::Enter);
    platform.press(console::PcKey::character(' '));  // answers "Nothing found."
    r.SEARCH();
    lines = r.window.FILECOUNT - reader::LineWindow::kSlots + r.window.LIMIT;
    if (r.window.DC != r.window.LIMIT + 1) state.SkipWithError("the scan stopped before the chapter's end");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(bench::generated_chapter())) *
                          static_cast<std::int64_t>(state.iterations()));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_SearchAbsentPhrase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same phrase through `grep -c -i`; it must count no line either.
void BM_GrepCountIgnoreCase(benchmark::State& state) {
  const std::string command =
      std::string("grep -c -i '") + kAbsentPhrase + "' '" + bench::generated_chapter().string() + "'";
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("cannot run grep");
      return;
    }
    unsigned long long counted = 0;
    const bool read = std::fscanf(pipe, "%llu", &counted) == 1;
    ::pclose(pipe);
    if (!read || counted != 0) state.SkipWithError("grep found the phrase, or did not run");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(bench::generated_chapter())) *
                          static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GrepCountIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
