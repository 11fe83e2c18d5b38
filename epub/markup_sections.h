#pragma once
// What the byte scans of markup before it is parsed (markup_count.h,
// markup_depth.h) step over alike: a comment, a CDATA section or a
// processing instruction runs to its own closing string, whatever it holds.

#include <cstddef>
#include <optional>
#include <string_view>

namespace books::epub {

// Past the first `close` from `at`, or the markup's end.
inline std::size_t past(std::string_view markup, std::size_t at, std::string_view close) {
  const std::size_t found = markup.find(close, at);
  return found == std::string_view::npos ? markup.size() : found + close.size();
}

// Where the comment, CDATA section or processing instruction that starts at
// `lt` (a '<') ends: past its closing string, or at the markup's end. None
// when `lt` starts none of them.
inline std::optional<std::size_t> past_section(std::string_view markup, std::size_t lt) {
  struct Section {
    std::string_view open;
    std::string_view close;
  };
  static constexpr Section kSections[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  const std::string_view rest = markup.substr(lt);
  for (const Section& section : kSections)
    if (rest.starts_with(section.open)) return past(markup, lt + section.open.size(), section.close);
  return std::nullopt;
}

}  // namespace books::epub
