#include "textbook/text_split.h"

#include <algorithm>
#include <cstring>

#include "text/blanks.h"
#include "text/line_scan.h"

namespace books::textbook {
namespace {

bool is_line_stop(char c) { return c == text::kCarriageReturn || c == text::kLineFeed || c == text::kEndOfFile; }

// How much of the file one look for a cut reads: a cut is mostly found
// within a few lines.
constexpr std::size_t kSplitReadBytes = 64 << 10;
// The bytes before a place that tell whether it may be cut: the last text
// byte of the line before, its CR and its LF.
constexpr std::size_t kSplitContext = 3;

}  // namespace

bool may_open_segment(char first) {
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
}

CutKind cut_at(std::string_view text, std::size_t at) {
  if (at < 2 || at >= text.size() || text[at - 1] != text::kLineFeed) return CutKind::kNone;
  std::size_t last = at - 2;  // the last byte of the line before, but for the CR of a CR LF
  if (text[last] == text::kCarriageReturn) {
    if (last == 0) return CutKind::kNone;
    --last;
  }
  // A line end there ends the line before an empty one: an LF, or a lone
  // CR before the empty line's CR LF.
  if (text[last] == text::kLineFeed || text[last] == text::kCarriageReturn) return CutKind::kAfterEmpty;
  if (!may_open_segment(text[at])) return CutKind::kNone;
  return text::is_blank(text[last]) || is_line_stop(text[last]) ? CutKind::kNone : CutKind::kAfterText;
}

Cut first_cut(std::string_view text, std::size_t from) {
  std::size_t look = from == 0 ? 0 : from - 1;  // where the LF before a cut may stand
  while (look < text.size()) {
    const void* lf = std::memchr(text.data() + look, text::kLineFeed, text.size() - look);
    if (lf == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    if (at >= from) {
      if (const CutKind kind = cut_at(text, at); kind != CutKind::kNone) return {at, kind};
    }
    look = at;
  }
  return {std::string_view::npos, CutKind::kNone};
}

std::vector<Cut> find_cuts(const ReadAt& read, std::uint64_t size, unsigned segments, std::uint64_t search_bytes) {
  std::vector<Cut> cuts;
  for (unsigned i = 1; i < segments; ++i) {
    std::uint64_t from = size / segments * i + size % segments * i / segments;
    if (!cuts.empty()) from = std::max(from, cuts.back().at + 1);
    const std::uint64_t stop = std::min(size, from + search_bytes);  // no cut is looked for from here
    // Each read starts a little before the first place it looks at, for
    // the bytes that tell whether it may be cut.
    for (std::uint64_t look = from; look < stop;) {
      const std::uint64_t begin = look - std::min<std::uint64_t>(look, kSplitContext);
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kSplitReadBytes, stop - look)) + 1;
      const std::size_t asked = static_cast<std::size_t>(look - begin) + n;
      const std::string bytes = read(begin, asked);
      const Cut cut = first_cut(bytes, static_cast<std::size_t>(look - begin));
      if (cut.kind != CutKind::kNone && begin + cut.at < stop) {
        cuts.push_back({begin + cut.at, cut.kind});
        break;
      }
      if (bytes.size() < asked) break;  // the file ends sooner than it did
      look = begin + bytes.size() - 1;  // the last byte read is looked at again: a cut needs the byte after
    }
  }
  return cuts;
}

}  // namespace books::textbook
