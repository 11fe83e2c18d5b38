#pragma once
// Unicode clean-up of text taken from EPUB markup before it is laid out.

#include <string>
#include <string_view>

namespace books::epub {

// The text in composed form (NFC), with soft hyphens dropped: the reader's
// decoder maps one composed code point to one screen cell. Text that is not
// valid UTF-8 is returned with only the soft hyphens dropped.
std::string composed_text(std::string_view utf8);
// False when composed_text would give `utf8` back as it is (so it need not
// be called, nor the text copied).
bool needs_composing(std::string_view utf8);

}  // namespace books::epub
