#pragma once
// A shared library loaded at run time (dlopen) and the functions looked up
// in it: what the program needs on some paths alone (sound, EPUBs) is
// loaded when one is taken, so a start that takes none of them pays for
// none of it. The library's header still gives every function's type, so
// a call through a looked-up function is checked as a direct one would be.
// A library once loaded stays loaded for the rest of the run: threads it
// started may still run its code, and loading it again would cost again.

#include <string>

namespace base {

class LoadedLibrary {
 public:
  // Loads the library named `soname` (as the dynamic linker finds it).
  explicit LoadedLibrary(const char* soname);

  // The function `name` as a `Function`, or null (noted, so that complete()
  // turns false) when the library did not load or has no such function.
  template <typename Function>
  Function find(const char* name) {
    return reinterpret_cast<Function>(find_symbol(name));
  }

  // True when the library loaded and every function asked for was found.
  bool complete() const { return problem_.empty(); }
  // When not complete: why, in one line ("libzip.so.4: cannot open shared
  // object file", "libzip.so.4 has no zip_fread").
  const std::string& problem() const { return problem_; }

 private:
  void* find_symbol(const char* name);

  std::string soname_;   // the library's name, for problem()
  void* handle_;         // the loaded library, or null
  std::string problem_;  // the first failure, or ""
};

}  // namespace base
