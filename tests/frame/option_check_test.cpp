// The host option check, against a host whose option answers the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "frame/option_check.h"
#include "localprops/host_services.h"

namespace {

// Answers the test double gives, keyed by the option it is asked for; an option missing from the
// map is answered with 0.
std::map<int64_t, int64_t> g_answers;
// Every option the library asked for, in order, so a case can check that the check stops asking at
// the first refusing answer.
std::vector<int64_t> g_requests;

}  // namespace

// Test double of the host's option request; the test program's definition
// takes the place of the stand-in host's.
extern "C" void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result,
                        int64_t* flag, char* text, size_t text_len) {
  // The request is recorded before it is answered, so an option with no entry in g_answers still
  // appears in the sequence.
  g_requests.push_back(*option);
  const auto answer = g_answers.find(*option);
  *int_result = answer == g_answers.end() ? 0 : answer->second;
  *real_result = 0.0;
  *flag = 0;
  // The text result is filled with blanks over its whole length and not NUL-terminated; a text_len
  // of 0 writes nothing.
  std::memset(text, ' ', text_len);
}

namespace lptest {
namespace {

// One scenario: the host's answers, the value the check must return, the exact options it must ask
// for, and the two lines of any refusal.
struct OptionCase {
  const char* name;
  std::map<int64_t, int64_t> answers;
  int64_t result;
  std::vector<int64_t> requests;
  std::vector<std::string> lines;
  std::size_t text_length;  // of the message, counting "\n" as its two characters
};

const std::vector<std::string> kTearingLines = {
    "Error - To use local properties, you must set Procedure Tearing ",
    "to a value of either \"update\" or \"start\""};
const std::vector<std::string> kUpdateLines = {
    "Error - To use local properties, you must use the tear ", "update method \"direct\""};
const std::vector<std::string> kIntegratorLines = {
    "Error - You cannot use the Gear (11.1) integrator with local properties because ",
    "it does not support tearing, please select another integration method"};

class OptionCheckTest : public FrameTest {};

TEST_F(OptionCheckTest, DecidesFromTheHostsSolverOptions) {
  const std::vector<OptionCase> cases = {
      {"integrator 5 with option 18 = 3 is allowed",
       {{30, 1}, {38, 1}, {37, 5}, {18, 3}},
       -1,
       {30, 38, 37, 18},
       {},
       0},
      {"another integrator is allowed", {{30, 2}, {38, 1}, {37, 1}}, -1, {30, 38, 37}, {}, 0},
      {"tearing 3", {{30, 3}, {38, 1}}, 0, {30}, kTearingLines, 106},
      {"tearing 0", {{30, 0}}, 0, {30}, kTearingLines, 106},
      {"update method not direct", {{30, 1}, {38, 0}}, 0, {30, 38}, kUpdateLines, 79},
      {"integrator 5 without tearing support",
       {{30, 1}, {38, 1}, {37, 5}, {18, 4}},
       0,
       {30, 38, 37, 18},
       kIntegratorLines,
       151},
  };
  // Each case resets the frame and installs a new handler, so the lines and ended units of one
  // case cannot leak into the next.
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    CapturingPrintHandler handler;
    install(&handler);
    g_answers = c.answers;
    g_requests.clear();

    EXPECT_EQ(lp::CheckLocalPropertyOptions(), c.result);
    EXPECT_EQ(g_requests, c.requests);
    EXPECT_EQ(handler.lines, c.lines);
    // A refusal is one two-line message ended once with unit -1; the length adds 2 for the "\n"
    // between its lines, e.g. 64 + 2 + 40 = 106 for kTearingLines.
    if (!c.lines.empty()) {
      EXPECT_EQ(handler.ended_units, std::vector<int32_t>{-1});
      EXPECT_EQ(handler.lines[0].size() + 2 + handler.lines[1].size(), c.text_length);
    } else {
      EXPECT_TRUE(handler.ended_units.empty());
    }
  }
}

TEST_F(OptionCheckTest, RefusalIsPrintedOnEveryCallAndToStdoutWithoutHandler) {
  // No handler is installed in this test, so the refusal goes to standard output with "Error: "
  // before its first line.
  g_answers = {{30, 0}};
  testing::internal::CaptureStdout();
  // Only the low bit is checked: a refusal leaves it clear, while an accepted set of options
  // returns -1, whose low bit is set.
  EXPECT_EQ(lp::CheckLocalPropertyOptions() & 1, 0);
  EXPECT_EQ(lp::CheckLocalPropertyOptions() & 1, 0);
  // One refusal as printed; the expected output holds it twice, so a repeated check prints its
  // refusal each time.
  const std::string once = "Error: " + kTearingLines[0] + "\n" + kTearingLines[1] + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), once + once);
}

}  // namespace
}  // namespace lptest
