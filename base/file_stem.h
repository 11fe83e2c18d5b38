#pragma once
// The name a file is known by when nothing better names it: the last part
// of its path without its extension ("books/Moby Dick.txt" is "Moby Dick").
// A name that is all extension (".profile") keeps it.

#include <string>
#include <string_view>

namespace base {

inline std::string file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace base
