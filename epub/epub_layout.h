#pragma once
// One (X)HTML content document laid out as plain text: paragraphs filled to
// 79 columns with a blank line between them, headings underlined, lists,
// block quotes, preformatted text (a line too wide goes on after a marker),
// line breaks, images by their alt text, tables (epub/epub_table.h),
// footnotes as "[1]" with each note starting with its label
// (epub/epub_notes.h) and definition lists (the term, then its definition
// indented by 4). Scripts, styles, the head and hidden elements are never
// shown. The tree is walked with an explicit stack, so deeply nested
// markup costs memory in proportion to the document, never the C++ stack,
// and indentation stops growing past a cap so text always has room.

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <unordered_map>

#include "epub/epub_xml.h"

namespace books::epub {

struct LaidOutDocument {
  std::string text;           // LF-ended lines of at most 79 columns
  std::string first_heading;  // the text of the first h1-h6, or ""
  std::string title;          // the head's <title>, or ""
  // Where each element id (and <a name>) starts: the offset in `text` of the
  // block it opens or sits in, so a chapter that starts there starts whole.
  std::unordered_map<std::string, std::size_t> anchors;
  bool too_long = false;      // the text passed max_text and was cut off
  bool too_expanded = false;  // the expansion budget ran out and the text was cut off
};

// Lays out the document; stops (too_long) once the text passes `max_text`
// bytes, or (too_expanded) once entity text and kept attribute values have
// spent `budget`, which a book's documents share.
LaidOutDocument lay_out_document(xmlDoc* doc, std::size_t max_text, ExpansionBudget& budget);
// The same with a budget of its own.
LaidOutDocument lay_out_document(xmlDoc* doc, std::size_t max_text);

}  // namespace books::epub
