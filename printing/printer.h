#pragma once
// Where printed chapters go. Each printed chapter is one job: its text is
// streamed in as it is read, and the end of the job says whether the printer
// took it, and why not.

#include <string>
#include <string_view>

namespace printing {

struct PrintResult {
  bool ok = true;
  std::string message;  // why it failed: short, one line, for the status line
};

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void begin_job(std::string_view title) = 0;  // one printed chapter = one job
  virtual void write(std::string_view text) = 0;       // UTF-8 text of the job, streamed
  virtual PrintResult end_job() = 0;                   // waits for the spooler to accept or refuse
};

}  // namespace printing
