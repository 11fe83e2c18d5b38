#include "epub/markup_count.h"

#include <algorithm>
#include <optional>

#include "epub/epub_xml.h"
#include "epub/markup_sections.h"

namespace books::epub {
namespace {

// Past the quoted value whose opening quote stands at `at`.
std::size_t past_quoted(std::string_view markup, std::size_t at) {
  const std::size_t found = markup.find(markup[at], at + 1);
  return found == std::string_view::npos ? markup.size() : found + 1;
}

// Counts the attributes of the start tag at `lt` into `attributes`; returns
// where the tag ends. An attribute is a name not taken as the value of an
// '=' before it, so a value left unquoted (as HTML allows) is no attribute.
std::size_t scan_start_tag(std::string_view markup, std::size_t lt, std::size_t& attributes) {
  std::size_t at = lt + 1;
  while (at < markup.size() && !is_markup_space(markup[at]) && markup[at] != '>' && markup[at] != '/') ++at;
  bool value_next = false;  // an '=' waits for its value
  while (at < markup.size()) {
    const char c = markup[at];
    if (c == '>') return at + 1;
    if (is_markup_space(c) || c == '/') {
      ++at;
    } else if (c == '"' || c == '\'') {
      at = past_quoted(markup, at);
      value_next = false;
    } else if (c == '=') {
      value_next = true;
      ++at;
    } else {
      while (at < markup.size() && !is_markup_space(markup[at]) && markup[at] != '=' && markup[at] != '>' &&
             markup[at] != '"' && markup[at] != '\'')
        ++at;
      if (!value_next) ++attributes;
      value_next = false;
    }
  }
  return at;
}

}  // namespace

MarkupCount count_markup(std::string_view markup) {
  MarkupCount count;
  std::size_t at = 0;
  while (at < markup.size()) {
    const std::size_t lt = std::min(markup.find('<', at), markup.size());
    if (lt > at) ++count.nodes;
    if (lt == markup.size()) break;
    const std::string_view rest = markup.substr(lt);
    if (rest.starts_with("</")) {
      at = past(markup, lt + 2, ">");
      continue;
    }
    ++count.nodes;
    if (const std::optional<std::size_t> end = past_section(markup, lt)) {
      at = *end;
    } else if (rest.starts_with("<!")) {
      at = past(markup, lt + 2, ">");
    } else {
      std::size_t attributes = 0;
      at = scan_start_tag(markup, lt, attributes);
      count.nodes += 2 * attributes;
      count.most_attributes = std::max(count.most_attributes, attributes);
    }
  }
  return count;
}

}  // namespace books::epub
