#include "epub/epub_xml.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/entities.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlreader.h>
#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>

#include "epub/markup_count.h"
#include "epub/markup_depth.h"

namespace books::epub {
namespace {

// Refuses every external entity and DTD on this one parser. The options
// already keep them from being loaded; this stands in case a libxml2 path
// still asks.
xmlParserInputPtr refuse_entity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void ignore_subset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// NONET: nothing is fetched. Neither NOENT (substitute entities) nor DTDLOAD
// nor HUGE (which lifts the depth and amplification guards).
constexpr int xml_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr int html_options =
    HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

// libxml2's own reports (a broken document, memory running out) would go to
// stderr, which is the terminal the screen is drawn on. They come here
// instead and are dropped: what failed is told by the caller's own reason
// ("not well-formed XML", "out of memory").
void drop_structured_error(void*, xmlErrorPtr) {}
void drop_generic_error(void*, const char*, ...) {}

// Every report, of a parser context or from outside one, to the handlers
// above. The handlers are libxml2's per thread; setting them again is free.
void route_errors(xmlParserCtxtPtr context) {
  xmlSetStructuredErrorFunc(nullptr, drop_structured_error);
  xmlSetGenericErrorFunc(nullptr, drop_generic_error);
  if (context && context->sax) {
    context->sax->serror = drop_structured_error;
    context->sax->error = nullptr;
    context->sax->warning = nullptr;
  }
}

}  // namespace

bool starts_as_wide_markup(std::string_view bytes) {
  static constexpr std::string_view starts[] = {
      {"\xFF\xFE", 2}, {"\xFE\xFF", 2},                      // UTF-16 byte order marks (and UTF-32 LE's)
      {"\0\0\xFE\xFF", 4},                                   // UTF-32 BE's
      {"<\0", 2}, {"\0<", 2},                                   // '<' in UTF-16 LE, BE (and UTF-32 LE)
      {"\0\0\0<", 4},                                          // '<' in UTF-32 BE
  };
  for (std::string_view start : starts)
    if (bytes.starts_with(start)) return true;
  return false;
}

namespace {

// Markup in UTF-32, by its byte order mark or its first '<': libxml2 reads
// UTF-32 BE only without a mark, so UTF-32 is made UTF-8 here and its
// encoding declaration ignored. 0 when it is not UTF-32; else 1 for little-
// and 2 for big-endian.
int utf32_order(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("<\0\0\0"sv)) return 1;
  if (bytes.starts_with("\0\0\xFE\xFF"sv) || bytes.starts_with("\0\0\0<"sv)) return 2;
  return 0;
}

std::string utf32_to_utf8(std::string_view bytes, bool little) {
  std::string text;
  text.reserve(bytes.size() / 4);
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(little ? 3 - i : i)]);
      unit = (unit << 8) | byte;
    }
    if (unit == 0xFEFF && at == 0) continue;
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(unit))) unit = 0xFFFD;
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(unit), encoded);
    text.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
  }
  return text;
}

}  // namespace

XmlDoc parse_xml(std::string_view bytes) {
  if (const int order = utf32_order(bytes)) {
    const std::string utf8 = utf32_to_utf8(bytes, order == 1);
    return parse_xml(utf8, XML_PARSE_IGNORE_ENC);
  }
  return parse_xml(bytes, 0);
}

namespace {

// A reference met while parsing: one to an entity of the document's own
// costs the budget (the parser's user data) a node, and stops the parse
// once the budget is spent.
void budgeted_reference(void* context, const xmlChar* name) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* budget = static_cast<ExpansionBudget*>(parser->_private);
  const xmlEntity* entity = parser->myDoc ? xmlGetDocEntity(parser->myDoc, name) : nullptr;
  if (budget && entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && !budget->spend(sizeof(xmlNode))) {
    xmlStopParser(parser);
    return;
  }
  xmlSAX2Reference(context, name);
}

// What the markup's parse is counted on: UTF-16 markup with its NUL bytes
// left out (copied into `narrow`), other markup as it stands.
std::string_view countable(std::string_view markup, std::string& narrow) {
  if (!starts_as_wide_markup(markup)) return markup;
  narrow.reserve(markup.size() / 2);
  std::remove_copy(markup.begin(), markup.end(), std::back_inserter(narrow), '\0');
  return narrow;
}

// Why markup of this count is not parsed; "" when it may be.
std::string refusal_of(const MarkupCount& count) {
  if (count.most_attributes > kMostAttributes)
    return "an element has more than " + std::to_string(kMostAttributes) + " attributes";
  if (count.nodes > kMostDocumentNodes)
    return "a document asks for more than " + std::to_string(kMostDocumentNodes) + " elements, attributes and texts";
  return {};
}

// Whether the markup may be parsed (markup_refusal); with a budget (a book's
// content documents), its nodes are also taken from the budget. A refusal
// spends the budget with its reason.
bool affordable(std::string_view markup, ExpansionBudget* budget) {
  std::string narrow;
  const MarkupCount count = count_markup(countable(markup, narrow));
  std::string refusal = refusal_of(count);
  if (!refusal.empty()) {
    if (budget) budget->refuse(std::move(refusal));
    return false;
  }
  return !budget || budget->spend_nodes(count.nodes);
}

// libxml2 makes no parser for empty markup; for any other, only when it
// ran out of memory (it copies the markup first). Running out is told as
// such (std::bad_alloc), not taken for a document with nothing to read.
XmlDoc out_of_memory_unless_empty(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  throw std::bad_alloc();
}

// The XML parse itself, the markup already found affordable. Where libxml2
// says it ran out of memory, that is thrown as std::bad_alloc.
XmlDoc xml_tree(std::string_view bytes, int more_options, ExpansionBudget* budget) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  route_errors(nullptr);
  xmlParserCtxtPtr context =
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!context) return out_of_memory_unless_empty(bytes);
  context->sax->resolveEntity = refuse_entity;
  context->sax->externalSubset = ignore_subset;
  xmlCtxtUseOptions(context, xml_options | more_options);
  route_errors(context);
  if (budget) {
    context->_private = budget;
    context->sax->reference = budgeted_reference;
  }
  xmlParseDocument(context);
  XmlDoc doc(context->myDoc);
  context->myDoc = nullptr;
  const bool well_formed = context->wellFormed;
  const bool out_of_memory = context->errNo == XML_ERR_NO_MEMORY;
  xmlFreeParserCtxt(context);
  if (out_of_memory) throw std::bad_alloc();
  if (!well_formed) return nullptr;
  return doc;
}

// The HTML parse itself, the markup already found affordable; running out
// of memory as for the XML parse.
XmlDoc html_tree(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  route_errors(nullptr);
  htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!context) return out_of_memory_unless_empty(bytes);
  htmlCtxtUseOptions(context, html_options);
  route_errors(context);
  // Wide markup names its encoding by its first bytes; the rest is read as UTF-8.
  const char* encoding = starts_as_wide_markup(bytes) ? nullptr : "UTF-8";
  XmlDoc doc(htmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                html_options));
  const bool out_of_memory = context->errNo == XML_ERR_NO_MEMORY;
  htmlFreeParserCtxt(context);
  if (out_of_memory) throw std::bad_alloc();
  return doc;
}

// Markup in UTF-8 (or a single-byte encoding): nested no deeper than the
// parsers go, and without its DTD's declarations when the HTML parser
// must recover it; read as XML first when `try_xml`.
XmlDoc parse_narrow_markup(std::string_view bytes, int more_options, ExpansionBudget* budget, bool try_xml) {
  const std::optional<std::string> shallow = capped_nesting(bytes);
  const std::string_view markup = shallow ? std::string_view(*shallow) : bytes;
  if (try_xml) {
    if (XmlDoc doc = xml_tree(markup, more_options, budget)) return doc;
    if (budget && budget->spent()) return nullptr;
  }
  const std::optional<std::string> no_subset = without_internal_subset(markup);
  return html_tree(no_subset ? std::string_view(*no_subset) : markup);
}

}  // namespace

XmlDoc parse_xml(std::string_view bytes, int more_options, ExpansionBudget* budget) {
  if (!affordable(bytes, budget)) return nullptr;
  return xml_tree(bytes, more_options, budget);
}

namespace {

// parse_markup, or its HTML recovery alone when not `try_xml`.
XmlDoc parse_any_markup(std::string_view bytes, ExpansionBudget* budget, bool try_xml) {
  if (const int order = utf32_order(bytes)) {
    const std::string utf8 = utf32_to_utf8(bytes, order == 1);
    if (!affordable(utf8, budget)) return nullptr;
    return parse_narrow_markup(utf8, XML_PARSE_IGNORE_ENC, budget, try_xml);
  }
  if (!affordable(bytes, budget)) return nullptr;
  if (starts_as_wide_markup(bytes)) {
    // UTF-16: libxml2 reads it as it stands.
    if (try_xml) {
      if (XmlDoc doc = xml_tree(bytes, 0, budget)) return doc;
      if (budget && budget->spent()) return nullptr;
    }
    return html_tree(bytes);
  }
  return parse_narrow_markup(bytes, 0, budget, try_xml);
}

}  // namespace

XmlDoc parse_markup(std::string_view bytes, ExpansionBudget* budget) { return parse_any_markup(bytes, budget, true); }

XmlDoc recover_markup(std::string_view bytes) { return parse_any_markup(bytes, nullptr, false); }

namespace {

// What a reader's reports say that matters here: whether memory ran out.
void note_out_of_memory(void* out_of_memory, xmlErrorPtr error) {
  if (error && error->code == XML_ERR_NO_MEMORY) *static_cast<bool*>(out_of_memory) = true;
}

struct XmlReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The walk itself, by libxml2's reader, over UTF-8 or UTF-16 markup
// (UTF-32 already made UTF-8, with `more_options` XML_PARSE_IGNORE_ENC).
bool stream_with_reader(std::string_view bytes, int more_options, XmlStreamWalker& walker, std::string* refusal) {
  std::string narrow;
  MarkupCount count = count_markup(countable(bytes, narrow));
  count.nodes = 0;  // no tree is kept: only the attributes of one tag count
  if (std::string why = refusal_of(count); !why.empty()) {
    if (refusal) *refusal = std::move(why);
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  route_errors(nullptr);
  std::unique_ptr<xmlTextReader, XmlReaderFree> reader(
      xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, xml_options | more_options));
  if (!reader) {
    if (bytes.empty()) return false;
    throw std::bad_alloc();
  }
  bool out_of_memory = false;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), note_out_of_memory, &out_of_memory);
  int step = 0;
  while ((step = xmlTextReaderRead(reader.get())) == 1) {
    switch (xmlTextReaderNodeType(reader.get())) {
      case XML_READER_TYPE_ELEMENT:
        walker.start(xmlTextReaderCurrentNode(reader.get()));
        if (xmlTextReaderIsEmptyElement(reader.get())) walker.end();
        break;
      case XML_READER_TYPE_END_ELEMENT:
        walker.end();
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (const xmlChar* value = xmlTextReaderConstValue(reader.get()))
          walker.text(reinterpret_cast<const char*>(value));
        break;
      default:
        break;
    }
  }
  if (out_of_memory) throw std::bad_alloc();
  return step == 0;
}

// The walk over markup in any width: UTF-32 made UTF-8 first; UTF-8
// nested deeper than the parsers go capped first when `cap_nesting`.
bool stream_any_width(std::string_view bytes, bool cap_nesting, XmlStreamWalker& walker, std::string* refusal) {
  std::string utf8;
  int more_options = 0;
  if (const int order = utf32_order(bytes)) {
    utf8 = utf32_to_utf8(bytes, order == 1);
    bytes = utf8;
    more_options = XML_PARSE_IGNORE_ENC;
  } else if (starts_as_wide_markup(bytes)) {
    // UTF-16: libxml2 reads it as it stands.
    return stream_with_reader(bytes, 0, walker, refusal);
  }
  const std::optional<std::string> shallow = cap_nesting ? capped_nesting(bytes) : std::nullopt;
  return stream_with_reader(shallow ? std::string_view(*shallow) : bytes, more_options, walker, refusal);
}

}  // namespace

bool stream_xml(std::string_view bytes, XmlStreamWalker& walker, std::string* refusal) {
  return stream_any_width(bytes, false, walker, refusal);
}

bool stream_markup(std::string_view bytes, XmlStreamWalker& walker) {
  return stream_any_width(bytes, true, walker, nullptr);
}

void walk_tree(xmlNode* root, XmlStreamWalker& walker) {
  // Each node comes off the stack twice when it is an element: first to
  // start it and push its children, then (marked) to end it.
  std::vector<std::pair<xmlNode*, bool>> stack;
  if (root) stack.emplace_back(root, false);
  while (!stack.empty()) {
    auto [node, ending] = stack.back();
    stack.pop_back();
    if (ending) {
      walker.end();
      continue;
    }
    const bool element = node->type == XML_ELEMENT_NODE;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) walker.text(reinterpret_cast<const char*>(node->content));
      continue;
    }
    if (!element && node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE) continue;
    if (element) {
      walker.start(node);
      stack.emplace_back(node, true);
    }
    // Children pushed last-first so that they come off in document order.
    for (xmlNode* child = node->last; child; child = child->prev) stack.emplace_back(child, false);
  }
}

bool stream_elements(std::string_view bytes, std::string_view name, const std::function<void(const xmlNode*)>& each) {
  class Elements : public XmlStreamWalker {
   public:
    Elements(std::string_view name, const std::function<void(const xmlNode*)>& each) : name_(name), each_(each) {}
    void start(const xmlNode* element) override {
      if (local_name_is(element, name_)) each_(element);
    }
    void end() override {}

   private:
    std::string_view name_;
    const std::function<void(const xmlNode*)>& each_;
  } walker(name, each);
  return stream_xml(bytes, walker);
}

XmlDoc parse_html(std::string_view bytes) {
  if (!affordable(bytes, nullptr)) return nullptr;
  return html_tree(bytes);
}

std::string entity_text(const xmlNode* reference) {
  const xmlEntity* entity = xmlGetDocEntity(reference->doc, reference->name);
  if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content) {
    const std::string_view content(reinterpret_cast<const char*>(entity->content));
    if (content.size() <= kMaxEntityText && content.find_first_of("&<") == std::string_view::npos)
      return std::string(content);
    return {};
  }
  if (entity) return {};
  const htmlEntityDesc* html_entity = htmlEntityLookup(reference->name);
  if (!html_entity) return {};
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t size =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(html_entity->value), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string local_name(const xmlNode* node) {
  if (!node || !node->name) return {};
  std::string name(reinterpret_cast<const char*>(node->name));
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos) name.erase(0, colon + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

bool local_name_is(const xmlNode* node, std::string_view name) {
  if (!node || !node->name) return false;
  std::string_view own(reinterpret_cast<const char*>(node->name));
  const std::size_t colon = own.rfind(':');
  if (colon != std::string_view::npos) own.remove_prefix(colon + 1);
  return own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

static const xmlAttr* find_attribute(const xmlNode* node, std::string_view name) {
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

std::string attribute(const xmlNode* node, std::string_view name) {
  const xmlAttr* attr = find_attribute(node, name);
  if (!attr) return {};
  std::string value;
  for (const xmlNode* child = attr->children; child; child = child->next) {
    // A reference keeps the entity's whole replacement text as its content.
    if (child->type == XML_ENTITY_REF_NODE) value += entity_text(child);
    else if (child->content) value += reinterpret_cast<const char*>(child->content);
  }
  return value;
}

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
  GatheredText text(std::numeric_limits<std::size_t>::max());
  std::vector<xmlNode*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    xmlNode* current = stack.back();
    stack.pop_back();
    if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) {
      if (current->content) text.append(reinterpret_cast<const char*>(current->content));
      continue;
    }
    if (current->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* child = current->last; child; child = child->prev) stack.push_back(child);
  }
  return text.text();
}

void GatheredText::append(std::string_view piece) {
  for (const char c : piece) {
    if (full_) return;
    if (is_markup_space(c)) {
      blank_ = !text_.empty();
      continue;
    }
    const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continues && text_.size() + (blank_ ? 1 : 0) >= most_) {
      full_ = true;
      return;
    }
    if (blank_) text_ += ' ';
    blank_ = false;
    text_ += c;
  }
}

}  // namespace books::epub
