// What opening costs for the EPUB shapes of technical books taken to their
// extremes: a table of 10,000 columns, one of 10,000 rows, a spine of
// 100,000 repeats of one document (half of them into its middle), and
// 10,000 footnotes that each name themselves. Each is opened as the reader
// opens it; beside it, `unzip -p FILE | wc -c` on the same file in the same
// run (the `unzip_ms` counter, best of three), the cost of merely unpacking
// it.
//
// The EPUBs are made at the first run and kept in reader_bench/ under the
// temporary directory.

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "epub/epub_test_maker.h"
#include "openbook/open_book.h"

namespace {

namespace fs = std::filesystem;
using books::epub::testing::EpubMaker;
using books::epub::testing::xhtml;

enum class Shape { kWideTable, kLongTable, kSpineRepeats, kSelfNotes };

// Each shape's name, in the order of Shape.
constexpr const char* kShapeNames[] = {"table_10000_columns", "table_10000_rows", "spine_100000_repeats",
                                       "notes_10000_naming_themselves"};

const char* shape_name(Shape shape) { return kShapeNames[static_cast<int>(shape)]; }

// A table of `rows` rows of `columns` cells, the first row its header.
std::string table(int rows, int columns) {
  std::string markup = "<table>";
  for (int r = 0; r < rows; ++r) {
    markup += "<tr>";
    for (int c = 0; c < columns; ++c)
      markup += r == 0 ? "<th>column " + std::to_string(c) + "</th>" : "<td>value " + std::to_string(r) + "</td>";
    markup += "</tr>";
  }
  return markup + "</table>";
}

EpubMaker maker_of(Shape shape) {
  EpubMaker maker;
  switch (shape) {
    case Shape::kWideTable:
      maker.document("t.xhtml", xhtml(table(3, 10000)));
      break;
    case Shape::kLongTable:
      maker.document("t.xhtml", xhtml(table(10000, 4)));
      break;
    case Shape::kSpineRepeats:
      maker.document("t.xhtml", xhtml("<h1 id=\"a\">One</h1><p>Text.</p><h1 id=\"b\">Two</h1><p>More.</p>"));
      for (int i = 0; i < 50000; ++i) maker.again("t.xhtml").again("t.xhtml#b");
      break;
    case Shape::kSelfNotes: {
      std::string body;
      for (int i = 0; i < 10000; ++i) {
        const std::string n = std::to_string(i);
        body += "<p>Here.<a class=\"footnote-ref\" href=\"#n" + n + "\" id=\"n" + n + "\">" + n + "</a></p>"
                "<aside epub:type=\"footnote\" id=\"n" + n + "\"><p><a class=\"footnote-ref\" href=\"#n" + n +
                "\">" + n + "</a> Note.<a class=\"footnote-back\" href=\"#n" + n + "\">\u21a9</a></p></aside>";
      }
      maker.document("t.xhtml", xhtml(body));
      break;
    }
  }
  return maker;
}

fs::path shape_epub(Shape shape) {
  const fs::path dir = fs::temp_directory_path() / "reader_bench";
  fs::create_directories(dir);
  const fs::path epub = dir / ("shape-" + std::string(shape_name(shape)) + ".epub");
  if (!fs::exists(epub)) maker_of(shape).write(epub);
  return epub;
}

void BM_OpenEpubShape(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const fs::path epub = shape_epub(shape);
  std::string outcome;
  for (auto _ : state) {
    const books::OpenedBook book = books::open_file_book(epub.string());
    outcome = book.book ? "opened" : "refused: " + book.error.substr(book.error.find(": ") + 2);
    benchmark::DoNotOptimize(book.book.get());
  }
  state.SetLabel(std::string(shape_name(shape)) + ", " + outcome);
  state.counters["epub_bytes"] = static_cast<double>(fs::file_size(epub));
  const auto [unzip_seconds, unpacked] = bench::best_time_of("unzip -p '" + epub.string() + "' | wc -c");
  state.counters["unzip_ms"] = unzip_seconds * 1000;
  state.counters["unpacked_bytes"] = static_cast<double>(unpacked);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The process's peak so far: run one shape alone for its own.
  state.counters["max_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenEpubShape)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
