#pragma once
// A stand-in for the CUPS `lp` command: a small shell script written at run
// time into a temporary directory and put first on PATH for the life of the
// object; PATH is restored at its end. The script's $OUT is a directory where
// it may leave what it saw, read back with recorded().

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/scoped_env.h"
#include "testkit/temp_dir.h"

namespace testkit {

class FakeLp {
 public:
  FakeLp() {
    std::filesystem::create_directories(dir_.path() / "bin");
    std::filesystem::create_directories(dir_.path() / "empty");
  }
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;

  // Puts an lp whose body is these shell commands first on PATH. The script
  // runs with the PATH the test started with.
  void install(const std::string& body) {
    const std::filesystem::path script = dir_.path() / "bin" / "lp";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "PATH='" << path_.old_value().value_or("") << "'\n"
        << "OUT='" << dir_.path().string() << "'\n"
        << body << "\n";
    out.close();
    chmod(script.c_str(), 0755);
    path_.set((dir_.path() / "bin").string());
  }
  // An lp that accepts every job, keeping its arguments (NUL-separated, in
  // "argv") and its whole input ("stdin").
  void install_recording() { install("printf '%s\\000' \"$@\" > \"$OUT/argv\"\ncat > \"$OUT/stdin\""); }
  // A PATH on which there is no lp at all.
  void remove() { path_.set((dir_.path() / "empty").string()); }

  // What the script left in $OUT/name ("" when it left nothing).
  std::string recorded(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The arguments a recording lp was called with.
  std::vector<std::string> recorded_argv() const {
    std::vector<std::string> args;
    const std::string all = recorded("argv");
    std::size_t start = 0;
    for (std::size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
      args.push_back(all.substr(start, nul - start));
    return args;
  }
  std::uintmax_t recorded_size(const std::string& name) const {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(dir_.path() / name, missing);
    return missing ? 0 : size;
  }
  bool recorded_exists(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }
  std::filesystem::path path_of(const std::string& name) const { return dir_.path() / name; }

 private:
  TempDir dir_;
  ScopedEnv path_{"PATH"};
};

}  // namespace testkit
