#include "epub/markup_depth.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "epub/markup_sections.h"

namespace books::epub {
namespace {

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_end(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// Past the '>' that ends a tag or a declaration from `at`, quoted values
// skipped. In a DOCTYPE (`subset`) a '>' inside its internal subset ends
// nothing; `subset_open` and `subset_close` get where the subset's '[' and
// ']' stand, when it has one.
std::size_t past_closing_angle(std::string_view markup, std::size_t at, bool subset = false,
                               std::size_t* subset_open = nullptr, std::size_t* subset_close = nullptr) {
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = at; i < markup.size(); ++i) {
    const char c = markup[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (subset && c == '[') {
      if (brackets++ == 0 && subset_open) *subset_open = i;
    } else if (subset && c == ']') {
      if (--brackets == 0 && subset_close) *subset_close = i;
    } else if (c == '>' && brackets <= 0) {
      return i + 1;
    }
  }
  return markup.size();
}

// HTML elements that never hold anything, closed or not.
bool is_void_element(std::string_view name) {
  static constexpr std::string_view kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                               "link", "meta", "param", "source", "track", "wbr"};
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::find(std::begin(kVoid), std::end(kVoid), lower) != std::end(kVoid);
}

// The elements open in the source, and which of them are open in the output.
class Nesting {
 public:
  Nesting(std::string& out, const DepthCaps& caps) : out_(out), caps_(caps) {}

  void open(std::string_view name, std::string_view tag) {
    if (in_output_.size() >= caps_.deepest) reroot();
    in_output_.push_back(open_.size());
    open_.push_back({std::string(name), std::string(tag), true});
    out_.append(tag);
  }
  // A source end tag: written when the element it closes is open in the
  // output, under the name it was opened by.
  void close(std::string_view tag) {
    if (open_.empty()) {
      out_.append(tag);
      return;
    }
    const Element element = std::move(open_.back());
    open_.pop_back();
    if (!element.in_output) return;
    in_output_.pop_back();  // it was the innermost open in the output
    out_ += "</" + element.name + ">";
  }
  bool capped() const { return capped_; }

 private:
  struct Element {
    std::string name;  // as written in its start tag
    std::string tag;   // the whole start tag, to open it again
    bool in_output;    // open in the output too
  };

  // Closes the output's elements past the kept ones and opens the innermost
  // few again.
  void reroot() {
    capped_ = true;
    const std::vector<std::size_t> closed(in_output_.begin() + static_cast<std::ptrdiff_t>(caps_.kept),
                                          in_output_.end());
    for (std::size_t i = closed.size(); i > 0; --i) {
      Element& element = open_[closed[i - 1]];
      out_ += "</" + element.name + ">";
      element.in_output = false;
    }
    in_output_.resize(caps_.kept);
    for (std::size_t i = closed.size() - std::min(closed.size(), caps_.reopened); i < closed.size(); ++i) {
      Element& element = open_[closed[i]];
      out_.append(element.tag);
      element.in_output = true;
      in_output_.push_back(closed[i]);
    }
  }

  std::string& out_;
  const DepthCaps& caps_;
  std::vector<Element> open_;  // the source's open elements, outermost first
  std::vector<std::size_t> in_output_;  // of them, where the ones open in the output stand, in order
  bool capped_ = false;        // the nesting was capped somewhere
};

}  // namespace

std::optional<std::string> capped_nesting(std::string_view markup, const DepthCaps& caps) {
  std::string out;
  out.reserve(markup.size());
  Nesting nesting(out, caps);
  std::size_t at = 0;
  while (at < markup.size()) {
    const std::size_t lt = markup.find('<', at);
    if (lt == std::string_view::npos) {
      out.append(markup.substr(at));
      break;
    }
    out.append(markup.substr(at, lt - at));
    const std::string_view rest = markup.substr(lt);
    std::size_t end;
    if (const std::optional<std::size_t> section_end = past_section(markup, lt)) {
      end = *section_end;
    } else if (rest.starts_with("<!")) {
      end = past_closing_angle(markup, lt + 2, true);
    } else if (rest.starts_with("</")) {
      end = past_closing_angle(markup, lt + 2);
      nesting.close(markup.substr(lt, end - lt));
      at = end;
      continue;
    } else if (rest.size() > 1 && is_name_start(rest[1])) {
      end = past_closing_angle(markup, lt + 1);
      const std::string_view tag = markup.substr(lt, end - lt);
      std::size_t name_end = 1;
      while (name_end < tag.size() && !is_name_end(tag[name_end])) ++name_end;
      const std::string_view name = tag.substr(1, name_end - 1);
      if (tag.ends_with("/>") || is_void_element(name)) {
        out.append(tag);
      } else {
        nesting.open(name, tag);
      }
      at = end;
      continue;
    } else {
      end = lt + 1;  // a '<' that opens nothing
    }
    out.append(markup.substr(lt, end - lt));
    at = end;
  }
  if (!nesting.capped()) return std::nullopt;
  return out;
}

std::optional<std::string> without_internal_subset(std::string_view markup) {
  std::size_t doctype = markup.find("<!DOCTYPE");
  if (doctype == std::string_view::npos) doctype = markup.find("<!doctype");
  if (doctype == std::string_view::npos) return std::nullopt;
  std::size_t open = std::string_view::npos;
  std::size_t close = std::string_view::npos;
  past_closing_angle(markup, doctype + 2, true, &open, &close);
  if (open == std::string_view::npos) return std::nullopt;
  if (close == std::string_view::npos) close = markup.size() - 1;
  std::string out(markup.substr(0, open));
  out.append(markup.substr(std::min(markup.size(), close + 1)));
  return out;
}

}  // namespace books::epub
