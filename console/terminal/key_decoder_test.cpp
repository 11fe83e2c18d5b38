/*
 * Pins decode_input and extra_key_sequences to the PC keys they must give, using real curses KEY_*
 * codes and no terminal. A table holds exact expected results, and two sweeps, over the code
 * points up to 0x10FFFF and the function-key codes up to KEY_MAX, check rules that hold beyond the
 * table. The escape sequences are tested end to end: bound_code finds the curses code for a
 * sequence, and decode_input then turns that code into a key. Results are compared as whole
 * DecodedInput values, so the helpers key, typed and kIgnored build complete ones.
 */
#include "console/terminal/key_decoder.h"

#include "charset/pc_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Both macros act only if defined before curses.h is read; this one makes ncurses declare its
// wide-character interface.
#define NCURSES_WIDECHAR 1
// Keeps curses from defining function-like macros over its calls, whose common names (move, clear,
// erase) would otherwise rewrite C++ code that uses the same words. KEY_F stays a macro.
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace console {
namespace {

// The fields not named here take their defaults: no further keys and an empty array. The defaulted
// == compares the whole array, so decode_input must also leave the entries past more_count at
// their default.
DecodedInput key(PcKey k) { return {InputKind::kKey, k}; }
// The keys a character typing several PC characters gives.
DecodedInput typed(std::string_view text) {
  // Needs a non-empty text. The cast matters because plain char may be signed, and a PC code above
  // 127 would then turn negative.
  DecodedInput in = key(PcKey::character(static_cast<std::uint8_t>(text[0])));
  // Counts the keys after the first: "EUR" puts E in key and gives 2 here.
  in.more_count = static_cast<std::uint8_t>(text.size() - 1);
  // Shifts by one, since the first character is already in key: "shch" fills more[0] to more[2]
  // with h, c, h. A text longer than kLongestPcText would write past the array.
  for (std::size_t i = 1; i < text.size(); ++i) in.more[i - 1] = PcKey::character(static_cast<std::uint8_t>(text[i]));
  return in;
}
// Equality covers the key too, so an ignored input must come back with an empty key, not just with
// the right kind.
const DecodedInput kIgnored{};

struct Case {
  const char* name;
  bool function_key;
  std::uint32_t value;
  DecodedInput expected;
};

// Characters go in as Unicode code points and are expected as PC codes, so 0xE9 becomes 130.
// Several curses codes may share one key, as KEY_HOME, KEY_A1 and KEY_FIND do. Shifted function
// keys arrive as F13 and up: F13 gives extended code 84 and F22 gives 93, but F24 gives 136,
// outside that run. Extended and character keys can carry the same number: Ctrl-@ is extended 3,
// Ctrl-C is character 3.
const Case kCases[] = {
    {"Up", true, KEY_UP, key(keys::Up)},
    {"Down", true, KEY_DOWN, key(keys::Down)},
    {"Left", true, KEY_LEFT, key(keys::Left)},
    {"Right", true, KEY_RIGHT, key(keys::Right)},
    {"Home", true, KEY_HOME, key(keys::Home)},
    {"End", true, KEY_END, key(keys::End)},
    {"PgUp", true, KEY_PPAGE, key(keys::PgUp)},
    {"PgDn", true, KEY_NPAGE, key(keys::PgDn)},
    {"Ins", true, KEY_IC, key(PcKey::extended(scan::Ins))},
    {"Del", true, KEY_DC, key(PcKey::extended(scan::Del))},
    {"keypad Home", true, KEY_A1, key(keys::Home)},
    {"keypad PgUp", true, KEY_A3, key(keys::PgUp)},
    {"keypad End", true, KEY_C1, key(keys::End)},
    {"keypad PgDn", true, KEY_C3, key(keys::PgDn)},
    {"keypad centre", true, KEY_B2, kIgnored},
    {"Find (VT220 Home)", true, KEY_FIND, key(keys::Home)},
    {"Select (VT220 End)", true, KEY_SELECT, key(keys::End)},
    {"Shift-Up", true, KEY_SR, key(keys::Up)},
    {"Shift-PgDn", true, KEY_SNEXT, key(keys::PgDn)},
    {"Shift-End", true, KEY_SEND, key(keys::End)},
    {"F1", true, static_cast<std::uint32_t>(KEY_F(1)), key(PcKey::extended(scan::F1))},
    {"F2", true, static_cast<std::uint32_t>(KEY_F(2)), key(PcKey::extended(scan::F2))},
    {"F3", true, static_cast<std::uint32_t>(KEY_F(3)), key(PcKey::extended(scan::F3))},
    {"F9", true, static_cast<std::uint32_t>(KEY_F(9)), key(PcKey::extended(scan::F9))},
    {"F10", true, static_cast<std::uint32_t>(KEY_F(10)), key(PcKey::extended(scan::F10))},
    {"F11", true, static_cast<std::uint32_t>(KEY_F(11)), key(PcKey::extended(scan::F11))},
    {"F12", true, static_cast<std::uint32_t>(KEY_F(12)), key(PcKey::extended(scan::F12))},
    {"Shift-F1", true, static_cast<std::uint32_t>(KEY_F(13)), key(PcKey::extended(84))},
    {"Shift-F10", true, static_cast<std::uint32_t>(KEY_F(22)), key(PcKey::extended(93))},
    {"Shift-F12", true, static_cast<std::uint32_t>(KEY_F(24)), key(PcKey::extended(136))},
    {"F25 (none on the PC)", true, static_cast<std::uint32_t>(KEY_F(25)), kIgnored},
    {"Shift-Tab", true, KEY_BTAB, key(PcKey::extended(15))},
    {"keypad Enter", true, KEY_ENTER, key(keys::Enter)},
    {"Backspace key", true, KEY_BACKSPACE, key(keys::Backspace)},
    {"resize", true, KEY_RESIZE, {InputKind::kResize, {}}},
    {"mouse", true, KEY_MOUSE, kIgnored},
    {"unknown code", true, 0x7FFF, kIgnored},
    {"CR", false, '\r', key(keys::Enter)},
    {"LF", false, '\n', key(keys::Enter)},
    {"DEL as Backspace", false, 127, key(keys::Backspace)},
    {"Ctrl-H as Backspace", false, 8, key(keys::Backspace)},
    {"Tab", false, '\t', key(keys::Tab)},
    {"Esc", false, 27, key(keys::Esc)},
    {"Ctrl-A", false, 1, key(keys::ctrl('A'))},
    {"Ctrl-C", false, 3, key(PcKey::character(3))},
    {"Ctrl-Q", false, 17, key(PcKey::character(17))},
    {"Ctrl-S", false, 19, key(PcKey::character(19))},
    {"Ctrl-Y", false, 25, key(PcKey::character(25))},
    {"Ctrl-Z suspends", false, 26, {InputKind::kSuspend, {}}},
    {"Ctrl-\\", false, 28, key(PcKey::character(28))},
    {"Ctrl-@", false, 0, key(PcKey::extended(3))},
    {"blank", false, ' ', key(PcKey::character(32))},
    {"letter", false, 'q', key(PcKey::character('q'))},
    {"tilde", false, '~', key(PcKey::character(126))},
    {"e acute", false, 0xE9, key(PcKey::character(130))},
    {"C cedilla", false, 0xC7, key(PcKey::character(128))},
    {"pound", false, 0xA3, key(PcKey::character(156))},
    {"sharp s", false, 0xDF, key(PcKey::character(225))},
    {"no-break space types a blank, as a page shows it", false, 0xA0, key(PcKey::character(' '))},
    {"box corner typed", false, 0x2554, key(PcKey::character(201))},
    {"left single quote", false, 0x2018, key(PcKey::character('\''))},
    {"right single quote", false, 0x2019, key(PcKey::character('\''))},
    {"left double quote", false, 0x201C, key(PcKey::character('"'))},
    {"right double quote", false, 0x201D, key(PcKey::character('"'))},
    {"en dash", false, 0x2013, key(PcKey::character('-'))},
    {"em dash types two dashes", false, 0x2014, typed("--")},
    {"ellipsis types three dots", false, 0x2026, typed("...")},
    {"o slash (not in the PC set) types its transliteration", false, 0xF8, key(PcKey::character('o'))},
    {"euro (not in the PC set) types EUR", false, 0x20AC, typed("EUR")},
    {"Cyrillic shcha types its Latin letters", false, 0x0449, typed("shch")},
    {"Greek alpha types a, as the chapter shows it", false, 0x03B1, key(PcKey::character('a'))},
    {"CJK letter (no reading from it alone)", false, 0x4E2D, key(PcKey::character('?'))},
    {"an emoji, with no text near it, types ?", false, 0x1F600, key(PcKey::character('?'))},
    {"zero-width space types nothing", false, 0x200B, kIgnored},
    {"byte order mark types nothing", false, 0xFEFF, kIgnored},
    {"smiley (PC glyph of Ctrl-A)", false, 0x263A, kIgnored},
    {"house (PC glyph of 127)", false, 0x2302, kIgnored},
    {"bullet (PC glyph of the bell) types the small dot", false, 0x2022, key(PcKey::character(0xF9))},
    {"C1 control", false, 0x85, kIgnored},
    {"surrogate", false, 0xD800, kIgnored},
    {"beyond Unicode", false, 0x110000, kIgnored},
};

TEST(KeyDecoder, DecodesEachKeyAsThePcSendsIt) {
  for (const Case& c : kCases) {
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    EXPECT_EQ(decode_input(c.function_key, c.value), c.expected) << c.name;
  }
}

// Whatever comes in, a key handed to the program is never Ctrl-Z, and a
// character from beyond ASCII never lands on a control code or a command
// key: it types printable PC characters only, as many as its PC text has.
TEST(KeyDecoder, NoInputTurnsIntoCtrlZOrAStrayControlCode) {
  // Surrogates are swept as well. The checks inside are ASSERTs, so a broken rule stops the test
  // at its first code point instead of reporting up to a million.
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    DecodedInput in = decode_input(false, c);
    // Character 26 itself leaves here, as it decodes to kSuspend and not to a key.
    if (in.kind != InputKind::kKey) continue;
    ASSERT_NE(in.key, PcKey::character(26)) << c;
    if (c >= 128) {
      // Must come before the loop below, which indexes more by this count.
      ASSERT_LE(in.more_count, charset::kLongestPcText - 1) << c;
      ASSERT_GE(in.key.code, 32) << c;
      ASSERT_NE(in.key.code, 127) << c;
      for (std::uint8_t i = 0; i < in.more_count; ++i) ASSERT_GE(in.more[i].code, 32) << c;
      const charset::PcText text = charset::pc_text_for(static_cast<char32_t>(c));
      // The first character sits in key, hence the 1: an em dash has more_count 1 and a text of
      // size 2. It also means that a character with an empty PC text must not come back as a key.
      ASSERT_EQ(in.more_count + 1, text.size) << c;
      ASSERT_EQ(in.key.code, static_cast<std::uint8_t>(text.bytes[0])) << c << ": the chapter text's byte";
    } else {
      ASSERT_EQ(in.more_count, 0) << c;
    }
  }
  for (std::uint32_t code = 0; code <= KEY_MAX; ++code) {
    DecodedInput in = decode_input(true, code);
    // Extended keys pass unchecked; a function-key code that yields a plain character may yield
    // just these two, so none can pass for typed text.
    if (in.kind == InputKind::kKey && !in.key.is_extended()) {
      EXPECT_TRUE(in.key == keys::Enter || in.key == keys::Backspace) << code;
    }
  }
}

// Compares contents, not pointers, and returns the first match; the last test in the file makes
// sure there is no second one.
int bound_code(const std::string& sequence) {
  for (const KeySequence& k : extra_key_sequences()) {
    if (sequence == k.sequence) return k.key_code;
  }
  // No curses key code is negative, so -1 can mean "not bound". Callers must test for it before
  // casting to unsigned, where it would become 4294967295.
  return -1;
}

// Checks the final key and not the code in between, so ESC [ 1 ~ may be bound to KEY_HOME or
// KEY_FIND alike.
TEST(KeyDecoder, ExtraSequencesReadAsTheirKeys) {
  const struct {
    const char* sequence;
    PcKey key;
  } kSequences[] = {
      {"\033[1~", keys::Home},    {"\033[7~", keys::Home},   {"\033[H", keys::Home},
      {"\033OH", keys::Home},     {"\033[4~", keys::End},    {"\033[8~", keys::End},
      {"\033[F", keys::End},      {"\033OF", keys::End},     {"\033[5~", keys::PgUp},
      {"\033[6~", keys::PgDn},    {"\033[2~", PcKey::extended(scan::Ins)},
      {"\033[3~", PcKey::extended(scan::Del)},
      {"\033[A", keys::Up},       {"\033OB", keys::Down},    {"\033[C", keys::Right},
      {"\033OD", keys::Left},     {"\033OP", keys::F1},      {"\033OQ", PcKey::extended(scan::F2)},
      {"\033OR", keys::F3},       {"\033OS", keys::F4},      {"\033[11~", keys::F1},
      {"\033[15~", keys::F5},     {"\033[17~", keys::F6},    {"\033[21~", keys::F10},
      {"\033[23~", PcKey::extended(scan::F11)}, {"\033[24~", PcKey::extended(scan::F12)},
      {"\033[[A", keys::F1},      {"\033[[E", keys::F5},     {"\033OM", keys::Enter},
  };
  for (const auto& s : kSequences) {
    int code = bound_code(s.sequence);
    // The + 1 skips the escape byte, so that a failure message does not send a live sequence to
    // the terminal it is printed on.
    ASSERT_NE(code, -1) << "not bound: ESC" << (s.sequence + 1);
    EXPECT_EQ(decode_input(true, static_cast<std::uint32_t>(code)), key(s.key))
        << "ESC" << (s.sequence + 1);
  }
}

TEST(KeyDecoder, ExtraSequencesAreEscapeSequencesBoundOnce) {
  std::set<std::string> seen;
  for (const KeySequence& k : extra_key_sequences()) {
    std::string sequence = k.sequence;
    // Three bytes is the length of the shortest forms, such as ESC O H. A two-byte binding would
    // look the same as Esc followed by a typed character.
    EXPECT_GE(sequence.size(), 3u) << sequence;
    EXPECT_EQ(sequence[0], '\033') << sequence;
    // insert reports false in second when the same text is already in the set, which holds strings
    // so that equal sequences at different addresses still count as duplicates.
    EXPECT_TRUE(seen.insert(sequence).second) << "bound twice: ESC" << sequence.substr(1);
  }
}

}  // namespace
}  // namespace console
