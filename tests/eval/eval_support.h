// Test support for the evaluation procedures: a fixture with a fresh store,
// default host options and a capturing print handler, and builders of sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/capture.h"
#include "localprops/eval.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace lptest {

// A new empty set; its number.
inline double new_set() {
  double number = 0.0;
  int64_t status = 0;
  lp::CreateParameterSet(number, status);
  EXPECT_EQ(status, 0);
  return number;
}

// Allocates component c of a set (all elements 0).
inline lp::CoefficientArray& add(double set, lp::Component c, int64_t phases, int64_t n,
                                 int64_t k) {
  lp::LocalParameterSet* s = lp::find_parameter_set(set);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(lp::allocate_component(*s, c, phases, n, k), 0);
  return *(*s)[c];
}

inline double uniform(std::mt19937_64& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

class EvalTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    standin::reset_options();
    lp::ReleaseParameterSets();
    install(&printed);
  }
  void TearDown() override {
    lp::ReleaseParameterSets();
    standin::reset_options();
    FrameTest::TearDown();
  }

  // The printed text, lines joined with "|".
  std::string message() const {
    std::string text;
    for (const auto& line : printed.lines) text += (text.empty() ? "" : "|") + line;
    return text;
  }
  void clear_messages() {
    printed.lines.clear();
    printed.ended_units.clear();
  }

  CapturingPrintHandler printed;
};

}  // namespace lptest
