#pragma once
// Names for the cases of a parameterised test, made from the words that
// describe them, so a case can be run alone by filter:
// "Ctrl-K X leaves" becomes "Ctrl_K_X_leaves".

#include <cctype>
#include <string>
#include <string_view>

namespace testkit {

inline std::string case_name(std::string_view words) {
  std::string name;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "unnamed" : name;
}

}  // namespace testkit
