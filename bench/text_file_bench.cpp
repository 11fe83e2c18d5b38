// Reading a large chapter: counting its lines beside `wc -l` on the same
// file, reading every line, and skipping far into it through the remembered
// line starts compared with a short skip.
//
// The chapter is the shared generated one (bench/generated_chapter.h).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "text/text_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path& chapter() { return bench::generated_chapter(); }

void attach(text::TextFile& file) {
  const int fd = ::open(chapter().c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + chapter().string());
  file.attach(fd);
}

void set_throughput(benchmark::State& state, std::uint64_t lines) {
  const auto bytes = static_cast<std::int64_t>(fs::file_size(chapter()));
  state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_CountLinesToEnd(benchmark::State& state) {
  text::TextFile file;
  attach(file);
  std::uint64_t lines = 0;
  for (auto _ : state) {
    file.rewind();
    lines = file.count_lines_to_end();
    benchmark::DoNotOptimize(lines);
  }
  set_throughput(state, lines);
}
BENCHMARK(BM_CountLinesToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same count by `wc -l`, as a yardstick for what the disk cache and the
// machine allow. Its time includes starting the shell and wc (about 1 ms).
void BM_WcLines(benchmark::State& state) {
  const std::string command = "wc -l < '" + chapter().string() + "'";
  std::uint64_t lines = 0;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("cannot run wc");
      return;
    }
    unsigned long long counted = 0;
    if (std::fscanf(pipe, "%llu", &counted) != 1) counted = 0;
    ::pclose(pipe);
    lines = counted;
  }
  text::TextFile file;
  attach(file);
  if (file.count_lines_to_end() != lines) state.SkipWithError("wc -l counts differently");
  set_throughput(state, lines);
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLine(benchmark::State& state) {
  text::TextFile file;
  attach(file);
  std::string line;
  std::uint64_t lines = 0;
  for (auto _ : state) {
    file.rewind();
    lines = 0;
    while (!file.eof()) {
      file.read_line(line, 80);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  set_throughput(state, lines);
  state.counters["ns_per_line"] = benchmark::Counter(
      static_cast<double>(lines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// Skipping from the first line after the file was read once, so its line
// starts are remembered: far costs about what near does.
void skip_after_first_pass(benchmark::State& state, std::uint64_t wanted) {
  text::TextFile file;
  attach(file);
  const std::uint64_t total = file.count_lines_to_end();
  const std::uint64_t lines = std::min(wanted, total > 0 ? total - 1 : 0);
  if (lines != wanted) state.SetLabel("file too short: skips " + std::to_string(lines));
  std::string line;
  for (auto _ : state) {
    file.rewind();
    file.skip_lines(lines);
    file.read_line(line, 80);
    benchmark::DoNotOptimize(line.data());
  }
  state.counters["skipped"] = static_cast<double>(lines);
}

void BM_SkipFarAfterFirstPass(benchmark::State& state) { skip_after_first_pass(state, 10'000'000); }
BENCHMARK(BM_SkipFarAfterFirstPass)->Unit(benchmark::kMicrosecond);

void BM_SkipNear(benchmark::State& state) { skip_after_first_pass(state, 400); }
BENCHMARK(BM_SkipNear)->Unit(benchmark::kMicrosecond);

}  // namespace
