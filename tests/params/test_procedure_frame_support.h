// Test support for the parameter procedures: a print handler that keeps the
// library's messages, and a fixture that puts the stand-in host, the property
// system and the parameter-set table back as at load.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/message.h"
#include "frame/startup.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"
#include "localprops/host_services.h"
#include "localprops/params.h"
#include "params/salpar.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace lptest {

class MessageLog final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override { current += std::string(line) + "\n"; }
  int32_t endMessage(int32_t unit) override {
    messages.push_back(current);
    units.push_back(unit);
    current.clear();
    return 0;
  }
  bool contains(std::string_view text) const {
    for (const std::string& m : messages) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::size_t count(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& m : messages) n += m.find(text) != std::string::npos;
    return n;
  }
  // The messages printed as errors (unit -1).
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (units[i] == -1) texts.push_back(messages[i]);
    }
    return texts;
  }
  void clear() {
    messages.clear();
    units.clear();
  }

  std::string current;
  std::vector<std::string> messages;
  std::vector<int32_t> units;
};

// What a host keeps for one call site of a parameter procedure.
struct CallSite {
  double setno = 0.0;
  int64_t status = 0;
  std::array<double, 20> w{};
};

using StreamProcedure = void (*)(const double*, const double*, const double*, const int64_t*,
                                 double*, int64_t*, const int64_t*, double*, const void*,
                                 const int64_t*);
using WaterProcedure = void (*)(const double*, const double*, double*, int64_t*, const int64_t*,
                                double*, const void*, const int64_t*);

inline void call(StreamProcedure procedure, CallSite& site, int64_t stream, double t_c,
                 double p_bar, const std::vector<double>& z, int64_t icall) {
  const int64_t nc = static_cast<int64_t>(z.size());
  procedure(&t_c, &p_bar, z.data(), &nc, &site.setno, &site.status, &stream, site.w.data(), nullptr,
            &icall);
}

inline void call(WaterProcedure procedure, CallSite& site, int64_t stream, double t_c, double p_bar,
                 int64_t icall) {
  procedure(&t_c, &p_bar, &site.setno, &site.status, &stream, site.w.data(), nullptr, &icall);
}

// The six single-phase procedures by name, for tests that run all of them.
struct SinglePhaseExport {
  const char* name;
  StreamProcedure stream;  // null for the free-water procedures
  WaterProcedure water;    // null for the others
};
inline constexpr SinglePhaseExport kSinglePhaseExports[] = {
    {"GPLLPR", GPLLPR, nullptr}, {"GPLVPR", GPLVPR, nullptr}, {"GPLLSP", GPLLSP, nullptr},
    {"GPLVSP", GPLVSP, nullptr}, {"GPLWPR", nullptr, GPLWPR}, {"GPLWSP", nullptr, GPLWSP}};

// Calls either kind; the free-water procedures take no composition.
inline void call(const SinglePhaseExport& e, CallSite& site, int64_t stream, double t_c,
                 double p_bar, const std::vector<double>& z, int64_t icall) {
  if (e.stream != nullptr) {
    call(e.stream, site, stream, t_c, p_bar, z, icall);
  } else {
    call(e.water, site, stream, t_c, p_bar, icall);
  }
}

// Every stored coefficient of every set in the table, set by set: to tell
// that a refused call left the table as it was, or that nothing stored is
// not a number.
inline std::vector<double> stored_coefficients() {
  std::vector<double> all;
  for (double id = 1.0; const lp::LocalParameterSet* set = lp::find_parameter_set(id); id += 1.0) {
    for (const auto& component : set->components) {
      if (!component) continue;
      const lp::CoefficientArray& a = *component;
      for (int64_t L = 1; L <= a.phases(); ++L)
        for (int64_t k = 1; k <= a.coefficients(); ++k)
          for (int64_t i = 1; i <= a.components(); ++i) all.push_back(a(L, i, k));
    }
  }
  return all;
}

class ParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    LPInitializationBlock block{1, &log, nullptr, 0};
    ASSERT_EQ(QDInitialize(&block), 1);
  }
  void TearDown() override { reset(); }

  static void reset() {
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(0);
    lp::testing::reset_solid_warning();
    lp::reset_startup_state();
    standin::props::clear_chemistries();
    standin::props::clear_messages();
    standin::props::set_cell_mode(standin::props::CellMode::Departure);
    standin::reset();
    standin::set_report_quiet(true);
    GPIOUT = 0;
  }

  MessageLog log;
};

}  // namespace lptest
