#pragma once
// Code page 437, the PC character set: the Unicode glyph each byte shows and
// the byte a Unicode character stands for, where the set has one.

#include <cstdint>
#include <optional>

namespace charset {

char32_t cp437_to_unicode(std::uint8_t byte);
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace charset
