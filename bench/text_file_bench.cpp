// Reading a large chapter: counting its lines beside `wc -l` on the same
// file, reading every line, and skipping far into it through the remembered
// line starts compared with a short skip.
//
// The chapter is generated once per size in the temporary directory and kept
// for later runs. READER_BENCH_CHAPTER_BYTES sets its size in bytes (a K, M
// or G suffix multiplies by 1024s); the default is 1G.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "reader/text_file.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t chapter_bytes() {
  const char* setting = std::getenv("READER_BENCH_CHAPTER_BYTES");
  if (setting == nullptr || *setting == '\0') return std::uint64_t{1} << 30;
  char* unit = nullptr;
  std::uint64_t bytes = std::strtoull(setting, &unit, 10);
  switch (*unit) {
    case 'G': case 'g': bytes <<= 30; break;
    case 'M': case 'm': bytes <<= 20; break;
    case 'K': case 'k': bytes <<= 10; break;
    default: break;
  }
  return std::max<std::uint64_t>(bytes, 1024);
}

// Short prose-like lines of 10 to 78 characters, each ended by CR LF.
void generate(const fs::path& path, std::uint64_t bytes) {
  const fs::path partial = path.string() + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  std::mt19937 rng(437);
  std::uniform_int_distribution<int> length(10, 78);
  std::uniform_int_distribution<int> letter(0, 31);
  std::string block;
  std::uint64_t written = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (1 << 20)) {
      const int n = length(rng);
      for (int i = 0; i < n; ++i) {
        const int c = letter(rng);
        block += c < 26 ? static_cast<char>('a' + c) : ' ';
      }
      block += "\r\n";
    }
    const std::uint64_t take = std::min<std::uint64_t>(block.size(), bytes - written);
    // Cut only after a line end so that every line is whole.
    const std::size_t cut = take == block.size() ? block.size() : block.rfind('\n', take - 1) + 1;
    out.write(block.data(), static_cast<std::streamsize>(cut));
    written += cut;
    if (cut < take || cut == 0) break;
  }
  out.close();
  fs::rename(partial, path);
}

const fs::path& chapter() {
  // Generated on first use, then the same file for every benchmark.
  static const fs::path path = [] {
    const std::uint64_t bytes = chapter_bytes();
    const fs::path dir = fs::temp_directory_path() / "reader_bench";
    fs::create_directories(dir);
    const fs::path p = dir / ("chapter-" + std::to_string(bytes) + ".txt");
    if (!fs::exists(p)) generate(p, bytes);
    return p;
  }();
  return path;
}

void attach(reader::TextFile& file) {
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
  reader::TextFile file;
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
  reader::TextFile file;
  attach(file);
  if (file.count_lines_to_end() != lines) state.SkipWithError("wc -l counts differently");
  set_throughput(state, lines);
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLine(benchmark::State& state) {
  reader::TextFile file;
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
  reader::TextFile file;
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
