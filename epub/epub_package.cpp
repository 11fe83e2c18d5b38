#include "epub/epub_package.h"

#include <unordered_map>
#include <unordered_set>

#include "epub/epub_xml.h"

namespace books::epub {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// What a spine entry says, kept until the whole manifest is read.
struct SpineReference {
  std::string idref;
  bool linear = true;
};

// The package document read in one streamed walk: the metadata's titles
// and creators, every manifest item, and the spine's toc attribute and
// item references (resolved against the manifest once it is all read).
class PackageWalker : public XmlStreamWalker {
 public:
  explicit PackageWalker(const std::string& path) { package_.path = path; }

  void start(const xmlNode* element) override {
    ++depth_;
    if (!metadata_depth_ && local_name_is(element, "metadata")) {
      metadata_depth_ = depth_;
      title_.reset();
      creators_.clear();
    } else if (metadata_depth_ && !text_depth_) {
      in_title_ = local_name_is(element, "title");
      if (in_title_ || local_name_is(element, "creator")) {
        text_depth_ = depth_;
        gathered_ = GatheredText();
      }
    }
    if (local_name_is(element, "item")) {
      ManifestItem entry{attribute(element, "id"), resolve_href(package_.path, attribute(element, "href")),
                         attribute(element, "media-type"), attribute(element, "properties")};
      if (contains_word(entry.properties, "nav")) package_.nav_path = entry.path;
      package_.manifest.push_back(std::move(entry));
    } else if (local_name_is(element, "spine")) {
      // A spine inside a spine: its item references are the outer one's.
      if (!spine_depth_) spine_depth_ = depth_;
      spine_tocs_.push_back(attribute(element, "toc"));
    } else if (spine_depth_ && local_name_is(element, "itemref")) {
      references_.push_back({attribute(element, "idref"), attribute(element, "linear") != "no"});
    }
  }

  void end() override {
    if (depth_ == spine_depth_) spine_depth_ = 0;
    if (depth_ == text_depth_) {
      if (!in_title_) {
        if (!gathered_.text().empty()) creators_.push_back(gathered_.text());
      } else if (!title_ || title_->empty()) {
        title_ = gathered_.text();
      }
      text_depth_ = 0;
    }
    if (depth_ == metadata_depth_) {
      take_metadata();
      metadata_depth_ = 0;
    }
    --depth_;
  }

  void text(std::string_view text) override {
    if (text_depth_) gathered_.append(text);
  }

  // The package, the spine resolved against the manifest; an error when
  // the spine names no document to read.
  PackageResult finish() {
    // Each id looked up once in a table: the first item of an id wins.
    std::unordered_map<std::string_view, std::size_t> by_id;
    for (std::size_t i = 0; i < package_.manifest.size(); ++i) by_id.emplace(package_.manifest[i].id, i);
    auto find_item = [&](const std::string& id) -> const ManifestItem* {
      const auto found = by_id.find(id);
      return found == by_id.end() ? nullptr : &package_.manifest[found->second];
    };
    for (const std::string& toc : spine_tocs_)
      if (const ManifestItem* ncx = find_item(toc)) package_.ncx_path = ncx->path;
    std::unordered_set<std::string_view> in_spine;
    for (const SpineReference& reference : references_) {
      const ManifestItem* item = find_item(reference.idref);
      // An image in the spine (a cover) has no text to lay out.
      const bool image = item && item->media_type.starts_with("image/") && item->media_type != "image/svg+xml";
      if (!item || image || item->path == package_.nav_path) continue;
      if (in_spine.insert(item->path).second) {
        package_.spine.push_back(item->path);
        if (!reference.linear) package_.non_linear.insert(item->path);
      } else if (reference.linear) {
        package_.non_linear.erase(item->path);
      }
    }
    if (package_.ncx_path.empty())
      for (const ManifestItem& item : package_.manifest)
        if (item.media_type == "application/x-dtbncx+xml") package_.ncx_path = item.path;
    if (package_.spine.empty())
      return {std::nullopt, "the package document " + package_.path + " has an empty spine"};
    return {std::move(package_), ""};
  }

 private:
  // A metadata element ended: its first non-empty title is the book's, and
  // its creators, "A", "A and B", "A, B and C", are added to the author.
  void take_metadata() {
    if (title_) package_.title = *title_;
    for (std::size_t i = 0; i < creators_.size(); ++i) {
      if (i > 0) package_.author += i + 1 == creators_.size() ? " and " : ", ";
      package_.author += creators_[i];
    }
  }

  Package package_;
  std::size_t depth_ = 0;           // elements open
  std::size_t metadata_depth_ = 0;  // depth of the metadata element open, 0 outside one
  std::size_t text_depth_ = 0;      // depth of the title or creator whose text is gathered, 0 outside one
  bool in_title_ = false;           // that element is a title, not a creator
  GatheredText gathered_;           // its text so far
  std::optional<std::string> title_;   // the open metadata's first non-empty title, "" while its titles are empty
  std::vector<std::string> creators_;  // its creators that are not empty
  std::size_t spine_depth_ = 0;        // depth of the outermost spine open, 0 outside one
  std::vector<std::string> spine_tocs_;      // each spine's toc attribute, in document order
  std::vector<SpineReference> references_;  // the item references inside spines
};

}  // namespace

std::string resolve_href(const std::string& base, std::string_view href) {
  const std::size_t hash = href.find('#');
  const std::string relative = percent_decoded(href.substr(0, hash));
  const std::size_t slash = base.rfind('/');
  std::string joined = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  if (!relative.empty() && relative[0] == '/') joined.clear();
  joined += relative;
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty() && segments.back() != "..") segments.pop_back();
      else segments.push_back(segment);
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& segment : segments) path += (path.empty() ? "" : "/") + segment;
  return path;
}

std::string fragment_of(std::string_view href) {
  const std::size_t hash = href.find('#');
  return hash == std::string_view::npos ? "" : percent_decoded(href.substr(hash + 1));
}

std::string package_path_from_container(std::string_view container_xml) {
  std::string first, package;
  const bool well_formed = stream_elements(container_xml, "rootfile", [&](const xmlNode* rootfile) {
    const std::string path = attribute(rootfile, "full-path");
    if (path.empty() || !package.empty()) return;
    if (attribute(rootfile, "media-type") == "application/oebps-package+xml") package = resolve_href("", path);
    else if (first.empty()) first = resolve_href("", path);
  });
  if (!well_formed) return {};
  return package.empty() ? first : package;
}

PackageResult parse_package(std::string_view opf_bytes, const std::string& path) {
  PackageWalker walker(path);
  std::string refusal;
  if (!stream_xml(opf_bytes, walker, &refusal)) {
    if (!refusal.empty()) return {std::nullopt, "the package document " + path + " is not read: " + refusal};
    return {std::nullopt, "the package document " + path + " is not well-formed XML"};
  }
  return walker.finish();
}

}  // namespace books::epub
