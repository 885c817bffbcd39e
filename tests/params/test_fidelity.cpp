// The fitted single-phase models, evaluated through the evaluation
// procedures, against the rigorous property system they were sampled from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "test_procedure_frame_support.h"

namespace {

using lptest::call;
using lptest::CallSite;
using lptest::ParamsTest;
namespace props = standin::props;
using props::Method;
using props::Phase;

// Host units: GJ/kmol, kJ/kmol/K, degrees Celsius, bar.
constexpr double kHostEnthalpy = 1e-9;
constexpr double kHostEntropy = 1e-3;
// The evaluation procedures add the ideal mixing entropy with the host's gas
// constant (kJ/kmol/K); the rigorous side is completed with the same one.
constexpr double kHostGasConstant = 8.31433;
constexpr double kFreeWaterMolarWeight = 18.01528;

double celsius(double t_k) { return t_k - 273.15; }

struct Local {
  double value = 0.0, dt = 0.0, dp = 0.0;
};

// One property: its local model through an evaluation procedure, and the
// rigorous value in host units at (T_K, P_Pa).
struct Property {
  std::string name;
  bool depends_on_p;
  std::function<Local(double t_c, double p_bar)> local;
  std::function<double(double t_k, double p_pa)> rigorous;
};

double mixing(std::span<const double> z) {
  double sum = 0.0;
  for (double zi : z) {
    if (zi > 0.0) sum += zi * std::log(zi);
  }
  return sum;
}

class FidelityTest : public ParamsTest {
 protected:
  // Fits the six single-phase sets at (t_k, p_pa) and describes every
  // property they hold; free water by water_method (unset: the stream's).
  std::vector<Property> fit(Method method, double t_k, double p_pa,
                            std::optional<Method> water_method = {}) {
    const props::StreamOptions options = props::free_water_by(water_method.value_or(method));
    liquid_ = {0.05, 0.05, 0.3, 0.6};
    vapour_ = {0.02, 0.85, 0.1, 0.03};
    stream_ = props::make_stream({"WATER", "METHANE", "PROPANE", "N-HEXANE"}, method, options);
    components_ = {1, 2, 3, 4};
    const double t_c = celsius(t_k), p_bar = p_pa / 1e5;
    for (auto* procedure : {GPLLPR, GPLLSP}) {
      sites_.emplace_back();
      call(procedure, sites_.back(), stream_, t_c, p_bar, liquid_, 1);
    }
    for (auto* procedure : {GPLVPR, GPLVSP}) {
      sites_.emplace_back();
      call(procedure, sites_.back(), stream_, t_c, p_bar, vapour_, 1);
    }
    for (auto* procedure : {GPLWPR, GPLWSP}) {
      sites_.emplace_back();
      call(procedure, sites_.back(), stream_, t_c, p_bar, 1);
    }
    for (const CallSite& site : sites_) EXPECT_EQ(site.status, 0);
    return properties(method, *options.water_method);
  }

  std::vector<Property> properties(Method m, Method mw) {
    const double liquid_set = sites_[0].setno, liquid_s_set = sites_[1].setno;
    const double vapour_set = sites_[2].setno, vapour_s_set = sites_[3].setno;
    const double water_set = sites_[4].setno, water_s_set = sites_[5].setno;
    const std::vector<int64_t> water = {1};
    const std::vector<double> pure = {1.0};
    const auto rig = [this, m](Phase phase, const std::vector<double>& z) {
      return [this, m, phase, z](double t, double p) {
        return props::phase_properties(m, phase, t, p, components_, z);
      };
    };
    const auto liquid = rig(Phase::Liquid, liquid_);
    const auto vapour = rig(Phase::Vapour, vapour_);
    const auto pure_water = [mw, water, pure](double t, double p) {
      return props::phase_properties(mw, Phase::Liquid, t, p, water, pure);
    };
    return {
        {"liquid enthalpy", false,
         [this, liquid_set](double t, double) {
           return evaluate_x(GPPLEX_L1, t, 0.0, liquid_, liquid_set, false);
         },
         [liquid](double t, double p) { return liquid(t, p).h * kHostEnthalpy; }},
        {"liquid mass density", false,
         [liquid_set](double t, double) {
           Local r;
           const int64_t L = 1, nd = 1, icall = 4;
           int64_t status = 0;
           double deriv[3] = {};
           GPPLDX(&t, &liquid_set, &L, &r.value, &status, nullptr, deriv, &nd, nullptr, &icall);
           r.dt = deriv[0];
           return r;
         },
         [this, m](double t, double p) {
           return props::mass_density(m, Phase::Liquid, t, p, components_, liquid_);
         }},
        {"liquid entropy", false,
         [this, liquid_s_set](double t, double) {
           return evaluate_x(GPPLSX_, t, 0.0, liquid_, liquid_s_set, false);
         },
         [this, liquid](double t, double p) {
           return liquid(t, p).s * kHostEntropy - kHostGasConstant * mixing(liquid_);
         }},
        {"vapour enthalpy", true,
         [this, vapour_set](double t, double p) {
           return evaluate_x(GPPVEX_, t, p, vapour_, vapour_set, true);
         },
         [vapour](double t, double p) { return vapour(t, p).h * kHostEnthalpy; }},
        {"vapour molar density", true,
         [vapour_set](double t, double p) {
           Local r;
           const int64_t nd = 1, icall = 4;
           int64_t status = 0;
           double deriv[3] = {};
           GPPVMX(&t, &p, &vapour_set, &r.value, &status, nullptr, deriv, &nd, nullptr, &icall);
           r.dt = deriv[0];
           r.dp = deriv[1];
           return r;
         },
         [vapour](double t, double p) { return 1.0 / vapour(t, p).v; }},
        {"vapour entropy", true,
         [this, vapour_s_set](double t, double p) {
           return evaluate_x(GPPVSX_, t, p, vapour_, vapour_s_set, true);
         },
         [this, vapour](double t, double p) {
           return vapour(t, p).s * kHostEntropy - kHostGasConstant * mixing(vapour_);
         }},
        {"free-water enthalpy", false,
         [water_set](double t, double) { return evaluate_scalar(GPPWEX, t, water_set); },
         [pure_water](double t, double p) { return pure_water(t, p).h * kHostEnthalpy; }},
        {"free-water mass density", false,
         [water_set](double t, double) { return evaluate_scalar(GPPWDX, t, water_set); },
         [mw, water, pure](double t, double p) {
           // Free water's mass volume is per 18.01528 kg, whatever molar
           // weight the host gives its water component.
           return props::mass_density(mw, Phase::Liquid, t, p, water, pure) *
                  kFreeWaterMolarWeight / standin::component(1).molar_weight;
         }},
        {"free-water entropy", false,
         [water_s_set](double t, double) { return evaluate_scalar(GPPWSX, t, water_s_set); },
         [pure_water](double t, double p) { return pure_water(t, p).s * kHostEntropy; }},
    };
  }

  // Adapters to one shape for the composition-dependent procedures.
  using CompositionProcedure = void (*)(double t, double p, const std::vector<double>& x,
                                        double set, double* value, double* deriv, int64_t nd);
  static void GPPLEX_L1(double t, double, const std::vector<double>& x, double set, double* value,
                        double* deriv, int64_t nd) {
    const int64_t n = static_cast<int64_t>(x.size()), L = 1, icall = 4;
    int64_t status = 0;
    GPPLEX(&t, x.data(), &n, &set, &L, value, &status, nullptr, deriv, &nd, nullptr, &icall);
  }
  static void GPPLSX_(double t, double, const std::vector<double>& x, double set, double* value,
                      double* deriv, int64_t nd) {
    const int64_t n = static_cast<int64_t>(x.size()), icall = 4;
    int64_t status = 0;
    GPPLSX(&t, x.data(), &n, &set, value, &status, nullptr, deriv, &nd, nullptr, &icall);
  }
  static void GPPVEX_(double t, double p, const std::vector<double>& x, double set, double* value,
                      double* deriv, int64_t nd) {
    const int64_t n = static_cast<int64_t>(x.size()), icall = 4;
    int64_t status = 0;
    GPPVEX(&t, &p, x.data(), &n, &set, value, &status, nullptr, deriv, &nd, nullptr, &icall);
  }
  static void GPPVSX_(double t, double p, const std::vector<double>& x, double set, double* value,
                      double* deriv, int64_t nd) {
    const int64_t n = static_cast<int64_t>(x.size()), icall = 4;
    int64_t status = 0;
    GPPVSX(&t, &p, x.data(), &n, &set, value, &status, nullptr, deriv, &nd, nullptr, &icall);
  }

  static Local evaluate_x(CompositionProcedure procedure, double t, double p,
                          const std::vector<double>& x, double set, bool with_p) {
    std::vector<double> deriv(x.size() + 4, 0.0);
    Local r;
    procedure(t, p, x, set, &r.value, deriv.data(), 1);
    r.dt = deriv[0];
    if (with_p) r.dp = deriv[1];
    return r;
  }

  using ScalarProcedure = void (*)(const double*, const double*, double*, int64_t*, void*, double*,
                                   const int64_t*, void*, const int64_t*);
  static Local evaluate_scalar(ScalarProcedure procedure, double t, double set) {
    const int64_t nd = 1, icall = 4;
    int64_t status = 0;
    double deriv[2] = {};
    Local r;
    procedure(&t, &set, &r.value, &status, nullptr, deriv, &nd, nullptr, &icall);
    r.dt = deriv[0];
    return r;
  }

  int64_t stream_ = 0;
  std::vector<int64_t> components_;
  std::vector<double> liquid_, vapour_;
  std::vector<CallSite> sites_;
};

double relative_error(double local, double rigorous) {
  return std::abs(local - rigorous) / std::max(std::abs(rigorous), 1e-12);
}

std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// With the ideal method every rigorous property is linear in the model's own
// variables, so the local models are exact far from the fit point; only the
// vapour entropy's pressure term is a secant over the sampler's pressure step.
TEST_F(FidelityTest, IdealMethodIsReproducedOverAWideRange) {
  const double t_fit = 330.0, p_fit = 5e5;
  const std::vector<Property> all = fit(Method::Ideal, t_fit, p_fit);
  const double secant = std::log1p(1e-3) / 1e-3;  // dP = 0.001 P at 5 bar
  for (const Property& property : all) {
    double worst = 0.0;
    for (double t_k : {250.0, 290.0, 330.0, 400.0, 480.0}) {
      for (double p_pa : {0.2e5, 1e5, 5e5, 20e5, 80e5}) {  // 0.2 to 80 bar
        const double local = property.local(celsius(t_k), p_pa / 1e5).value;
        const double rigorous = property.rigorous(t_k, p_pa);
        double allowed = 1e-10 * (1.0 + std::abs(rigorous));
        if (property.name == "vapour entropy") {
          allowed += std::abs(1.0 - secant) * props::kGasConstant * kHostEntropy *
                     std::abs(std::log(p_pa / p_fit));
        }
        EXPECT_NEAR(local, rigorous, allowed)
            << property.name << " at " << t_k << " K, " << p_pa << " Pa";
        worst = std::max(worst, relative_error(local, rigorous));
      }
    }
    RecordProperty("ideal_worst_relative_error_" + property.name, figure(worst));
  }
}

// The local model at the fit point: the rigorous value, and its slopes
// against central differences of the rigorous property.
void expect_exact_and_tangent(const Property& property, double t_fit, double p_fit) {
  const Local local = property.local(celsius(t_fit), p_fit / 1e5);
  const double rigorous = property.rigorous(t_fit, p_fit);
  EXPECT_NEAR(local.value, rigorous, 1e-11 * std::abs(rigorous));

  const double ht = 1e-3, hp = 1e-4 * p_fit;
  const double slope_t =
      (property.rigorous(t_fit + ht, p_fit) - property.rigorous(t_fit - ht, p_fit)) / (2 * ht);
  EXPECT_NEAR(local.dt, slope_t, 1e-6 * std::abs(slope_t) + 1e-9 * std::abs(rigorous));
  if (property.depends_on_p) {
    // Per bar; the sampler's pressure slope is a secant over 0.1 % of P.
    const double slope_p =
        (property.rigorous(t_fit, p_fit + hp) - property.rigorous(t_fit, p_fit - hp)) / (2 * hp) *
        1e5;
    EXPECT_NEAR(local.dp, slope_p, 2e-3 * std::abs(slope_p));
  }
}

// With Peng-Robinson the local models are first-order expansions: exact at
// the fit point, tangent there, and wrong by a second-order term away from it.
TEST_F(FidelityTest, PengRobinsonIsExactAtTheFitPointAndFirstOrderAway) {
  const double t_fit = 320.0, p_fit = 30e5;
  const std::vector<Property> all = fit(Method::PengRobinson, t_fit, p_fit);
  const double t_c = celsius(t_fit), p_bar = p_fit / 1e5;
  for (const Property& property : all) {
    SCOPED_TRACE(property.name);
    expect_exact_and_tangent(property, t_fit, p_fit);

    // Halving the distance quarters the error.
    const auto error_t = [&](double d) {
      return std::abs(property.local(t_c + d, p_bar).value - property.rigorous(t_fit + d, p_fit));
    };
    RecordProperty("pr_error_ratio_16K_to_8K_" + property.name, figure(error_t(16) / error_t(8)));
    for (double d : {16.0, 8.0, -16.0, -8.0}) {
      const double ratio = error_t(d) / error_t(d / 2);
      EXPECT_GT(ratio, 3.0) << "dT = " << d;
      EXPECT_LT(ratio, 5.0) << "dT = " << d;
    }
    if (property.depends_on_p) {
      const auto error_p = [&](double f) {
        return std::abs(property.local(t_c, p_bar * (1 + f)).value -
                        property.rigorous(t_fit, p_fit * (1 + f)));
      };
      for (double f : {0.2, -0.2}) {
        const double ratio = error_p(f) / error_p(f / 2);
        EXPECT_GT(ratio, 3.0) << "dP = " << f << " P";
        EXPECT_LT(ratio, 5.0) << "dP = " << f << " P";
      }
    }
    RecordProperty("pr_relative_error_at_16K_" + property.name,
                   figure(relative_error(property.local(t_c + 16, p_bar).value,
                                         property.rigorous(t_fit + 16, p_fit))));
  }
}

// Free water by the water method beside a Peng-Robinson stream, as a host
// with a water-saturated hydrocarbon stream has it: the free-water models are
// exact and tangent at the fit point, and free water is as dense as water.
TEST_F(FidelityTest, FreeWaterByTheWaterMethodIsExactAtTheFitPoint) {
  const double t_fit = 313.15, p_fit = 1e5;
  const std::vector<Property> all = fit(Method::PengRobinson, t_fit, p_fit, Method::Water);
  for (const Property& property : all) {
    SCOPED_TRACE(property.name);
    expect_exact_and_tangent(property, t_fit, p_fit);
    if (property.name == "free-water mass density") {
      const double density = property.local(celsius(t_fit), p_fit / 1e5).value;
      EXPECT_NEAR(density, 992.2, 0.1);
      RecordProperty("free_water_density_40C", figure(density));
    }
  }
}

}  // namespace
