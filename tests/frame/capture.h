// Test support for the frame: a print handler that keeps what it is given,
// and a fixture that puts the printer and the start-up state back as at load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/message.h"
#include "frame/startup.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"

namespace lptest {

class CapturingPrintHandler final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override { lines.emplace_back(line); }
  int32_t endMessage(int32_t unit) override {
    ended_units.push_back(unit);
    return end_result;
  }

  std::vector<std::string> lines;
  std::vector<int32_t> ended_units;
  int32_t end_result = 0;
};

// A fresh library frame for every test.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    lp::reset_startup_state();
    lp::printer_testing::reset();
  }

  // Hands `handler` to the library as the host's print handler.
  static void install(QLXPrintHandler* handler) {
    LPInitializationBlock block{1, handler, nullptr, 0};
    ASSERT_EQ(QDInitialize(&block), 1);
  }
};

}  // namespace lptest
