// Printing a large chapter: the reader's side of the job (reading the
// chapter from its start, cutting each line to 70 characters, encoding PC
// text as UTF-8 and handing it to the printer), measured against a printer
// that only counts what it is given, so the spooler's own speed stays out.
//
// Two shapes of chapter: the shared generated one (plain ASCII, see
// bench/generated_chapter.h) and the same text with every 'e' as the PC byte
// of e-acute, so that every line goes through the two-byte UTF-8 path.

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "console/headless_platform.h"
#include "printing/printer.h"
#include "reader/reader.h"

namespace {

class NoBook : public books::BookFiles {
 public:
  books::OpenedFile open(std::string_view) const override { return {-1, ENOENT}; }
};

class CountingPrinter : public printing::Printer {
 public:
  void begin_job(std::string_view) override {}
  void write(std::string_view text) override {
    bytes += text.size();
    ++writes;
  }
  printing::PrintResult end_job() override { return {}; }
  std::uint64_t bytes = 0;
  std::uint64_t writes = 0;
};

// The generated chapter with every 'e' as 0x82, written once beside it.
const std::filesystem::path& accented_chapter() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path& plain = bench::generated_chapter();
    const std::filesystem::path p = plain.string() + ".pc-accents";
    if (std::filesystem::exists(p)) return p;
    const std::filesystem::path partial = p.string() + ".partial";
    std::ifstream in(plain, std::ios::binary);
    std::ofstream out(partial, std::ios::binary);
    std::string block(1 << 20, '\0');
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      block.resize(static_cast<std::size_t>(in.gcount()));
      for (char& c : block)
        if (c == 'e') c = '\x82';
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.resize(1 << 20);
    }
    out.close();
    std::filesystem::rename(partial, p);
    return p;
  }();
  return path;
}

// One print of the whole chapter per iteration, through PRINTIT with Y.
void print_chapter(benchmark::State& state, const std::filesystem::path& chapter) {
  std::uint64_t bytes_out = 0;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    console::HeadlessPlatform platform;
    NoBook book;
    CountingPrinter printer;
    reader::Reader r(platform, book, printer);
    r.sound().MUSICON = false;
    const int fd = ::open(chapter.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + chapter.string());
    r.INFILE.attach(fd);
    platform.press(console::PcKey::character('Y'));
    state.ResumeTiming();
    r.PRINTIT();
    bytes_out = printer.bytes;
    writes = printer.writes;
  }
  state.counters["bytes_out"] = static_cast<double>(bytes_out);
  state.counters["writes"] = static_cast<double>(writes);
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(chapter)) *
                          static_cast<std::int64_t>(state.iterations()));
}

void BM_PrintPlainChapter(benchmark::State& state) { print_chapter(state, bench::generated_chapter()); }
BENCHMARK(BM_PrintPlainChapter)->Unit(benchmark::kMillisecond);

void BM_PrintAccentedChapter(benchmark::State& state) { print_chapter(state, accented_chapter()); }
BENCHMARK(BM_PrintAccentedChapter)->Unit(benchmark::kMillisecond);

}  // namespace
