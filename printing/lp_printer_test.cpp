#include "printing/lp_printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/case_name.h"
#include "testkit/fake_lp.h"

namespace printing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test puts its own `lp` first on PATH (testkit::FakeLp); PATH comes
// back when the test ends.
class LpPrinterTest : public ::testing::Test {
 protected:
  void install_lp(const std::string& body) { lp_.install(body); }
  void install_recording_lp() { lp_.install_recording(); }
  void remove_lp() { lp_.remove(); }
  std::string recorded(const std::string& name) const { return lp_.recorded(name); }
  std::vector<std::string> recorded_argv() const { return lp_.recorded_argv(); }
  std::uintmax_t recorded_size(const std::string& name) const { return lp_.recorded_size(name); }
  bool exists(const std::string& name) const { return lp_.recorded_exists(name); }

  PrintResult print(LpPrinter& printer, std::string_view title, const std::vector<std::string>& pieces) {
    printer.begin_job(title);
    for (const std::string& piece : pieces) printer.write(piece);
    return printer.end_job();
  }

  testkit::FakeLp lp_;
};

// The reader's signal state after printing is as it was before: SIGPIPE not
// blocked, not pending, its disposition untouched.
void expect_sigpipe_state_untouched(const struct sigaction& before) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
}

std::string pattern_block(std::size_t size, int seed) {
  std::string block(size, '\0');
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xFF);
  return block;
}

TEST_F(LpPrinterTest, HandsTheJobToLpWithItsTitleAndExactBytes) {
  install_recording_lp();
  LpPrinter printer;
  // Small pieces, an empty one, bytes of every value and a piece larger than
  // the printer's own buffer.
  std::vector<std::string> pieces = {"first line\r\n", "", "╔══╗ äöü\r\n", std::string("nul\0byte\r\n", 10),
                                     pattern_block(256, 1), pattern_block(200 * 1024, 2), "last\r\n"};
  std::string expected;
  for (const std::string& piece : pieces) expected += piece;

  PrintResult result = print(printer, "Chapter One", pieces);

  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(recorded_argv(), (std::vector<std::string>{"-s", "-t", "Chapter One"}));
  EXPECT_TRUE(recorded("stdin") == expected) << "lp got " << recorded_size("stdin") << " bytes, sent "
                                             << expected.size();
}

TEST_F(LpPrinterTest, TitleReachesLpAsOneArgumentUnchanged) {
  install_recording_lp();
  const std::vector<std::string> titles = {
      "it's \"quoted\"", "a; touch semicolon", "$(touch substituted)", "`touch backticks`", "-x --help",
      "",                "  two  blanks  ",    "line\nbreak",          "*",                 "Ünïcødé ═ \\ 'x'",
  };
  for (const std::string& title : titles) {
    LpPrinter printer;
    PrintResult result = print(printer, title, {"text\r\n"});
    EXPECT_TRUE(result.ok) << title << ": " << result.message;
    EXPECT_EQ(recorded_argv(), (std::vector<std::string>{"-s", "-t", title})) << title;
  }
  EXPECT_FALSE(exists("semicolon"));
  EXPECT_FALSE(exists("substituted"));
  EXPECT_FALSE(exists("backticks"));
}

struct FailingLpCase {
  const char* what;
  std::optional<std::string> lp_body;  // nullopt: no lp on PATH
  std::string message;
  friend void PrintTo(const FailingLpCase& c, std::ostream* os) { *os << c.what; }
};

class FailingLp : public LpPrinterTest, public ::testing::WithParamInterface<FailingLpCase> {};

TEST_P(FailingLp, GivesAReasonAndLeavesTheReaderRunning) {
  const FailingLpCase& c = GetParam();
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  if (c.lp_body) {
    install_lp(*c.lp_body);
  } else {
    remove_lp();
  }
  // Enough text that a closed pipe is certainly met while writing.
  const std::string text = pattern_block(1 << 20, 3);
  LpPrinter printer;
  printer.begin_job("title");
  for (int i = 0; i < 8; ++i) printer.write(text);
  PrintResult result = printer.end_job();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, c.message);
  expect_sigpipe_state_untouched(before);
}

INSTANTIATE_TEST_SUITE_P(
    LpPrinterTest, FailingLp,
    ::testing::Values(FailingLpCase{"no lp on PATH", std::nullopt, "printer command lp not found"},
                      FailingLpCase{"lp exits 127", "exit 127", "printer command lp not found"},
                      FailingLpCase{"lp refuses after reading", "cat > /dev/null\nexit 1",
                                    "lp refused the job (exit status 1)"},
                      FailingLpCase{"lp refuses without reading", "exit 3", "lp refused the job (exit status 3)"},
                      FailingLpCase{"lp reads a little and leaves", "head -c 10 > /dev/null\nexit 0",
                                    "lp stopped reading the job"},
                      FailingLpCase{"lp killed", "kill -9 $$", "lp was stopped by signal 9"},
                      // lp's own first line of error, as the status line shows it.
                      FailingLpCase{"lp says why", "echo 'lp: Error - No default destination.' >&2\nexit 1",
                                    "No default destination"},
                      FailingLpCase{"lp says why after reading",
                                    "cat > /dev/null\necho 'lp: unable to print file: client-error' >&2\nexit 1",
                                    "unable to print file: client-error"},
                      // A megabyte of messages, more than a pipe holds: lp must not
                      // block on them, and only the first line counts.
                      FailingLpCase{"lp says much", "yes 'lp: the spooler is full' | head -c 1000000 >&2\nexit 2",
                                    "the spooler is full"},
                      FailingLpCase{"lp says nothing useful", "echo ' ' >&2\nexit 4",
                                    "lp refused the job (exit status 4)"}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

TEST_F(LpPrinterTest, StalledLpIsGivenUpAndStopped) {
  install_lp("echo $$ > \"$OUT/pid\"\nexec sleep 60");
  LpPrinter printer(LpPrinter::Limits{200ms, 5s});
  printer.begin_job("title");
  const std::string text = pattern_block(1 << 20, 4);
  for (int i = 0; i < 4; ++i) printer.write(text);  // the pipe fills and stays full
  PrintResult result = printer.end_job();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "lp stopped taking the job");
  // The half-sent job's lp is gone, so it cannot print what it was given.
  pid_t pid = static_cast<pid_t>(std::stol(recorded("pid")));
  EXPECT_EQ(kill(pid, 0), -1);
}

TEST_F(LpPrinterTest, LpThatNeverEndsIsStoppedAfterTheFinishLimit) {
  install_lp("cat > /dev/null\nexec sleep 60");
  LpPrinter printer(LpPrinter::Limits{5s, 200ms});
  PrintResult result = print(printer, "title", {"text\r\n"});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "lp did not finish the job");
}

TEST_F(LpPrinterTest, EachJobIsItsOwnLpAndAFailureDoesNotCarryOver) {
  remove_lp();
  LpPrinter printer;
  EXPECT_FALSE(print(printer, "one", {"lost\r\n"}).ok);

  install_lp("printf '%s\\n' \"$3\" >> \"$OUT/titles\"\ncat >> \"$OUT/stdin\"");
  EXPECT_TRUE(print(printer, "two", {"second\r\n"}).ok);
  // A job begun over an unfinished one ends the first.
  printer.begin_job("three");
  printer.write("third\r\n");
  printer.begin_job("four");
  printer.write("fourth\r\n");
  EXPECT_TRUE(printer.end_job().ok);
  EXPECT_EQ(recorded("titles"), "two\nthree\nfour\n");
  EXPECT_EQ(recorded("stdin"), "second\r\nthird\r\nfourth\r\n");
  EXPECT_FALSE(printer.end_job().ok) << "no job is open any more";
}

TEST_F(LpPrinterTest, DestroyingThePrinterEndsTheOpenJob) {
  install_recording_lp();
  {
    LpPrinter printer;
    printer.begin_job("left open");
    printer.write("text\r\n");
  }
  EXPECT_EQ(recorded("stdin"), "text\r\n");
}

// A signal arriving all through a job interrupts writes, polls and the wait
// for lp; none of them may lose or repeat bytes.
void ignore_alarm(int) {}

TEST_F(LpPrinterTest, SignalsDuringTheJobLoseNoBytes) {
  // lp reads slowly, so the writer keeps waiting on a full pipe.
  install_lp("while n=$(head -c 65536 | tee -a \"$OUT/stdin\" | wc -c); [ \"$n\" -gt 0 ]; do sleep 0.005; done");
  struct sigaction action {};
  action.sa_handler = ignore_alarm;  // no SA_RESTART: calls fail with EINTR
  struct sigaction old_action {};
  sigaction(SIGALRM, &action, &old_action);
  itimerval every_ms{{0, 1000}, {0, 1000}};
  itimerval old_timer{};
  setitimer(ITIMER_REAL, &every_ms, &old_timer);

  LpPrinter printer;
  printer.begin_job("title");
  std::string expected;
  for (int i = 0; i < 16; ++i) {
    std::string piece = pattern_block(100 * 1024 + static_cast<std::size_t>(i), i);
    printer.write(piece);
    expected += piece;
  }
  PrintResult result = printer.end_job();

  setitimer(ITIMER_REAL, &old_timer, nullptr);
  sigaction(SIGALRM, &old_action, nullptr);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(recorded("stdin") == expected) << "lp got " << recorded_size("stdin") << " bytes, sent "
                                             << expected.size();
}

TEST_F(LpPrinterTest, LargeJobStreamsThroughWithoutBeingHeld) {
  install_recording_lp();
  constexpr std::size_t kPiece = 70 * 1024;
  constexpr int kPieces = 50 * 1024 * 1024 / kPiece;  // 50 MB
  // What the printer may hold back at any time: its own buffer and the pipe's.
  constexpr std::uintmax_t kInFlight = 2 * 64 * 1024;
  std::vector<std::string> blocks;
  for (int seed = 0; seed < 7; ++seed) blocks.push_back(pattern_block(kPiece, seed));

  LpPrinter printer;
  printer.begin_job("big");
  for (int piece = 0; piece < kPieces; ++piece) {
    printer.write(blocks[static_cast<std::size_t>(piece % 7)]);
    if (piece == 15 || piece == kPieces - 1) {
      // While the job is still open, all but the last few kilobytes sent have
      // reached lp: the text passes through and is not gathered up.
      const std::uintmax_t sent = static_cast<std::uintmax_t>(piece + 1) * kPiece;
      for (int wait = 0; wait < 1000 && recorded_size("stdin") + kInFlight < sent; ++wait) {
        std::this_thread::sleep_for(10ms);
      }
      EXPECT_GE(recorded_size("stdin") + kInFlight, sent) << "after piece " << piece;
    }
  }
  PrintResult result = printer.end_job();
  ASSERT_TRUE(result.ok) << result.message;

  ASSERT_EQ(recorded_size("stdin"), static_cast<std::uintmax_t>(kPieces) * kPiece);
  std::ifstream in(lp_.path_of("stdin"), std::ios::binary);
  std::string got(kPiece, '\0');
  for (int piece = 0; piece < kPieces; ++piece) {
    in.read(got.data(), static_cast<std::streamsize>(kPiece));
    ASSERT_TRUE(got == blocks[static_cast<std::size_t>(piece % 7)]) << "piece " << piece << " differs";
  }
}

}  // namespace
}  // namespace printing
