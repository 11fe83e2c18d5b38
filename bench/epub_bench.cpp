// Reading a real novel as an EPUB: taking the file for an EPUB and reading
// and laying out every chapter, the work between `reader BOOK.epub` and its
// menu. Two shapes of EPUB made from the shared corpus novel: one written by
// pandoc (a document per chapter, EPUB 3 navigation), and the whole novel in
// one document whose table of contents points into it (every chapter split
// off at a fragment id), written here.
//
// The novel is bench::corpus_novel().

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/generated_chapter.h"
#include "books/epub_book.h"
#include "books/epub_test_maker.h"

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
  std::istringstream in(novel_text());
  std::string paragraph;
  auto end_paragraph = [&] {
    if (!paragraph.empty()) body += "<p>" + escaped(paragraph) + "</p>\n";
    paragraph.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (is_chapter_line(line)) {
      end_paragraph();
      std::string id = "c";
      id += std::to_string(toc.size() + 1);
      body += "<h2 id=\"" + id + "\">" + line + "</h2>\n";
      toc.push_back({line, "novel.xhtml#" + id});
    } else if (line.empty()) {
      end_paragraph();
    } else {
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += line;
    }
  }
  end_paragraph();
  books::testing::EpubMaker maker;
  maker.title("Pride and Prejudice").author("Jane Austen").nav(toc)
      .document("novel.xhtml", books::testing::xhtml(body));
  maker.write(epub);
  return epub;
}

void read_and_lay_out(benchmark::State& state, const fs::path& epub) {
  std::size_t chapters = 0, bytes = 0;
  for (auto _ : state) {
    const int fd = ::open(epub.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !books::is_epub(fd)) {
      state.SkipWithError("not read as an EPUB");
      break;
    }
    const books::EpubResult result = books::read_epub(fd);
    ::close(fd);
    if (!result.book) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    chapters = result.book->chapters.size();
    bytes = 0;
    for (const books::LaidOutChapter& chapter : result.book->chapters) bytes += chapter.text.size();
    benchmark::DoNotOptimize(result);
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

}  // namespace
