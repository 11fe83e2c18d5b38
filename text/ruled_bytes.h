#pragma once
// The bytes a file's reading rules make of it (text/line_rules.h): its range
// [begin, end), then each joined span after a line end of its own, read as
// one run of bytes from offset 0. Every reader of a chapter's bytes (the
// text line file, --text, the book's sizes) reads them through here, so a
// chapter in parts reads alike everywhere.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "text/line_rules.h"

namespace text {

// Reads up to `size` of the ruled bytes of the file open on `fd` from
// `offset` on into `into`: how many were read (0 at their end, fewer than
// asked only there), or -1 with errno set when a read fails before any.
// A file shorter than a span ends the bytes there.
ssize_t read_ruled(int fd, const LineRules& rules, char* into, std::size_t size, std::uint64_t offset);

// How many ruled bytes a file of `file_size` bytes holds.
std::uint64_t ruled_size(const LineRules& rules, std::uint64_t file_size);

}  // namespace text
