#pragma once
// A reader over one chapter on a headless platform that keeps every screen it
// was shown, for tests of what appears between two waits for a key: a notice
// shown during a slow step, a first page drawn while the rest still loads.

#include <fcntl.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_platform.h"
#include "book/book_files.h"
#include "reader/reader.h"
#include "printing/recording_printer.h"
#include "reader/testing/reader_fixture.h"

namespace reader::testing {

class ShowHistoryPlatform : public console::HeadlessPlatform {
 public:
  void show(const console::ScreenModel& screen) override {
    history.push_back(screen);
    HeadlessPlatform::show(screen);
  }
  std::vector<console::ScreenModel> history;
};

class ShownChapter {
 public:
  explicit ShownChapter(std::string_view text) {
    const std::filesystem::path file = dir_.path() / "chapter.txt";
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the chapter");
    reader.INFILE.attach(fd);
  }
  // Runs one step, stopping quietly when the key script runs out.
  template <typename Step>
  void run_step(Step step) {
    try {
      step(reader);
    } catch (const console::PlatformStop&) {
    }
  }

 private:
  // Declared before the reader, which uses them to its end.
  TempDir dir_;
  books::BookDirectory book_{dir_.path().string()};
  printing::RecordingPrinter printer_;

 public:
  ShowHistoryPlatform platform;
  Reader reader{platform, book_, printer_};
};

}  // namespace reader::testing
