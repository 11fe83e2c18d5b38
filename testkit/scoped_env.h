#pragma once
// An environment variable set for the life of the object, and put back as it
// was (or unset again) at its end. Setting it again keeps the first saved
// value, so the variable always returns to what it was before the object.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testkit {

class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
  }
  ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) { set(value); }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& value) { setenv(name_.c_str(), value.c_str(), 1); }
  // The value the variable had before this object.
  const std::optional<std::string>& old_value() const { return old_; }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testkit
