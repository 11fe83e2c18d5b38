/*
 * Reads the two XML documents that describe an EPUB and turns them into a Package. The path found
 * by package_path_from_container is what parse_package needs next, since it resolves the
 * manifest's hrefs against that path. The manifest is read in full before the spine, which refers
 * to it by id. Failures come back as an empty string or a one-line error.
 */
#include "books/epub_package.h"

#include <unordered_map>
#include <unordered_set>

#include "books/epub_xml.h"

namespace books {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so "%2541" gives "%41" and not "A". A '%' without two hex digits after
// it is copied as it stands.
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

void read_metadata(xmlNode* root, Package& package) {
  const std::vector<xmlNode*> titles = find_elements(root, "title");
  for (xmlNode* title : titles) {
    package.title = collapsed_text(title);
    if (!package.title.empty()) break;
  }
  // Names are collected before they are joined, because the separator depends on which one is last
  // and an empty creator must not leave a stray comma.
  std::vector<std::string> names;
  for (xmlNode* creator : find_elements(root, "creator")) {
    std::string name = collapsed_text(creator);
    if (!name.empty()) names.push_back(std::move(name));
  }
  // "A", "A and B", "A, B and C".
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) package.author += i + 1 == names.size() ? " and " : ", ";
    package.author += names[i];
  }
}

}  // namespace

// For base "OEBPS/text/nav.xhtml" and href "../ch%201.xhtml" the joined name is "OEBPS/text/../ch
// 1.xhtml", which folds to "OEBPS/ch 1.xhtml". The fragment is cut off before decoding, so an
// encoded "%23" stays part of the name.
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
      // A ".." already kept is not popped by the next one; otherwise "../../x" with an empty base
      // would fold to "x".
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

// An entry with the package media type wins at once; failing that, the first entry with a path is
// used. Resolving against "" only decodes and folds the path.
std::string package_path_from_container(std::string_view container_xml) {
  XmlDoc doc = parse_xml(container_xml);
  if (!doc) return {};
  std::string first;
  for (xmlNode* rootfile : find_elements(xmlDocGetRootElement(doc.get()), "rootfile")) {
    const std::string path = attribute(rootfile, "full-path");
    if (path.empty()) continue;
    if (attribute(rootfile, "media-type") == "application/oebps-package+xml")
      return resolve_href("", path);
    if (first.empty()) first = resolve_href("", path);
  }
  return first;
}

PackageResult parse_package(std::string_view opf_bytes, const std::string& path) {
  XmlDoc doc = parse_xml(opf_bytes);
  if (!doc) return {std::nullopt, "the package document " + path + " is not well-formed XML"};
  xmlNode* root = xmlDocGetRootElement(doc.get());
  Package package;
  package.path = path;
  for (xmlNode* metadata : find_elements(root, "metadata")) read_metadata(metadata, package);
  for (xmlNode* item : find_elements(root, "item")) {
    ManifestItem entry{attribute(item, "id"), resolve_href(path, attribute(item, "href")),
                       attribute(item, "media-type"), attribute(item, "properties")};
    // The path is read here because the next line moves the entry away.
    if (contains_word(entry.properties, "nav")) package.nav_path = entry.path;
    package.manifest.push_back(std::move(entry));
  }
  // Each id looked up once in a table: the first item of an id wins.
  std::unordered_map<std::string_view, std::size_t> by_id;
  // The keys are views into the ids held by the manifest, so it must not grow or change once this
  // table is built.
  for (std::size_t i = 0; i < package.manifest.size(); ++i) by_id.emplace(package.manifest[i].id, i);
  auto find_item = [&](const std::string& id) -> const ManifestItem* {
    const auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : &package.manifest[found->second];
  };
  // Holds views of the manifest's paths, not of package.spine, whose strings move when that vector
  // grows.
  std::unordered_set<std::string_view> in_spine;
  for (xmlNode* spine : find_elements(root, "spine")) {
    if (const ManifestItem* ncx = find_item(attribute(spine, "toc"))) package.ncx_path = ncx->path;
    for (xmlNode* itemref : find_elements(spine, "itemref")) {
      const ManifestItem* item = find_item(attribute(itemref, "idref"));
      // An image in the spine (a cover) has no text to lay out.
      const bool image = item && item->media_type.starts_with("image/") &&
                         item->media_type != "image/svg+xml";
      if (!item || image || item->path == package.nav_path) continue;
      const bool linear = attribute(itemref, "linear") != "no";
      // Only a document whose entries all say "no" stays non-linear: a later linear entry erases
      // it, and a later "no" after a linear entry changes nothing.
      if (in_spine.insert(item->path).second) {
        package.spine.push_back(item->path);
        if (!linear) package.non_linear.insert(item->path);
      } else if (linear) {
        package.non_linear.erase(item->path);
      }
    }
  }
  if (package.ncx_path.empty())
    for (const ManifestItem& item : package.manifest)
      if (item.media_type == "application/x-dtbncx+xml") package.ncx_path = item.path;
  // Tested after the filtering, so a spine of nothing but images, unknown ids or the navigation
  // document counts as empty too.
  if (package.spine.empty())
    return {std::nullopt, "the package document " + path + " has an empty spine"};
  return {std::move(package), ""};
}

}  // namespace books
