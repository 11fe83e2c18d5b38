#pragma once
// An EPUB's table of contents as a list in document order: from the EPUB 3
// navigation document's "toc" nav, or from the EPUB 2 NCX's navMap. Nested
// entries follow their parent, one level deeper; every entry is a chapter.

#include <string>
#include <string_view>
#include <vector>

namespace books::epub {

struct TocEntry {
  std::string title;     // the entry's label, composed, white space collapsed
  std::string path;      // the ZIP name of the content document it points at
  std::string fragment;  // the element id inside that document, or ""
  std::size_t depth = 0;  // how many entries it is nested in (0 at the top level)
};

// The entries of the navigation document found at ZIP name `nav_path`.
std::vector<TocEntry> nav_toc(std::string_view nav_bytes, const std::string& nav_path);
// The entries of the NCX found at ZIP name `ncx_path`.
std::vector<TocEntry> ncx_toc(std::string_view ncx_bytes, const std::string& ncx_path);

}  // namespace books::epub
