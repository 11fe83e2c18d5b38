// The reader program: reads the command line, picks the real platform (the
// terminal, the speaker, the print spooler), runs the reader on the book, and
// gives the terminal back on every way out before it reports anything.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal/sdl_speaker.h"
#include "console/terminal/terminal_platform.h"
#include "console/terminal/terminal_type.h"
#include "books/book_files.h"
#include "books/book_text.h"
#include "books/open_book.h"
#include "reader/book_check.h"
#include "reader/book_path.h"
#include "reader/command_line.h"
#include "printing/lp_printer.h"
#include "printing/running_lp.h"
#include "reader/reader.h"

#ifndef READER_VERSION
#define READER_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  using reader::CommandLine;
  const CommandLine line = reader::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(reader::usage_text().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("reader %s\n", READER_VERSION);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "reader: %s (try 'reader --help')\n", line.error.c_str());
      return 2;
    case CommandLine::Action::Read:
    case CommandLine::Action::Check:
    case CommandLine::Action::Text:
      break;
  }
  const reader::BookPath path = reader::classify_book_path(line.book_path);
  if (path.kind == reader::BookPath::Kind::Error) {
    std::fprintf(stderr, "reader: %s\n", path.error.c_str());
    return 2;
  }
  std::unique_ptr<books::BookFiles> book;
  if (path.kind == reader::BookPath::Kind::File) {
    if (line.action == CommandLine::Action::Check) {
      std::fprintf(stderr, "reader: --check looks over a book directory, not a file\n");
      return 2;
    }
    books::FileBook opened = books::open_file_book(line.book_path);
    if (!opened.files) {
      std::fprintf(stderr, "reader: %s\n", opened.error.c_str());
      return opened.exit_code;
    }
    book = std::move(opened.files);
  } else {
    auto directory = std::make_unique<books::BookDirectory>(line.book_path, line.wrap);
    if (!directory->ok()) {
      std::fprintf(stderr, "reader: cannot open '%s': %s\n", line.book_path.c_str(),
                   std::strerror(directory->error()));
      return 1;
    }
    // The check needs no terminal: it reports on stdout and ends.
    if (line.action == CommandLine::Action::Check) return reader::check_book(*directory, std::cout) == 0 ? 0 : 1;
    book = std::move(directory);
  }
  // Neither does the text: it goes to stdout, for a pipe.
  if (line.action == CommandLine::Action::Text) {
    std::string error;
    if (books::write_book_text(*book, std::cout, error)) return 0;
    std::fprintf(stderr, "reader: %s\n", error.c_str());
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "reader: standard input and output must be a terminal\n");
    return 2;
  }

  printing::LpPrinter printer;
  console::install_terminal_signal_handlers();
  console::set_fatal_signal_cleanup(printing::end_running_lp);
  console::SdlSpeaker speaker;
  // Refused before anything is drawn: on a terminal that cannot address the
  // cursor the menu would run unseen.
  if (const std::string unusable = console::terminal_type_problem(std::getenv("TERM")); !unusable.empty()) {
    std::fprintf(stderr, "reader: %s\n", unusable.c_str());
    return 2;
  }
  reader::ProgramEnd end;
  int stop_signal = 0;
  try {
    console::TerminalPlatform platform(speaker);
    reader::Reader program(platform, *book, printer);
    end = program.run();
    platform.restore();
  } catch (const console::PlatformStop& stop) {
    stop_signal = stop.signal;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "reader: %s\n", failure.what());
    return 1;
  }
  console::reraise(stop_signal);
  if (!end.message.empty()) std::fprintf(stderr, "reader: %s\n", end.message.c_str());
  return end.code;
}
