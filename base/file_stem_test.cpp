/*
 * Runs file_stem over a table of paths, printing the path of any row that fails.
 */
#include "base/file_stem.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FileStem, IsTheLastPartWithoutItsExtension) {
  // "novel.tar.gz" loses only ".gz"; the dot in "dir.d/file" lies before the slash, so it cuts
  // nothing.
  const struct {
    const char* path;
    const char* stem;
  } cases[] = {
      {"books/Moby Dick.txt", "Moby Dick"}, {"novel.tar.gz", "novel.tar"}, {"OEBPS/ch01.xhtml", "ch01"},
      {"README", "README"},                 {".profile", ".profile"},      {"dir.d/file", "file"},
      {"trailing/", ""},                    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_stem(c.path), c.stem) << c.path;
}

}  // namespace
}  // namespace base
