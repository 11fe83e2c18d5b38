/*
 * Wraps dlopen and dlsym, turning the first failure of either into a line of text.
 */
#include "base/loaded_library.h"

#include <dlfcn.h>

namespace base {

LoadedLibrary::LoadedLibrary(const char* soname)
    : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    // Read at once, since a later dl call may replace or clear the message.
    const char* why = dlerror();
    problem_ = why != nullptr ? why : soname_ + " cannot be loaded";
  }
}

void* LoadedLibrary::find_symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr && problem_.empty()) problem_ = soname_ + " has no " + name;
  return symbol;
}

}  // namespace base
