#include "local_properties.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "messages.h"

namespace column {
namespace {

constexpr int64_t kValue = 0, kBoth = 4, kCreate = 1, kRefit = 0, kRelease = 2;
constexpr int64_t kLiquid1 = 1;
// K-value relaxation would hold the fitted K back from the state it was
// sampled at, so that a refit at the solution would not reproduce it.
constexpr int64_t kNoRelaxation = 0;

// What GPL2PF returns besides the set: the host keeps none of it, since its
// equations call the evaluation procedures.
struct FitOutputs {
  std::vector<double> k;
  double h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0, mw_liquid = 0, mw_vapour = 0;
};

}  // namespace

LocalProperties::LocalProperties(int64_t stream, int stages, int components)
    : stream_(stream),
      n_(components),
      sites_(static_cast<std::size_t>(stages)),
      deriv_k_(static_cast<std::size_t>(4 * components)),
      deriv_h_(static_cast<std::size_t>(components + 3)) {}

LocalProperties::~LocalProperties() {
  if (sites_.empty() || sites_[0].setno == 0) return;
  Site& s = sites_[0];
  double t = s.t, p = 1.0, lf = 0.5, setno = 0;
  FitOutputs out;
  out.k.resize(static_cast<std::size_t>(n_));
  std::vector<double> x = s.x, y = s.y;
  int64_t status = 0;
  GPL2PF(&t, &p, x.data(), &n_, y.data(), &n_, &lf, out.k.data(), &n_, &out.h_liquid, &out.h_vapour,
         &out.rho_liquid, &out.rho_vapour, &out.mw_liquid, &out.mw_vapour, &kNoRelaxation, &setno,
         &status, &stream_, s.w.data(), nullptr, &kRelease);
}

bool LocalProperties::failed(const char* procedure, int stage) {
  error_ = std::string(procedure) + " failed at stage " + std::to_string(stage) + " (STATUS 4)";
  const std::string message = last_library_message();
  if (!message.empty()) error_ += ": " + message;
  return false;
}

bool LocalProperties::fit(int stage, const StageState& state, int64_t icall) {
  Site& s = sites_[static_cast<std::size_t>(stage)];
  // The old model's K at the new state, to learn how far the refit moves it.
  double drift = 0;
  bool measure = icall == kRefit && s.setno != 0;
  if (measure) {
    k_before_.resize(static_cast<std::size_t>(n_));
    double t0 = state.t, p0 = state.p;
    int64_t status0 = 0;
    GPP0KX(&t0, &p0, &s.setno, &kLiquid1, k_before_.data(), &n_, &status0, nullptr, nullptr, &n_,
           nullptr, &kValue);
    measure = status0 != 4;
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      drift = std::max({drift, std::abs(state.x[i] - s.x[i]), std::abs(state.y[i] - s.y[i])});
    }
  }
  // GPL2PF may complete or repair the compositions it is given; the host's
  // own variables stay as its equations left them.
  s.x.assign(state.x.begin(), state.x.end());
  s.y.assign(state.y.begin(), state.y.end());
  s.t = state.t;
  std::vector<double> x = s.x, y = s.y;
  double t = state.t, p = state.p, lf = state.liquid_fraction;
  FitOutputs out;
  out.k.resize(static_cast<std::size_t>(n_));
  int64_t status = 0;
  clear_library_message();
  GPL2PF(&t, &p, x.data(), &n_, y.data(), &n_, &lf, out.k.data(), &n_, &out.h_liquid, &out.h_vapour,
         &out.rho_liquid, &out.rho_vapour, &out.mw_liquid, &out.mw_vapour, &kNoRelaxation, &s.setno,
         &status, &stream_, s.w.data(), nullptr, &icall);
  ++counters_.fits;
  // SALPAR samples the liquid and the vapour monitor at P and at P + dP.
  counters_.rigorous_calls += 4;
  if (status == 4) return failed("GPL2PF", stage);
  if (measure && drift > 0) {
    double moved = 0;
    for (std::size_t i = 0; i < out.k.size(); ++i) {
      if (out.k[i] > 0 && k_before_[i] > 0) {
        moved += state.y[i] * std::abs(std::log(out.k[i] / k_before_[i]));
      }
    }
    s.sensitivity = moved / drift;
  }
  return true;
}

bool LocalProperties::create(int stage, const StageState& state) {
  return fit(stage, state, kCreate);
}

bool LocalProperties::refit(int stage, const StageState& state, bool& moved) {
  if (!fit(stage, state, kRefit)) return false;
  moved = sites_[static_cast<std::size_t>(stage)].setno < 0;
  if (moved) ++counters_.moved;
  return true;
}

bool LocalProperties::evaluate(int stage, const StageState& state, bool derivatives,
                               StageProperties& out) {
  const Site& s = sites_[static_cast<std::size_t>(stage)];
  const int64_t icall = derivatives ? kBoth : kValue;
  const int64_t one = 1;
  int64_t status = 0;
  const auto n = static_cast<std::size_t>(n_);
  double t = state.t, p = state.p;

  clear_library_message();
  GPP0KX(&t, &p, &s.setno, &kLiquid1, out.k.data(), &n_, &status, nullptr, deriv_k_.data(), &n_,
         nullptr, &icall);
  ++counters_.evaluation_calls;
  if (status == 4) return failed("GPP0KX", stage);
  // DERIV column 1 is d/dT.
  if (derivatives) std::copy(deriv_k_.begin(), deriv_k_.begin() + n_, out.dk_dt.begin());

  GPPLEX(&t, state.x.data(), &n_, &s.setno, &kLiquid1, &out.h_liquid, &status, nullptr,
         deriv_h_.data(), &one, nullptr, &icall);
  ++counters_.evaluation_calls;
  if (status == 4) return failed("GPPLEX", stage);
  if (derivatives) {
    out.dh_liquid_dt = deriv_h_[0];
    for (std::size_t i = 0; i < n; ++i) out.dh_liquid_dx[i] = deriv_h_[1 + i];
  }

  GPPVEX(&t, &p, state.y.data(), &n_, &s.setno, &out.h_vapour, &status, nullptr, deriv_h_.data(),
         &one, nullptr, &icall);
  ++counters_.evaluation_calls;
  if (status == 4) return failed("GPPVEX", stage);
  if (derivatives) {
    out.dh_vapour_dt = deriv_h_[0];
    // Column 2 is d/dP; the stage pressures are fixed.
    for (std::size_t i = 0; i < n; ++i) out.dh_vapour_dy[i] = deriv_h_[2 + i];
  }
  return true;
}

}  // namespace column
