#include "text/line_wrap.h"

#include <algorithm>
#include <optional>

#include "text/blanks.h"
#include "text/line_scan.h"
#include "charset/pc_line.h"
#include "charset/utf8_decode.h"

namespace text {
namespace {

bool stops_line(int byte) {
  return byte < 0 || byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfFile;
}

// One piece being built: its PC text, and the last place it may wrap.
class PieceBuilder {
 public:
  // Builds into `piece`, which is cleared first.
  PieceBuilder(ByteCursor& in, const LineRules& rules, std::string& piece)
      : in_(in), rules_(rules), piece_(piece), line_(piece_) {
    piece_.clear();
  }

  PieceEnd build() {
    if (auto end = build_plain()) return *end;
    for (;;) {
      const int byte = in_.peek();
      if (stops_line(byte)) return PieceEnd::kLineStop;
      if (!add_next(byte)) return wrap();
    }
  }

 private:
  // The common case read in one go: a piece of plain ASCII (no tab, no
  // byte above ASCII, nothing the encoding reads otherwise) with its line
  // stop or its 80th column in sight. It ends exactly as built byte by byte.
  std::optional<PieceEnd> build_plain() {
    const std::string_view view = in_.ahead();
    if (view.size() <= kWrapColumns + 1) return std::nullopt;
    std::size_t last_blank = std::string_view::npos;
    for (std::size_t i = 0; i <= kWrapColumns; ++i) {
      const auto byte = static_cast<std::uint8_t>(view[i]);
      if (stops_line(byte)) {
        piece_.assign(view.substr(0, i));
        in_.skip(i);
        return PieceEnd::kLineStop;
      }
      if (byte < 0x20 || byte > 0x7E || (rules_.code && (*rules_.code)[byte] != byte)) return std::nullopt;
      if (byte == ' ') last_blank = i;
    }
    // The 80th column is taken: wrap at the last blank, or cut the word.
    const std::size_t keep = last_blank != std::string_view::npos && last_blank > 0 ? last_blank : kWrapColumns;
    piece_.assign(view.substr(0, keep));
    in_.skip(keep);
    while (!piece_.empty() && piece_.back() == ' ') piece_.pop_back();
    while (is_blank(static_cast<char>(in_.peek()))) in_.next();
    return stops_line(in_.peek()) ? PieceEnd::kLineStop : PieceEnd::kWrapped;
  }

  struct Break {
    std::uint64_t resume;  // offset of the blank the line may wrap at
    std::size_t keep;      // the piece's length before that blank
  };

  // Adds the character at the cursor; false, with the cursor still at it,
  // when it would take the piece past the last column.
  bool add_next(int byte) {
    const std::uint64_t at = in_.offset();
    const std::size_t before = piece_.size();
    if (is_blank(static_cast<char>(byte))) {
      brk_ = Break{at, before};
      const std::size_t to = byte == '\t' ? (before / kTabStop + 1) * kTabStop : before + 1;
      if (to > kWrapColumns) return false;
      in_.next();
      piece_.resize(to, ' ');
      line_.restart();
      return true;
    }
    add_character(byte);
    if (piece_.size() <= kWrapColumns) return true;
    piece_.resize(before);
    in_.go_to(at);
    return false;
  }

  void add_character(int byte) {
    in_.next();
    if (rules_.code) {
      line_.add((*rules_.code)[static_cast<std::uint8_t>(byte)], std::string::npos);
    } else if (byte < 0x80) {
      line_.add(static_cast<char32_t>(byte), std::string::npos);
    } else if (rules_.pc_bytes) {
      add_raw(byte);
    } else if (auto code_point = utf8_sequence(byte)) {
      line_.add(*code_point, std::string::npos);
    } else {
      add_raw(byte);
    }
  }

  // A byte that stands for itself: the PC character of that number.
  void add_raw(int byte) {
    piece_.push_back(static_cast<char>(byte));
    line_.restart();
  }

  // The character a UTF-8 sequence led by `lead` (already passed) encodes;
  // none, with the cursor just past the lead, when the bytes are not UTF-8.
  std::optional<char32_t> utf8_sequence(int lead) {
    const std::uint64_t after_lead = in_.offset();
    charset::Utf8Decoder decoder;
    charset::Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(lead));
    while (step == charset::Utf8Decoder::Step::kPending) {
      const int byte = in_.peek();
      if (byte < 0) break;
      step = decoder.feed(static_cast<std::uint8_t>(byte));
      if (step != charset::Utf8Decoder::Step::kInvalid) in_.next();
    }
    if (step == charset::Utf8Decoder::Step::kCodePoint) return decoder.code_point();
    in_.go_to(after_lead);
    return std::nullopt;
  }

  // Ends the piece at its last blank, or cuts it where it is full when it
  // has none; blanks at the wrap are dropped, and blanks that end the line
  // leave no empty piece behind.
  PieceEnd wrap() {
    if (brk_ && brk_->keep > 0) {
      piece_.resize(brk_->keep);
      in_.go_to(brk_->resume);
    }
    while (piece_.size() > 0 && piece_.back() == ' ') piece_.pop_back();
    while (is_blank(static_cast<char>(in_.peek()))) in_.next();
    return stops_line(in_.peek()) ? PieceEnd::kLineStop : PieceEnd::kWrapped;
  }

  ByteCursor& in_;
  const LineRules& rules_;
  std::string& piece_;
  charset::PcLineBuilder line_;
  std::optional<Break> brk_;  // the last blank passed, where the piece may wrap
};

}  // namespace

PieceEnd read_wrapped_line(ByteCursor& in, const LineRules& rules, std::string& out, std::size_t capacity) {
  // A piece is at most 79 columns, a few bytes more than that at most: it
  // is built in `out` whole and cut to the capacity after.
  PieceBuilder builder(in, rules, out);
  const PieceEnd end = builder.build();
  if (out.size() > capacity) out.resize(capacity);
  return end;
}

}  // namespace text
