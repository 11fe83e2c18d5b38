#pragma once
// What a document's markup asks a parser to build, counted from its bytes
// before it is parsed: a tree costs memory and time per node however few
// bytes its markup takes ("<b/>" is four bytes and a node of over a hundred),
// and libxml2 compares each attribute of a start tag with every one before
// it, so one tag of many attributes costs the square of their number. The
// count reads tags, quoted values and text runs only, in one pass. Markup in
// UTF-16 is counted with its NUL bytes left out, which reads its ASCII
// markup as it stands.

#include <cstddef>
#include <string_view>

namespace books::epub {

struct MarkupCount {
  // Elements, attributes (two each: the attribute and its value's text),
  // text runs between tags, comments, CDATA sections, processing
  // instructions and declarations.
  std::size_t nodes = 0;
  std::size_t most_attributes = 0;  // attributes of the start tag that has the most
};

MarkupCount count_markup(std::string_view markup);

}  // namespace books::epub
