#include "books/epub_book.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "books/binary_probe.h"
#include "books/epub_layout.h"
#include "books/epub_package.h"
#include "books/epub_toc.h"
#include "books/epub_xml.h"
#include "books/epub_zip.h"
#include "books/memory_book.h"
#include "text/read_fully.h"

namespace books {
namespace {

constexpr std::string_view epub_mimetype = "application/epub+zip";
// The longest "mimetype" entry read to tell the kind: the type and a line end.
constexpr std::size_t kMimetypeMost = 256;

// A spine document once laid out. Its text has gone into the book's text
// file: its leading line ends left out, one line end between it and the
// document before.
struct SpineDocument {
  std::string path;          // its ZIP name
  LaidOutDocument document;  // its headings and anchors (its text emptied)
  bool had_text = false;     // its laid-out text was not empty
  bool wide = false;         // a line of it is wider than the screen
  std::uint64_t start = 0;   // where its text starts in the file
  std::size_t leading = 0;   // line ends left out before that
  std::size_t size = 0;      // bytes of it in the file
  // Where byte `offset` of its laid-out text stands in the file.
  std::uint64_t place(std::size_t offset) const {
    return start + std::min(offset > leading ? offset - leading : 0, size);
  }
};

// Where a chapter starts: a spine document and an offset in its text.
struct ChapterStart {
  std::size_t document;  // index into the laid-out spine documents
  std::size_t offset;    // byte offset of a line start in that document's text
  std::string title;     // the chapter's title
};

// Longest reason given: names from the file are in it, and a hostile file
// may make them long.
constexpr std::size_t max_error_length = 200;

// A refusal: one line, whatever the names in it hold.
EpubResult failure(std::string why) {
  for (char& c : why)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (why.size() > max_error_length) why = why.substr(0, max_error_length - 3) + "...";
  return EpubResult{std::nullopt, std::move(why)};
}

// True when META-INF/encryption.xml names a document of the spine: its text
// is encrypted (DRM). Fonts alone may be obfuscated; such books still read.
bool spine_is_encrypted(ZipArchive& zip, const Package& package) {
  const ZipRead encryption = zip.read("META-INF/encryption.xml");
  if (!encryption.data) return false;
  XmlDoc doc = parse_xml(*encryption.data);
  if (!doc) return false;
  for (xmlNode* reference : find_elements(xmlDocGetRootElement(doc.get()), "cipherreference")) {
    const std::string path = resolve_href("", attribute(reference, "URI"));
    if (std::find(package.spine.begin(), package.spine.end(), path) != package.spine.end())
      return true;
  }
  return false;
}

std::string file_stem(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The chapter starts the table of contents gives, in reading order.
std::vector<ChapterStart> toc_starts(const std::vector<TocEntry>& entries,
                                     const std::vector<SpineDocument>& documents) {
  std::vector<ChapterStart> starts;
  for (const TocEntry& entry : entries) {
    const auto document = std::find_if(documents.begin(), documents.end(),
                                       [&](const SpineDocument& d) { return d.path == entry.path; });
    if (document == documents.end()) continue;
    std::size_t offset = 0;
    if (!entry.fragment.empty()) {
      const auto anchor = document->document.anchors.find(entry.fragment);
      if (anchor != document->document.anchors.end()) offset = anchor->second;
    }
    std::string title = entry.title;
    if (title.empty()) title = document->document.first_heading;
    if (title.empty()) title = file_stem(document->path);
    starts.push_back({static_cast<std::size_t>(document - documents.begin()), offset, title});
  }
  std::stable_sort(starts.begin(), starts.end(), [](const ChapterStart& a, const ChapterStart& b) {
    return a.document != b.document ? a.document < b.document : a.offset < b.offset;
  });
  // Two entries at one place make one chapter: the first one's title names it.
  starts.erase(std::unique(starts.begin(), starts.end(),
                           [](const ChapterStart& a, const ChapterStart& b) {
                             return a.document == b.document && a.offset == b.offset;
                           }),
               starts.end());
  return starts;
}

// Without a table of contents: each spine document with text is a chapter,
// titled by its first heading, else its <title>, else its file name.
std::vector<ChapterStart> heading_starts(const std::vector<SpineDocument>& documents) {
  std::vector<ChapterStart> starts;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const LaidOutDocument& document = documents[i].document;
    if (!documents[i].had_text) continue;
    std::string title = document.first_heading;
    if (title.empty()) title = document.title;
    if (title.empty()) title = file_stem(documents[i].path);
    starts.push_back({i, 0, title});
  }
  return starts;
}

// The first byte at or after `at`, before `end`, that is not a line end
// (`end` when there is none).
std::uint64_t past_line_ends(const MemoryFileWriter& file, std::uint64_t at, std::uint64_t end) {
  constexpr std::size_t kLook = 256;
  while (at < end) {
    const std::string bytes = file.read(at, static_cast<std::size_t>(std::min<std::uint64_t>(kLook, end - at)));
    if (bytes.empty()) return end;
    const std::size_t found = bytes.find_first_not_of('\n');
    if (found != std::string::npos) return at + found;
    at += bytes.size();
  }
  return end;
}

// Past the last byte before `end`, from `begin` on, that is not a line end.
std::uint64_t before_line_ends(const MemoryFileWriter& file, std::uint64_t begin, std::uint64_t end) {
  constexpr std::size_t kLook = 256;
  while (end > begin) {
    const std::uint64_t from = end - std::min<std::uint64_t>(kLook, end - begin);
    const std::string bytes = file.read(from, static_cast<std::size_t>(end - from));
    if (bytes.size() != end - from) return end;
    const std::size_t found = bytes.find_last_not_of('\n');
    if (found != std::string::npos) return from + found + 1;
    end = from;
  }
  return begin;
}

// The chapter from `start` to `end` (or to the book's end) in the file: its
// documents a blank line apart, its blank lines at either end left out, and
// the line end after its last line kept.
ChapterRange chapter_range(const MemoryFileWriter& file, const std::vector<SpineDocument>& documents,
                           const ChapterStart& start, const ChapterStart* end) {
  const std::uint64_t from = documents[start.document].place(start.offset);
  const std::uint64_t to = end ? documents[end->document].place(end->offset) : file.size();
  ChapterRange range{start.title, from, from, false};
  const std::uint64_t text = past_line_ends(file, from, to);
  if (text == to) return range;
  const std::uint64_t last = before_line_ends(file, text, to);
  range.begin = text;
  range.end = last < to ? last + 1 : last;
  for (std::size_t i = start.document; i <= (end ? end->document : documents.size() - 1) && i < documents.size(); ++i)
    range.wide = range.wide || documents[i].wide;
  return range;
}

std::vector<ChapterRange> chapters_from(const MemoryFileWriter& file, const std::vector<SpineDocument>& documents,
                                        std::vector<ChapterStart> starts) {
  if (starts.empty()) starts.push_back({0, 0, file_stem(documents.front().path)});
  // What comes before the first entry (a cover, a title page) opens the first chapter.
  starts.front().document = 0;
  starts.front().offset = 0;
  std::vector<ChapterRange> chapters;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const ChapterStart* end = i + 1 < starts.size() ? &starts[i + 1] : nullptr;
    chapters.push_back(chapter_range(file, documents, starts[i], end));
  }
  return chapters;
}

struct SpineResult {
  std::vector<SpineDocument> documents;  // the spine documents the EPUB holds, laid out
  std::string error;                     // a reason to refuse the whole book, or ""
};

// Writes a laid-out document's text into the book's file (its tree is gone
// by then) and lets the text go, keeping where it went.
bool write_document(MemoryFileWriter& file, SpineDocument& spine) {
  std::string& text = spine.document.text;
  spine.had_text = !text.empty();
  spine.leading = std::min(text.find_first_not_of('\n'), text.size());
  spine.size = text.size() - spine.leading;
  const std::string_view shown = std::string_view(text).substr(spine.leading);
  spine.wide = has_long_line(shown);
  if (!shown.empty() && file.size() > 0) file.write("\n");
  spine.start = file.size();
  file.write(shown);
  std::string().swap(text);
  return file.ok();
}

std::string size_in_words(std::size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Each document is laid out and written into `file` before the next is
// read. The laid-out text stays in memory, so past `max_text` the book is
// refused.
SpineResult lay_out_spine(ZipArchive& zip, const Package& package, std::size_t max_text, MemoryFileWriter& file) {
  SpineResult result;
  std::size_t total = 0;
  for (const std::string& path : package.spine) {
    if (!zip.contains(path)) continue;
    const ZipRead bytes = zip.read(path);
    if (!bytes.data) return {{}, bytes.error};
    // NUL bytes near the start: binary, not markup; the HTML parser would
    // "recover" noise from it.
    if (looks_binary(*bytes.data)) continue;
    XmlDoc doc = parse_markup(*bytes.data);
    if (!doc) continue;
    LaidOutDocument document = lay_out_document(doc.get(), max_text - total);
    if (document.too_long)
      return {{}, "the book's laid-out text passes " + size_in_words(max_text) + ": too large to open"};
    total += document.text.size();
    result.documents.push_back({path, std::move(document)});
    if (!write_document(file, result.documents.back()))
      return {{}, std::string("cannot hold the book's text in memory: ") + std::strerror(file.error())};
  }
  if (result.documents.empty()) result.error = "the spine names no document the EPUB holds";
  return result;
}

using TocReader = std::vector<TocEntry> (*)(std::string_view, const std::string&);

std::vector<TocEntry> toc_entries(ZipArchive& zip, const std::string& path, TocReader read_toc) {
  if (path.empty()) return {};
  const ZipRead toc = zip.read(path);
  return toc.data ? read_toc(*toc.data, path) : std::vector<TocEntry>{};
}

// The chapters from the first source that gives any: the navigation
// document, the NCX, the documents' own headings.
std::vector<ChapterStart> chapter_starts(ZipArchive& zip, const Package& package,
                                         const std::vector<SpineDocument>& documents) {
  std::vector<ChapterStart> starts = toc_starts(toc_entries(zip, package.nav_path, nav_toc), documents);
  if (starts.empty()) starts = toc_starts(toc_entries(zip, package.ncx_path, ncx_toc), documents);
  if (starts.empty()) starts = heading_starts(documents);
  return starts;
}

}  // namespace

bool is_epub(ZipArchive& zip) {
  // Only the kind is decided here: an EPUB past the entry cap is still an
  // EPUB, for read_epub to refuse with the reason.
  const std::optional<std::string> mimetype = zip.read_small("mimetype", kMimetypeMost);
  if (!mimetype) return false;
  std::string_view text = *mimetype;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  return text == epub_mimetype;
}

bool is_epub(int fd) {
  if (!starts_like_zip(fd)) return false;
  ZipArchive zip(fd);
  return is_epub(zip);
}

EpubResult read_epub(int fd) { return read_epub(fd, EpubLimits{}); }

EpubResult read_epub(int fd, const EpubLimits& limits) {
  ZipArchive zip(fd, limits.zip);
  return read_epub(zip, limits);
}

EpubFileResult read_epub_into_file(ZipArchive& zip, const EpubLimits& limits) {
  const auto refused = [](std::string why) { return EpubFileResult{std::nullopt, failure(std::move(why)).error}; };
  if (!zip.ok()) return refused(zip.error());
  const ZipRead container = zip.read("META-INF/container.xml");
  if (!container.data) return refused(container.error);
  const std::string opf_path = package_path_from_container(*container.data);
  if (opf_path.empty()) return refused("META-INF/container.xml names no package document");
  if (!zip.contains(opf_path)) return refused("the package document " + opf_path + " is missing");
  const ZipRead opf = zip.read(opf_path);
  if (!opf.data) return refused(opf.error);
  PackageResult package = parse_package(*opf.data, opf_path);
  if (!package.package) return refused(package.error);
  if (spine_is_encrypted(zip, *package.package))
    return refused("the EPUB is encrypted (DRM): its text cannot be read");
  MemoryFileWriter file("book-text");
  SpineResult spine = lay_out_spine(zip, *package.package, limits.max_text, file);
  if (!spine.error.empty()) return refused(spine.error);
  std::vector<ChapterRange> chapters =
      chapters_from(file, spine.documents, chapter_starts(zip, *package.package, spine.documents));
  LaidOutFileBook book{package.package->title, package.package->author, file.seal(), std::move(chapters)};
  if (!book.text.ok()) return refused(std::string("cannot hold the book's text in memory: ") + std::strerror(file.error()));
  return EpubFileResult{std::move(book), ""};
}

EpubResult read_epub(ZipArchive& zip, const EpubLimits& limits) {
  EpubFileResult read = read_epub_into_file(zip, limits);
  if (!read.book) return EpubResult{std::nullopt, std::move(read.error)};
  LaidOutBook book{read.book->title, read.book->author, {}};
  for (const ChapterRange& range : read.book->chapters) {
    std::string text(range.end - range.begin, '\0');
    const ssize_t got = text::read_fully(read.book->text.get(), text.data(), text.size(), range.begin);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    book.chapters.push_back({range.title, std::move(text)});
  }
  return EpubResult{std::move(book), ""};
}

}  // namespace books
