#include "epub/epub_fill.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "charset/columns.h"
#include "epub/eight_bytes.h"
#include "charset/pc_text.h"
#include "charset/utf8_decode.h"

namespace books::epub {
namespace {

constexpr std::string_view no_break_space = "\xC2\xA0";
constexpr std::size_t tab_stop = 8;

// One code point: its bytes and the columns it takes.
using charset::Glyph;
using charset::glyph_at;

void end_line(std::string& out, std::size_t line_start) {
  std::size_t end = out.size();
  while (end > line_start && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

// Appends a word with its no-break spaces shown as blanks.
void append_word(std::string& out, std::string_view word) {
  std::size_t at = 0;
  while (at < word.size()) {
    const std::size_t nbsp = word.find(no_break_space, at);
    if (nbsp == std::string_view::npos) {
      out.append(word.substr(at));
      return;
    }
    out.append(word.substr(at, nbsp - at));
    out += ' ';
    at = nbsp + no_break_space.size();
  }
}

// A word of a paragraph, measured as it was found.
struct Word {
  std::string_view text;  // its bytes: no blank, no line break
  std::size_t columns;    // screen columns it takes
  bool ascii;             // only ASCII bytes, so no no-break space in it
};

using eight_bytes::equal_to;
using eight_bytes::kHighs;

// Bytes of `text` from `at` that are plain ASCII other than a blank or a
// line break, counted eight at a time: a word's common case.
std::size_t plain_run(std::string_view text, std::size_t at) {
  if constexpr (!eight_bytes::kUsable) return 0;
  const std::size_t start = at;
  while (at + 8 <= text.size()) {
    const std::uint64_t bytes = eight_bytes::load(text, at);
    const std::uint64_t stops = equal_to(bytes, ' ') | equal_to(bytes, '\n') | (bytes & kHighs);
    if (stops != 0) return at - start + eight_bytes::first_flagged(stops);
    at += 8;
  }
  return at - start;
}

// True when `text` is plain: no line break, words one blank apart, no
// blank at either end and no no-break space. Its lines can then be cut at
// the last blank within the room and copied whole. (A false "no" only
// costs speed.)
bool is_plain(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  if (text.find(no_break_space) != std::string_view::npos) return false;
  std::size_t at = 0;
  bool blank_before = false;  // the byte before `at` is a blank
  if constexpr (eight_bytes::kUsable) {
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t bytes = eight_bytes::load(text, at);
      if (equal_to(bytes, '\n') != 0) return false;
      const std::uint64_t blanks = equal_to(bytes, ' ');
      if ((blanks & (blanks >> 8)) != 0 || (blank_before && (blanks & 0x80) != 0)) return false;
      blank_before = (blanks >> 63) != 0;
    }
  }
  for (; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\n' || (c == ' ' && blank_before)) return false;
    blank_before = c == ' ';
  }
  return true;
}

// The word starting at `at` (not a blank or a line break), measured in the
// same walk that finds its end.
Word word_at(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  std::size_t columns = plain_run(text, at);
  at += columns;
  bool ascii = true;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || c == '\n') break;
    if (c < 0x80) {
      ++columns, ++at;
      continue;
    }
    ascii = false;
    const Glyph glyph = glyph_at(text, at);
    columns += glyph.columns;
    at += glyph.size;
  }
  return {text.substr(start, at - start), columns, ascii};
}

// Fills one line's worth of text between forced breaks.
class LineFiller {
 public:
  LineFiller(std::string& out, std::string_view first_prefix, std::string_view rest_prefix,
             std::size_t width)
      : out_(out), rest_prefix_(rest_prefix), width_(width) {
    start_line(first_prefix);
  }

  void add(std::string_view gap, const Word& word) {
    const std::size_t gap_columns = used_ > 0 ? gap.size() : 0;
    if (used_ > 0 && used_ + gap_columns + word.columns > room_) next_line();
    if (used_ > 0) out_.append(gap), used_ += gap.size();
    if (used_ + word.columns <= room_) {
      if (word.ascii) out_.append(word.text);
      else append_word(out_, word.text);
      used_ += word.columns;
      return;
    }
    cut_word(word.text);
  }
  // Fills lines straight from plain `text` (see is_plain), on a line not
  // yet begun: each line takes the most words that fit, found by walking
  // to where the room runs out and cutting at the last blank before. Stops
  // before a word wider than a line and returns how much of `text` it took;
  // the rest is for add().
  std::size_t add_plain_lines(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
      std::size_t columns = 0;
      const std::size_t over = room_end(text, at, columns);
      if (over == text.size()) {
        out_.append(text.substr(at));
        used_ = columns;
        return text.size();
      }
      std::size_t cut = over;
      while (cut > at && text[cut] != ' ') --cut;
      if (cut == at) return at;
      out_.append(text.substr(at, cut - at));
      used_ = columns - charset::pc_columns(text.substr(cut, over - cut));
      next_line();
      at = cut + 1;
    }
  }
  // The first byte from `at` whose code point no longer fits in the room
  // (text.size() when all of it fits); `columns` gets the columns before it.
  std::size_t room_end(std::string_view text, std::size_t at, std::size_t& columns) const {
    while (at < text.size()) {
      if constexpr (eight_bytes::kUsable) {
        if (at + 8 <= text.size() && columns + 8 <= room_ && (eight_bytes::load(text, at) & kHighs) == 0) {
          columns += 8, at += 8;
          continue;
        }
      }
      const Glyph glyph = static_cast<unsigned char>(text[at]) < 0x80 ? Glyph{1, 1} : glyph_at(text, at);
      if (columns + glyph.columns > room_) return at;
      columns += glyph.columns;
      at += glyph.size;
    }
    return at;
  }
  void next_line() {
    widest_ = std::max(widest_, used_);
    end_line(out_, line_start_);
    start_line(rest_prefix_);
  }
  std::size_t finish() {
    widest_ = std::max(widest_, used_);
    end_line(out_, line_start_);
    return widest_;
  }

 private:
  void start_line(std::string_view prefix) {
    line_start_ = out_.size();
    out_.append(prefix);
    const std::size_t prefix_columns = charset::pc_columns(prefix);
    room_ = prefix_columns < width_ ? width_ - prefix_columns : 1;
    used_ = 0;
  }
  // A word wider than the room left: pieces of it fill lines of their own.
  void cut_word(std::string_view word) {
    std::size_t at = 0;
    while (at < word.size()) {
      const Glyph glyph = glyph_at(word, at);
      if (used_ > 0 && used_ + glyph.columns > room_) next_line();
      append_word(out_, word.substr(at, glyph.size));
      used_ += glyph.columns;
      at += glyph.size;
    }
  }

  std::string& out_;
  std::string_view rest_prefix_;  // starts every line after the first
  std::size_t width_;             // columns a line may take, prefix included
  std::size_t line_start_ = 0;    // where the current line starts in out_
  std::size_t room_ = 0;          // columns the current line has after its prefix
  std::size_t used_ = 0;          // columns of text on the current line so far
  std::size_t widest_ = 0;        // widest finished line, prefix left out
};

}  // namespace

std::size_t fill_paragraph(std::string_view paragraph, std::string_view first_prefix,
                           std::string_view rest_prefix, std::string& out, std::size_t width) {
  LineFiller filler(out, first_prefix, rest_prefix, width);
  // One walk over the paragraph: each blank run and each word is passed
  // once, the word measured as its end is found.
  const std::size_t size = paragraph.size();
  std::size_t at = is_plain(paragraph) ? filler.add_plain_lines(paragraph) : 0;
  while (at < size) {
    if (paragraph[at] == '\n') {
      filler.next_line();
      ++at;
      continue;
    }
    std::size_t word_start = at;
    while (word_start < size && paragraph[word_start] == ' ') ++word_start;
    if (word_start == size) break;
    if (paragraph[word_start] == '\n') {
      at = word_start;
      continue;
    }
    const Word word = word_at(paragraph, word_start);
    filler.add(paragraph.substr(at, word_start - at), word);
    at = word_start + word.text.size();
  }
  return filler.finish();
}

namespace {

// The columns a preformatted line takes on one row, tabs expanded.
std::size_t preformatted_columns(std::string_view line) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\r') {
      ++i;
      continue;
    }
    const Glyph glyph = line[i] == '\t' ? Glyph{1, tab_stop - used % tab_stop} : glyph_at(line, i);
    used += glyph.columns;
    i += glyph.size;
  }
  return used;
}

}  // namespace

void cut_preformatted(std::string_view text, std::string_view prefix, std::string& out,
                      std::size_t width, std::size_t most) {
  const std::size_t prefix_columns = charset::pc_columns(prefix);
  const std::size_t room = prefix_columns < width ? width - prefix_columns : 1;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // A line too wide goes on over rows that each end in the marker at
    // the last column, so nothing is cut without a sign.
    const bool continued = room > 1 && preformatted_columns(line) > room;
    const std::size_t row_room = continued ? room - 1 : room;
    std::size_t line_start = out.size();
    out.append(prefix);
    std::size_t used = 0;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\r') {
        ++i;
        continue;
      }
      const bool tab = line[i] == '\t';
      Glyph glyph = tab ? Glyph{1, tab_stop - used % tab_stop} : glyph_at(line, i);
      if (used > 0 && used + glyph.columns > row_room) {
        if (continued) out.append(row_room - std::min(row_room, used), ' ').append(kPreformattedContinues);
        end_line(out, line_start);
        if (out.size() > most) return;
        line_start = out.size();
        out.append(prefix);
        used = 0;
        if (tab) glyph.columns = std::min(tab_stop, row_room);
      }
      if (tab) out.append(glyph.columns, ' ');
      else append_word(out, line.substr(i, glyph.size));
      used += glyph.columns;
      i += glyph.size;
    }
    end_line(out, line_start);
    if (out.size() > most) return;
    at = end + 1;
  }
}

}  // namespace books::epub
