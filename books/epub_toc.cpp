/*
 * Turns a navigation document or an NCX into a flat list of entries. Both readers parse the bytes,
 * collect the linking elements in document order and work out each depth by counting ancestors, so
 * neither recurses. Markup that cannot be parsed, or holds no table of contents, gives an empty
 * list.
 */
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

// Looks at direct children only: searching the whole subtree could return the label or content of
// a nested navpoint. `name` must be lower-case, as local_name gives it.
xmlNode* first_child_named(xmlNode* node, std::string_view name) {
  for (xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && local_name(child) == name) return child;
  return nullptr;
}

TocEntry entry_for(const std::string& title, const std::string& base, const std::string& href,
                   std::size_t depth) {
  return {composed_text(title), resolve_href(base, href), fragment_of(href), depth};
}

// How many elements named `name` hold `node`, up to (not counting) `top`.
std::size_t enclosing(xmlNode* node, xmlNode* top, std::string_view name) {
  std::size_t count = 0;
  for (xmlNode* up = node->parent; up && up != top; up = up->parent)
    if (up->type == XML_ELEMENT_NODE && local_name(up) == name) ++count;
  return count;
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
    // Each level of the list is an <li> inside the one of the entry above.
    const std::size_t items = enclosing(link, nav, "li");
    // A link inside one li has depth 0, inside two depth 1. One outside any li also gets 0, as
    // subtracting from zero would wrap the unsigned count.
    if (!href.empty()) entries.push_back(entry_for(collapsed_text(link), nav_path, href, items ? items - 1 : 0));
  }
  return entries;
}

std::vector<TocEntry> ncx_toc(std::string_view ncx_bytes, const std::string& ncx_path) {
  std::vector<TocEntry> entries;
  XmlDoc doc = parse_markup(ncx_bytes);
  if (!doc) return entries;
  for (xmlNode* map : find_elements(xmlDocGetRootElement(doc.get()), "navmap")) {
    // This finds nested points too, so a point without a src is left out while its children are
    // still listed, their depth counting it.
    for (xmlNode* point : find_elements(map, "navpoint")) {
      xmlNode* label = first_child_named(point, "navlabel");
      xmlNode* content = first_child_named(point, "content");
      const std::string src = content ? attribute(content, "src") : "";
      if (!src.empty())
        entries.push_back(entry_for(label ? collapsed_text(label) : "", ncx_path, src, enclosing(point, map, "navpoint")));
    }
    break;
  }
  return entries;
}

}  // namespace books
