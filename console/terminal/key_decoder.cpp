#include "console/terminal/key_decoder.h"

#include <array>

#include "charset/pc_text.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace console {
namespace {

struct FunctionKey {
  int key_code;
  PcKey key;
};

// Shifted movement keys give the plain key, as they do on the PC; shifted
// function keys give the PC's Shift-F1..F12 scan codes (84-93, 135, 136).
const std::array<FunctionKey, 50> kFunctionKeys = {{
    {KEY_UP, keys::Up},
    {KEY_DOWN, keys::Down},
    {KEY_LEFT, keys::Left},
    {KEY_RIGHT, keys::Right},
    {KEY_HOME, keys::Home},
    {KEY_END, keys::End},
    {KEY_PPAGE, keys::PgUp},
    {KEY_NPAGE, keys::PgDn},
    {KEY_IC, PcKey::extended(scan::Ins)},
    {KEY_DC, PcKey::extended(scan::Del)},
    {KEY_A1, keys::Home},  // keypad corners
    {KEY_A3, keys::PgUp},
    {KEY_C1, keys::End},
    {KEY_C3, keys::PgDn},
    {KEY_FIND, keys::Home},  // what a VT220 description calls ESC [ 1 ~
    {KEY_SELECT, keys::End},  // and ESC [ 4 ~
    {KEY_SR, keys::Up},  // Shift-Up
    {KEY_SF, keys::Down},
    {KEY_SLEFT, keys::Left},
    {KEY_SRIGHT, keys::Right},
    {KEY_SHOME, keys::Home},
    {KEY_SEND, keys::End},
    {KEY_SPREVIOUS, keys::PgUp},
    {KEY_SNEXT, keys::PgDn},
    {KEY_SIC, PcKey::extended(scan::Ins)},
    {KEY_SDC, PcKey::extended(scan::Del)},
    {KEY_ENTER, keys::Enter},
    {KEY_BACKSPACE, keys::Backspace},
    {KEY_BTAB, PcKey::extended(15)},  // Shift-Tab
    {KEY_F(1), keys::F1},
    {KEY_F(2), PcKey::extended(scan::F2)},
    {KEY_F(3), keys::F3},
    {KEY_F(4), keys::F4},
    {KEY_F(5), keys::F5},
    {KEY_F(6), keys::F6},
    {KEY_F(7), keys::F7},
    {KEY_F(8), keys::F8},
    {KEY_F(9), keys::F9},
    {KEY_F(10), keys::F10},
    {KEY_F(11), PcKey::extended(scan::F11)},
    {KEY_F(12), PcKey::extended(scan::F12)},
    {KEY_F(13), PcKey::extended(84)},  // Shift-F1
    {KEY_F(14), PcKey::extended(85)},
    {KEY_F(15), PcKey::extended(86)},
    {KEY_F(16), PcKey::extended(87)},
    {KEY_F(17), PcKey::extended(88)},
    {KEY_F(18), PcKey::extended(89)},
    {KEY_F(19), PcKey::extended(90)},
    {KEY_F(20), PcKey::extended(91)},
    {KEY_F(21), PcKey::extended(92)},
}};

DecodedInput key(PcKey k) { return {InputKind::kKey, k}; }

DecodedInput decode_function_key(std::uint32_t code) {
  if (code == KEY_RESIZE) return {InputKind::kResize, {}};
  if (code == KEY_SUSPEND) return {InputKind::kSuspend, {}};
  if (code == static_cast<std::uint32_t>(KEY_F(22))) return key(PcKey::extended(93));
  if (code == static_cast<std::uint32_t>(KEY_F(23))) return key(PcKey::extended(135));
  if (code == static_cast<std::uint32_t>(KEY_F(24))) return key(PcKey::extended(136));
  for (const FunctionKey& f : kFunctionKeys) {
    if (static_cast<std::uint32_t>(f.key_code) == code) return key(f.key);
  }
  return {};
}

bool is_control_byte(char byte) {
  const auto b = static_cast<std::uint8_t>(byte);
  return b < 32 || b == 127;
}

// A typed character beyond ASCII types what a chapter shows for it: its PC
// text (a curly quote a straight one, an em dash "--", a letter the PC set
// lacks '?'), so a phrase copied from the screen's source finds what the
// screen shows. C1 controls, invisible format characters and non-characters
// type nothing, and neither does a glyph the PC shows for a control code (a
// typed U+263A would be Ctrl-A): no typed symbol turns into a command.
DecodedInput decode_typed_text(std::uint32_t c) {
  if (c <= 0x9F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  const charset::PcText text = charset::pc_text_for(static_cast<char32_t>(c));
  if (text.size == 0) return {};
  for (std::uint8_t i = 0; i < text.size; ++i) {
    if (is_control_byte(text.bytes[i])) return {};
  }
  DecodedInput typed = key(PcKey::character(static_cast<std::uint8_t>(text.bytes[0])));
  typed.more_count = static_cast<std::uint8_t>(text.size - 1);
  for (std::uint8_t i = 1; i < text.size; ++i)
    typed.more[i - 1] = PcKey::character(static_cast<std::uint8_t>(text.bytes[i]));
  return typed;
}

DecodedInput decode_character(std::uint32_t c) {
  switch (c) {
    case 0: return key(PcKey::extended(3));  // Ctrl-@ is 0, 3 on the PC
    case '\r':
    case '\n': return key(keys::Enter);
    case 8:
    case 127: return key(keys::Backspace);
    case 26: return {InputKind::kSuspend, {}};
    default: break;
  }
  if (c < 127) return key(PcKey::character(static_cast<std::uint8_t>(c)));
  return decode_typed_text(c);
}

constexpr std::array<KeySequence, 45> kExtraSequences = {{
    {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},
    {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
    {"\033OP", KEY_F(1)},  {"\033OQ", KEY_F(2)}, {"\033OR", KEY_F(3)},  {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)},  // Linux console
    {"\033[[D", KEY_F(4)}, {"\033[[E", KEY_F(5)},
    {"\033OM", KEY_ENTER},  // keypad Enter in application mode
    {"\033[Z", KEY_BTAB},
    {"\033[E", KEY_B2}, {"\033OE", KEY_B2},  // keypad centre: swallowed, not read as Esc
}};

}  // namespace

DecodedInput decode_input(bool function_key, std::uint32_t value) {
  return function_key ? decode_function_key(value) : decode_character(value);
}

std::span<const KeySequence> extra_key_sequences() { return kExtraSequences; }

}  // namespace console
