/*
 * Parses EPUB markup into libxml2 trees and answers questions about their nodes. parse_markup
 * tries parse_xml first and falls back to libxml2's recovering HTML parser, so a caller gets the
 * same document type from either. The helpers keep no state between calls. The node pointers that
 * find_elements returns belong to the document's tree and are valid only as long as its XmlDoc
 * lives.
 */
#include "books/epub_xml.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>

namespace books {
namespace {

// Refuses every external entity and DTD on this one parser. The options
// already keep them from being loaded; this stands in case a libxml2 path
// still asks.
xmlParserInputPtr refuse_entity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
// Stands in for the SAX handler that would load an external DTD subset, so a DOCTYPE that names
// one passes without effect.
void ignore_subset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// NONET: nothing is fetched. Neither NOENT (substitute entities) nor DTDLOAD
// nor HUGE (which lifts the depth and amplification guards).
constexpr int xml_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr int html_options =
    HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

}  // namespace

XmlDoc parse_xml(std::string_view bytes) {
  // libxml2 takes the length as an int; a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  xmlParserCtxtPtr context =
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!context) return nullptr;
  // Both handlers have to be in place before xmlParseDocument runs, as the parser calls them while
  // it reads.
  context->sax->resolveEntity = refuse_entity;
  context->sax->externalSubset = ignore_subset;
  xmlCtxtUseOptions(context, xml_options);
  xmlParseDocument(context);
  // Freeing a context does not free its tree, so `doc` takes the tree here, even a partial one
  // from a failed parse. Clearing myDoc leaves it a single owner.
  XmlDoc doc(context->myDoc);
  context->myDoc = nullptr;
  // Read now, because the flag goes away with the context.
  const bool well_formed = context->wellFormed;
  xmlFreeParserCtxt(context);
  if (!well_formed) return nullptr;
  return doc;
}

XmlDoc parse_markup(std::string_view bytes) {
  if (XmlDoc doc = parse_xml(bytes)) return doc;
  // parse_xml also gives null for an oversized input, so the size is checked again before the HTML
  // parser's int length.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  return XmlDoc(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                               html_options));
}

std::string local_name(const xmlNode* node) {
  if (!node || !node->name) return {};
  std::string name(reinterpret_cast<const char*>(node->name));
  // The HTML parser leaves a prefix inside the name, so "svg:image" is cut to "image" here; the
  // XML parser keeps a declared prefix apart from the name.
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos) name.erase(0, colon + 1);
  // tolower is undefined for negative values, which UTF-8 bytes above 127 are where char is
  // signed; hence the unsigned char.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

static const xmlAttr* find_attribute(const xmlNode* node, std::string_view name) {
  // Only element nodes have `properties`; other node types can be structs of another shape, so the
  // type is checked before the field is read.
  if (!node || node->type != XML_ELEMENT_NODE) return nullptr;
  for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
    std::string_view attr_name(reinterpret_cast<const char*>(attr->name));
    const std::size_t colon = attr_name.rfind(':');
    if (colon != std::string_view::npos) attr_name.remove_prefix(colon + 1);
    if (attr_name.size() == name.size() &&
        std::equal(name.begin(), name.end(), attr_name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return attr;
  }
  return nullptr;
}

bool has_attribute(const xmlNode* node, std::string_view name) {
  return find_attribute(node, name) != nullptr;
}

// A missing attribute and one with an empty value both give ""; has_attribute tells them apart.
std::string attribute(const xmlNode* node, std::string_view name) {
  const xmlAttr* attr = find_attribute(node, name);
  if (!attr) return {};
  std::string value;
  // A value is a list of child nodes, more than one when an entity reference is kept as a node, so
  // their contents are joined.
  for (const xmlNode* child = attr->children; child; child = child->next)
    if (child->content) value += reinterpret_cast<const char*>(child->content);
  return value;
}

// `name` has to be in lower case, as it is compared with the lower-cased local name: "navpoint"
// finds navPoint elements, "navPoint" finds none.
std::vector<xmlNode*> find_elements(xmlNode* root, std::string_view name) {
  std::vector<xmlNode*> found;
  std::vector<xmlNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    xmlNode* node = stack.back();
    stack.pop_back();
    if (node->type == XML_ELEMENT_NODE && local_name(node) == name) found.push_back(node);
    if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE &&
        node->type != XML_HTML_DOCUMENT_NODE)
      continue;
    // Children pushed last-first so that they come off in document order.
    xmlNode* last = node->last;
    for (xmlNode* child = last; child; child = child->prev) stack.push_back(child);
  }
  return found;
}

// Compares whole words, case and all: "nav" is found in "toc nav" but not in "navigation". An
// empty `word` is never found, since each piece compared has at least one character.
bool contains_word(std::string_view list, std::string_view word) {
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t at = list.find_first_not_of(' ', start);
    if (at == std::string_view::npos) return false;
    std::size_t end = list.find(' ', at);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(at, end - at) == word) return true;
    start = end;
  }
  return false;
}

std::string collapsed_text(xmlNode* node) {
  std::string raw;
  std::vector<xmlNode*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    xmlNode* current = stack.back();
    stack.pop_back();
    if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) {
      if (current->content) raw += reinterpret_cast<const char*>(current->content);
      continue;
    }
    // Comments and processing instructions add no text. Neither does a document node, so the
    // caller has to pass an element to get the text below it.
    if (current->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* child = current->last; child; child = child->prev) stack.push_back(child);
  }
  std::string text;
  for (char c : raw) {
    if (is_markup_space(c)) {
      // Leading white space is dropped and a run adds one blank, so at most one is left at the end
      // to remove: " a\n\t b " becomes "a b". Nothing is put between elements, so two adjoining
      // paragraphs "a" and "b" give "ab".
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace books
