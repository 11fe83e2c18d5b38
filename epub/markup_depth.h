#pragma once
// Markup nested deeper than the parsers go, made shallow before it is
// parsed: libxml2 stops at a nesting depth (256 without XML_PARSE_HUGE,
// which would also lift its guards against entity bombs), and everything
// after that point would be lost. Past a depth, the open elements in the
// middle of the nesting are closed and the innermost few opened again, so
// the text stays in reading order, a deep table-of-contents entry keeps its
// label and link, and the nesting never passes the cap. The markup is read
// as tags and text only, in one pass, in bounded work per byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace books::epub {

struct DepthCaps {
  std::size_t deepest = 200;  // the nesting the parsers are given at most
  std::size_t kept = 100;     // open elements always left as they are, outermost first
  std::size_t reopened = 16;  // innermost elements opened again past `deepest`
};

// The markup with its nesting capped, or nothing when it is never deeper
// than `caps.deepest` (then it is parsed as it stands).
std::optional<std::string> capped_nesting(std::string_view markup, const DepthCaps& caps = {});

// The markup without the internal subset of its DOCTYPE (the declarations
// between "[" and "]"), for the HTML parser, which would show them as text.
// Nothing when there is none.
std::optional<std::string> without_internal_subset(std::string_view markup);

}  // namespace books::epub
