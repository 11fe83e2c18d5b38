#include "text/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "text/line_index.h"
#include "text/line_scan.h"
#include "text/line_wrap.h"
#include "text/ruled_bytes.h"
#include "charset/pc_line.h"
#include "charset/pc_text.h"
#include "charset/utf8_decode.h"

namespace text {
namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

}  // namespace

struct TextFile::Impl {
  explicit Impl(Options o) : buffer(std::max<std::size_t>(o.block_size, 1)), index(o.index_capacity) {}

  int fd = -1;
  std::vector<char> buffer;
  std::uint64_t buffer_offset = 0;  // file offset of buffer[0]
  std::size_t pos = 0;              // next unread byte in buffer
  std::size_t end = 0;              // end of the bytes read into buffer
  std::uint64_t line = 0;           // lines before the next one
  std::uint64_t first_line_offset = 0;  // past a byte-order mark
  int error = 0;
  LineIndex index;
  charset::Utf8Decoder decoder;
  std::string decoded;  // the decoded prefix of the line being read
  charset::PcLineBuilder decoded_line{decoded};  // builds `decoded`, composing accents
  LineRules rules;      // which bytes are the file, and how its lines are read
  LineRules pc_line_rules;  // `rules` for a line that is not UTF-8: every byte a PC character
  // The line the last wrapped piece was read from: bytes [begin, end) of
  // it, up to its line end, and whether it reads as UTF-8.
  struct WholeLine {
    std::uint64_t begin;
    std::uint64_t end;
    bool utf8;
  };
  std::optional<WholeLine> whole_line;
  std::vector<char> scan_buffer;  // bytes of a line read past the buffer, to judge it

  void reset();
  void skip_byte_order_mark();
  // Makes sure an unread byte is in the buffer. False at the physical end
  // and after a failed read, which leaves the rest reading as the end.
  bool fill() { return pos < end || refill(); }
  bool refill();
  std::uint64_t offset() const { return buffer_offset + pos; }
  bool at_end() { return !fill() || buffer[pos] == kEndOfFile; }
  void seek(std::uint64_t to_line, std::uint64_t to_offset);
  void take_line_end();
  void passed_line_end();
  void read_line(std::string& out, std::size_t capacity, bool utf8);
  void read_wrapped(std::string& out, std::size_t capacity);
  const LineRules& rules_of_line();
  bool starts_line(std::uint64_t at);
  std::uint64_t line_begin_before(std::uint64_t at);
  WholeLine judge_line(std::uint64_t begin);
  bool pass_short_plain_line();
  class Cursor;
  bool decode(const char* from, const char* to, std::size_t capacity);
  void skip_rest_of_line();
  bool take_bulk(const BulkCount& bulk);
  std::uint64_t advance_lines(std::uint64_t n);
  std::uint64_t skip_lines_before(const StopFinder& find_stop);
  std::uint64_t line_start_before(std::size_t at, std::size_t from, std::uint64_t known) const;
};

void TextFile::Impl::reset() {
  buffer_offset = 0;
  pos = end = 0;
  line = 0;
  first_line_offset = 0;
  error = 0;
  index.clear();
  whole_line.reset();
}

void TextFile::Impl::skip_byte_order_mark() {
  char head[3];
  std::size_t have = 0;
  while (have < 3) {
    const ssize_t got = read_ruled(fd, rules, head + have, 3 - have, have);
    if (got < 0) {
      error = errno;
      return;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have == 3 && std::equal(head, head + 3, kByteOrderMark,
                              [](char c, unsigned char m) { return static_cast<unsigned char>(c) == m; })) {
    first_line_offset = 3;
    buffer_offset = 3;
  }
}

bool TextFile::Impl::refill() {
  if (fd < 0 || error != 0) return false;
  buffer_offset += end;
  pos = end = 0;
  const ssize_t got = read_ruled(fd, rules, buffer.data(), buffer.size(), buffer_offset);
  if (got < 0) {
    error = errno;
    return false;
  }
  end = static_cast<std::size_t>(got);
  return end > 0;
}

void TextFile::Impl::seek(std::uint64_t to_line, std::uint64_t to_offset) {
  line = to_line;
  // Within the bytes already read the buffer stays; elsewhere the next fill
  // reads from the new place. An offset beyond a shrunken file reads as its end.
  if (to_offset >= buffer_offset && to_offset <= buffer_offset + end) {
    pos = static_cast<std::size_t>(to_offset - buffer_offset);
  } else {
    buffer_offset = to_offset;
    pos = end = 0;
  }
}

// At the CR, LF or Ctrl-Z that stopped a line: steps past the line end. An
// LF right after a CR belongs to it; a Ctrl-Z stays, as it ends the file too.
void TextFile::Impl::take_line_end() {
  const char c = buffer[pos];
  if (c != kEndOfFile) ++pos;
  if (c == kCarriageReturn && fill() && buffer[pos] == kLineFeed) ++pos;
}

void TextFile::Impl::passed_line_end() {
  ++line;
  index.note(line, offset());
}

void TextFile::Impl::read_line(std::string& out, std::size_t capacity, bool utf8) {
  if (rules.transforms()) return read_wrapped(out, capacity);
  utf8 = utf8 && !rules.pc_bytes;
  out.clear();
  if (at_end()) return;
  // `out` collects the raw bytes. Once a byte of 0x80 or above shows up the
  // line may be UTF-8: from then on it is also decoded into `decoded`, and
  // checked to its end, past the kept prefix too, before either is chosen.
  bool decoding = false;
  bool valid = true;
  for (;;) {
    if (!fill()) break;  // a last line without a line end
    const char* base = buffer.data();
    const LineStop stop = find_line_stop(base + pos, base + end);
    const auto length = static_cast<std::size_t>(stop.at - (base + pos));
    if (utf8 && !decoding && stop.high) {
      decoding = true;
      decoded.assign(out);  // all ASCII so far: the same either way
      decoded_line.restart();
      decoder.reset();
    }
    if (decoding && valid) valid = decode(base + pos, stop.at, capacity);
    if (out.size() < capacity) out.append(base + pos, std::min(length, capacity - out.size()));
    pos += length;
    if (pos == end) continue;  // the line goes on in the next block
    take_line_end();
    break;
  }
  if (decoding && valid && !decoder.mid_sequence()) out.assign(decoded);
  passed_line_end();
}

// Decodes more of the line into `decoded`, up to `capacity` characters, and
// checks the rest; false once the bytes are not UTF-8.
bool TextFile::Impl::decode(const char* from, const char* to, std::size_t capacity) {
  for (const char* p = from; p < to; ++p) {
    const auto step = decoder.feed(static_cast<std::uint8_t>(*p));
    if (step == charset::Utf8Decoder::Step::kInvalid) return false;
    if (step == charset::Utf8Decoder::Step::kCodePoint) decoded_line.add(decoder.code_point(), capacity);
  }
  return true;
}

// The file's bytes as a wrapped line reads them.
class TextFile::Impl::Cursor final : public ByteCursor {
 public:
  explicit Cursor(TextFile::Impl& file) : f_(file) {}
  int peek() override { return f_.fill() ? static_cast<std::uint8_t>(f_.buffer[f_.pos]) : -1; }
  void next() override { ++f_.pos; }
  std::uint64_t offset() const override { return f_.offset(); }
  void go_to(std::uint64_t offset) override { f_.seek(f_.line, offset); }
  std::string_view ahead() override {
    return f_.fill() ? std::string_view(f_.buffer.data() + f_.pos, f_.end - f_.pos) : std::string_view();
  }
  void skip(std::size_t n) override { f_.pos += n; }

 private:
  TextFile::Impl& f_;
};

// Reads the next piece of a line as the rules rebuild it; a piece that ends
// its line takes the line end with it.
void TextFile::Impl::read_wrapped(std::string& out, std::size_t capacity) {
  out.clear();
  if (at_end()) return;
  const LineRules& line_rules = rules_of_line();
  Cursor cursor(*this);
  if (read_wrapped_line(cursor, line_rules, out, capacity) == PieceEnd::kLineStop && fill()) take_line_end();
  passed_line_end();
}

// The rules the piece at the position is built by. A file read as UTF-8
// reads each line the one way, whole: a line that is valid UTF-8 from its
// start to its line end (no sequence cut at either) is decoded, and a line
// that is not is taken as PC (code page 437) bytes, every byte of it, as
// read_line takes a line that is not wrapped. A line of PC bytes (a box
// drawn in the PC's own characters) holds byte pairs that would read as
// UTF-8 letters by themselves; read whole it keeps them, and its pieces read
// the same wherever they start and whatever the other lines hold.
const LineRules& TextFile::Impl::rules_of_line() {
  if (rules.code || rules.pc_bytes) return rules;
  const std::uint64_t at = offset();
  if (!whole_line || at < whole_line->begin || at > whole_line->end) {
    whole_line = judge_line(starts_line(at) ? at : line_begin_before(at));
  }
  return whole_line->utf8 ? rules : pc_line_rules;
}

// True when a line starts at `at`: the file's first line, or after a line
// end. A piece that goes on a line starts after a blank or inside the word
// it cut, never after a line end.
bool TextFile::Impl::starts_line(std::uint64_t at) {
  if (at <= first_line_offset) return true;
  char before = 0;
  if (at > buffer_offset && at <= buffer_offset + end) {
    before = buffer[static_cast<std::size_t>(at - buffer_offset - 1)];
  } else if (error != 0 || read_ruled(fd, rules, &before, 1, at - 1) != 1) {
    return true;  // unreadable: judged from here on
  }
  return before == kCarriageReturn || before == kLineFeed;
}

// Where the line holding byte `at` begins: after the last line end before
// it, or at the first line.
std::uint64_t TextFile::Impl::line_begin_before(std::uint64_t at) {
  constexpr std::size_t kStep = 4096;
  char chunk[kStep];
  while (at > first_line_offset) {
    if (error != 0) return at;  // after a failed read nothing before is read again
    const std::uint64_t from = std::max(first_line_offset, at > kStep ? at - kStep : 0);
    const auto want = static_cast<std::size_t>(at - from);
    if (read_ruled(fd, rules, chunk, want, from) != static_cast<ssize_t>(want)) return at;
    for (std::size_t i = want; i > 0; --i) {
      if (chunk[i - 1] == kCarriageReturn || chunk[i - 1] == kLineFeed) return from + i;
    }
    at = from;
  }
  return first_line_offset;
}

// Judges the line that begins at `begin` by all its bytes, read from the
// buffer where it holds them and from the file past it (the buffer stays).
TextFile::Impl::WholeLine TextFile::Impl::judge_line(std::uint64_t begin) {
  charset::Utf8Decoder check;
  bool valid = true;
  std::uint64_t at = begin;
  for (;;) {
    const char* from = nullptr;
    std::size_t size = 0;
    if (at >= buffer_offset && at < buffer_offset + end) {
      from = buffer.data() + (at - buffer_offset);
      size = static_cast<std::size_t>(buffer_offset + end - at);
    } else {
      if (error != 0) break;  // after a failed read the rest reads as the end
      scan_buffer.resize(buffer.size());
      const ssize_t got = read_ruled(fd, rules, scan_buffer.data(), scan_buffer.size(), at);
      if (got <= 0) break;
      from = scan_buffer.data();
      size = static_cast<std::size_t>(got);
    }
    const LineStop stop = find_line_stop(from, from + size);
    if (valid && (stop.high || check.mid_sequence())) {
      for (const char* p = from; p < stop.at && valid; ++p)
        valid = check.feed(static_cast<std::uint8_t>(*p)) != charset::Utf8Decoder::Step::kInvalid;
    }
    at += static_cast<std::uint64_t>(stop.at - from);
    if (stop.at != from + size) break;
  }
  return {begin, at, valid && !check.mid_sequence()};
}

// At a line start: passes the line when it has at most 79 bytes, all ASCII
// and no tab, so that rebuilding it would give it back whole.
bool TextFile::Impl::pass_short_plain_line() {
  const char* at = buffer.data() + pos;
  const char* limit = buffer.data() + std::min(end, pos + kWrapColumns + 1);
  const LineStop stop = find_line_stop(at, limit);
  if (stop.at == limit || stop.high || *stop.at == kEndOfFile) return false;
  if (std::memchr(at, '\t', static_cast<std::size_t>(stop.at - at)) != nullptr) return false;
  pos = static_cast<std::size_t>(stop.at - buffer.data());
  take_line_end();
  passed_line_end();
  return true;
}

// Moves past the line end of the line the position lies in.
void TextFile::Impl::skip_rest_of_line() {
  while (fill()) {
    const char* base = buffer.data();
    pos = static_cast<std::size_t>(find_line_stop(base + pos, base + end).at - base);
    if (pos == end) continue;
    take_line_end();
    break;
  }
  passed_line_end();
}

// Moves past the lines a bulk count passed; true when that leaves the
// position at a line start rather than inside a line.
bool TextFile::Impl::take_bulk(const BulkCount& bulk) {
  pos = static_cast<std::size_t>(bulk.at - buffer.data());
  if (bulk.after_cr && buffer[pos] == kLineFeed) ++pos;
  line += bulk.lines;
  const char before = buffer[pos - 1];
  if (before != kCarriageReturn && before != kLineFeed) return false;
  // A count that stops at a line the index wants stops right at its start.
  index.note(line, offset());
  return true;
}

// Skips up to n lines from a line start; gives the number skipped. Whole
// chunks are counted in bulk; the line that reaches n or the next line start
// the index wants is stepped over singly, so its start is exact.
std::uint64_t TextFile::Impl::advance_lines(std::uint64_t n) {
  std::uint64_t done = 0;
  if (rules.transforms()) {
    // Rebuilt lines have no line ends to count: each is built, but for a
    // short line of ASCII without a tab, which is one rebuilt line as it is.
    std::string piece;
    for (; done < n && !at_end(); ++done) {
      if (!pass_short_plain_line()) read_wrapped(piece, 0);
    }
    return done;
  }
  while (done < n) {
    if (at_end()) break;
    const std::uint64_t due = index.next_due();
    const std::uint64_t limit = std::min(n - done, due > line ? due - line : 1);
    const char* base = buffer.data();
    const BulkCount bulk = count_line_ends(base + pos, base + end, limit);
    if (bulk.at != base + pos) {
      done += bulk.lines;
      // At a line start the next byte may end the file: look again.
      if (take_bulk(bulk)) continue;
    }
    skip_rest_of_line();
    ++done;
  }
  return done;
}

// Skips lines as advance_lines does, counting in bulk the whole chunks that
// lie before the first stop of each block and stepping singly over the rest,
// and goes back to the start of the line in which a stop stands.
std::uint64_t TextFile::Impl::skip_lines_before(const StopFinder& find_stop) {
  std::uint64_t done = 0;
  std::uint64_t line_start = offset();  // where the line in progress begins
  for (;;) {
    if (!fill()) {
      // The physical end: an unended last line is left for reading.
      if (offset() != line_start) seek(line, line_start);
      return done;
    }
    const std::uint64_t block = buffer_offset;
    const char* base = buffer.data();
    const char* stop = find_stop(base + pos, base + end);
    std::size_t known_from = pos;  // no line end lies between line_start and here
    for (;;) {
      const std::uint64_t due = index.next_due();
      const BulkCount bulk = count_line_ends(base + pos, stop, due > line ? due - line : 1);
      if (bulk.at != base + pos) {
        done += bulk.lines;
        if (take_bulk(bulk)) {
          line_start = offset();
          known_from = pos;
          continue;
        }
      }
      const char* line_end = find_line_stop(base + pos, base + end).at;
      // A Ctrl-Z ends the file: the line it ends is left for reading.
      if (line_end >= stop || *line_end == kEndOfFile) {
        stop = line_end < stop ? line_end : stop;
        break;
      }
      pos = static_cast<std::size_t>(line_end - base);
      take_line_end();
      passed_line_end();
      ++done;
      line_start = offset();
      if (buffer_offset != block) break;  // the LF of a CR LF began the next block
      known_from = pos;
    }
    if (buffer_offset != block) continue;
    // The stop, or the block's end, lies in the line that pos is in.
    line_start = line_start_before(pos, known_from, line_start);
    if (stop != base + end) {
      seek(line, line_start);
      return done;
    }
    pos = end;
  }
}

// The offset where the line holding buffer[at] begins: after the last line
// end in buffer[from, at), or `known` when there is none there.
std::uint64_t TextFile::Impl::line_start_before(std::size_t at, std::size_t from, std::uint64_t known) const {
  const char* base = buffer.data();
  const auto* lf = static_cast<const char*>(::memrchr(base + from, kLineFeed, at - from));
  const auto* cr = static_cast<const char*>(::memrchr(base + from, kCarriageReturn, at - from));
  const char* last = lf == nullptr ? cr : cr == nullptr ? lf : std::max(lf, cr);
  return last == nullptr ? known : buffer_offset + static_cast<std::uint64_t>(last - base) + 1;
}

TextFile::TextFile() : TextFile(Options{}) {}
TextFile::TextFile(Options options) : impl_(std::make_unique<Impl>(options)) {}
TextFile::~TextFile() { close(); }

void TextFile::attach(int fd) { attach(fd, LineRules{}); }

void TextFile::attach(int fd, const LineRules& rules) {
  if (impl_->fd >= 0 && impl_->fd != fd) ::close(impl_->fd);
  impl_->fd = fd;
  impl_->rules = rules;
  impl_->pc_line_rules = rules;
  impl_->pc_line_rules.pc_bytes = true;
  impl_->reset();
  impl_->skip_byte_order_mark();
}

bool TextFile::plain_bytes() const { return !impl_->rules.transforms() && !impl_->rules.pc_bytes; }

bool TextFile::is_open() const { return impl_->fd >= 0; }

void TextFile::close() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  impl_->fd = -1;
  impl_->reset();
}

void TextFile::rewind() { impl_->seek(0, impl_->first_line_offset); }

bool TextFile::eof() { return impl_->at_end(); }

void TextFile::read_line(std::string& out, std::size_t capacity) { impl_->read_line(out, capacity, true); }

void TextFile::read_raw_line(std::string& out, std::size_t capacity) {
  impl_->read_line(out, capacity, false);
}

void TextFile::skip_lines(std::uint64_t n) {
  Impl& f = *impl_;
  const std::uint64_t target =
      n > std::numeric_limits<std::uint64_t>::max() - f.line ? std::numeric_limits<std::uint64_t>::max()
                                                              : f.line + n;
  if (auto start = f.index.furthest(f.line, target)) f.seek(start->line, start->offset);
  f.advance_lines(target - f.line);
}

std::uint64_t TextFile::count_lines_to_end() {
  return impl_->advance_lines(std::numeric_limits<std::uint64_t>::max());
}

std::uint64_t TextFile::skip_lines_before(const StopFinder& find_stop) {
  return impl_->skip_lines_before(find_stop);
}

int TextFile::read_error() const { return impl_->error; }

TextFile::Position TextFile::tell() const { return {impl_->line, impl_->offset()}; }

void TextFile::seek(Position position) { impl_->seek(position.line, position.offset); }

}  // namespace text
