#include "books/epub_toc.h"

#include "books/epub_package.h"
#include "books/epub_unicode.h"
#include "books/epub_xml.h"

namespace books {
namespace {

xmlNode* toc_nav(xmlNode* root) {
  for (xmlNode* nav : find_elements(root, "nav"))
    if (contains_word(attribute(nav, "type"), "toc") || contains_word(attribute(nav, "role"), "doc-toc"))
      return nav;
  return nullptr;
}

xmlNode* first_child_named(xmlNode* node, std::string_view name) {
  for (xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && local_name(child) == name) return child;
  return nullptr;
}

TocEntry entry_for(const std::string& title, const std::string& base, const std::string& href) {
  return {composed_text(title), resolve_href(base, href), fragment_of(href)};
}

}  // namespace

std::vector<TocEntry> nav_toc(std::string_view nav_bytes, const std::string& nav_path) {
  std::vector<TocEntry> entries;
  XmlDoc doc = parse_markup(nav_bytes);
  if (!doc) return entries;
  xmlNode* nav = toc_nav(xmlDocGetRootElement(doc.get()));
  if (!nav) return entries;
  for (xmlNode* link : find_elements(nav, "a")) {
    const std::string href = attribute(link, "href");
    if (!href.empty()) entries.push_back(entry_for(collapsed_text(link), nav_path, href));
  }
  return entries;
}

std::vector<TocEntry> ncx_toc(std::string_view ncx_bytes, const std::string& ncx_path) {
  std::vector<TocEntry> entries;
  XmlDoc doc = parse_markup(ncx_bytes);
  if (!doc) return entries;
  for (xmlNode* map : find_elements(xmlDocGetRootElement(doc.get()), "navmap")) {
    for (xmlNode* point : find_elements(map, "navpoint")) {
      xmlNode* label = first_child_named(point, "navlabel");
      xmlNode* content = first_child_named(point, "content");
      const std::string src = content ? attribute(content, "src") : "";
      if (!src.empty()) entries.push_back(entry_for(label ? collapsed_text(label) : "", ncx_path, src));
    }
    break;
  }
  return entries;
}

}  // namespace books
