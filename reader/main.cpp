// The reader program: reads the command line, picks the real platform (the
// terminal, the speaker, the print spooler), runs the reader on the book, and
// gives the terminal back on every way out before it reports anything.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal/sdl_speaker.h"
#include "console/terminal/terminal_platform.h"
#include "console/terminal/terminal_type.h"
#include "base/fd_output.h"
#include "book/book_check.h"
#include "book/book_files.h"
#include "book/text_export.h"
#include "places/state_folder.h"
#include "reader/book_path.h"
#include "reader/book_places.h"
#include "reader/command_line.h"
#include "printing/lp_printer.h"
#include "printing/running_lp.h"
#include "reader/reader.h"
#include "text/safe_text.h"

#ifndef READER_VERSION
#define READER_VERSION "unknown"
#endif

namespace {

using reader::CommandLine;

// Ends the program here: one line on stderr, and the exit status. Paths,
// names and reasons from outside are in messages: the line is made safe to
// print on the terminal first. When the line itself cannot be written there
// is nowhere left to tell it, but the program still fails: never status 0.
int fail(int exit_code, const std::string& message) {
  const int wrote = std::fprintf(stderr, "reader: %s\n", text::safe_to_print(message).c_str());
  const bool told = wrote >= 0 && std::fflush(stderr) == 0;
  return told || exit_code != 0 ? exit_code : 1;
}

// Tells one line on stderr that leaves the exit status as it is, made safe
// to print like fail's.
void tell(const std::string& note) {
  if (note.empty()) return;
  std::fprintf(stderr, "reader: %s\n", text::safe_to_print(note).c_str());
  std::fflush(stderr);
}

// A standard descriptor the program was started without (`reader >&-`) is
// held open on /dev/null for reading, before anything else is opened: no
// book file can take its number and be written to in its place, and every
// write to it fails as a write to a closed descriptor does (EBADF).
void hold_closed_standard_descriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY);
    // The lowest free number is `fd` itself; any other is of no use.
    if (held >= 0 && held != fd) close(held);
  }
}

// Standard output for what the program prints when it needs no terminal:
// every write is checked, and the first that fails says why.
class Output {
 public:
  Output() : stream_(&buffer_) {}
  std::ostream& stream() { return stream_; }
  // True while everything written so far has reached standard output (it
  // is flushed first).
  bool written() {
    stream_.flush();
    return stream_.good() && buffer_.error() == 0;
  }
  // Ends the program with status 1 and the reason the output failed.
  int fail_to_write() const {
    const int reason = buffer_.error() != 0 ? buffer_.error() : EIO;
    return fail(1, std::string("cannot write the output: ") + std::strerror(reason));
  }
  // Ends the program: `exit_code` when all was written, else as fail_to_write.
  int end(int exit_code) { return written() ? exit_code : fail_to_write(); }

 private:
  base::FdOutputBuffer buffer_{STDOUT_FILENO};
  std::ostream stream_;
};

// Reads `book` on the terminal until the reader ends; the terminal is given
// back before anything is reported. `sound_on` starts the cues on or off;
// `classic` keeps the 80 x 25 screen whatever the terminal's size; `places`,
// when given, keeps the book's place between runs.
int run_on_terminal(const reader::ChosenBook& book, bool sound_on, bool classic,
                    std::optional<reader::BookPlaceStore> places) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return fail(2, "standard input and output must be a terminal");
  // Refused before anything is drawn: on a terminal that cannot address the
  // cursor the menu would run unseen.
  if (const std::string unusable = console::terminal_type_problem(std::getenv("TERM")); !unusable.empty())
    return fail(2, unusable);

  printing::LpPrinter printer;
  console::install_terminal_signal_handlers();
  console::set_fatal_signal_cleanup(printing::end_running_lp);
  // Opens the audio device only when a cue first asks for it.
  console::SdlSpeaker speaker;
  reader::ProgramEnd end;
  int stop_signal = 0;
  std::string stop_note;  // why the place was not kept when a signal ended the run
  try {
    console::TerminalPlatform platform(speaker, classic ? console::ScreenFit::kClassic : console::ScreenFit::kFitTerminal);
    const reader::ScreenSize size = classic ? reader::ScreenSize::kClassic : reader::ScreenSize::kFitTerminal;
    std::optional<reader::Reader> program;
    if (book.file) {
      program.emplace(platform, *book.file, printer, size);
    } else {
      program.emplace(platform, *book.directory, printer, size);
    }
    program->sound().on_at_start = sound_on;
    if (places) program->remember_places_in(std::move(*places));
    try {
      end = program->run();
    } catch (const console::PlatformStop&) {
      stop_note = program->end_note();
      throw;
    }
    platform.restore();
  } catch (const console::PlatformStop& stop) {
    stop_signal = stop.signal;
  } catch (const std::bad_alloc&) {
    // The platform is gone by now: the terminal is back.
    return fail(1, "out of memory");
  } catch (const std::exception& failure) {
    return fail(1, failure.what());
  }
  // The terminal is back (the platform is gone): the note is left on the
  // shell's screen, not drawn over by the reader's.
  tell(stop_note);
  tell(end.note);
  console::reraise(stop_signal);
  if (!end.message.empty()) return fail(end.code, end.message);
  return end.code;
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_descriptors();
  const CommandLine line = reader::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::Help: {
      Output output;
      std::ostream& out = output.stream();
      out << reader::usage_text();
      return output.end(0);
    }
    case CommandLine::Action::Version: {
      Output output;
      std::ostream& out = output.stream();
      out << "reader " << READER_VERSION << '\n';
      return output.end(0);
    }
    case CommandLine::Action::Error:
      return fail(2, line.error + " (try 'reader --help')");
    case CommandLine::Action::Read:
    case CommandLine::Action::Check:
    case CommandLine::Action::Text:
      break;
  }
  reader::ChosenBook book = reader::open_book(line);
  if (!book.found()) return fail(book.exit_code, book.error);
  // The check needs no terminal: it reports on stdout and ends, at the
  // first line that cannot be written.
  if (line.action == CommandLine::Action::Check) {
    Output out;
    try {
      const int problems = books::check_book(*book.directory, out.stream());
      return out.end(problems == 0 ? 0 : 1);
    } catch (const std::bad_alloc&) {
      return fail(1, "out of memory");
    }
  }
  // Neither does the text: it goes to stdout, for a pipe, and stops at the
  // first write that fails.
  if (line.action == CommandLine::Action::Text) {
    Output out;
    std::string error;
    try {
      const bool done = book.file ? books::write_book_text(*book.file, out.stream(), error)
                                  : books::write_book_text(*book.directory, out.stream(), error);
      if (!out.written()) return out.fail_to_write();
      if (done) return 0;
    } catch (const std::bad_alloc&) {
      error = "out of memory";
    }
    return fail(1, error);
  }
  // Only a book made from a file keeps its place: a book directory writes nothing.
  std::optional<reader::BookPlaceStore> places;
  const bool from_file = book.file != nullptr;
  if (from_file) {
    places = reader::place_store_for(line.book_path,
                                     places::remembering_wanted(line.no_remember, std::getenv("READER_NO_REMEMBER")),
                                     std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  }
  return run_on_terminal(book, line.sound_at_start(from_file), line.classic, std::move(places));
}
