#pragma once
// A string of 0 to N characters of the PC character set (one byte each).
// Storing a longer value keeps its first N characters, the way the reader's
// fixed-size strings behave everywhere: a title, a slot, a file name.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace console {

template <std::size_t N>
class BoundedString {
 public:
  static constexpr std::size_t capacity = N;

  BoundedString() = default;
  BoundedString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  BoundedString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), N))); }
  void clear() { text_.clear(); }
  // Appends one character when there is room for it.
  void append(char c) {
    if (text_.size() < N) text_.push_back(c);
  }
  // Puts one character in front; a full string loses its last character.
  void prepend(char c) {
    text_.insert(text_.begin(), c);
    if (text_.size() > N) text_.pop_back();
  }
  void pop_back() {
    if (!text_.empty()) text_.pop_back();
  }

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  // Character at 0-based index i.
  char operator[](std::size_t i) const { return text_[i]; }
  char& operator[](std::size_t i) { return text_[i]; }
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT: implicit on purpose

  // The backing string for readers that fill the value in place; they must
  // keep it within N characters.
  std::string& storage() { return text_; }

  friend bool operator==(const BoundedString& a, std::string_view b) { return a.view() == b; }

 private:
  std::string text_;
};

}  // namespace console
