/*
 * Checks lp_reason() against a table of stderr texts, each with the one line expected from it.
 * Every case runs at the same width, 49, so the cases about cutting are built around that number.
 */
#include "printing/lp_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace printing {
namespace {

struct ReasonCase {
  const char* what;
  std::string stderr_text;
  std::string reason;
  // A friend defined inside the struct is found only through its argument, which is how GoogleTest
  // looks it up.
  friend void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.what; }
};

class LpReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(LpReasonTest, FirstLineThatSaysSomethingFitForTheStatusLine) {
  EXPECT_EQ(lp_reason(GetParam().stderr_text, 49), GetParam().reason);
}

// In the blank case the kept text is 47 characters; " for" would make it 51. Sixty x's have no
// blank to cut at, so exactly 49 stay. The three bytes of the dash give one '?', and the escape
// character becomes a blank while its "[0m" stays.
INSTANTIATE_TEST_SUITE_P(
    Messages, LpReasonTest,
    ::testing::Values(
        ReasonCase{"CupsNoDestination", "lp: Error - No default destination.\n", "No default destination"},
        ReasonCase{"CupsUnknownPrinter", "lp: Error - The printer or class does not exist.\n",
                   "The printer or class does not exist"},
        ReasonCase{"OnlyTheFirstLine", "\n  \nlp: unable to print file: server-error\nsecond line\n",
                   "unable to print file: server-error"},
        ReasonCase{"NoLineEnd", "scheduler not responding", "scheduler not responding"},
        ReasonCase{"CutAtABlank", "lp: Error - the printer queue is paused and every job waits for the operator\n",
                   "the printer queue is paused and every job waits"},
        ReasonCase{"CutWithinAWordTooLongForALine", std::string(60, 'x') + "\n", std::string(49, 'x')},
        ReasonCase{"ControlsAndNonAscii", "lp: Fehler \xe2\x80\x93 kein Ziel\tda\x1b[0m\r\n",
                   "Fehler ? kein Ziel da [0m"},
        ReasonCase{"NothingSaid", " \n\r\n", ""}, ReasonCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<ReasonCase>& test_case) { return std::string(test_case.param.what); });

}  // namespace
}  // namespace printing
