#include "books/gutenberg.h"

#include <algorithm>

#include "text/blanks.h"

namespace books {

bool is_gutenberg_mark(std::string_view line, std::string_view what) {
  line = text::trim_blanks(line);
  if (!line.starts_with("***")) return false;
  line.remove_prefix(3);
  return text::trim_blanks(line).starts_with(what);
}

namespace {

// Where a mark starts in `text` (a line start), or npos. A mark is looked
// for only at a paragraph's start: the line after a blank one, or the first.
std::size_t find_mark(std::string_view text, std::size_t from, std::string_view what) {
  bool paragraph_start = from == 0 || text[from - 1] == '\n';
  for (std::size_t at = from; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (paragraph_start && is_gutenberg_mark(line, what)) return at;
    paragraph_start = text::trim_blanks(line).empty();
    at = end + 1;
  }
  return std::string_view::npos;
}

// Past the paragraph that starts at `at`: past its lines and the blank line after it.
std::size_t past_paragraph(std::string_view text, std::size_t at) {
  const std::size_t blank = text.find("\n\n", at);
  return blank == std::string_view::npos ? text.size() : blank + 2;
}

}  // namespace

std::vector<KeptRange> gutenberg_kept(const std::vector<std::string_view>& pieces) {
  std::vector<KeptRange> kept;
  kept.reserve(pieces.size());
  for (std::string_view piece : pieces) kept.push_back({0, piece.size()});
  // The start mark: every piece before it, and it, are cut.
  std::size_t piece = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t at = find_mark(pieces[i], 0, kGutenbergStart);
    if (at == std::string_view::npos) continue;
    for (std::size_t j = 0; j < i; ++j) kept[j] = {0, 0};
    piece = i;
    from = kept[i].begin = past_paragraph(pieces[i], at);
    break;
  }
  // The end mark: it and every piece after it are cut.
  for (std::size_t i = piece; i < pieces.size(); ++i) {
    const std::size_t at = find_mark(pieces[i], i == piece ? from : 0, kGutenbergEnd);
    if (at == std::string_view::npos) continue;
    kept[i].end = std::max(kept[i].begin, at);
    for (std::size_t j = i + 1; j < pieces.size(); ++j) kept[j] = {0, 0};
    break;
  }
  return kept;
}

}  // namespace books
