#pragma once
// The libzip functions the ZIP reader calls, looked up in libzip loaded at
// run time: only a book opened from an EPUB needs libzip (and the
// cryptography library it brings), so every other start, --version and a
// book directory among them, loads none of it. libzip's header gives each
// function's type; READER_LIBZIP_SONAME, from the build, names the library
// the headers belong to.

#include <zip.h>

#include <memory>
#include <string>

#include "base/loaded_library.h"

namespace books::epub {

// Each function under its own name, looked up when the object is made.
#define READER_LIBZIP_FUNCTIONS(F)                                                                          \
  F(zip_discard) F(zip_error_fini) F(zip_error_init) F(zip_error_set) F(zip_error_strerror)                 \
  F(zip_error_to_data) F(zip_fclose) F(zip_file_strerror) F(zip_fopen_index) F(zip_fread) F(zip_get_name)   \
  F(zip_get_num_entries) F(zip_name_locate) F(zip_open_from_source) F(zip_source_free)                      \
  F(zip_source_function_create) F(zip_source_seek_compute_offset) F(zip_stat_index) F(zip_stat_init)        \
  F(zip_strerror)

class LibZip {
 public:
  // libzip with every function found, or null with `problem` set.
  static std::unique_ptr<const LibZip> load(std::string& problem) {
    auto zip = std::unique_ptr<LibZip>(new LibZip);
    if (zip->library_.complete()) return zip;
    problem = zip->library_.problem();
    return nullptr;
  }

 private:
  LibZip() = default;
  base::LoadedLibrary library_{READER_LIBZIP_SONAME};  // libzip itself

 public:
  // Declared after library_, so looked up after it is loaded.
#define READER_LIBZIP_FIND(name) decltype(&::name) name = library_.find<decltype(&::name)>(#name);
  READER_LIBZIP_FUNCTIONS(READER_LIBZIP_FIND)
#undef READER_LIBZIP_FIND
};

}  // namespace books::epub
