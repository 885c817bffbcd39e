// What the column's equations need from thermodynamics at one stage, and the
// two places a host can get it from: the library's local models (local mode)
// or the rigorous property system itself (rigorous mode).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace column {

// A stage's state as the host's equations hold it (host units: C, bar).
struct StageState {
  double t = 0;
  double p = 0;
  std::span<const double> x, y;
  double liquid_fraction = 0.5;  // L / (L + V) of the streams leaving the stage
};

// K-values and phase enthalpies (GJ/kmol) with the derivatives the source
// gives. K carries no composition derivative in either source: the local model
// has none, and the rigorous system does not offer one.
struct StageProperties {
  std::vector<double> k, dk_dt;
  double h_liquid = 0, dh_liquid_dt = 0;
  std::vector<double> dh_liquid_dx;
  double h_vapour = 0, dh_vapour_dt = 0;
  std::vector<double> dh_vapour_dy;

  void resize(std::size_t n) {
    k.assign(n, 0);
    dk_dt.assign(n, 0);
    dh_liquid_dx.assign(n, 0);
    dh_vapour_dy.assign(n, 0);
  }
};

// What a run cost, in the units that matter to a host.
struct Counters {
  int64_t rigorous_calls = 0;    // phase calls of the rigorous system (monitor or direct)
  int64_t evaluation_calls = 0;  // GPP0KX, GPPLEX, GPPVEX calls
  int64_t fits = 0;              // GPL2PF calls creating or refitting a set
  int64_t moved = 0;             // refits that returned a negative set number

  friend Counters operator-(Counters a, const Counters& b) {
    a.rigorous_calls -= b.rigorous_calls;
    a.evaluation_calls -= b.evaluation_calls;
    a.fits -= b.fits;
    a.moved -= b.moved;
    return a;
  }
};

class PropertySource {
 public:
  virtual ~PropertySource() = default;
  // Fills `out` at stage `stage`; derivatives only when asked. False on
  // failure, with the reason in error(); `out` is then not to be used.
  virtual bool evaluate(int stage, const StageState& state, bool derivatives,
                        StageProperties& out) = 0;
  const std::string& error() const { return error_; }
  const Counters& counters() const { return counters_; }

 protected:
  std::string error_;
  Counters counters_;
};

}  // namespace column
