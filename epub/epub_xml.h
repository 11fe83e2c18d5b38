#pragma once
// libxml2 set up for untrusted EPUB content: no network, no DTD loading, no
// external entities and no entity substitution past the built-in ones, so a
// document can neither read a file, reach a URL nor expand into a bomb.
// Markup that is not well-formed XML is read again by the HTML parser, which
// recovers what it can. Helpers here look at names without namespaces, as
// EPUBs in the wild disagree about them.

#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace books::epub {

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

class ExpansionBudget;

// True when the bytes start as markup in UTF-16 or UTF-32 (a byte order
// mark, or "<" in either width and order): NUL bytes there are text.
bool starts_as_wide_markup(std::string_view bytes);

// Parses well-formed XML only; nullptr when it is not.
XmlDoc parse_xml(std::string_view bytes);
// The same, with libxml2 options beyond the safe ones (XML_PARSE_IGNORE_ENC)
// and the budget parse_markup takes.
XmlDoc parse_xml(std::string_view bytes, int more_options, ExpansionBudget* budget = nullptr);
// Parses markup as HTML with recovery; nullptr only when nothing could be read.
XmlDoc parse_html(std::string_view bytes);
// Parses XHTML as XML, else as HTML with recovery; nullptr only when nothing
// at all could be read. Nesting deeper than the parsers go is capped first
// (markup_depth.h), and the HTML parser never sees a DTD's declarations.
// With a budget, every reference to an entity the document declares costs
// it a node's size while the XML is parsed, and the nodes the markup asks
// for are taken from it first: past the budget the parse stops or never
// starts and nothing is given (budget->reason() then tells why), so neither
// a few declarations nor a few deflated bytes make millions of nodes, nor
// one document more than kMostDocumentNodes. Every parse here, with a
// budget or not, refuses a start tag of more than kMostAttributes
// attributes and markup of more than kMostDocumentNodes nodes, and throws
// std::bad_alloc where libxml2 tells that it ran out of memory.
XmlDoc parse_markup(std::string_view bytes, ExpansionBudget* budget = nullptr);
// parse_markup's HTML recovery alone, with its caps, for markup already
// found to be no well-formed XML (stream_markup said so).
XmlDoc recover_markup(std::string_view bytes);

// What a streamed walk of XML (stream_xml) tells, in document order.
class XmlStreamWalker {
 public:
  virtual ~XmlStreamWalker() = default;
  // An element starts: `element` holds its name and its attributes (read
  // them with local_name and attribute), not its children, and is freed
  // once this returns.
  virtual void start(const xmlNode* element) = 0;
  // The element started last and not yet ended ends (an empty element ends
  // at once).
  virtual void end() = 0;
  // A run of text or CDATA (white space included), as the tree's text
  // nodes hold it; references to a document's own entities are not told.
  virtual void text(std::string_view) {}
};

// Walks well-formed XML (UTF-8, UTF-16 or UTF-32, as parse_xml reads it)
// without keeping its tree: each node is freed once passed, so the walk's
// memory follows the longest text and the deepest nesting (which libxml2
// caps), not the document's size. A package or a table of contents of a
// million nodes costs no tree of a million nodes. False when the bytes are
// not well-formed XML (the walk stops there, having told what came before)
// or a start tag has more than kMostAttributes attributes (nothing told,
// and `refusal`, when given, says so in one line); throws std::bad_alloc
// where libxml2 tells that it ran out of memory.
bool stream_xml(std::string_view bytes, XmlStreamWalker& walker, std::string* refusal = nullptr);

// stream_xml over content markup as parse_markup reads it: the nesting
// capped first (markup_depth.h) where it is UTF-8. False when it is not
// well-formed XML: recover_markup is then the way to read it.
bool stream_markup(std::string_view bytes, XmlStreamWalker& walker);
// The same steps told from a parsed tree (the document node or an element
// and all below it), for markup only the HTML parser could read; text as
// collapsed_text reads it (text and CDATA nodes).
void walk_tree(xmlNode* root, XmlStreamWalker& walker);

// stream_xml telling only the start of each element whose local name is
// `name` (its attributes readable, not its children) to `each`.
bool stream_elements(std::string_view bytes, std::string_view name, const std::function<void(const xmlNode*)>& each);

// Space, tab, line feed, carriage return or form feed: white space as HTML
// and XHTML lay it out, which the layout collapses to one blank.
constexpr bool is_markup_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// What expanded text and parsed markup may cost one book: the replacement
// text of entity references (in text and in attribute values) and the
// attribute values a layout keeps (anchors, alt text) draw on its bytes, the
// nodes the documents' markup asks for (markup_count.h) on its nodes, so
// that a small file can make neither a large book out of a few declarations
// nor a large tree out of a few bytes of deflated markup.
class ExpansionBudget {
 public:
  // Never less than this, whatever the file's size.
  static constexpr std::size_t kLeast = std::size_t{64} << 20;
  // Per byte of the file, above kLeast.
  static constexpr std::size_t kPerFileByte = 4;
  // Nodes never fewer than this (a tree of about 150 MB at the most), else
  // this many per byte of the file: a book's markup rarely asks for one.
  static constexpr std::size_t kLeastNodes = std::size_t{1} << 20;
  static constexpr std::size_t kNodesPerFileByte = 2;
  static ExpansionBudget for_file(std::size_t file_bytes, std::size_t least = kLeast,
                                  std::size_t least_nodes = kLeastNodes) {
    return ExpansionBudget(std::max(least, file_bytes * kPerFileByte),
                           std::max(least_nodes, file_bytes * kNodesPerFileByte));
  }
  explicit ExpansionBudget(std::size_t bytes, std::size_t nodes = kLeastNodes) : left_(bytes), nodes_left_(nodes) {}
  // Takes `bytes` from what is left; false, for good, once the budget is spent.
  bool spend(std::size_t bytes) {
    if (!spent_ && bytes > left_) refuse("entity expansion too large");
    if (!spent_) left_ -= bytes;
    return !spent_;
  }
  // The same for parsed nodes.
  bool spend_nodes(std::size_t nodes) {
    if (!spent_ && nodes > nodes_left_) refuse("the documents' markup is too large for the file's size");
    if (!spent_) nodes_left_ -= nodes;
    return !spent_;
  }
  // Spends the budget for good, for `why` (the first reason stays).
  void refuse(std::string why) {
    if (!spent_) reason_ = std::move(why);
    spent_ = true;
  }
  bool spent() const { return spent_; }
  std::size_t bytes_left() const { return left_; }
  std::size_t nodes_left() const { return nodes_left_; }
  // Takes `bytes` and `nodes` at once when what is left covers both, as the
  // spends that made them up would have; otherwise takes nothing, refuses
  // nothing and returns false.
  bool take_if_covered(std::size_t bytes, std::size_t nodes) {
    if (spent_ || bytes > left_ || nodes > nodes_left_) return false;
    left_ -= bytes;
    nodes_left_ -= nodes;
    return true;
  }
  // Why the budget was spent, one line; "" while it is not.
  const std::string& reason() const { return reason_; }

 private:
  std::size_t left_;        // bytes still to spend
  std::size_t nodes_left_;  // nodes still to spend
  bool spent_ = false;      // a spend was refused
  std::string reason_;      // why, once spent
};

// The attributes one start tag may have, and the nodes one document may
// make (its tree is held while it is read), in any document of a book: the
// package, its tables of contents and its content documents. Markup asking
// for more is not parsed.
inline constexpr std::size_t kMostAttributes = 256;
inline constexpr std::size_t kMostDocumentNodes = ExpansionBudget::kLeastNodes;

// The text an entity reference the parser left unexpanded stands for. The
// parser substitutes nothing, so a document declaring "&mdash;" in its
// internal subset, or naming an XHTML DTD it never loads and using
// "&eacute;", would lose those characters. An internal entity with a short
// plain replacement text (at most kMaxEntityText bytes) gives that text;
// otherwise a name from HTML's entity set gives its character; anything else
// (external entities, long ones, ones holding markup or other entities)
// gives nothing.
inline constexpr std::size_t kMaxEntityText = 64;
std::string entity_text(const xmlNode* reference);

// The element's name without its namespace prefix, lower-cased.
std::string local_name(const xmlNode* node);
// Whether local_name(node) is `name` (lower-case), without making a copy.
bool local_name_is(const xmlNode* node, std::string_view name);
// The value of the attribute whose local name is `name` (any namespace), or
// "" when it has none: "type" finds both XML's epub:type and the attribute
// the HTML parser names "epub:type". Entity references in it read as
// entity_text gives them.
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
// A label's or title's text gathered piece by piece as a walk meets it,
// white space collapsed to single blanks and trimmed, and kept to
// kMostBytes (a UTF-8 sequence begun is finished, so up to 3 more): far
// more than any menu or title line shows, so that a label holding
// megabytes of text, or many labels open at once around the same text,
// cost no more than that.
class GatheredText {
 public:
  static constexpr std::size_t kMostBytes = 1024;
  GatheredText() = default;
  // Keeps `most` bytes instead (collapsed_text keeps them all).
  explicit GatheredText(std::size_t most) : most_(most) {}
  void append(std::string_view piece);
  const std::string& text() const { return text_; }

 private:
  std::size_t most_ = kMostBytes;  // the bytes kept at most
  std::string text_;
  bool blank_ = false;  // white space came after the text so far
  bool full_ = false;   // `most_` bytes are kept: the rest is dropped
};

}  // namespace books::epub
