#include "epub/epub_toc.h"

#include "epub/epub_package.h"
#include "epub/epub_unicode.h"
#include "epub/epub_xml.h"

namespace books::epub {
namespace {

// A label being gathered: the entry it names, the depth of the element
// whose text it is, and the text so far.
struct OpenLabel {
  std::size_t entry;
  std::size_t depth;
  GatheredText text;
};

// What both tables of contents share as they are walked: the entries in
// document order of their elements, the depth of the element open, and
// the labels whose text is still being gathered (every text goes to all of
// them, as an element's text holds its children's).
class TocWalker : public XmlStreamWalker {
 public:
  explicit TocWalker(std::string path) : path_(std::move(path)) {}

  void text(std::string_view text) override {
    for (OpenLabel& label : labels_) label.text.append(text);
  }

  // The entries that were given a link, in document order.
  std::vector<TocEntry> entries() {
    std::vector<TocEntry> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (linked_[i]) kept.push_back(std::move(entries_[i]));
    return kept;
  }

 protected:
  // A new entry `level` levels deep, without link or label yet; its index.
  std::size_t add_entry(std::size_t level) {
    entries_.push_back({"", "", "", level});
    linked_.push_back(false);
    return entries_.size() - 1;
  }
  // Links the entry to `href`, resolved against the document's own name.
  void link_entry(std::size_t entry, std::string_view href) {
    entries_[entry].path = resolve_href(path_, href);
    entries_[entry].fragment = fragment_of(href);
    linked_[entry] = true;
  }
  // Gathers the text of the element open at depth_ as the entry's label.
  void gather_label(std::size_t entry) { labels_.push_back({entry, depth_, {}}); }
  // The element open at depth_ ends: the labels it gathered are set.
  void end_labels() {
    while (!labels_.empty() && labels_.back().depth == depth_) {
      entries_[labels_.back().entry].title = composed_text(labels_.back().text.text());
      labels_.pop_back();
    }
  }

  std::size_t depth_ = 0;  // elements open

 private:
  std::string path_;               // the document's ZIP name, which links resolve against
  std::vector<TocEntry> entries_;  // in document order of their elements' starts
  std::vector<bool> linked_;       // for each entry: whether it was given a link
  std::vector<OpenLabel> labels_;  // innermost last
};

// The EPUB 3 navigation document: the first <nav> whose type is "toc" (or
// role "doc-toc"); each <a href> in it is an entry, one level deeper for
// each <li> it stands in past the first.
class NavWalker : public TocWalker {
 public:
  using TocWalker::TocWalker;

  void start(const xmlNode* element) override {
    ++depth_;
    if (!nav_depth_ && !nav_done_ && local_name_is(element, "nav") &&
        (contains_word(attribute(element, "type"), "toc") || contains_word(attribute(element, "role"), "doc-toc"))) {
      nav_depth_ = depth_;
      return;
    }
    if (!nav_depth_) return;
    const bool item = local_name_is(element, "li");
    items_.push_back(item);
    if (item) ++items_open_;
    if (local_name_is(element, "a")) {
      const std::string href = attribute(element, "href");
      if (href.empty()) return;
      const std::size_t entry = add_entry(items_open_ ? items_open_ - 1 : 0);
      link_entry(entry, href);
      gather_label(entry);
    }
  }

  void end() override {
    end_labels();
    if (nav_depth_ == depth_) {
      nav_depth_ = 0;
      nav_done_ = true;
    } else if (nav_depth_) {
      if (items_.back()) --items_open_;
      items_.pop_back();
    }
    --depth_;
  }

 private:
  std::size_t nav_depth_ = 0;  // depth of the toc nav while it is open
  bool nav_done_ = false;      // the toc nav has ended: nothing after it counts
  std::vector<bool> items_;    // for each element open inside it: whether it is an <li>
  std::size_t items_open_ = 0; // <li> elements open inside it
};

// The EPUB 2 NCX: in its first <navMap>, each <navPoint> whose first
// <content> child has a src is an entry, labelled by its first <navLabel>
// child's text, one level deeper for each <navPoint> it stands in.
class NcxWalker : public TocWalker {
 public:
  using TocWalker::TocWalker;

  void start(const xmlNode* element) override {
    ++depth_;
    if (!map_depth_ && !map_done_ && local_name_is(element, "navmap")) {
      map_depth_ = depth_;
      return;
    }
    if (!map_depth_) return;
    if (local_name_is(element, "navpoint")) {
      points_.push_back({add_entry(points_.size()), depth_, false, false, {}});
      return;
    }
    if (points_.empty() || points_.back().depth + 1 != depth_) return;
    Point& point = points_.back();
    if (!point.labelled && local_name_is(element, "navlabel")) {
      point.labelled = true;
      gather_label(point.entry);
    } else if (!point.linked && local_name_is(element, "content")) {
      point.linked = true;
      point.src = attribute(element, "src");
    }
  }

  void end() override {
    end_labels();
    if (!points_.empty() && points_.back().depth == depth_) {
      if (!points_.back().src.empty()) link_entry(points_.back().entry, points_.back().src);
      points_.pop_back();
    } else if (map_depth_ == depth_) {
      map_depth_ = 0;
      map_done_ = true;
    }
    --depth_;
  }

 private:
  // A <navPoint> open: its entry, its depth, and what its children gave.
  struct Point {
    std::size_t entry;
    std::size_t depth;
    bool labelled = false;  // its first <navLabel> child was met
    bool linked = false;    // its first <content> child was met
    std::string src;        // that child's src
  };
  std::size_t map_depth_ = 0;  // depth of the first navMap while it is open
  bool map_done_ = false;      // it has ended: nothing after it counts
  std::vector<Point> points_;  // innermost last
};

// Reads a table of contents with `Walker`: streamed where it is well-formed
// XML, else walked on the tree the HTML parser recovers.
template <typename Walker>
std::vector<TocEntry> toc_of(std::string_view bytes, const std::string& path) {
  Walker streamed(path);
  if (stream_markup(bytes, streamed)) return streamed.entries();
  Walker recovered(path);
  XmlDoc doc = recover_markup(bytes);
  if (!doc) return {};
  walk_tree(reinterpret_cast<xmlNode*>(doc.get()), recovered);
  return recovered.entries();
}

}  // namespace

std::vector<TocEntry> nav_toc(std::string_view nav_bytes, const std::string& nav_path) {
  return toc_of<NavWalker>(nav_bytes, nav_path);
}

std::vector<TocEntry> ncx_toc(std::string_view ncx_bytes, const std::string& ncx_path) {
  return toc_of<NcxWalker>(ncx_bytes, ncx_path);
}

}  // namespace books::epub
