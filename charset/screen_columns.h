#pragma once
// How wide the PC text screen is, the one measure every line of a book is
// laid out and cut to: 80 columns, and a line that fills all 80 pushes the
// next row down (the cursor wraps), so the widest line a page shows whole
// is one column shorter.

#include <cstddef>

namespace charset {

inline constexpr int kScreenColumns = 80;
inline constexpr std::size_t kLongestLine = kScreenColumns - 1;

}  // namespace charset
