// Reading a real novel as an EPUB: taking the file for an EPUB and reading
// and laying out every chapter, the work between `reader BOOK.epub` and its
// menu. Two shapes of EPUB made from the shared corpus novel: one written by
// pandoc (a document per chapter, EPUB 3 navigation), and the whole novel in
// one document whose table of contents points into it (every chapter split
// off at a fragment id), written here.
//
// The novel is bench::corpus_novel().
//
// Opening a large EPUB as the reader does, to the menu: the novel copied
// READER_BENCH_EPUB_COPIES times (default 30), a document per chapter, read
// and written into the in-memory chapter files; beside it `unzip -p FILE |
// wc -c` on the same file in the same run, each with the documents laid out
// on threads as the reader does and with none. Its counters give the
// chapter files' size and the peak memory the opening added to the process.

#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "book/file_book.h"
#include "book/gutenberg.h"
#include "book/menu_layout.h"
#include "openbook/open_book.h"
#include "text/ruled_bytes.h"

namespace {

namespace fs = std::filesystem;

fs::path work_dir() {
  const fs::path dir = fs::temp_directory_path() / "reader_bench";
  fs::create_directories(dir);
  return dir;
}

std::string novel_text() {
  std::ifstream in(bench::corpus_novel(), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the novel " + bench::corpus_novel().string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool is_chapter_line(const std::string& line) {
  static const std::regex chapter("Chapter [0-9]+");
  return std::regex_match(line, chapter);
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Walks `text` as the EPUBs below lay it out: each chapter line goes to
// `heading`, each run of non-empty lines, joined by blanks, to `paragraph_out`.
// A line's CR is left out.
template <typename Heading, typename Paragraph>
void for_each_block(const std::string& text, Heading heading, Paragraph paragraph_out) {
  std::istringstream in(text);
  std::string paragraph;
  auto end_paragraph = [&] {
    if (!paragraph.empty()) paragraph_out(paragraph);
    paragraph.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (is_chapter_line(line)) {
      end_paragraph();
      heading(line);
    } else if (line.empty()) {
      end_paragraph();
    } else {
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += line;
    }
  }
  end_paragraph();
}

// The novel's own text: the lines between its Gutenberg start and end marks.
std::string novel_body() {
  std::istringstream in(novel_text());
  std::string body;
  bool in_body = false;  // past the start mark
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!in_body) {
      in_body = books::is_gutenberg_mark(line, books::kGutenbergStart);
      continue;
    }
    if (books::is_gutenberg_mark(line, books::kGutenbergEnd)) break;
    body += line;
    body += '\n';
  }
  return body;
}

// The novel by pandoc, its "Chapter N" lines made headings; "" without pandoc.
fs::path pandoc_epub() {
  const fs::path epub = work_dir() / "novel-pandoc.epub";
  if (fs::exists(epub)) return epub;
  const fs::path markdown = work_dir() / "novel.md";
  {
    std::ofstream out(markdown);
    std::istringstream in(novel_text());
    for (std::string line; std::getline(in, line);) out << (is_chapter_line(line) ? "# " : "") << line << '\n';
  }
  const std::string command = "pandoc -f markdown -o '" + epub.string() + "' '" + markdown.string() +
                              "' --metadata title='Pride and Prejudice' --metadata author='Jane Austen'";
  if (std::system(command.c_str()) != 0) return {};
  return epub;
}

// The novel as one XHTML document, a nav entry per chapter heading's id.
fs::path one_document_epub() {
  const fs::path epub = work_dir() / "novel-one-document.epub";
  if (fs::exists(epub)) return epub;
  std::string body;
  std::vector<std::pair<std::string, std::string>> toc;
  for_each_block(
      novel_text(),
      [&](const std::string& line) {
        const std::string n = std::to_string(toc.size() + 1);
        const std::string id = "c" + n;
        body += "<h2 id=\"" + id + "\">" + line + "</h2>\n";
        toc.push_back({line, "novel.xhtml#" + id});
      },
      [&](const std::string& paragraph) { body += "<p>" + escaped(paragraph) + "</p>\n"; });
  books::epub::testing::EpubMaker maker;
  maker.title("Pride and Prejudice").author("Jane Austen").nav(toc)
      .document("novel.xhtml", books::epub::testing::xhtml(body));
  maker.write(epub);
  return epub;
}

// The bytes of the book's chapters, as the viewer reads them.
std::size_t chapter_bytes(const books::FileBook& book) {
  std::size_t bytes = 0;
  for (std::size_t chapter = 0; chapter < book.chapter_count(); ++chapter) {
    const books::OpenedFile file = book.open_chapter(chapter);
    if (!file.ok()) break;
    struct stat info {};
    if (::fstat(file.fd, &info) == 0)
      bytes += static_cast<std::size_t>(text::ruled_size(file.rules, static_cast<std::uint64_t>(info.st_size)));
    ::close(file.fd);
  }
  return bytes;
}

// Opens the file as the reader opens a file named on its command line: its
// kind told by its content, the EPUB read, laid out and made into the book.
void read_and_lay_out(benchmark::State& state, const fs::path& epub) {
  std::size_t chapters = 0, bytes = 0;
  for (auto _ : state) {
    const books::OpenedBook opened = books::open_file_book(epub.string());
    if (!opened.book) {
      state.SkipWithError(opened.error.c_str());
      break;
    }
    state.PauseTiming();
    chapters = opened.book->chapter_count();
    bytes = chapter_bytes(*opened.book);
    state.ResumeTiming();
    benchmark::DoNotOptimize(opened);
  }
  state.counters["chapters"] = static_cast<double>(chapters);
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.counters["epub_bytes"] = static_cast<double>(fs::file_size(epub));
}

void BM_EpubNovelByPandoc(benchmark::State& state) {
  const fs::path epub = pandoc_epub();
  if (epub.empty()) {
    state.SkipWithError("pandoc could not make the EPUB (is it installed?)");
    return;
  }
  read_and_lay_out(state, epub);
}
BENCHMARK(BM_EpubNovelByPandoc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EpubNovelInOneDocument(benchmark::State& state) { read_and_lay_out(state, one_document_epub()); }
BENCHMARK(BM_EpubNovelInOneDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- A large EPUB opened to the menu, beside unzip -p | wc -c.

int epub_copies() {
  const char* setting = std::getenv("READER_BENCH_EPUB_COPIES");
  const int copies = setting ? std::atoi(setting) : 30;
  return copies > 0 ? copies : 1;
}

// A paragraph as most EPUBs hold it: typographic quotes and apostrophes,
// and the markup's lines wrapped at 72 columns, as pandoc writes them.
std::string typographic(const std::string& paragraph) {
  std::string text;
  bool open = true;
  for (char c : paragraph) {
    if (c == '"') text += open ? "\u201c" : "\u201d", open = !open;
    else if (c == '\'') text += "\u2019";
    else text += c;
  }
  std::string wrapped;
  std::size_t line = 0;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (line > 0 && line + 1 + word.size() > 72) wrapped += '\n', line = 0;
    else if (line > 0) wrapped += ' ', ++line;
    wrapped += word;
    line += word.size();
  }
  return wrapped;
}

// The novel `copies` times over, a document per chapter (and one for what
// comes before the first), a nav entry per chapter; its text as written,
// or `typographic` as above. Only the novel's own text between Gutenberg's
// marks is copied: the licence around it would have the reader cut every
// copy after the first.
fs::path large_epub(bool typographic_text) {
  const int copies = epub_copies();
  const fs::path epub =
      work_dir() / ("novel-body-x" + std::to_string(copies) + (typographic_text ? "-typographic" : "") + ".epub");
  if (fs::exists(epub)) return epub;
  std::vector<std::pair<std::string, std::string>> chapters{{"Opening", ""}};
  for_each_block(
      novel_body(), [&](const std::string& line) { chapters.push_back({line, "<h2>" + line + "</h2>\n"}); },
      [&](const std::string& paragraph) {
        chapters.back().second += "<p>" + escaped(typographic_text ? typographic(paragraph) : paragraph) + "</p>\n";
      });
  if (chapters.size() < 2) throw std::runtime_error("no chapters between the novel's Gutenberg marks");
  books::epub::testing::EpubMaker maker;
  std::vector<std::pair<std::string, std::string>> toc;
  for (int copy = 1; copy <= copies; ++copy) {
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "c%d-%zu.xhtml", copy, i);
      maker.document(name, books::epub::testing::xhtml(chapters[i].second));
      toc.push_back({"Copy " + std::to_string(copy) + ", " + chapters[i].first, name});
    }
  }
  maker.title("Pride and Prejudice, copied").author("Jane Austen").nav(toc);
  const fs::path partial = epub.string() + ".partial";
  maker.write(partial);
  fs::rename(partial, epub);
  return epub;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or 0.
std::size_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return static_cast<std::size_t>(std::stoull(line.substr(field.size() + 1))) * 1024;
  }
  return 0;
}

// Sets the process's peak resident size back to its present size, so a
// later VmHWM is the peak since now; false where the kernel cannot.
bool reset_peak_memory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The second argument is the threads that lay out documents beside the
// one reading the archive: the reader's own (EpubLimits' default), or none.
void BM_LargeEpubToMenu(benchmark::State& state) {
  const fs::path epub = large_epub(state.range(0) == 1);
  const books::FileBookThreads threads{.epub_layout = static_cast<std::size_t>(state.range(1))};
  std::size_t chapter_bytes = 0, entries = 0, peak_added = 0, memory_bytes = 0;
  bool peak_known = true;
  for (auto _ : state) {
    state.PauseTiming();
    // Heap freed by the last round goes back first, so the peak counts
    // what this opening needs, not what the last one left in the heap.
    ::malloc_trim(0);
    const std::size_t before = status_bytes("VmRSS");
    peak_known = peak_known && reset_peak_memory();
    state.ResumeTiming();
    books::OpenedBook book = books::open_file_book(epub.string(), threads);
    if (!book.book) {
      state.SkipWithError(book.error.c_str());
      return;
    }
    state.PauseTiming();
    peak_added = std::max(peak_added, status_bytes("VmHWM") - before);
    chapter_bytes = entries = memory_bytes = 0;
    std::set<ino_t> files_seen;
    for (std::size_t entry = 0; entry < book.book->chapter_count(); ++entry) {
      books::OpenedFile file = book.book->open_chapter(entry);
      if (!file.ok()) break;
      struct stat info {};
      if (::fstat(file.fd, &info) == 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
        chapter_bytes += static_cast<std::size_t>(std::min(file.rules.end, size) - std::min(file.rules.begin, size));
        if (files_seen.insert(info.st_ino).second) memory_bytes += static_cast<std::size_t>(size);
      }
      ::close(file.fd);
      ++entries;
    }
    book.book.reset();
    state.ResumeTiming();
  }
  state.counters["epub_MB"] = static_cast<double>(fs::file_size(epub)) / 1e6;
  state.counters["chapter_files_MB"] = static_cast<double>(chapter_bytes) / 1e6;
  state.counters["memory_files_MB"] = static_cast<double>(memory_bytes) / 1e6;
  state.counters["entries"] = static_cast<double>(entries);
  if (peak_known) state.counters["peak_added_MB"] = static_cast<double>(peak_added) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(chapter_bytes) * state.iterations());
}
// Its CPU time is the whole process's: the documents are laid out on
// threads beside the one that opens the book.
BENCHMARK(BM_LargeEpubToMenu)
    ->ArgNames({"typographic", "layout_threads"})
    ->ArgsProduct({{0, 1}, {static_cast<std::int64_t>(books::epub::EpubLimits{}.layout_threads), 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The yardstick: every entry of the same file inflated and counted.
void BM_LargeEpubUnzipToWc(benchmark::State& state) {
  const fs::path epub = large_epub(state.range(0) == 1);
  const std::string command = "unzip -p '" + epub.string() + "' | wc -c";
  unsigned long long bytes = 0;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr || std::fscanf(pipe, "%llu", &bytes) != 1) {
      if (pipe) ::pclose(pipe);
      state.SkipWithError("cannot run unzip -p | wc -c (is unzip installed?)");
      return;
    }
    ::pclose(pipe);
  }
  state.counters["inflated_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LargeEpubUnzipToWc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
