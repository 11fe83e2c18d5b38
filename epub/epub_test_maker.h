#pragma once
// Test helpers that write EPUBs (and other ZIPs) at run time with libzip, so
// each test shows the small book it reads, hostile ones included, and read
// them back through the reader's own EPUB path.

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/laid_out_book_testing.h"
#include "epub/epub_book.h"
#include "epub/epub_zip.h"

namespace books::epub::testing {

struct ZipEntry {
  std::string name;    // the entry's name, written as it stands
  std::string data;    // its bytes
  bool store = false;  // stored rather than deflated (as "mimetype" must be)
};

inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add failed: " + entry.name);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

// An XHTML content document around `body`.
inline std::string xhtml(const std::string& body, const std::string& head = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
         "<head>" + head + "</head><body>" + body + "</body></html>";
}

// An entry of a nested table of contents.
struct TocPoint {
  std::size_t depth;  // 0 at the top level, one more under each entry
  std::string label;
  std::string href;
};

// An EPUB made of named content documents in spine order, with an optional
// navigation document or NCX; entries() gives the ZIP to write.
class EpubMaker {
 public:
  EpubMaker& title(std::string value) { title_ = std::move(value); return *this; }
  EpubMaker& author(std::string value) { authors_.push_back(std::move(value)); return *this; }
  // A content document in OEBPS/, read in the order added.
  EpubMaker& document(std::string name, std::string bytes) {
    documents_.push_back({"OEBPS/" + name, std::move(bytes)});
    spine_.push_back(documents_.back().name);
    return *this;
  }
  // The EPUB 3 navigation document's toc: pairs of label and href.
  EpubMaker& nav(std::vector<std::pair<std::string, std::string>> links) { return nav_levels(flat(links)); }
  EpubMaker& ncx(std::vector<std::pair<std::string, std::string>> points) { return ncx_levels(flat(points)); }
  // The same with nested entries: each point one level under the last one
  // before it that stands less deep.
  EpubMaker& nav_levels(std::vector<TocPoint> points) {
    nav_ = std::move(points);
    return *this;
  }
  EpubMaker& ncx_levels(std::vector<TocPoint> points) {
    ncx_ = std::move(points);
    return *this;
  }
  // A spine entry whose document the ZIP does not hold.
  EpubMaker& missing(std::string name) { spine_.push_back("OEBPS/" + name); return *this; }
  // A further spine entry (a manifest item of its own) for `href`: a
  // document added before, maybe with a #fragment.
  EpubMaker& again(std::string href) { spine_.push_back("OEBPS/" + href); return *this; }
  // A content document whose spine entry says linear="no" (a cover page).
  EpubMaker& non_linear(std::string name, std::string bytes) {
    document(std::move(name), std::move(bytes));
    non_linear_.push_back(spine_.size() - 1);
    return *this;
  }
  // The navigation document made by nav() also stands in the spine, first.
  EpubMaker& nav_in_spine() { nav_in_spine_ = true; return *this; }
  EpubMaker& extra(ZipEntry entry) { extra_.push_back(std::move(entry)); return *this; }
  // Leaves out one of the entries made here (not one given by extra()).
  EpubMaker& without(std::string name) { without_.push_back(std::move(name)); return *this; }
  EpubMaker& package_bytes(std::string bytes) { opf_override_ = std::move(bytes); return *this; }

  std::vector<ZipEntry> entries() const {
    std::vector<ZipEntry> all{{"mimetype", "application/epub+zip", true},
                              {"META-INF/container.xml", container()},
                              {"OEBPS/content.opf", opf_override_.empty() ? opf() : opf_override_}};
    if (!nav_.empty()) all.push_back({"OEBPS/nav.xhtml", nav_document()});
    if (!ncx_.empty()) all.push_back({"OEBPS/toc.ncx", ncx_document()});
    for (const ZipEntry& document : documents_) all.push_back(document);
    std::erase_if(all, [&](const ZipEntry& e) {
      return std::find(without_.begin(), without_.end(), e.name) != without_.end();
    });
    for (const ZipEntry& entry : extra_) all.push_back(entry);
    return all;
  }
  void write(const std::filesystem::path& path) const { write_zip(path, entries()); }

 private:
  static std::string container() {
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
           "<rootfile full-path=\"OEBPS/content.opf\" "
           "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
  }
  std::string opf() const {
    std::string metadata = "<dc:title>" + title_ + "</dc:title>";
    for (const std::string& author : authors_) metadata += "<dc:creator>" + author + "</dc:creator>";
    std::string manifest, spine = nav_in_spine_ ? "<itemref idref=\"nav\"/>" : "";
    if (!nav_.empty())
      manifest += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
                  "properties=\"nav\"/>";
    if (!ncx_.empty())
      manifest += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
    for (std::size_t i = 0; i < spine_.size(); ++i) {
      const std::string id = "doc" + std::to_string(i);
      manifest += "<item id=\"" + id + "\" href=\"" + spine_[i].substr(6) +
                  "\" media-type=\"application/xhtml+xml\"/>";
      const bool linear = std::find(non_linear_.begin(), non_linear_.end(), i) == non_linear_.end();
      spine += "<itemref idref=\"" + id + "\"" + (linear ? "" : " linear=\"no\"") + "/>";
    }
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + metadata + "</metadata>"
           "<manifest>" + manifest + "</manifest><spine" + (ncx_.empty() ? "" : " toc=\"ncx\"") +
           ">" + spine + "</spine></package>";
  }
  static std::vector<TocPoint> flat(const std::vector<std::pair<std::string, std::string>>& links) {
    std::vector<TocPoint> points;
    for (const auto& [label, href] : links) points.push_back({0, label, href});
    return points;
  }
  // The points as nested elements: `open(point)` starts one, `close` ends
  // one, `open_level` and `close_level` wrap the entries under one.
  template <typename Open>
  static std::string nested(const std::vector<TocPoint>& points, Open open, const std::string& close,
                            const std::string& open_level, const std::string& close_level) {
    std::string out;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::size_t want = i == 0 ? 0 : std::min(points[i].depth, depth + 1);
      if (i > 0 && want > depth) out += open_level;
      if (i > 0 && want <= depth) out += close;
      for (std::size_t d = want; d < depth; ++d) out += close_level + close;
      out += open(points[i]);
      depth = want;
    }
    if (!points.empty()) out += close;
    for (std::size_t d = 0; d < depth; ++d) out += close_level + close;
    return out;
  }
  std::string nav_document() const {
    const std::string list = nested(
        nav_, [](const TocPoint& p) { return "<li><a href=\"" + p.href + "\">" + p.label + "</a>"; }, "</li>",
        "<ol>", "</ol>");
    return xhtml("<nav epub:type=\"toc\"><ol>" + list + "</ol></nav>");
  }
  std::string ncx_document() const {
    int order = 0;
    const std::string points = nested(
        ncx_,
        [&order](const TocPoint& p) {
          ++order;
          return "<navPoint id=\"p" + std::to_string(order) + "\" playOrder=\"" + std::to_string(order) +
                 "\"><navLabel><text>" + p.label + "</text></navLabel><content src=\"" + p.href + "\"/>";
        },
        "</navPoint>", "", "");
    return "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
           "version=\"2005-1\"><navMap>" + points + "</navMap></ncx>";
  }

  std::string title_;
  std::vector<std::string> authors_;
  std::vector<ZipEntry> documents_;  // the content documents the ZIP holds
  std::vector<std::string> spine_;   // ZIP names in reading order, missing ones too
  std::vector<TocPoint> nav_;  // the navigation document's entries
  std::vector<TocPoint> ncx_;  // the NCX's entries
  std::vector<ZipEntry> extra_;      // further entries, written as given
  std::vector<std::string> without_; // entries left out of the ZIP
  std::string opf_override_;         // the package document's bytes when set
  std::vector<std::size_t> non_linear_;  // spine_ indices marked linear="no"
  bool nav_in_spine_ = false;        // the navigation document has a spine entry
};

// What an EPUB read as the program reads it gives a test: the book, each
// chapter's text read back from the file it was laid out into, or why not.
struct EpubResult {
  std::optional<books::testing::LaidOutBook> book;  // the laid-out book, when it could be read
  std::string error;                // otherwise why not: one line, no file name
};

// The file at `path` read as the program reads a file that starts like a
// ZIP archive: its archive opened once with `limits.zip`, its kind told by
// its content (zip_kind), an EPUB then read by read_epub_into_file. A
// damaged EPUB gives zip_kind's reason; a file the program would not read
// as an EPUB at all (no ZIP, another ZIP) is no book either.
inline EpubResult read_epub_file(const std::filesystem::path& path, const EpubLimits& limits = {}) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  EpubResult result;
  if (!starts_like_zip(fd)) {
    result.error = "not a ZIP archive, so not read as an EPUB";
  } else {
    ZipArchive zip(fd, limits.zip);
    const ZipKind kind = zip_kind(zip, fd);
    if (kind.kind == ZipKind::Kind::kEpub) {
      const EpubFileResult read = read_epub_into_file(zip, limits);
      if (read.book) result.book = books::testing::read_back(*read.book);
      result.error = read.error;
    } else {
      const bool damaged = kind.kind == ZipKind::Kind::kDamagedEpub;
      result.error = damaged ? kind.reason : "a ZIP archive with no EPUB's mimetype";
    }
  }
  ::close(fd);
  return result;
}

// True when the file at `path` starts like a ZIP archive whose content says
// it is an EPUB, as the program tells one.
inline bool is_epub_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  bool result = starts_like_zip(fd);
  if (result) {
    ZipArchive zip(fd, EpubLimits{}.zip);
    result = zip_kind(zip, fd).kind == ZipKind::Kind::kEpub;
  }
  ::close(fd);
  return result;
}

}  // namespace books::epub::testing
