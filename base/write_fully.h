#pragma once
// Writing bytes whole to a descriptor: write again after an interrupted or
// a short write, so that only a failure leaves bytes unwritten.

#include <cstddef>
#include <string_view>

namespace base {

// Writes all of `bytes` to `fd`; 0, or the errno of the write that failed
// (EIO for a write that took nothing and gave no reason, which would
// otherwise be tried for ever). `*written` (when given) gets the bytes
// written before the failure.
int write_fully(int fd, std::string_view bytes, std::size_t* written = nullptr);

}  // namespace base
