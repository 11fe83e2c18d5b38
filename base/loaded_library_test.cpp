// A library loaded at run time: its functions found and called, and a
// missing library or function told in one line instead of a crash.

#include "base/loaded_library.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(LoadedLibrary, FindsAFunctionThatCallsAsTheLinkedOneDoes) {
  LoadedLibrary libc("libc.so.6");
  const auto find_pid = libc.find<decltype(&::getpid)>("getpid");
  ASSERT_NE(find_pid, nullptr);
  EXPECT_TRUE(libc.complete()) << libc.problem();
  EXPECT_EQ(find_pid(), ::getpid());
}

TEST(LoadedLibrary, AMissingFunctionNamesItAndTheLibrary) {
  LoadedLibrary libc("libc.so.6");
  EXPECT_NE(libc.find<void (*)()>("getpid"), nullptr);
  EXPECT_EQ(libc.find<void (*)()>("no_such_function_here"), nullptr);
  EXPECT_EQ(libc.find<void (*)()>("another_missing_one"), nullptr);
  EXPECT_FALSE(libc.complete());
  // The first failure is the one told.
  EXPECT_EQ(libc.problem(), "libc.so.6 has no no_such_function_here");
}

TEST(LoadedLibrary, AMissingLibraryFindsNothingAndSaysWhy) {
  LoadedLibrary missing("libreader-no-such-library.so.9");
  EXPECT_FALSE(missing.complete());
  EXPECT_NE(missing.problem().find("libreader-no-such-library.so.9"), std::string::npos) << missing.problem();
  EXPECT_EQ(missing.find<void (*)()>("anything"), nullptr);
}

}  // namespace
}  // namespace base
