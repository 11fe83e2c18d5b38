#pragma once
// Footnotes as EPUB writers mark them (pandoc's shape first: a reference
// <a class="footnote-ref">, notes in <section class="footnotes"> or
// <aside epub:type="footnote">, and a back-link <a class="footnote-back">
// in each note). The layout shows a reference as "[1]", starts each note
// with the same label and drops the back-links, whose arrows have no place
// in plain text.

#include <libxml/tree.h>

#include <string>

namespace books::epub {

// A reference's label longer than this is no note number: the link is text.
inline constexpr std::size_t kLongestNoteLabel = 16;

// The label a note reference shows ("1" for <a class="footnote-ref"><sup>1</sup></a>,
// its brackets and blanks dropped), or "" when `link` is no note reference:
// marked as one, or a superscript link to a fragment, with a short face.
std::string note_reference_label(xmlNode* link);

// True when `link` leads from a note back to its reference: marked so, or
// showing nothing but an arrow.
bool is_back_link(xmlNode* link);

// True when `element` is one note (epub:type or role "footnote", "endnote").
bool is_note(xmlNode* element);

// True when `element` holds a book's notes (class "footnotes", epub:type
// "footnotes" or "endnotes", role "doc-endnotes"): its list items are notes.
bool is_notes_section(xmlNode* element);

}  // namespace books::epub
