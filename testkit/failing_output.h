#pragma once
// A stream buffer for tests of code that writes to a std::ostream: it keeps
// the first `room` bytes written and refuses everything after them, as a
// full disk or a closed pipe would, and counts the writes it refused.
// Nothing is buffered: every byte put reaches it at once.

#include <cstddef>
#include <streambuf>
#include <string>

namespace testkit {

class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}

  // The bytes taken before the refusals.
  const std::string& taken() const { return taken_; }
  // How many writes were refused, in whole or in part.
  int refusals() const { return refusals_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const std::size_t wanted = count < 0 ? 0 : static_cast<std::size_t>(count);
    const std::size_t left = room_ - taken_.size();
    const std::size_t took = wanted < left ? wanted : left;
    taken_.append(bytes, took);
    if (took < wanted) ++refusals_;
    return static_cast<std::streamsize>(took);
  }

 private:
  std::size_t room_;    // bytes taken before the first refusal
  std::string taken_;   // what was taken
  int refusals_ = 0;    // writes refused, whole or in part
};

}  // namespace testkit
