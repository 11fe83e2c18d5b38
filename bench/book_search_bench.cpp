// Searching a whole book made from a text file for a phrase it does not
// hold: the novel repeated to the chapter's size (1 GB by default), opened as
// a book of twenty entries, searched from its first page through every entry
// to "Nothing found." (the reader's S, as typed at a headless prompt), beside
// `grep -c -i` for the same phrase on the same file in the same run (the
// best of three). The phrases: one absent word, a phrase of words whose
// longest word is absent, and one whose longest word ("suppressed") stands in
// the novel, so the search looks closely around each of those lines for the
// phrase across line ends. grep matches within lines only; it is the
// yardstick for what a case-blind scan of those bytes costs here.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/repeated_novel.h"
#include "openbook/open_book.h"

namespace {

constexpr const char* kPhrases[] = {"Printer", "the Printer of", "my feelings will not be suppressed"};

void BM_BookSearch(benchmark::State& state, const char* phrase) {
  const std::filesystem::path file = bench::repeated_novel();
  const auto [grep_seconds, grep_count] =
      bench::best_time_of(std::string("grep -c -i '") + phrase + "' '" + file.string() + "'");
  if (grep_count != 0) {
    state.SkipWithError("grep found the phrase, or did not run");
    return;
  }
  books::OpenedBook book = books::open_file_book(file.string());
  if (!book.book) {
    state.SkipWithError(book.error.c_str());
    return;
  }
  console::HeadlessPlatform platform;
  printing::RecordingPrinter printer;
  reader::Reader r(platform, *book.book, printer);
  r.sound().MUSICON = false;
  r.startup();
  // The first chapter open on its first page, as the menu leaves it.
  if (!r.open_book_chapter(0)) {
    state.SkipWithError("the first entry did not open");
    return;
  }
  r.viewer.FIRSTTIME = false;
  r.use_page_screen();
  r.GETFIRST();
  r.window.DC = r.window.page();
  double total = 0;
  for (auto _ : state) {
    for (const char* c = phrase; *c != '\0'; ++c) platform.press(console::PcKey::character(static_cast<std::uint8_t>(*c)));
    platform.press(console::keys::Enter);
    platform.press(console::PcKey::character(' '));  // answers "Nothing found."
    const bench::Clock::time_point start = bench::Clock::now();
    r.SEARCH();
    const double seconds = bench::seconds_since(start);
    state.SetIterationTime(seconds);
    total += seconds;
    if (r.search.last_match) state.SkipWithError("the search stopped at a match");
  }
  state.counters["grep_ms"] = grep_seconds * 1e3;
  state.counters["per_grep"] = total / static_cast<double>(state.iterations()) / grep_seconds;
  state.counters["chapters"] = static_cast<double>(book.book->chapter_count());
  state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(file)) *
                          static_cast<std::int64_t>(state.iterations()));
}

const bool registered = [] {
  for (const char* phrase : kPhrases) {
    benchmark::RegisterBenchmark((std::string("BM_BookSearch/") + phrase).c_str(), BM_BookSearch, phrase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
