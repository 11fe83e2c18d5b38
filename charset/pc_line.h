#pragma once
// A line of PC text built from decoded characters. A combining mark joins
// the character before it where the two make one composed character (so an
// "e" followed by a combining acute reads as the PC's "é"); a mark that does
// not compose shows nothing.

#include <cstddef>
#include <string>

namespace charset {

class PcLineBuilder {
 public:
  // Appends to `out`, which must outlive the builder.
  explicit PcLineBuilder(std::string& out) : out_(out) {}

  // Forgets the character before: the next mark has nothing to join.
  void restart() { last_ = 0; }
  // Adds one character, keeping at most `capacity` bytes in the line.
  void add(char32_t code_point, std::size_t capacity);

 private:
  std::string& out_;
  char32_t last_ = 0;         // the character last added (0: none a mark could join)
  std::size_t last_at_ = 0;   // where its PC text begins in out_
};

}  // namespace charset
