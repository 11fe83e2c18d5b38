// What opening costs for the EPUB structures that once grew with the square
// of their size: a manifest of many items, a spine of many references to
// documents the ZIP lacks among many entries, an encryption list against a
// long spine, and a table of contents of many links to a missing document.
// Each at 1x and 10x; beside each, `unzip -p FILE | wc -c` on the same file
// in the same run, the cost of merely unpacking it.
//
// Then the shapes whose cost is the parsed tree, each in an EPUB of at most
// 1 MB: one document deflated at about the ratio the ZIP allows to the
// entry cap (32 MiB) of tiny elements (`<b/>`), or of one-letter paragraphs
// (`<p>a</p>`); 500 documents of 1 MiB of paragraphs each (an entry below
// 1 MiB may deflate at any ratio); one element of 100,000 attributes; the
// tiny elements in the package document, and in the navigation document;
// 150 table-of-contents links nested around 8 MiB of text; 60 documents,
// each a <pre> of 1,000,000 tabs (some 73 KB of ZIP that lays out to 480
// MB, each tab eight blanks), refused once its text passes the bound for
// the file's size. Each counts the bytes its book's in-memory text file
// held at the end, opened or refused.
//
// The EPUBs are made at the first run and kept in reader_bench/ under the
// temporary directory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/memory_file.h"
#include "epub/epub_book.h"
#include "epub/epub_test_maker.h"
#include "epub/epub_zip.h"
#include "openbook/open_book.h"

namespace {

namespace fs = std::filesystem;
using books::epub::testing::EpubMaker;
using books::epub::testing::ZipEntry;
using books::epub::testing::xhtml;

// The four structures, at sizes the issue that found them measured (1x).
enum class Shape {
  kManifest, kMissingSpine, kEncryption, kTocLinks,
  kTinyElements, kParagraphs, kManyDocuments, kAttributes, kPackageElements, kNavElements, kNestedLabels,
  kPreformattedTabs
};

const char* shape_name(Shape shape) {
  switch (shape) {
    case Shape::kManifest: return "manifest";
    case Shape::kMissingSpine: return "missing_spine";
    case Shape::kEncryption: return "encryption";
    case Shape::kTocLinks: return "toc_links";
    case Shape::kTinyElements: return "tiny_elements";
    case Shape::kParagraphs: return "paragraphs";
    case Shape::kManyDocuments: return "many_documents";
    case Shape::kAttributes: return "attributes";
    case Shape::kPackageElements: return "package_elements";
    case Shape::kNavElements: return "nav_elements";
    case Shape::kNestedLabels: return "nested_labels";
    case Shape::kPreformattedTabs: return "preformatted_tabs";
  }
  return "";
}

std::string opf(const std::string& manifest, const std::string& spine) {
  return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Hostile</dc:title></metadata><manifest>" +
         manifest + "<item id=\"real\" href=\"real.xhtml\" media-type=\"application/xhtml+xml\"/>"
                    "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
                    "</manifest><spine>" + spine + "<itemref idref=\"real\"/></spine></package>";
}

// `items` manifest items, each in the spine, naming documents the ZIP lacks.
void missing_items(std::size_t items, std::string& manifest, std::string& spine) {
  for (std::size_t i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    manifest += "<item id=\"i" + n + "\" href=\"Missing" + n + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    spine += "<itemref idref=\"i" + n + "\"/>";
  }
}

// `bytes` of `unit` repeated, with an element of a two-letter name drawn at
// random after every `period` units: enough that deflate packs the whole
// at less than the ZIP's ratio cap (100).
std::string repeated_markup(const std::string& unit, std::size_t period, std::size_t bytes) {
  std::string markup;
  markup.reserve(bytes + 16);
  unsigned seed = 1;
  const auto letter = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>('a' + (seed >> 16) % 26);
  };
  while (markup.size() < bytes) {
    for (std::size_t i = 0; i < period; ++i) markup += unit;
    markup += {'<', letter(), letter(), '/', '>'};
  }
  markup.resize(bytes - bytes % unit.size());
  return markup;
}

// An EPUB of the content documents `bodies`, each in the spine.
std::vector<ZipEntry> documents_of(const std::vector<std::string>& bodies) {
  EpubMaker maker;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const std::string n = std::to_string(i);
    maker.document("d" + n + ".xhtml", xhtml(bodies[i]));
  }
  return maker.entries();
}

constexpr std::size_t kEntryCap = 32 << 20;  // books::epub::ZipLimits::max_entry_size

std::vector<ZipEntry> entries_of(Shape shape, std::size_t scale) {
  switch (shape) {
    case Shape::kTinyElements: return documents_of({repeated_markup("<b/>", 80, kEntryCap - 1024)});
    case Shape::kParagraphs: return documents_of({repeated_markup("<p>a</p>", 40, kEntryCap - 1024)});
    case Shape::kManyDocuments: {
      std::string body;
      for (std::size_t i = 0; i < ((1 << 20) - 1024) / 8; ++i) body += "<p>a</p>";
      return documents_of(std::vector<std::string>(500, body));
    }
    case Shape::kPreformattedTabs:
      return documents_of(std::vector<std::string>(60, "<pre>" + std::string(1000000, '\t') + "</pre>"));
    case Shape::kAttributes: {
      std::string body = "<p";
      for (std::size_t i = 0; i < 100000; ++i) body += " a" + std::to_string(i) + "=\"\"";
      return documents_of({body + ">x</p>"});
    }
    default: break;
  }

  std::string manifest, spine, links = "<li><a href=\"real.xhtml\">Real</a></li>";
  std::vector<ZipEntry> extra;
  switch (shape) {
    case Shape::kManifest:
      missing_items(80000 * scale, manifest, spine);
      break;
    case Shape::kMissingSpine:
      missing_items(100000 * scale, manifest, spine);
      // Entries past the cap (65,536) are refused at once: the 10x file
      // holds as many as may be read.
      for (std::size_t i = 0; i < std::min<std::size_t>(30000 * scale, 60000); ++i)
        extra.push_back({"OEBPS/other" + std::to_string(i), "", true});
      break;
    case Shape::kEncryption: {
      missing_items(100000 * scale, manifest, spine);
      std::string ciphers;
      for (std::size_t i = 0; i < 300000 * scale; ++i)
        ciphers += "<EncryptedData><CipherData><CipherReference URI=\"OEBPS/font" + std::to_string(i) +
                   ".otf\"/></CipherData></EncryptedData>";
      extra.push_back({"META-INF/encryption.xml",
                       "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">" + ciphers +
                           "</encryption>"});
      break;
    }
    case Shape::kTocLinks:
      missing_items(100000 * scale, manifest, spine);
      for (std::size_t i = 0; i < 300000 * scale; ++i) links += "<li><a href=\"gone.xhtml#p" + std::to_string(i) + "\">x</a></li>";
      break;
    case Shape::kPackageElements:
      manifest = repeated_markup("<b/>", 80, kEntryCap - 4096);
      break;
    case Shape::kNavElements:
      links += repeated_markup("<b/>", 80, kEntryCap - 4096);
      break;
    case Shape::kNestedLabels: {
      // 150 links, one inside the other, around 8 MiB of letters drawn at
      // random (which deflate at less than the ratio cap).
      unsigned seed = 5;
      std::string letters(8 << 20, ' ');
      for (char& c : letters) {
        seed = seed * 1103515245u + 12345u;
        c = "abcdefghij klmnop"[(seed >> 16) % 17];
      }
      for (int i = 0; i < 150; ++i) links += "<a href=\"real.xhtml\">";
      links += letters;
      for (int i = 0; i < 150; ++i) links += "</a>";
      break;
    }
    case Shape::kTinyElements:
    case Shape::kParagraphs:
    case Shape::kManyDocuments:
    case Shape::kAttributes:
    case Shape::kPreformattedTabs:
      break;  // made above
  }
  std::vector<ZipEntry> entries = EpubMaker().package_bytes(opf(manifest, spine)).entries();
  entries.push_back({"OEBPS/real.xhtml", xhtml("<p>The one document.</p>")});
  entries.push_back({"OEBPS/nav.xhtml", xhtml("<nav epub:type=\"toc\"><ol>" + links + "</ol></nav>")});
  for (ZipEntry& entry : extra) entries.push_back(std::move(entry));
  return entries;
}

fs::path hostile_epub(Shape shape, std::size_t scale) {
  const fs::path dir = fs::temp_directory_path() / "reader_bench";
  fs::create_directories(dir);
  const fs::path epub = dir / ("hostile-" + std::string(shape_name(shape)) + "-" + std::to_string(scale) + "x.epub");
  if (!fs::exists(epub)) books::epub::testing::write_zip(epub, entries_of(shape, scale));
  return epub;
}

double max_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The bytes the book's in-memory text file held once the EPUB at `epub`
// was read, opened or refused.
std::uint64_t text_file_bytes(const fs::path& epub) {
  const int fd = ::open(epub.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const books::epub::EpubLimits limits;
  books::epub::ZipArchive zip(fd, limits.zip);
  base::MemoryFileWriter file("bench-text");
  const books::epub::EpubFileResult read = books::epub::read_epub_into_file(zip, limits, file);
  struct stat st{};
  std::uint64_t bytes = file.size();
  if (read.book && ::fstat(read.book->text.get(), &st) == 0) bytes = static_cast<std::uint64_t>(st.st_size);
  ::close(fd);
  return bytes;
}

void BM_OpenHostileEpub(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const auto scale = static_cast<std::size_t>(state.range(1));
  const fs::path epub = hostile_epub(shape, scale);
  std::string outcome;
  for (auto _ : state) {
    const books::OpenedBook book = books::open_file_book(epub.string());
    outcome = book.book ? "opened" : "refused: " + book.error.substr(book.error.find(": ") + 2);
    benchmark::DoNotOptimize(book.book.get());
  }
  state.SetLabel(std::string(shape_name(shape)) + " " + std::to_string(scale) + "x, " + outcome);
  state.counters["epub_bytes"] = static_cast<double>(fs::file_size(epub));
  // The process's peak so far: run one benchmark alone for its own.
  state.counters["max_rss_MiB"] = max_rss_mib();
  state.counters["text_file_MiB"] = static_cast<double>(text_file_bytes(epub)) / (1 << 20);
}
// The structures at 1x and 10x, then the tree shapes (one size each).
void hostile_shapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgsProduct({{0, 1, 2, 3}, {1, 10}});
  for (const Shape shape : {Shape::kTinyElements, Shape::kParagraphs, Shape::kManyDocuments, Shape::kAttributes,
                            Shape::kPackageElements, Shape::kNavElements, Shape::kNestedLabels,
                            Shape::kPreformattedTabs})
    benchmark->Args({static_cast<long>(shape), 1});
}

BENCHMARK(BM_OpenHostileEpub)->Apply(hostile_shapes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipPipeWc(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const auto scale = static_cast<std::size_t>(state.range(1));
  const fs::path epub = hostile_epub(shape, scale);
  const std::string command = "unzip -p '" + epub.string() + "' | wc -c";
  unsigned long long unpacked = 0;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("cannot run unzip");
      return;
    }
    if (std::fscanf(pipe, "%llu", &unpacked) != 1) unpacked = 0;
    ::pclose(pipe);
  }
  state.SetLabel(std::string(shape_name(shape)) + " " + std::to_string(scale) + "x");
  state.counters["unpacked_bytes"] = static_cast<double>(unpacked);
}
BENCHMARK(BM_UnzipPipeWc)->Apply(hostile_shapes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
