#include "epub/epub_notes.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "epub/epub_xml.h"

namespace books::epub {
namespace {

// True when the element's attribute `name` holds one of `words`.
bool marked(xmlNode* element, std::string_view name, std::initializer_list<std::string_view> words) {
  if (!has_attribute(element, name)) return false;
  const std::string value = attribute(element, name);
  for (std::string_view word : words)
    if (contains_word(value, word)) return true;
  return false;
}

// True when the text is only arrows (and the variation selectors that pick
// their look) and blanks: a back-link's face.
bool only_arrows(std::string_view text) {
  static constexpr std::string_view kArrows[] = {
      "\u21a9", "\u21aa", "\u2191", "\u21b5", "\u2934", "\u2b8c", "\u2b11", "\ufe0e", "\ufe0f", "^"};
  bool any = false;
  for (std::size_t at = 0; at < text.size();) {
    if (is_markup_space(text[at])) {
      ++at;
      continue;
    }
    bool found = false;
    for (std::string_view arrow : kArrows)
      if (text.substr(at, arrow.size()) == arrow) {
        at += arrow.size(), found = any = true;
        break;
      }
    if (!found) return false;
  }
  return any;
}

// The text of a small element, or none past `most` bytes or nodes: a
// link's face is looked at without walking a large subtree.
std::optional<std::string> short_text(xmlNode* element, std::size_t most) {
  std::string text;
  std::vector<xmlNode*> stack{element};
  for (std::size_t nodes = 0; !stack.empty(); ++nodes) {
    xmlNode* node = stack.back();
    stack.pop_back();
    if (nodes > most || text.size() > most) return std::nullopt;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) text += reinterpret_cast<const char*>(node->content);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* child = node->last; child; child = child->prev) stack.push_back(child);
  }
  return text;
}

// What is looked at of a link's face.
constexpr std::size_t kLinkFaceMost = 64;

// The only element among the children of `node`, when it has one and no
// text beside it but blanks.
xmlNode* only_element_child(xmlNode* node) {
  xmlNode* only = nullptr;
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      if (only) return nullptr;
      only = child;
    } else if (child->type == XML_TEXT_NODE && child->content) {
      for (const xmlChar* c = child->content; *c; ++c)
        if (!is_markup_space(static_cast<char>(*c))) return nullptr;
    }
  }
  return only;
}

bool is_superscript(xmlNode* node) {
  return node && node->type == XML_ELEMENT_NODE && local_name(node) == "sup";
}

// True when the link is a note reference unmarked, as many books write one:
// a superscript link into a document, <a href="#n1"><sup>1</sup></a> or
// <sup><a href="#n1">1</a></sup>.
bool is_superscript_link(xmlNode* link) {
  if (attribute(link, "href").find('#') == std::string::npos) return false;
  return is_superscript(only_element_child(link)) ||
         (is_superscript(link->parent) && only_element_child(link->parent) == link);
}

}  // namespace

std::string note_reference_label(xmlNode* link) {
  if (!marked(link, "class", {"footnote-ref", "noteref", "footnote-reference"}) &&
      !marked(link, "type", {"noteref"}) && !marked(link, "role", {"doc-noteref"}) &&
      !is_superscript_link(link))
    return {};
  std::optional<std::string> face = short_text(link, kLinkFaceMost);
  if (!face) return {};
  std::string text;
  for (char c : *face)
    if (c != '[' && c != ']' && !is_markup_space(c)) text += c;
  return text.size() <= kLongestNoteLabel ? text : std::string{};
}

bool is_back_link(xmlNode* link) {
  if (marked(link, "class", {"footnote-back", "footnote-backref", "backlink"}) ||
      marked(link, "type", {"backlink", "referrer"}) || marked(link, "role", {"doc-backlink"}))
    return true;
  const std::optional<std::string> face = short_text(link, kLinkFaceMost);
  return face && only_arrows(*face);
}

bool is_note(xmlNode* element) {
  return marked(element, "type", {"footnote", "endnote", "rearnote", "note"}) ||
         marked(element, "role", {"doc-footnote", "doc-endnote"});
}

bool is_notes_section(xmlNode* element) {
  return marked(element, "class", {"footnotes", "endnotes"}) ||
         marked(element, "type", {"footnotes", "endnotes", "rearnotes"}) ||
         marked(element, "role", {"doc-endnotes"});
}

}  // namespace books::epub
