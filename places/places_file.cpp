/*
 * Turns the places text into a list of entries and back, and keeps that list in order of use.
 * Reading peels the header and then one line at a time off the front of a view, splits each line
 * at its blanks and checks every field; the first thing wrong gives up the whole text. Writing
 * produces the same narrow form that reading accepts, so the two sides must change together.
 * Nothing is kept between calls.
 */
#include "places/places_file.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace places {

namespace {

inline constexpr int kHashDigits = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

// Splits off the text up to the next `separator` from `rest`; nothing when
// there is no separator.
std::optional<std::string_view> take_until(std::string_view& rest, char separator) {
  const std::size_t end = rest.find(separator);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view field = rest.substr(0, end);
  // The separator goes too, so two blanks in a row leave an empty field next, which the number
  // checks refuse.
  rest.remove_prefix(end + 1);
  return field;
}

// A decimal number as format_places() writes it: digits only, no leading
// zero unless it is 0, within 64 bits.
std::optional<std::uint64_t> parse_decimal(std::string_view field) {
  if (field.empty() || !std::all_of(field.begin(), field.end(), is_digit)) return std::nullopt;
  if (field.size() > 1 && field.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // 18446744073709551616 is all digits but one above the 64-bit range, so it passes the checks
  // above and is refused here.
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_hash(std::string_view field) {
  if (field.size() != kHashDigits || !std::all_of(field.begin(), field.end(), is_hex_digit)) return std::nullopt;
  std::uint64_t value = 0;
  // The result needs no check: sixteen hex digits are exactly 64 bits.
  std::from_chars(field.data(), field.data() + field.size(), value, 16);
  return value;
}

// One book's line, without its LF.
std::optional<PlaceEntry> parse_entry(std::string_view line) {
  const auto size = take_until(line, ' ');
  const auto hash = take_until(line, ' ');
  const auto chapter = take_until(line, ' ');
  if (!size || !hash || !chapter) return std::nullopt;
  const auto size_value = parse_decimal(*size);
  const auto hash_value = parse_hash(*hash);
  const auto chapter_value = parse_decimal(*chapter);
  // The rest of the line is the last field. A fifth field or a trailing blank is still in it and
  // fails the digit check.
  const auto top_line_value = parse_decimal(line);
  if (!size_value || !hash_value || !chapter_value || !top_line_value) return std::nullopt;
  if (*top_line_value > kMaxTopLine) return std::nullopt;
  return PlaceEntry{{*size_value, *hash_value}, {*chapter_value, *top_line_value}};
}

struct FingerprintHash {
  std::size_t operator()(const Fingerprint& print) const { return print.hash ^ (print.size * 31); }
};

void append_decimal(std::string& out, std::uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars() cannot run out of
  // room.
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_hash(std::string& out, std::uint64_t value) {
  char digits[kHashDigits];
  // Fills from the right, four bits a digit, so 0xff becomes fourteen zeros and "ff".
  for (int i = kHashDigits - 1; i >= 0; --i, value >>= 4) digits[i] = "0123456789abcdef"[value & 0xf];
  out.append(digits, kHashDigits);
}

}  // namespace

std::optional<std::vector<PlaceEntry>> parse_places(std::string_view text) {
  const auto header = take_until(text, '\n');
  if (!header || *header != kPlacesHeader) return std::nullopt;
  std::vector<PlaceEntry> entries;
  std::unordered_set<Fingerprint, FingerprintHash> seen;
  while (!text.empty()) {
    const auto line = take_until(text, '\n');
    if (!line || entries.size() == kMaxBooks) return std::nullopt;
    auto entry = parse_entry(*line);
    if (!entry || !seen.insert(entry->book).second) return std::nullopt;
    entries.push_back(*entry);
  }
  return entries;
}

std::string format_places(const std::vector<PlaceEntry>& entries) {
  std::string text(kPlacesHeader);
  text += '\n';
  for (const PlaceEntry& entry : entries) {
    append_decimal(text, entry.book.size);
    text += ' ';
    append_hash(text, entry.book.hash);
    text += ' ';
    append_decimal(text, entry.place.chapter);
    text += ' ';
    append_decimal(text, std::min(entry.place.top_line, kMaxTopLine));
    text += '\n';
  }
  return text;
}

void put_first(std::vector<PlaceEntry>& entries, const PlaceEntry& book) {
  // Erasing first means that moving a known book within a full list leaves nothing for the resize
  // to drop.
  std::erase_if(entries, [&](const PlaceEntry& entry) { return entry.book == book.book; });
  entries.insert(entries.begin(), book);
  if (entries.size() > kMaxBooks) entries.resize(kMaxBooks);
}

}  // namespace places
