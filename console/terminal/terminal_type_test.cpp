/*
 * Checks the phrase terminal_type_problem() returns for real terminfo entries, which is empty for
 * a usable type. A table covers known and unknown names, and separate tests cover an unset name, a
 * process with no descriptor free and a description compiled on the spot. The descriptor limit and
 * TERMINFO are process-wide, so the limit is lowered in a forked child that reports through a
 * pipe, and TERMINFO is set around one call only.
 */
#include "console/terminal/terminal_type.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "testkit/temp_dir.h"

namespace console {
namespace {

struct TypeCase {
  const char* term;
  const char* problem_has;  // "" when the terminal is usable
};

class TerminalTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeTest, RefusesWhatCannotBeDrawnOnAndNamesIt) {
  const TypeCase& c = GetParam();
  const std::string problem = terminal_type_problem(c.term);
  if (*c.problem_has == '\0') {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.problem_has), std::string::npos) << problem;
    EXPECT_NE(problem.find(std::string("'") + c.term + "'"), std::string::npos) << problem;
  }
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest,
                         ::testing::Values(TypeCase{"dumb", "cannot move the cursor"},
                                           TypeCase{"nosuchterm", "unknown"},
                                           TypeCase{"xterm", ""}, TypeCase{"vt100", ""},
                                           TypeCase{"screen", ""}));

// With no file descriptor free the description cannot be read: the message
// says so instead of calling a good type unknown.
TEST(TerminalType, NoFreeDescriptorIsNotAnUnknownType) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    // dup takes the lowest free number, so every descriptor below it is in use. If that is 5, a
    // limit of 5 allows only 0 to 4 and the next open fails with EMFILE.
    const int lowest_free = dup(0);
    close(lowest_free);
    const rlimit none_free{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
    setrlimit(RLIMIT_NOFILE, &none_free);
    const std::string problem = terminal_type_problem("xterm");
    const ssize_t ignored = write(report[1], problem.data(), problem.size());
    (void)ignored;
    // Leaves without running the parent's exit handlers or flushing its copied stdio buffers.
    _exit(0);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(report[1]);
  std::string problem;
  char chunk[256];
  for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;) problem.append(chunk, static_cast<std::size_t>(got));
  close(report[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(problem, "cannot read the terminal's description: Too many open files");
}

TEST(TerminalType, UnsetIsRefused) {
  EXPECT_NE(terminal_type_problem(nullptr).find("not set"), std::string::npos);
  EXPECT_NE(terminal_type_problem("").find("not set"), std::string::npos);
}

// Not only "dumb": any description without cursor addressing, here one of
// our own that clears the screen and moves the cursor down but not to a cell.
TEST(TerminalType, AnyTerminalWithoutCursorAddressingIsRefused) {
  testkit::TempDir dir;
  const std::string source = dir.path() / "nocup.info";
  // The doubled backslashes reach tic as its own escapes; the real tabs mark continuation lines of
  // the entry.
  std::ofstream(source) << "nocup-e2e|a terminal that cannot address the cursor,\n"
                           "\tam, cols#80, lines#25,\n\tbel=^G, clear=\\E[H\\E[2J, cr=\\r, cud1=\\n,\n";
  const std::string compile = "tic -x -o '" + dir.path().string() + "' '" + source + "' 2>/dev/null";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "tic cannot compile a terminal description";
  // setupterm searches this directory first, so it finds the entry tic just wrote there.
  setenv("TERMINFO", dir.path().c_str(), 1);
  const std::string problem = terminal_type_problem("nocup-e2e");
  unsetenv("TERMINFO");
  EXPECT_NE(problem.find("'nocup-e2e': it cannot move the cursor"), std::string::npos) << problem;
}

}  // namespace
}  // namespace console
