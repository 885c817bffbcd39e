// A host test double interposes over the stand-in's AH_RQST: this program
// defines its own, which the library binds to because the executable comes
// first in the lookup order. It forwards to the stand-in unless told to
// answer itself.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/host_services.h"
#include "standin/support.h"

namespace {

using RequestFn = void (*)(const int64_t*, int64_t*, double*, int64_t*, char*, size_t);

struct OptionDouble {
  std::vector<int64_t> calls;
  std::map<int64_t, int64_t> answers;  // integer answers that override the stand-in
};

OptionDouble g_double;

RequestFn stand_in_request() {
  static const auto next = reinterpret_cast<RequestFn>(dlsym(RTLD_NEXT, "AH_RQST"));
  return next;
}

}  // namespace

extern "C" void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result,
                        int64_t* flag, char* text, size_t text_len) {
  g_double.calls.push_back(*option);
  const auto it = g_double.answers.find(*option);
  if (it == g_double.answers.end()) {
    if (RequestFn next = stand_in_request())
      next(option, int_result, real_result, flag, text, text_len);
    return;
  }
  *int_result = it->second;
  *real_result = 0.0;
  *flag = 1;
  for (size_t i = 0; i < text_len; ++i) text[i] = ' ';
}

namespace {

class HostDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    g_double = {};
  }
  void TearDown() override {
    g_double = {};
    standin::reset();
  }

  // Runs the mixture molar weight, an export that runs the host option check
  // first, with an inert request (ICALL 1 computes nothing) and returns
  // its status.
  static int64_t run_option_check_export() {
    const double x[1] = {1.0};
    const int64_t n = 1, nderiv = 1, icall = 1;
    const double setid = 1.0;
    double mw = -1.0, deriv[2] = {-1.0, -1.0};
    int64_t status = 0;
    GPP0WX(x, &n, &setid, &mw, &status, nullptr, deriv, &nderiv, nullptr, &icall);
    EXPECT_EQ(mw, -1.0);
    EXPECT_EQ(deriv[0], -1.0);
    return status;
  }
};

TEST_F(HostDouble, ForwardsToTheStandInByDefault) {
  ASSERT_NE(stand_in_request(), nullptr) << "the stand-in host's AH_RQST was not found";
  standin::set_option(30, 2);
  int64_t option = 30, integer = -1, flag = -1;
  double real = -1.0;
  char text[10];
  AH_RQST(&option, &integer, &real, &flag, text, sizeof text);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(g_double.calls, std::vector<int64_t>{30});
  EXPECT_EQ(standin::option_requests(), std::vector<int64_t>{30});
}

TEST_F(HostDouble, LibraryAsksTheDoubleNotTheStandIn) {
  // With the stand-in's default answers the check goes on past option 30.
  run_option_check_export();
  ASSERT_GE(g_double.calls.size(), 3u);
  EXPECT_EQ(std::vector<int64_t>(g_double.calls.begin(), g_double.calls.begin() + 3),
            (std::vector<int64_t>{30, 38, 37}));
  EXPECT_EQ(standin::option_requests(), g_double.calls) << "calls bypassed the double";

  // The double refuses procedure tearing: the stand-in still allows it, so
  // only an answer from the double makes the library refuse.
  g_double = {};
  standin::clear_option_requests();
  g_double.answers[30] = 3;
  testing::internal::CaptureStdout();
  const int64_t status = run_option_check_export();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 4);
  EXPECT_EQ(g_double.calls, std::vector<int64_t>{30});
  EXPECT_TRUE(standin::option_requests().empty());
  EXPECT_NE(printed.find("Procedure Tearing"), std::string::npos) << printed;
}

}  // namespace
