// Local mode: one GPL2PF call site per stage. The host creates each stage's
// set once (ICALL = 1), refits it at the states it chooses (any other ICALL,
// with the stage's history vector W), and its solver evaluates the sets with
// GPP0KX, GPPLEX and GPPVEX only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "properties.h"

namespace column {

class LocalProperties final : public PropertySource {
 public:
  // `stream` is the stand-in's stream descriptor (components and method);
  // every stage's call site uses it with its own compositions.
  LocalProperties(int64_t stream, int stages, int components);
  // Releases every parameter set of the library (ICALL = 2).
  ~LocalProperties() override;
  LocalProperties(const LocalProperties&) = delete;
  LocalProperties& operator=(const LocalProperties&) = delete;

  // ICALL = 1 at this stage's state.
  bool create(int stage, const StageState& state);
  // A refit at this state; `moved` tells whether the returned set number was
  // negative (the model moved beyond the host's tolerances).
  bool refit(int stage, const StageState& state, bool& moved);

  bool evaluate(int stage, const StageState& state, bool derivatives,
                StageProperties& out) override;

  double set_number(int stage) const { return sites_[stage].setno; }
  // The state of the latest fit, for the host's drift test.
  double fitted_t(int stage) const { return sites_[stage].t; }
  const std::vector<double>& fitted_x(int stage) const { return sites_[stage].x; }
  const std::vector<double>& fitted_y(int stage) const { return sites_[stage].y; }
  // How far the latest refit moved the stage's model per unit of composition
  // drift since the fit before: the vapour-weighted change of ln K over the
  // largest change of a mole fraction. 0 until a refit measured it.
  double sensitivity(int stage) const { return sites_[stage].sensitivity; }

 private:
  struct Site {
    std::array<double, 5> w{};
    double setno = 0;
    double t = 0;
    std::vector<double> x, y;
    double sensitivity = 0;
  };
  bool fit(int stage, const StageState& state, int64_t icall);
  bool failed(const char* procedure, int stage);

  int64_t stream_;
  int64_t n_;
  std::vector<Site> sites_;
  std::vector<double> deriv_k_, deriv_h_, k_before_;
};

}  // namespace column
