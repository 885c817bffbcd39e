// The relaxation history the vapour-liquid procedures keep in the host's W:
// what the host hands back may be anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

#include "params/flash_relaxation.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A history the host hands back corrupted restarts: the factor is 0 and the
// temperatures the current one, as an initialising call leaves them.
TEST(RelaxationHistory, UnusableHistoryRestartsAtTheCurrentTemperature) {
  const struct {
    std::array<double, 3> history;
    const char* what;
  } cases[] = {{{50.0, 55.0, kNaN}, "factor NaN"},
               {{50.0, 55.0, kInf}, "factor +inf"},
               {{50.0, 55.0, -kInf}, "factor -inf"},
               {{50.0, 55.0, 1e300}, "factor 1e300"},
               {{50.0, 55.0, -0.1}, "negative factor"},
               {{50.0, 55.0, 1.0}, "factor above 0.99"},
               {{kNaN, 55.0, 0.5}, "latest temperature NaN"},
               {{50.0, -kInf, 0.5}, "earlier temperature -inf"},
               {{-300.0, 55.0, 0.5}, "temperature below absolute zero"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<double, 20> w{};
    for (const std::size_t at : {lp::kTwoPhaseHistory, std::size_t{17}}) {
      std::copy(c.history.begin(), c.history.end(), w.begin() + static_cast<std::ptrdiff_t>(at));
      EXPECT_EQ(lp::advance_relaxation(w, 60.0, at), 0.0);
      EXPECT_EQ(w[at], 60.0);
      EXPECT_EQ(w[at + 1], 60.0);
      EXPECT_EQ(w[at + 2], 0.0);
    }
  }
  // A usable history is kept: reversed direction raises the factor.
  std::array<double, 5> w = {0, 0, 55.0, 50.0, 0.5};
  EXPECT_DOUBLE_EQ(lp::advance_relaxation(w, 52.0), 0.7);
}

}  // namespace
