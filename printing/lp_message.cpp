/*
 * Narrows a view of lp's stderr to its first non-blank line, strips that, and copies it only in
 * plain(). From there one byte is one column, so the width is applied last and cannot split a
 * UTF-8 sequence.
 */
#include "printing/lp_message.h"

#include "text/blanks.h"

namespace printing {
namespace {

using text::is_blank;
using text::trim_blanks;

void drop_prefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) == prefix) text = trim_blanks(text.substr(prefix.size()));
}

// Printable ASCII only: controls become blanks, a UTF-8 sequence (or a stray
// byte) outside ASCII one '?'.
std::string plain(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      out += '?';
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

}  // namespace

std::string lp_reason(std::string_view stderr_text, std::size_t width) {
  std::string_view line;
  for (std::size_t start = 0; start < stderr_text.size();) {
    std::size_t end = stderr_text.find('\n', start);
    if (end == std::string_view::npos) end = stderr_text.size();
    line = trim_blanks(text::without_carriage_return(stderr_text.substr(start, end - start)));
    if (!line.empty()) break;
    // Without a final newline this goes past the size and ends the loop; when no line says
    // anything, the reason stays empty.
    start = end + 1;
  }
  // The order matters: "Error -" matches only at the very front, once "lp:" is gone.
  drop_prefix(line, "lp:");
  drop_prefix(line, "Error -");
  while (!line.empty() && (line.back() == '.' || is_blank(line.back()))) line.remove_suffix(1);
  std::string reason = plain(line);
  if (reason.size() > width) {
    // A blank at index width counts, so a word ending there stays whole. With none beyond width /
    // 2 the word itself is cut.
    const std::size_t blank = reason.rfind(' ', width);
    reason.resize(blank != std::string::npos && blank > width / 2 ? blank : width);
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  }
  return reason;
}

}  // namespace printing
