#pragma once
// A printer for tests: it keeps every job's title and text as they were sent,
// and can be told to refuse jobs with a given message, so the reader's
// printing and its failure path can be checked without a spooler.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printing/printer.h"

namespace printing {

class RecordingPrinter : public Printer {
 public:
  struct Job {
    std::string title;
    std::string text;
    bool ended = false;  // end_job() was called for it
  };

  // From now on every job ends with !ok and this message.
  void fail_with(std::string message) { failure_ = std::move(message); }
  // From now on jobs succeed again.
  void succeed() { failure_.clear(); }

  const std::vector<Job>& jobs() const { return jobs_; }
  // The text of the last job, or "" when nothing was printed.
  std::string last_text() const { return jobs_.empty() ? std::string() : jobs_.back().text; }
  // Writes and ends that came with no job open: a caller's fault.
  int stray_calls() const { return stray_calls_; }
  bool in_job() const { return in_job_; }

  void begin_job(std::string_view title) override {
    if (in_job_) ++stray_calls_;  // the previous job was never ended
    jobs_.push_back(Job{std::string(title), {}, false});
    in_job_ = true;
  }

  void write(std::string_view text) override {
    if (!in_job_) {
      ++stray_calls_;
      return;
    }
    jobs_.back().text.append(text);
  }

  PrintResult end_job() override {
    if (!in_job_) {
      ++stray_calls_;
      return PrintResult{false, "no job to end"};
    }
    in_job_ = false;
    jobs_.back().ended = true;
    if (!failure_.empty()) return PrintResult{false, failure_};
    return PrintResult{};
  }

 private:
  std::vector<Job> jobs_;
  std::string failure_;
  int stray_calls_ = 0;
  bool in_job_ = false;
};

}  // namespace printing
