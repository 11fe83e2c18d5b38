#pragma once
// What the benchmarks share: a book with no files (the chapter is attached
// by hand), a headless reader with the sound off, and a yardstick command's
// best time of three with the number it printed.

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/headless_platform.h"
#include "printing/recording_printer.h"
#include "reader/reader.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class NoBook : public books::BookFiles {
 public:
  books::OpenedFile open(std::string_view) const override { return {-1, ENOENT}; }
};

// A reader over a headless console with the sound off and `chapter` open,
// as the viewer has it after its first page.
struct HeadlessReader {
  explicit HeadlessReader(const std::filesystem::path& chapter) : path(chapter) {
    r.sound().MUSICON = false;
    r.viewer.FIRSTTIME = false;
    reopen();
  }
  // Opens the chapter afresh: the file forgets the line starts it had seen.
  void reopen() {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    r.INFILE.attach(fd);
  }
  // The chapter line in the window's slot DC.
  std::int64_t line_at_dc() const { return r.window.FILECOUNT - reader::LineWindow::kSlots + r.window.DC; }

  std::filesystem::path path;
  console::HeadlessPlatform platform;
  NoBook book;
  printing::RecordingPrinter printer;
  reader::Reader r{platform, book, printer};
};

// The best of three runs of a shell command that prints a count, in
// seconds, with the count it printed (or -1).
inline std::pair<double, long long> best_time_of(const std::string& command) {
  double best = 1e30;
  long long counted = -1;
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    if (std::fscanf(pipe, "%lld", &counted) != 1) counted = -1;
    ::pclose(pipe);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return {best, counted};
}

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace bench
