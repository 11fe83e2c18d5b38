#pragma once
// libxml2 set up for untrusted EPUB content: no network, no DTD loading, no
// external entities and no entity substitution past the built-in ones, so a
// document can neither read a file, reach a URL nor expand into a bomb.
// Markup that is not well-formed XML is read again by the HTML parser, which
// recovers what it can. Helpers here look at names without namespaces, as
// EPUBs in the wild disagree about them.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace books {

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses well-formed XML only; nullptr when it is not.
XmlDoc parse_xml(std::string_view bytes);
// Parses XHTML as XML, else as HTML with recovery; nullptr only when nothing
// at all could be read.
XmlDoc parse_markup(std::string_view bytes);

// Space, tab, line feed, carriage return or form feed: white space as HTML
// and XHTML lay it out, which the layout collapses to one blank.
constexpr bool is_markup_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The element's name without its namespace prefix, lower-cased.
std::string local_name(const xmlNode* node);
// The value of the attribute whose local name is `name` (any namespace), or
// "" when it has none: "type" finds both XML's epub:type and the attribute
// the HTML parser names "epub:type".
std::string attribute(const xmlNode* node, std::string_view name);
bool has_attribute(const xmlNode* node, std::string_view name);
// Every element below `root` (itself included; a document node stands for
// the whole document) whose local name is `name`, in document order; the
// walk uses its own stack, not recursion.
std::vector<xmlNode*> find_elements(xmlNode* root, std::string_view name);
// True when the blank-separated list (an attribute such as epub:type or
// properties) holds `word`.
bool contains_word(std::string_view list, std::string_view word);
// The text below the node with white space collapsed to single blanks and
// trimmed.
std::string collapsed_text(xmlNode* node);

}  // namespace books
