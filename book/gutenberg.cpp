#include "book/gutenberg.h"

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

GutenbergMarks find_gutenberg_marks(std::string_view piece) {
  GutenbergMarks marks;
  marks.size = piece.size();
  marks.start = find_mark(piece, 0, kGutenbergStart);
  if (marks.start != std::string_view::npos) marks.past_start = past_paragraph(piece, marks.start);
  marks.end = find_mark(piece, 0, kGutenbergEnd);
  marks.end_past_start = marks.end;
  if (marks.start != std::string_view::npos && marks.end < marks.past_start)
    marks.end_past_start = find_mark(piece, marks.past_start, kGutenbergEnd);
  return marks;
}

std::vector<KeptRange> gutenberg_kept(const std::vector<GutenbergMarks>& pieces) {
  std::vector<KeptRange> kept;
  kept.reserve(pieces.size());
  for (const GutenbergMarks& piece : pieces) kept.push_back({0, piece.size});
  // The start mark: every piece before it, and it, are cut.
  std::size_t first = 0;  // the piece the end mark is looked for from
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].start == std::string_view::npos) continue;
    for (std::size_t j = 0; j < i; ++j) kept[j] = {0, 0};
    first = i;
    kept[i].begin = pieces[i].past_start;
    break;
  }
  // The end mark: it and every piece after it are cut. In the start mark's
  // piece it counts past that mark's paragraph; in the pieces after, anywhere.
  for (std::size_t i = first; i < pieces.size(); ++i) {
    const std::size_t at = i == first ? pieces[i].end_past_start : pieces[i].end;
    if (at == std::string_view::npos) continue;
    kept[i].end = std::max(kept[i].begin, at);
    for (std::size_t j = i + 1; j < pieces.size(); ++j) kept[j] = {0, 0};
    break;
  }
  return kept;
}

std::vector<KeptRange> gutenberg_kept(const std::vector<std::string_view>& pieces) {
  std::vector<GutenbergMarks> marks;
  marks.reserve(pieces.size());
  for (std::string_view piece : pieces) marks.push_back(find_gutenberg_marks(piece));
  return gutenberg_kept(marks);
}

}  // namespace books
