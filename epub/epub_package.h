#pragma once
// The EPUB's package: META-INF/container.xml names the package document
// (the OPF), which gives the title and author, the manifest of files and the
// spine, the order in which the content documents are read. Names in the
// package are resolved textually against the package document's folder
// inside the ZIP; they never reach the file system.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace books::epub {

struct ManifestItem {
  std::string id;          // the manifest id the spine and toc attribute refer to
  std::string path;        // the entry's name in the ZIP, resolved
  std::string media_type;  // e.g. "application/xhtml+xml"
  std::string properties;  // e.g. "nav" for the EPUB 3 navigation document
};

struct Package {
  std::string path;                 // the package document's own ZIP name
  std::string title;                // first dc:title, white space collapsed
  std::string author;               // every dc:creator: "A", "A and B", "A, B and C"
  std::vector<ManifestItem> manifest;
  // ZIP names of the content documents (no images), in reading order, each
  // once: a document the spine names again is not read twice.
  // The navigation document is never among them: it is the table of
  // contents, not text.
  std::vector<std::string> spine;
  // Of those, the ones every spine entry marks linear="no" (a cover page, a
  // contents page): out of the reading order unless the table of contents
  // names them.
  std::unordered_set<std::string> non_linear;
  std::string nav_path;             // the EPUB 3 navigation document, or ""
  std::string ncx_path;             // the EPUB 2 NCX, or ""
};

struct PackageResult {
  std::optional<Package> package;
  std::string error;  // when there is no package: one line
};

// The package document's name from container.xml's bytes; "" when it names none.
std::string package_path_from_container(std::string_view container_xml);
// Reads the package document found at `path` inside the ZIP.
PackageResult parse_package(std::string_view opf_bytes, const std::string& path);

// Resolves `href` (relative, percent-encoded, maybe with a #fragment that is
// dropped) against the folder of the ZIP name `base`, textually: "." and
// "x/.." segments fold away; a ".." that cannot fold stays in the name.
std::string resolve_href(const std::string& base, std::string_view href);
// The part after '#' in an href, or "".
std::string fragment_of(std::string_view href);

}  // namespace books::epub
