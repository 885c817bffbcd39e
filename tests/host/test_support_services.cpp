// The stand-in support library's answers: options, unit conversions,
// composition normalisation and the report routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"

namespace {

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
  }
  void TearDown() override { standin::reset(); }
};

// Outputs start at -1 so a test can tell whether AH_RQST wrote them.
struct Answer {
  int64_t integer = -1;
  double real = -1.0;
  int64_t flag = -1;
  std::string text;
};

// The text buffer is prefilled with '?' and its length is passed as the trailing argument, so a
// blank answer shows every character was written.
Answer request(int64_t option, std::size_t text_len = 10) {
  Answer a;
  std::vector<char> text(text_len, '?');
  AH_RQST(&option, &a.integer, &a.real, &a.flag, text.data(), text.size());
  a.text.assign(text.begin(), text.end());
  return a;
}

// Options 30, 38 and 37 answer 1, and four others answer tolerances in the real. Known options set
// flag 1 with blank text. The unknown 999 answers zeros and flag 0.
TEST_F(Services, DefaultOptionsAllowLocalProperties) {
  struct Case {
    int64_t option;
    int64_t integer;
    double real;
  };
  const Case cases[] = {{30, 1, 0.0}, {38, 1, 0.0},  {37, 1, 0.0},  {18, 0, 0.0},  {35, 0, 0.0},
                        {31, 0, 0.0}, {33, 0, 1e-4}, {34, 0, 1e-8}, {42, 0, 1e-4}, {36, 0, 1e-8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const Answer a = request(c.option);
    EXPECT_EQ(a.integer, c.integer);
    EXPECT_EQ(a.real, c.real);
    EXPECT_EQ(a.flag, 1);
    EXPECT_EQ(a.text, std::string(10, ' '));
  }
  const Answer unknown = request(999);
  EXPECT_EQ(unknown.integer, 0);
  EXPECT_EQ(unknown.real, 0.0);
  EXPECT_EQ(unknown.flag, 0);
  EXPECT_EQ(unknown.text, std::string(10, ' '));
}

// "START" into 10 characters gets five trailing blanks. The log holds every request in call order,
// so the five calls below give {30, 30, 33, 77, 30}. After reset_options, 30 returns to its
// default and 77 is unknown again.
TEST_F(Services, OptionsAreSetRecordedAndReset) {
  standin::set_option(30, 3);
  standin::set_option(33, 0, 0.5);
  standin::set_option_text(30, "START");
  standin::set_option_text(77, "ABCDEFGHIJKLMN");
  EXPECT_EQ(request(30).integer, 3);
  EXPECT_EQ(request(30).text, "START     ");
  EXPECT_EQ(request(33).real, 0.5);
  EXPECT_EQ(request(77).text, "ABCDEFGHIJ");  // cut to the caller's length
  EXPECT_EQ(request(30, 1).text, "S");        // two callers pass one character
  EXPECT_EQ(standin::option_requests(), (std::vector<int64_t>{30, 30, 33, 77, 30}));
  standin::clear_option_requests();
  EXPECT_TRUE(standin::option_requests().empty());
  standin::reset_options();
  EXPECT_EQ(request(30).integer, 1);
  EXPECT_EQ(request(77).flag, 0);
}

TEST_F(Services, OptionAnswersDoNotDependOnTheArgumentsPassed) {
  // The usual request (a table option without text, a short character
  // argument) is answered on a path of its own; every other request must get
  // the same answer, blank-padded or cut to the argument it passes.
  standin::set_option(60, 7, 2.5);  // a table number set by the host later
  standin::set_option_text(31, "ON");
  standin::set_option(200, 4, 0.25);  // a number beyond the table
  struct Case {
    int64_t option;
    int64_t integer;
    double real;
    int64_t flag;
    std::string text;  // before padding or cutting
  };
  const Case cases[] = {{33, 0, 1e-4, 1, ""},  {60, 7, 2.5, 1, ""},   {61, 0, 0.0, 0, ""},
                        {31, 0, 0.0, 1, "ON"}, {200, 4, 0.25, 1, ""}, {999, 0, 0.0, 0, ""}};
  // Lengths include 0 and values on either side of 8 and 16. For example, "ON" into 1 character
  // gives "O" and into 7 gives "ON" plus five blanks.
  const std::size_t lengths[] = {0, 1, 7, 8, 10, 16, 17, 40};
  for (const Case& c : cases) {
    for (const std::size_t length : lengths) {
      SCOPED_TRACE(std::to_string(c.option) + " into " + std::to_string(length) + " characters");
      std::string expected = c.text.substr(0, std::min(length, c.text.size()));
      expected.resize(length, ' ');
      const Answer a = request(c.option, length);
      EXPECT_EQ(a.integer, c.integer);
      EXPECT_EQ(a.real, c.real);
      EXPECT_EQ(a.flag, c.flag);
      EXPECT_EQ(a.text, expected);
    }
    // Outputs the caller does not pass are left alone, the others answered.
    int64_t option = c.option, flag = -1;
    double real = -1.0;
    // Null pointers stand for outputs the caller omits. The outputs that are passed still get the
    // same answers as in the loop.
    AH_RQST(&option, nullptr, &real, &flag, nullptr, 10);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(flag, c.flag);
    int64_t integer = -1;
    char text[10];
    AH_RQST(&option, &integer, nullptr, nullptr, text, sizeof text);
    EXPECT_EQ(integer, c.integer);
  }
  // None of these requests may write a report line.
  EXPECT_TRUE(standin::report_lines().empty());
}

TEST_F(Services, OptionRequestLogKeepsTheFirst4096AndNeverGrows) {
  // A dynamic run asks for options millions of times; the log keeps the
  // first requests since the last clear and no more.
  standin::clear_option_requests();
  // Requests alternate 31, 33 from index 0. Kept entry 4095 is odd, so the last kept request is
  // 33.
  for (int64_t i = 0; i < 10000; ++i) request(i % 2 == 0 ? 31 : 33);
  const std::vector<int64_t> kept = standin::option_requests();
  ASSERT_EQ(kept.size(), 4096u);
  EXPECT_EQ(kept.front(), 31);
  EXPECT_EQ(kept[1], 33);
  EXPECT_EQ(kept.back(), 33);
  EXPECT_EQ(request(31).real, 0.0) << "requests past the log are still answered";
  standin::clear_option_requests();
  request(42);
  EXPECT_EQ(standin::option_requests(), std::vector<int64_t>{42});
}

TEST_F(Services, UnitConversionsToSI) {
  const double t = 25.0, p = 1.01325, h = -2.5e8, s = 1.5e5;
  // From these values, temperature adds 273.15, pressure multiplies by 1e5, the third conversion
  // divides by 1e9 and the fourth by 1e3.
  EXPECT_DOUBLE_EQ(SAIT2K(&t), 298.15);
  EXPECT_DOUBLE_EQ(SAIP2N(&p), 101325.0);
  EXPECT_DOUBLE_EQ(SAIJ2G(&h), -0.25);
  EXPECT_DOUBLE_EQ(SAIJ2S(&s), 150.0);
}

TEST_F(Services, NormalisesCompositionsInPlaceOrNot) {
  const int64_t n = 3;
  const double flows[3] = {2.0, 1.0, 1.0};
  double x[3] = {};
  int64_t status = 1;
  // Flows 2, 1, 1 sum to 4, giving 0.5, 0.25 and 0.25. The same array may be both input and
  // output: 0.4 / 0.8 = 0.5. Status stays 1 on success.
  SAIF2X(&n, flows, x, &status);
  EXPECT_EQ(status, 1);
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 0.25);
  double z[3] = {0.2, 0.2, 0.4};
  SAIF2X(&n, z, z, &status);
  EXPECT_DOUBLE_EQ(z[2], 0.5);
  EXPECT_EQ(status, 1);
}

// Each refusal sets status 4, leaves the output untouched and reports with the SAIF2X-F- prefix.
// inf + -inf sums to NaN, and no components sums to 0.
TEST_F(Services, NormalisationRefusesSumsThatAreNotPositiveAndFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> z;
  };
  const std::vector<Case> cases = {
      {"all zero", {0.0, 0.0}},
      {"negative sum", {0.5, -1.0}},
      {"not a number", {0.5, nan}},
      {"infinite", {inf, 1.0}},
      {"cancelling infinities", {inf, -inf}},
      {"no components", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<int64_t>(c.z.size());
    std::vector<double> x(2, 7.0);
    int64_t status = 1;
    SAIF2X(&n, c.z.data(), x.data(), &status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(x, std::vector<double>(2, 7.0)) << "a failed call wrote its output";
    EXPECT_EQ(standin::report_lines().back().rfind("SAIF2X-F-", 0), 0u);
  }
}

// The tag's trailing blanks are dropped from the report. Compositions print five values per line
// with their 1-based range. Character lengths are passed as trailing arguments.
TEST_F(Services, ReportLinesAreReadable) {
  const char tag[] = "pFlash2_par/Liq   ";  // host strings come blank-padded
  const int64_t phase = 1, n = 7;
  const double t = 25.0, p = 1.5;
  const double z[7] = {0.1, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1};
  const int64_t idx[LP_SAISST_NIDX] = {};
  SAIPIP(tag, &phase, &t, &p, idx, z, &n, sizeof tag - 1);
  const double value = 0.125;
  SAIPOP("pFlash2_par", "AVL(1)", &value, 11, 6);
  const int64_t two = 2;
  SAIPOZ("pFlash2_par", "AHL(,1)", z, &two, 11, 7);
  const std::vector<std::string> expected = {
      "pFlash2_par/Liq inputs: phase 1  T = 25 C  P = 1.5 bar  n = 7",
      "pFlash2_par/Liq z(1..5) = 0.1 0.2 0.3 0.1 0.1",
      "pFlash2_par/Liq z(6..7) = 0.1 0.1",
      "pFlash2_par AVL(1) = 0.125",
      "pFlash2_par AHL(,1)(1..2) = 0.1 0.2",
  };
  EXPECT_EQ(standin::report_lines(), expected);
  standin::clear_report_lines();
  EXPECT_TRUE(standin::report_lines().empty());
}

// Return code 0 leaves status 1 and reports nothing. A nonzero code sets status 4 and reports the
// text with the code.
TEST_F(Services, FlashErrorsNameTextAndReturnCode) {
  const char text[] = "SAIBPX/FLSH_PFLASH";
  int64_t status = 1;
  const int64_t ok = 0, failed = 3;
  SAIFEH(&ok, text, &status, 18);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(standin::report_lines().empty());
  SAIFEH(&failed, text, &status, 18);
  EXPECT_EQ(status, 4);
  ASSERT_EQ(standin::report_lines().size(), 1u);
  EXPECT_EQ(standin::report_lines()[0], "SAIFEH-F-SAIBPX/FLSH_PFLASH failed with return code 3");
}

// GPIOUT must survive a reset, and the test restores it so later tests see the caller's value.
TEST_F(Services, PrintLevelIsAPlainHostInteger) {
  const int64_t saved = GPIOUT;
  GPIOUT = 2;
  standin::reset();  // the print level is the caller's, not reset
  EXPECT_EQ(GPIOUT, 2);
  GPIOUT = saved;
}

}  // namespace
