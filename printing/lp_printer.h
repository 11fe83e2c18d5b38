#pragma once
// Prints through the CUPS spooler: each job is handed to `lp -s -t TITLE` on
// the default destination (LPDEST, PRINTER or the CUPS default decide which
// printer), its text streamed into lp's standard input as it comes.
//
// Nothing here can stop the reader: constructing the printer does nothing
// that can fail, lp is started only when a job begins, and a missing lp, an lp
// that refuses the job, stops reading or stalls all end as a PrintResult with
// a short reason; for an lp that refuses it, lp's own first line of error
// ("No default destination"), cut to fit the status line. SIGPIPE from a broken pipe is held back during the write and
// never reaches the process's own disposition.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "printing/printer.h"

namespace printing {

class LpPrinter : public Printer {
 public:
  struct Limits {
    // A job whose lp accepts no byte for this long is given up.
    std::chrono::milliseconds stall = std::chrono::seconds(30);
    // How long end_job() waits for lp to hand the job to the spooler before
    // stopping it.
    std::chrono::milliseconds finish = std::chrono::seconds(60);
  };

  LpPrinter() = default;
  explicit LpPrinter(Limits limits) : limits_(limits) {}
  ~LpPrinter() override;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;

  void begin_job(std::string_view title) override;
  void write(std::string_view text) override;
  PrintResult end_job() override;

 private:
  // Text is gathered up to this size before it goes down the pipe, so a job
  // of many short writes costs few system calls and little memory.
  static constexpr std::size_t kBufferSize = 64 * 1024;
  // How much of lp's stderr is kept; its first line is all that is shown.
  static constexpr std::size_t kErrorLimit = 4096;
  // The longest reason that fits " Not printed: <why>. Press any key." into
  // the 79 columns of the status line.
  static constexpr std::size_t kReasonWidth = 49;

  void start_lp(std::string_view title);
  void flush();
  bool write_all(std::string_view bytes);
  void fail(std::string why);
  PrintResult reap();
  void wait_for_lp(int job_fd, int timeout_ms);
  void read_lp_errors();
  PrintResult verdict(int status) const;

  Limits limits_;
  pid_t pid_ = -1;            // the job's lp, or -1
  int pipe_fd_ = -1;     // the job's pipe into lp, or -1
  int error_fd_ = -1;    // lp's stderr pipe, or -1 once it has ended
  bool in_job_ = false;       // between begin_job and end_job
  bool stopped_lp_ = false;  // we stopped lp ourselves, so its signal is no news
  std::string buffer_;        // text gathered for the next write to lp
  std::string lp_errors_;  // the start of what lp wrote on stderr
  std::string failure_;  // set once a job has gone wrong; later writes are dropped
};

}  // namespace printing
