#pragma once
// Prints through the CUPS spooler: each job is handed to `lp -s -t TITLE` on
// the default destination (LPDEST, PRINTER or the CUPS default decide which
// printer), its text streamed into lp's standard input as it comes.
//
// Nothing here can stop the reader: constructing the printer does nothing
// that can fail, lp is started only when a job begins, and a missing lp, an lp
// that refuses the job, stops reading or stalls all end as a PrintResult with
// a short reason. SIGPIPE from a broken pipe is held back during the write and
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

  void start_lp(std::string_view title);
  void flush();
  bool write_all(std::string_view bytes);
  void fail(std::string why);
  PrintResult reap();
  PrintResult verdict(int status) const;

  Limits limits_;
  pid_t pid_ = -1;
  int pipe_fd_ = -1;
  bool in_job_ = false;
  bool stopped_lp_ = false;  // we stopped lp ourselves, so its signal is no news
  std::string buffer_;
  std::string failure_;  // set once a job has gone wrong; later writes are dropped
};

}  // namespace printing
