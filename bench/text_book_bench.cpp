// Text files opened as books: the time to the chapter menu (opening the
// file, finding its chapters, reading the made book.cfg) for the generated
// 1 GB chapter saved as a text file, for the corpus novel repeated to the
// same size, for a file of that size with a heading every 8 KiB, for files
// of that size of blank lines alone and of blank lines around "I", and for
// the novel itself, each as the reader opens it (a large file scanned on
// several threads) and in one scan from the start; and the End key and a
// search for an absent phrase on the text file's chapter beside the same
// work on the chapter read as a book directory's chapter file, in the same
// run.
//
// The chapter is the generated one of generated_chapter.h (1 GB by default;
// READER_BENCH_CHAPTER_BYTES sets another size); the novel is
// bench::corpus_novel().

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/chapter_shapes.h"
#include "bench/generated_chapter.h"
#include "bench/repeated_novel.h"
#include "openbook/open_book.h"
#include "textbook/text_book.h"
#include "console/headless_platform.h"
#include "printing/recording_printer.h"
#include "reader/reader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A text of long paragraph lines (300 to 900 columns each, blank lines
// between), a quarter of the chapter's size: the shape that is wrapped as
// it is read.
const fs::path& paragraph_file() {
  static const fs::path path = [] {
    const std::uint64_t bytes = bench::chapter_bytes() / 4;
    const fs::path made = fs::temp_directory_path() / "reader_bench" / ("paragraphs-" + std::to_string(bytes) + ".txt");
    if (fs::exists(made)) return made;
    fs::create_directories(made.parent_path());
    std::ofstream out(made.string() + ".partial", std::ios::binary);
    std::mt19937 random(79);
    std::uniform_int_distribution<int> words(50, 150);
    std::uniform_int_distribution<std::size_t> word_length(2, 10);
    std::string paragraph;
    for (std::uint64_t written = 0; written < bytes; written += paragraph.size()) {
      paragraph.clear();
      for (int w = words(random); w > 0; --w) paragraph += std::string(word_length(random), 'w') + (w > 1 ? " " : "\n\n");
      out << paragraph;
    }
    out.close();
    fs::rename(made.string() + ".partial", made);
    return made;
  }();
  return path;
}

// A text the chapter's size of short lines (20 to 70 columns, LF ends) with
// a "CHAPTER N" heading between blank lines every 8 KiB or so: 130,676
// headings in 1 GiB, each needing the close look a heading gets.
const fs::path& headings_file() {
  static const fs::path path = [] {
    const std::uint64_t bytes = bench::chapter_bytes();
    const fs::path made = fs::temp_directory_path() / "reader_bench" / ("headings-" + std::to_string(bytes) + ".txt");
    if (fs::exists(made)) return made;
    fs::create_directories(made.parent_path());
    auto random = std::make_shared<std::mt19937>(131);
    auto chapter = std::make_shared<std::uint64_t>(0);
    bench::write_shape(made, bytes, [random, chapter](std::string& block) {
      std::uniform_int_distribution<int> line_length(20, 70);
      while (block.size() < (1 << 20)) {
        const std::size_t start = block.size();
        block += "\nCHAPTER " + std::to_string(++*chapter) + "\n\n";
        while (block.size() - start < 8192)
          block += std::string(static_cast<std::size_t>(line_length(*random)), 'w') + "\n";
      }
    });
    return made;
  }();
  return path;
}

// A text the chapter's size made of one piece repeated: `\n` (blank lines
// only), or `\nI\n\n` (a Roman-numeral heading "I" between blank lines:
// 268 M of them in 1 GiB, the first 100,000 chapters and the rest past the
// cap, the last of them naming the last chapter).
fs::path repeated_file(const std::string& name, const std::string& unit) {
  const std::uint64_t bytes = bench::chapter_bytes();
  const fs::path made = fs::temp_directory_path() / "reader_bench" / (name + "-" + std::to_string(bytes) + ".txt");
  if (!fs::exists(made)) {
    fs::create_directories(made.parent_path());
    bench::write_shape(made, bytes, [unit](std::string& block) {
      while (block.size() < (1 << 20)) block += unit;
    });
  }
  return made;
}

// The scan's threads of a benchmark's argument: 0 as the reader opens a
// file (one a hardware thread, up to books::textbook::kMaxScanThreads, for a file
// long enough to cut), 1 one scan from the start.
std::string scan_label(const benchmark::State& state) {
  if (state.range(0) == 1) return "one scan";
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, books::textbook::kMaxScanThreads);
  return "as the reader opens it (up to " + std::to_string(threads) + " threads)";
}

// Opening the file and starting the reader as far as its menu needs, with
// `wc -l` on the same file in the same run (the best of three) beside it:
// `wc_ms`, and `per_wc` the ratio (goal for the 1 GB files: at most 1.3).
// The argument is the scan's threads (scan_label).
void to_menu(benchmark::State& state, const fs::path& file) {
  const books::FileBookThreads threads{.text_scan = static_cast<unsigned>(state.range(0))};
  console::HeadlessPlatform platform;
  printing::RecordingPrinter printer;
  std::size_t entries = 0;
  const auto [wc_seconds, wc_lines] = bench::best_time_of("wc -l < '" + file.string() + "'");
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    books::OpenedBook book = books::open_file_book(file.string(), threads);
    if (!book.book) {
      state.SkipWithError(book.error.c_str());
      return;
    }
    reader::Reader r(platform, *book.book, printer);
    r.sound().MUSICON = false;
    r.startup();
    entries = static_cast<std::size_t>(r.menu.TOTAL);
  }
  const double seconds = bench::seconds_since(start) / static_cast<double>(state.iterations());
  state.SetLabel(scan_label(state));
  state.counters["menu_entries"] = static_cast<double>(entries);
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  state.counters["wc_ms"] = wc_seconds * 1e3;
  state.counters["per_wc"] = seconds / wc_seconds;
  state.counters["wc_lines"] = static_cast<double>(wc_lines);
}

// Each as the reader opens it (scan_threads 0) and in one scan (1), in
// the same run.
void menu_benchmark(benchmark::internal::Benchmark* b) {
  b->ArgName("scan_threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_TextFileToMenu(benchmark::State& state) { to_menu(state, bench::generated_chapter()); }
BENCHMARK(BM_TextFileToMenu)->Apply(menu_benchmark);

void BM_RepeatedNovelToMenu(benchmark::State& state) { to_menu(state, bench::repeated_novel()); }
BENCHMARK(BM_RepeatedNovelToMenu)->Apply(menu_benchmark);

void BM_NovelToMenu(benchmark::State& state) { to_menu(state, bench::corpus_novel()); }

void BM_HeadingsFileToMenu(benchmark::State& state) { to_menu(state, headings_file()); }
BENCHMARK(BM_HeadingsFileToMenu)->Apply(menu_benchmark);

void BM_ParagraphFileToMenu(benchmark::State& state) { to_menu(state, paragraph_file()); }
BENCHMARK(BM_ParagraphFileToMenu)->Apply(menu_benchmark);
BENCHMARK(BM_NovelToMenu)->Apply(menu_benchmark);

void BM_BlankLinesToMenu(benchmark::State& state) {
  static const fs::path file = repeated_file("blank-lines", "\n");
  to_menu(state, file);
}
BENCHMARK(BM_BlankLinesToMenu)->Apply(menu_benchmark);

void BM_BlankRomanHeadingsToMenu(benchmark::State& state) {
  static const fs::path file = repeated_file("blank-roman", "\nI\n\n");
  to_menu(state, file);
}
BENCHMARK(BM_BlankRomanHeadingsToMenu)->Apply(menu_benchmark);

// A reader with a chapter open: the generated chapter as a book
// directory's chapter file (arg 0) or as the first entry of a text file's
// book (arg 1); or the paragraph file's book (arg 2), wrapped as it is read.
class ChapterReader {
 public:
  explicit ChapterReader(int kind) {
    r.sound().MUSICON = false;
    r.viewer.FIRSTTIME = false;
    if (kind != 0) {
      const fs::path& text = kind == 1 ? bench::generated_chapter() : paragraph_file();
      text_book = books::open_file_book(text.string());
      if (!text_book.book) throw std::runtime_error(text_book.error);
      const books::OpenedFile file = text_book.book->open_chapter(0);
      r.INFILE.attach(file.fd, file.rules);
    } else {
      const int fd = ::open(bench::generated_chapter().c_str(), O_RDONLY);
      if (fd < 0) throw std::runtime_error("cannot open " + bench::generated_chapter().string());
      r.INFILE.attach(fd);
    }
    r.MENUBAR();
  }

  books::OpenedBook text_book;
  console::HeadlessPlatform platform;
  printing::RecordingPrinter printer;
  reader::Reader r{platform, *no_book(), printer};  // its chapter is attached by hand

 private:
  static const books::BookFiles* no_book() {
    static const books::BookDirectory none("/nonexistent");
    return &none;
  }
};

const char* kind_of(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return "book chapter";
    case 1: return "text file";
    default: return "wrapped text file (a quarter of the size)";
  }
}

void BM_EndKey(benchmark::State& state) {
  ChapterReader chapter(static_cast<int>(state.range(0)));
  reader::Reader& r = chapter.r;
  for (auto _ : state) {
    state.PauseTiming();
    r.GETFIRST();
    r.window.DC = reader::LineWindow::kPage;
    state.ResumeTiming();
    r.go_to_end();
  }
  state.SetLabel(kind_of(state));
  state.counters["lines"] = static_cast<double>(r.window.FILECOUNT - reader::LineWindow::kSlots + r.window.LIMIT);
}
BENCHMARK(BM_EndKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchAbsent(benchmark::State& state) {
  ChapterReader chapter(static_cast<int>(state.range(0)));
  reader::Reader& r = chapter.r;
  for (auto _ : state) {
    for (char c : std::string("Printer")) chapter.platform.press(console::PcKey::character(static_cast<std::uint8_t>(c)));
    chapter.platform.press(console::keys::Enter);
    chapter.platform.press(console::PcKey::character(' '));
    r.SEARCH();
    if (r.window.DC != r.window.LIMIT + 1) state.SkipWithError("the scan stopped before the chapter's end");
  }
  state.SetLabel(kind_of(state));
}
BENCHMARK(BM_SearchAbsent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
