#include "epub/epub_layout.h"

#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "charset/columns.h"
#include "epub/eight_bytes.h"
#include "epub/epub_fill.h"
#include "epub/epub_notes.h"
#include "epub/epub_package.h"
#include "epub/epub_table.h"
#include "epub/epub_unicode.h"
#include "epub/epub_xml.h"

namespace books::epub {
namespace {

constexpr std::size_t quote_indent = 4;
// Indentation stops growing here, leaving at least 39 columns for text.
constexpr std::size_t max_indent = 40;

// What an element does to the layout, decided when it is entered and acted
// on again when it is left.
enum class Role { Skip, Inline, Block, Heading, List, ListItem, Quote, Pre, Table, Row, Cell, Space,
                  Break, Image, NoteRef, Note, Notes, Term, Definition };

bool is_one_of(const std::string& name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

int heading_level(const std::string& name) {
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return name[1] - '0';
  return 0;
}

// The smallest heading level the document uses: its headings of that level
// are underlined with '=', deeper ones with '-'.
int top_heading_level(xmlNode* root) {
  int top = 7;
  std::vector<xmlNode*> stack{root};
  while (!stack.empty() && top > 1) {
    xmlNode* node = stack.back();
    stack.pop_back();
    if (node->type == XML_ELEMENT_NODE) {
      const int level = heading_level(local_name(node));
      if (level > 0) top = std::min(top, level);
    } else if (node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE) {
      continue;
    }
    for (xmlNode* child = node->last; child; child = child->prev) stack.push_back(child);
  }
  return top;
}

std::string head_title(xmlNode* root) {
  for (xmlNode* head : find_elements(root, "head"))
    for (xmlNode* title : find_elements(head, "title")) return collapsed_text(title);
  return {};
}

// The widest list number taken from a file: far past any real list, and
// far enough from the type's ends that counting on from it never overflows.
constexpr long max_list_start = 1'000'000'000;

// An <ol start> value, clamped to +-max_list_start; 0 when it is no number.
long list_start(const std::string& value) {
  // strtoll saturates at the type's ends rather than overflowing.
  const long long start = std::strtoll(value.c_str(), nullptr, 10);
  return static_cast<long>(std::clamp<long long>(start, -max_list_start, max_list_start));
}

// The most columns one table cell is taken to span.
constexpr long max_column_span = 16;

// A colspan value, clamped to 1..max_column_span; 1 when it is no number.
std::size_t column_span(const std::string& value) {
  const long long span = std::strtoll(value.c_str(), nullptr, 10);
  return static_cast<std::size_t>(std::clamp<long long>(span, 1, max_column_span));
}

// Where the run of words that starts at `at` (a byte that is no markup
// space, after one that is none either or after a collapsed run) ends: the
// first markup space that is not one blank between two words. Such a run
// goes into a paragraph as it stands. Eight bytes at a time where none of
// them is a blank beside a blank or another markup space.
std::size_t words_end(std::string_view text, std::size_t at) {
  namespace eight = eight_bytes;
  const std::size_t size = text.size();
  while (at < size) {
    if constexpr (eight::kUsable) {
      if (at + 8 < size) {
        const std::uint64_t bytes = eight::load(text, at);
        const std::uint64_t blanks = eight::equal_to(bytes, ' ');
        const std::uint64_t others = eight::equal_to(bytes, '\t') | eight::equal_to(bytes, '\n') |
                                     eight::equal_to(bytes, '\r') | eight::equal_to(bytes, '\f');
        // Each blank needs a word byte on both sides: inside the eight, and
        // at either edge the bytes beside them.
        const bool edges_ok = !((blanks & 0x80) && text[at - 1] == ' ') && !((blanks >> 63) && is_markup_space(text[at + 8]));
        if (others == 0 && (blanks & (blanks >> 8)) == 0 && edges_ok) {
          at += 8;
          continue;
        }
      }
    }
    if (!is_markup_space(text[at])) {
      ++at;
      continue;
    }
    const bool one_blank = text[at] == ' ' && at + 1 < size && !is_markup_space(text[at + 1]) &&
                           !is_markup_space(text[at - 1]);
    if (!one_blank) return at;
    ++at;
  }
  return size;
}

class DocumentLayout {
 public:
  DocumentLayout(LaidOutDocument& result, int top_level, std::size_t max_text, ExpansionBudget& budget)
      : result_(result), out_(result.text), top_level_(top_level), max_text_(max_text), budget_(budget) {}

  void walk(xmlNode* root);

 private:
  struct Frame {
    xmlNode* node;  // the node to enter, or to leave
    Role role;      // what entering decided, once entered
    bool leaving;   // true once its children have been pushed
  };
  struct ListState {
    bool ordered;  // numbered ("1.") rather than bulleted ("*")
    long next;     // the number the next item gets
  };

  Role role_of(xmlNode* node, const std::string& name) const;
  Role enter(xmlNode* node);
  void leave(xmlNode* node, Role role);
  void add_text(std::string_view text);
  bool spend(std::size_t bytes);
  void add_inline_break();
  void flush_paragraph();
  void block_boundary();
  void start_output();
  void push_indent(std::size_t columns);
  void enter_list_item();
  void finish_heading(xmlNode* node);
  void finish_pre();
  void finish_row();
  void flush_table();
  void mark_first_line(std::size_t start);
  void enter_note(xmlNode* node, const std::string& name);
  void leave_note(const std::string& name);
  const std::string& indent() const { return indents_.back(); }

  LaidOutDocument& result_;
  std::string& out_;               // the text laid out so far
  int top_level_;                  // the heading level underlined with '='
  std::size_t max_text_;           // stop once out_ passes this many bytes
  ExpansionBudget& budget_;        // what entities and kept attributes may still cost
  std::string paragraph_;          // inline text not yet filled, blanks collapsed
  std::string pre_;                // raw text of the open <pre>
  TableRow row_;                   // cells of the open table row
  bool row_has_data_ = false;      // the open row has a <td> with text: no header row
  std::vector<TableRow> table_rows_;  // rows of the open table, laid out when it ends
  int table_depth_ = 0;            // open <table> elements
  // The label each note reference showed, by the id of the note it leads to.
  std::unordered_map<std::string, std::string> note_labels_;
  int notes_depth_ = 0;            // open sections of notes: their list items are notes
  bool keep_close_ = false;        // the next output follows directly, no blank line (after a term)
  std::vector<std::string> indents_{""};  // the left margin of each open block
  std::vector<ListState> lists_;   // the open lists, innermost last
  std::string item_prefix_;        // margin and marker for the next line of an item, or ""
  int pre_depth_ = 0;              // open <pre> elements
  int inline_only_depth_ = 0;      // open headings and table cells: blocks there are blanks
  bool want_blank_ = false;        // a blank line goes before the next output
};

Role DocumentLayout::role_of(xmlNode* node, const std::string& name) const {
  if (is_one_of(name, {"head", "script", "style", "template", "noscript", "svg", "title"}) ||
      has_attribute(node, "hidden"))
    return Role::Skip;
  if (name == "a" && is_back_link(node)) return Role::Skip;
  if (name == "a" && !note_reference_label(node).empty()) return Role::NoteRef;
  if (name == "br") return Role::Break;
  if (name == "img" || name == "image") return Role::Image;
  const bool block_like = heading_level(name) > 0 ||
      is_one_of(name, {"p", "div", "section", "article", "aside", "header", "footer", "main", "nav",
                       "figure", "figcaption", "address", "center", "hr", "dl", "dt", "dd", "ul",
                       "ol", "li", "blockquote", "pre", "table", "tr", "td", "th", "caption",
                       "body", "html", "form", "fieldset", "legend", "details", "summary",
                       "hgroup", "thead", "tbody", "tfoot"});
  if (!block_like) return Role::Inline;
  if (inline_only_depth_ > 0) return Role::Space;
  if (heading_level(name) > 0) return Role::Heading;
  if (is_note(node) || (name == "li" && notes_depth_ > 0)) return Role::Note;
  if (is_notes_section(node)) return Role::Notes;
  if (name == "dt") return Role::Term;
  if (name == "dd") return Role::Definition;
  if (name == "ul" || name == "ol") return Role::List;
  if (name == "li") return Role::ListItem;
  if (name == "blockquote") return Role::Quote;
  if (name == "pre") return Role::Pre;
  if (name == "table") return Role::Table;
  if (name == "tr") return Role::Row;
  if (name == "td" || name == "th") return Role::Cell;
  if (is_one_of(name, {"thead", "tbody", "tfoot"})) return Role::Inline;
  return Role::Block;
}

void DocumentLayout::walk(xmlNode* root) {
  std::vector<Frame> stack{{root, Role::Inline, false}};
  while (!stack.empty() && !result_.too_long && !result_.too_expanded) {
    const Frame frame = stack.back();
    stack.pop_back();
    xmlNode* node = frame.node;
    if (frame.leaving) {
      leave(node, frame.role);
      continue;
    }
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) add_text(reinterpret_cast<const char*>(node->content));
      continue;
    }
    if (node->type == XML_ENTITY_REF_NODE) {
      const std::string text = entity_text(node);
      if (spend(text.size())) add_text(text);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE &&
        node->type != XML_HTML_DOCUMENT_NODE)
      continue;
    const Role role = node->type == XML_ELEMENT_NODE ? enter(node) : Role::Inline;
    if (role == Role::Skip) continue;
    stack.push_back({node, role, true});
    for (xmlNode* child = node->last; child; child = child->prev)
      stack.push_back({child, Role::Inline, false});
  }
  if (!result_.too_long && !result_.too_expanded) {
    flush_paragraph();
    if (!row_.cells.empty()) finish_row();
    flush_table();
  }
}

bool DocumentLayout::spend(std::size_t bytes) {
  if (!budget_.spend(bytes)) result_.too_expanded = true;
  return !result_.too_expanded;
}

Role DocumentLayout::enter(xmlNode* node) {
  const std::string name = local_name(node);
  const Role role = role_of(node, name);
  switch (role) {
    case Role::Skip:
      return role;
    case Role::NoteRef: {
      const std::string label = note_reference_label(node);
      const std::string note = fragment_of(attribute(node, "href"));
      if (spend(label.size() + note.size())) note_labels_.emplace(note, label);
      add_text("[" + label + "]");
      return Role::Skip;
    }
    case Role::Note:
      enter_note(node, name);
      break;
    case Role::Definition:
      flush_paragraph();
      push_indent(quote_indent);
      break;
    case Role::List:
      // A list inside a list item follows the item's line directly.
      if (lists_.empty()) block_boundary();
      else flush_paragraph();
      break;
    case Role::Heading:
    case Role::Table:
    case Role::Block:
    case Role::Quote:
    case Role::Pre:
    case Role::Term:
    case Role::Notes:
      block_boundary();
      break;
    case Role::Row:
    case Role::ListItem:
    case Role::Cell:
      flush_paragraph();
      break;
    case Role::Space:
      add_text(" ");
      break;
    case Role::Break:
      add_inline_break();
      break;
    case Role::Image: {
      const std::string alt = composed_text(attribute(node, "alt"));
      if (!std::all_of(alt.begin(), alt.end(), is_markup_space) && spend(alt.size()))
        add_text("[image: " + alt + "]");
      break;
    }
    default:
      break;
  }
  std::string id = attribute(node, "id");
  if (id.empty() && name == "a") id = attribute(node, "name");
  if (!id.empty() && spend(id.size())) result_.anchors.emplace(std::move(id), out_.size());
  switch (role) {
    case Role::Heading:
    case Role::Cell:
      ++inline_only_depth_;
      break;
    case Role::Notes:
      ++notes_depth_;
      break;
    case Role::Table:
      ++table_depth_;
      break;
    case Role::Quote:
      push_indent(quote_indent);
      break;
    case Role::List:
      lists_.push_back({name == "ol", 1});
      if (name == "ol" && has_attribute(node, "start")) lists_.back().next = list_start(attribute(node, "start"));
      break;
    case Role::ListItem:
      enter_list_item();
      break;
    case Role::Pre:
      ++pre_depth_;
      break;
    default:
      break;
  }
  return role;
}

void DocumentLayout::leave(xmlNode* node, Role role) {
  switch (role) {
    case Role::Heading:
      --inline_only_depth_;
      finish_heading(node);
      break;
    case Role::Cell: {
      --inline_only_depth_;
      std::string_view cell = paragraph_;
      while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
      while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
      if (!cell.empty() && local_name(node) != "th") row_has_data_ = true;
      row_.cells.emplace_back(cell);
      paragraph_.clear();
      // A cell spanning columns keeps the cells after it under their own
      // headers: the columns it covers after the first stay empty.
      row_.cells.resize(row_.cells.size() + column_span(attribute(node, "colspan")) - 1);
      break;
    }
    case Role::Note:
      leave_note(local_name(node));
      break;
    case Role::Notes:
      --notes_depth_;
      block_boundary();
      break;
    case Role::Term:
      // The definition (or a further term) follows on the next line.
      flush_paragraph();
      keep_close_ = true;
      break;
    case Role::Definition:
      flush_paragraph();
      indents_.pop_back();
      keep_close_ = false;
      break;
    case Role::Row:
      finish_row();
      break;
    case Role::Quote:
      block_boundary();
      indents_.pop_back();
      break;
    case Role::ListItem:
      flush_paragraph();
      indents_.pop_back();
      item_prefix_.clear();
      break;
    case Role::List:
      lists_.pop_back();
      if (lists_.empty()) block_boundary();
      else flush_paragraph();
      break;
    case Role::Pre:
      if (--pre_depth_ == 0) finish_pre();
      break;
    case Role::Table:
      --table_depth_;
      flush_table();
      block_boundary();
      break;
    case Role::Block:
      block_boundary();
      keep_close_ = false;  // a term left without a definition: what follows stands apart
      break;
    case Role::Space:
      add_text(" ");
      break;
    default:
      break;
  }
}

void DocumentLayout::add_text(std::string_view raw) {
  // Most text (ASCII always) is composed already and holds no soft hyphen:
  // only other text is cleaned up, in a copy.
  const bool as_it_is = eight_bytes::all_ascii(raw) || !needs_composing(raw);
  const std::string cleaned = as_it_is ? std::string() : composed_text(raw);
  const std::string_view text = as_it_is ? raw : std::string_view(cleaned);
  if (pre_depth_ > 0) {
    pre_ += text;
    return;
  }
  // Text goes in by spans: a span ends only where a run of markup spaces
  // is not one plain blank between words, and such a run becomes one blank,
  // none at a paragraph's or a forced line's start.
  const std::size_t size = text.size();
  std::size_t span = 0;
  std::size_t at = 0;
  while (at < size) {
    if (!is_markup_space(text[at])) {
      at = words_end(text, at);
      continue;
    }
    std::size_t end = at + 1;
    while (end < size && is_markup_space(text[end])) ++end;
    paragraph_.append(text, span, at - span);
    if (!paragraph_.empty() && paragraph_.back() != ' ' && paragraph_.back() != '\n') paragraph_ += ' ';
    at = span = end;
  }
  paragraph_.append(text, span, size - span);
}

void DocumentLayout::add_inline_break() {
  if (pre_depth_ > 0) {
    pre_ += '\n';
    return;
  }
  if (inline_only_depth_ > 0) return add_text(" ");
  if (!paragraph_.empty() && paragraph_.back() == ' ') paragraph_.pop_back();
  // A break at the start of a paragraph still makes an empty line.
  paragraph_ += '\n';
}

void DocumentLayout::start_output() {
  if (want_blank_ && !out_.empty() && !keep_close_) out_ += '\n';
  want_blank_ = false;
  keep_close_ = false;
}

// True when the text has something to see: a paragraph of only blanks,
// no-break spaces and breaks (a spacer such as <p>&nbsp;</p>) has not.
bool has_visible_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == ' ' || text[at] == '\n') continue;
    if (text.substr(at, 2) == "\xC2\xA0") {
      ++at;
      continue;
    }
    return true;
  }
  return false;
}

void DocumentLayout::flush_paragraph() {
  while (!paragraph_.empty() && (paragraph_.back() == ' ' || paragraph_.back() == '\n'))
    paragraph_.pop_back();
  if (!has_visible_text(paragraph_)) {
    paragraph_.clear();
    return;
  }
  start_output();
  const std::string first = item_prefix_.empty() ? indent() : item_prefix_;
  item_prefix_.clear();
  fill_paragraph(paragraph_, first, indent(), out_);
  paragraph_.clear();
  if (out_.size() > max_text_) result_.too_long = true;
}

void DocumentLayout::block_boundary() {
  flush_paragraph();
  want_blank_ = true;
}

void DocumentLayout::push_indent(std::size_t columns) {
  const std::string& current = indent();
  indents_.push_back(current.size() + columns <= max_indent ? current + std::string(columns, ' ')
                                                            : current);
}

void DocumentLayout::enter_list_item() {
  std::string marker = "  * ";
  if (!lists_.empty() && lists_.back().ordered)
    marker = "  " + std::to_string(lists_.back().next++) + ". ";
  item_prefix_ = indent() + marker;
  push_indent(marker.size());
}

void DocumentLayout::finish_heading(xmlNode* node) {
  std::string heading = paragraph_;
  while (!heading.empty() && (heading.back() == ' ' || heading.back() == '\n')) heading.pop_back();
  paragraph_.clear();
  if (heading.empty()) return;
  if (result_.first_heading.empty()) result_.first_heading = heading;
  start_output();
  const std::size_t width = fill_paragraph(heading, indent(), indent(), out_);
  const char rule = heading_level(local_name(node)) <= top_level_ ? '=' : '-';
  out_ += indent() + std::string(width, rule) + '\n';
  if (out_.size() > max_text_) result_.too_long = true;
  want_blank_ = true;
}

void DocumentLayout::finish_pre() {
  std::string text;
  text.swap(pre_);
  // As in HTML, a newline right after <pre> and the last line's end do not count.
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) {
    start_output();
    const std::size_t start = out_.size();
    cut_preformatted(text, indent(), out_, max_line_columns, max_text_);
    mark_first_line(start);
    if (out_.size() > max_text_) result_.too_long = true;
  }
  want_blank_ = true;
}

void DocumentLayout::finish_row() {
  // Text in a row outside its cells goes before the table, as a browser puts it.
  flush_paragraph();
  row_.header = !row_has_data_ && std::any_of(row_.cells.begin(), row_.cells.end(),
                                              [](const std::string& cell) { return !cell.empty(); });
  table_rows_.push_back(std::move(row_));
  row_ = {};
  row_has_data_ = false;
  if (table_depth_ == 0) flush_table();
}

void DocumentLayout::flush_table() {
  if (table_rows_.empty()) return;
  start_output();
  const std::size_t start = out_.size();
  lay_out_table(table_rows_, indent(), out_, max_text_);
  mark_first_line(start);
  table_rows_.clear();
  if (out_.size() > max_text_) result_.too_long = true;
}

// A table or preformatted text that opens a list item or a note: its first
// line, written from `start` at the item's margin, gets the item's marker
// in place of the margin, which is as wide.
void DocumentLayout::mark_first_line(std::size_t start) {
  const std::string& margin = indent();
  if (item_prefix_.empty() || item_prefix_.size() != margin.size() ||
      out_.compare(start, margin.size(), margin) != 0)
    return;
  out_.replace(start, margin.size(), item_prefix_);
  item_prefix_.clear();
}

// A note starts with its label: the one its reference showed, else its
// number in a numbered list of notes; the rest of it hangs under the label.
void DocumentLayout::enter_note(xmlNode* node, const std::string& name) {
  if (name == "li") flush_paragraph();
  else block_boundary();
  std::string label;
  const auto shown = note_labels_.find(attribute(node, "id"));
  if (shown != note_labels_.end()) label = shown->second;
  if (name == "li" && !lists_.empty() && lists_.back().ordered) {
    const long number = lists_.back().next++;
    if (label.empty()) label = std::to_string(number);
  }
  const std::string marker = label.empty() ? "" : "[" + label + "] ";
  item_prefix_ = indent() + marker;
  push_indent(charset::pc_columns(marker));  // a label may hold letters above ASCII
}

void DocumentLayout::leave_note(const std::string& name) {
  flush_paragraph();
  indents_.pop_back();
  item_prefix_.clear();
  if (name != "li") want_blank_ = true;
}

}  // namespace

LaidOutDocument lay_out_document(xmlDoc* doc, std::size_t max_text) {
  ExpansionBudget budget(ExpansionBudget::kLeast);
  return lay_out_document(doc, max_text, budget);
}

LaidOutDocument lay_out_document(xmlDoc* doc, std::size_t max_text, ExpansionBudget& budget) {
  LaidOutDocument result;
  // The whole document, not only its first element: HTML recovered from
  // broken markup may hold text beside the root element.
  xmlNode* root = reinterpret_cast<xmlNode*>(doc);
  result.title = composed_text(head_title(root));
  DocumentLayout layout(result, top_heading_level(root), max_text, budget);
  layout.walk(root);
  // Whatever block the text ended with, a text past the limit is never
  // handed on as whole.
  if (result.text.size() > max_text) result.too_long = true;
  return result;
}

}  // namespace books::epub
