// GPL3PF's steps: the vapour-liquid-liquid model, fitted at the host's point
// with the liquids identified from call to call, and kept in the call site's
// parameter set.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/flash_liquid_pair.h"
#include "params/flash_model.h"
#include "params/flash_relaxation.h"
#include "params/flash_steps.h"
#include "params/liquid_pair.h"
#include "params/procedure_frame.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

// Fits the vapour-liquid-liquid flash model at the host's temperature and pressure and stores it
// in the call site's parameter set. run_gpl3pf hands fit to run_flash_call with the module's mark.
// fit copies the host's compositions into a Results and repairs empty ones on an initialising
// call, then converts them to the procedure side and may replace the vapour by a bubble-point
// vapour. It then settles the liquid pair, samples the model and derives K values, enthalpies,
// densities and molar weights. The liquids are identified against earlier calls and exchanged if
// they have flipped, and commit writes Results into the host's arguments only after the model is
// stored.
constexpr std::string_view kModel = kFlash3Model;
constexpr std::string_view kFlipText = "pFlash3_par-W-Liquid phases have flipped around\\n";
constexpr double kEmptyComposition = 1e-20;
constexpr double kEnthalpyFloor = 1e-10;
constexpr double kPressureFloor = 1e-5;  // bar
constexpr double kAllLiquid = 0.99999;
// Relaxation runs only when the host's RELAXATION is at least 1 and option 35 does not read 4.
constexpr int64_t kRelaxationOption = 35;
constexpr int64_t kRelaxationDisabled = 4;
constexpr std::size_t kSetAt = 16;         // W(17)
constexpr std::size_t kRelaxationAt = 17;  // W(18..20)
constexpr PhaseFlags kFlags = {1, 1, 0, 1};
constexpr BubblePointRequest kBubble{false, 3, true};
// Completing a missing liquid from the vapour leaves it a little short of
// saturation.
constexpr double kIncipientFactor = 1.1;

constexpr Component kAllocation[] = {Component::AKVL, Component::AHL, Component::AVL,
                                     Component::AMW,  Component::AHV, Component::AVV};
constexpr Group kGroups[] = {Group::Akvl1, Group::Akvl2, Group::Ahl1, Group::Ahl2, Group::Avl1,
                             Group::Avl2,  Group::Amw,   Group::Ahv,  Group::Avv};
constexpr FlashLayout kLayout{kAllocation, kGroups};
constexpr PrintedCoefficient kPrinted[] = {
    {"AHL1(,1)", Group::Ahl1, 1},   {"AHL1(,2)", Group::Ahl1, 2},   {"AHL2(,1)", Group::Ahl2, 1},
    {"AHL2(,2)", Group::Ahl2, 2},   {"AHV(,1)", Group::Ahv, 1},     {"AHV(,2)", Group::Ahv, 2},
    {"AHV(,3)", Group::Ahv, 3},     {"AVL1(1)", Group::Avl1, 1},    {"AVL1(2)", Group::Avl1, 2},
    {"AVL2(1)", Group::Avl2, 1},    {"AVL2(2)", Group::Avl2, 2},    {"AVV(1)", Group::Avv, 1},
    {"AVV(2)", Group::Avv, 2},      {"AVV(3)", Group::Avv, 3},      {"AKVL1(,1)", Group::Akvl1, 1},
    {"AKVL1(,2)", Group::Akvl1, 2}, {"AKVL1(,3)", Group::Akvl1, 3}, {"AKVL2(,1)", Group::Akvl2, 1},
    {"AKVL2(,2)", Group::Akvl2, 2}, {"AKVL2(,3)", Group::Akvl2, 3}, {"Molar weights", Group::Amw}};
constexpr MeasuredGroup kMeasured[] = {{Group::Avl1, kLiquid1},
                                       {Group::Avl2, kLiquid2},
                                       {Group::Avv, kVapour},
                                       {Group::Ahv, kVapour},
                                       {Group::Akvl1, kLiquid1 | kVapour, true},
                                       {Group::Akvl2, kLiquid2 | kVapour, true},
                                       {Group::Ahl1, kLiquid1, true},
                                       {Group::Ahl2, kLiquid2, true}};

// One mark for every call site of this module; release_gpl3pf hands it a call site's W to release.
InitialisationMark mark;

// Everything the call hands back, held until nothing can fail any more.
struct Results {
  // Each liquid's composition, fraction and properties travel together, so one swap in
  // exchange_liquids renames all of them.
  LiquidResults l1, l2;
  std::vector<double> y, k1, k2;
  std::optional<double> pressure;
  double hv = 0.0, rhomv = 0.0, mwv = 0.0;
  AbsenceMarkers absent;
};

// Called only after store_flash_call succeeded; every earlier return leaves the host's arguments
// as they came in.
void commit(Gpl3pfCall& c, const Results& r) {
  std::copy(r.l1.x.begin(), r.l1.x.end(), c.x1.begin());
  std::copy(r.l2.x.begin(), r.l2.x.end(), c.x2.begin());
  std::copy(r.y.begin(), r.y.end(), c.y.begin());
  std::copy(r.k1.begin(), r.k1.end(), c.k1.begin());
  std::copy(r.k2.begin(), r.k2.end(), c.k2.begin());
  c.beta1 = r.l1.beta;
  c.beta2 = r.l2.beta;
  if (r.pressure) c.p = *r.pressure;
  c.h1 = r.l1.h;
  c.h2 = r.l2.h;
  c.hv = r.hv;
  c.rho1 = r.l1.rho;
  c.rho2 = r.l2.rho;
  c.rhom1 = r.l1.rhom;
  c.rhom2 = r.l2.rhom;
  c.rhomv = r.rhomv;
  c.mw1 = r.l1.mw;
  c.mw2 = r.l2.mw;
  c.mwv = r.mwv;
  c.absent1 = r.absent.liquid1;
  c.absent2 = r.absent.liquid2;
}

// Liquid 1 and liquid 2 exchange names: every quantity handed back and every
// row of the fresh model.
void exchange_liquids(Results& r, FlashModel& m) {
  // The model rows are swapped with the results so that the stored set answers for the liquid
  // under its new name.
  std::swap(r.l1, r.l2);
  std::swap(r.k1, r.k2);
  std::swap(m.liquid[0], m.liquid[1]);
}

// The variant prints the molar densities and molar weights too.
void print_results(const Gpl3pfCall& c) {
  // The variant prints under its own result tag, the base procedure under "<model>/gpl3pf".
  const KeyComponentVariant* v = c.variant;
  const std::string tag =
      v != nullptr ? std::string(v->result_tag) : std::string(kModel) + "/gpl3pf";
  print_scalar(tag, "Liquid 1 Fraction", c.beta1);
  print_scalar(tag, "Liquid 2 Fraction", c.beta2);
  print_vector(tag, "K Values/Liq 1", c.k1);
  print_vector(tag, "K Values/Liq 2", c.k2);
  print_scalar(tag, "Liquid 1 Enthalpy", c.h1);
  print_scalar(tag, "Liquid 2 Enthalpy", c.h2);
  print_scalar(tag, "Vapour Enthalpy", c.hv);
  print_scalar(tag, "Liquid 1 Mass Density", c.rho1);
  print_scalar(tag, "Liquid 2 Mass Density", c.rho2);
  if (v == nullptr) return;
  print_scalar(tag, "Liquid 1 Molar Density", c.rhom1);
  print_scalar(tag, "Liquid 2 Molar Density", c.rhom2);
  print_scalar(tag, "Vapour Molar Density", c.rhomv);
  print_scalar(tag, "Liquid 1 Molar Wt.", c.mw1);
  print_scalar(tag, "Liquid 2 Molar Wt.", c.mw2);
  print_scalar(tag, "Vapor Molar Wt.", c.mwv);
}

// Empty compositions of an initialising call: a missing liquid takes the
// other one, or a uniform composition; a missing vapour a uniform one.
void repair_compositions(Results& r) {
  // Both sums are taken before either liquid changes, so the second test still sees the host's
  // original liquid 1. Liquid 2 is copied only when its sum is positive. With both empty, both
  // become uniform (0.25 each for four components).
  const double s1 = composition_sum(r.l1.x), s2 = composition_sum(r.l2.x);
  const auto uniform = [](std::vector<double>& z) {
    std::fill(z.begin(), z.end(), 1.0 / static_cast<double>(z.size()));
  };
  if (std::abs(s1) < kEmptyComposition) {
    if (s2 > kEmptyComposition) {
      r.l1.x = r.l2.x;
    } else {
      uniform(r.l1.x);
    }
  }
  if (std::abs(s2) < kEmptyComposition) {
    if (s1 > kEmptyComposition) {
      r.l2.x = r.l1.x;
    } else {
      uniform(r.l2.x);
    }
  }
  if (std::abs(composition_sum(r.y)) < kEmptyComposition) uniform(r.y);
}

// A missing phase from the vapour: x_i = min(1, y_i / (factor K_i)).
bool complete_liquid(const Results& r, std::span<const double> k, double factor,
                     std::vector<double>& x, std::vector<double>& normalised, int64_t& status) {
  // For example, with factor 1.1, y_i = 0.5 and K_i = 2, x_i = 0.5 / 2.2 = 0.227 before
  // renormalise. renormalise also refreshes the normalised copy that the molar weights are taken
  // from.
  liquid_from_vapour(r.y, k, x, factor);
  return renormalise(x, normalised, status);
}

void fit(Gpl3pfCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x1.size();
  const auto n = static_cast<int64_t>(size);

  // STATUS starts at 1; a failing helper sets its own value before the early return.
  c.status = 1;
  InitialisationMark::set(c.w, c.icall);
  const int64_t option35 = request_option(kRelaxationOption).integer;
  const bool relaxing = c.relaxation >= 1 && option35 != kRelaxationDisabled;
  commit_or_roll_back(c.w);

  Results r;
  r.l1.x.assign(c.x1.begin(), c.x1.end());
  r.l2.x.assign(c.x2.begin(), c.x2.end());
  r.y.assign(c.y.begin(), c.y.end());
  r.l1.beta = c.beta1;
  r.l2.beta = c.beta2;
  bool symmetric = false, all_liquid = false;
  if (initialising) {
    // The relaxation record restarts from this call's temperature only on an initialising call.
    if (relaxing) reset_relaxation(c.w, c.t, kRelaxationAt);
    // Tested on the host's compositions before repair_compositions, which can copy one liquid into
    // the other and make them look symmetric.
    symmetric = symmetric_liquids(r.l1.x, r.l2.x, r.l1.beta, r.l2.beta);
    // For example, beta1 = 0.6 and beta2 = 0.4 sum to 1.0, above 0.99999, so the vapour is later
    // rebuilt from a bubble point.
    all_liquid = r.l1.beta + r.l2.beta > kAllLiquid;
    repair_compositions(r);
  }

  StreamIndices idx;
  if (!flash_stream_described(kModel, c.stream, idx, c.status)) return;
  if (!components_known(kModel, idx, n, c.status)) return;
  const KeyComponentVariant* v = c.variant;
  const std::string_view tag = v != nullptr ? v->input_tag : kModel;
  // The units, and with them the pressure floor and the kelvin conversions, depend on whether a
  // key-component variant is calling.
  const HostUnits units(v != nullptr);
  // The pressure is floored at 1e-5 bar in the host's units, so a zero or negative pressure never
  // reaches the conversion or the model.
  double p = std::max(c.p, units.pressure_floor(kPressureFloor));
  if (GPIOUT > 1) {
    print_phase_inputs(tag, "/Liq 1", 1, c.t, p, idx, r.l1.x);
    print_phase_inputs(tag, "/Liq 2", 8, c.t, p, idx, r.l2.x);
    print_phase_inputs(tag, "/Vap", 8, c.t, p, idx, r.y);
  }
  const double t_k = units.kelvin(c.t);
  double p_pa = units.pascal(p);

  std::vector<double> x1p, x2p, yp;  // procedure side
  if (!to_procedure_side(r.l1.x, plex::real_ptr(idx.scratch[0]), x1p, c.status)) return;
  if (!to_procedure_side(r.l2.x, plex::real_ptr(idx.scratch[2]), x2p, c.status)) return;
  double* y_slice = plex::real_ptr(idx.scratch[1]);
  if (!to_procedure_side(r.y, y_slice, yp, c.status)) return;
  // What SAIF2X made of each composition last, for the molar weights.
  std::vector<double> x1n(plex::real_ptr(idx.scratch[0]), plex::real_ptr(idx.scratch[0]) + size);
  // Scratch slot 0 serves liquid 1, slot 2 liquid 2 and slot 1 the vapour.
  std::vector<double> x2n(plex::real_ptr(idx.scratch[2]), plex::real_ptr(idx.scratch[2]) + size);
  std::vector<double> yn(y_slice, y_slice + size);

  if (initialising && all_liquid) {
    std::vector<double> z(size);
    // The bubble point is taken for the combined liquid: with betas 0.7 and 0.3 and fractions 0.9
    // and 0.1, z_i = 0.63 + 0.03 = 0.66.
    for (std::size_t i = 0; i < size; ++i) z[i] = r.l1.beta * x1p[i] + r.l2.beta * x2p[i];
    BubblePoint bubble;
    if (!bubble_point(idx, t_k, z, kBubble, bubble, c.status)) {
      // A failure here zeroes W(1), which InitialisationMark::set wrote at the start of the call.
      c.w[0] = 0.0;
      return;
    }
    r.y = std::move(bubble.y);
    // The sampler takes the bubble-point vapour, not the one it replaces.
    if (!to_procedure_side(r.y, y_slice, yp, c.status)) {
      c.w[0] = 0.0;
      return;
    }
    // yn follows the replaced vapour, so the vapour molar weight matches the sampled vapour.
    yn.assign(y_slice, y_slice + size);
    r.pressure = take_bubble_pressure(bubble, p, p_pa, kPressureFloor);
  }

  LiquidPairCall pair;
  if (!settle_liquid_pair(kModel, v, idx, t_k, p_pa, r.l1.beta, r.l2.beta,
                          {r.l1.x, r.l2.x, x1p, x2p, x1n, x2n}, pair, c.status)) {
    return;
  }
  // The state from settle_liquid_pair decides below which liquids are completed from the vapour
  // and which liquid each vapour fraction comes from.
  LiquidState s = pair.state;

  FlashModel model(size);
  if (!sample_flash_model(kModel, idx, t_k, p_pa, units.sample(kFlags, x1p, x2p, yp, v), model,
                          c.status))
    return;
  if (GPIOUT > 1) print_flash_model(tag, model, kPrinted);

  r.k1.assign(size, 0.0);
  r.k2.assign(size, 0.0);
  const double k_t = units.kelvin_for_k_values(c.t, t_k);
  flash_k_values(model, 0, k_t, p, r.k1);
  flash_k_values(model, 1, k_t, p, r.k2);

  if (initialising && all_liquid) {
    for (std::size_t i = 0; i < size; ++i) {
      // Each vapour fraction comes from the richer liquid unless only one liquid exists. For
      // example, x1 = 0.3, x2 = 0.1 and K1 = 2 give y_i = min(1, 0.6) = 0.6.
      const bool from_liquid1 = s == kLiquid1Only || (s != kLiquid2Only && r.l1.x[i] > r.l2.x[i]);
      r.y[i] =
          from_liquid1 ? std::min(1.0, r.k1[i] * r.l1.x[i]) : std::min(1.0, r.k2[i] * r.l2.x[i]);
    }
    if (!renormalise(r.y, yn, c.status)) return;
  }
  // A single absent liquid is completed just short of saturation; with no liquid both are
  // completed at factor 1. The && skips liquid 1 when liquid 2 fails.
  bool completed = true;
  if (s == kLiquid1Only) {
    completed = complete_liquid(r, r.k2, kIncipientFactor, r.l2.x, x2n, c.status);
  } else if (s == kLiquid2Only) {
    completed = complete_liquid(r, r.k1, kIncipientFactor, r.l1.x, x1n, c.status);
  } else if (s == kNoLiquid) {
    completed = complete_liquid(r, r.k2, 1.0, r.l2.x, x2n, c.status) &&
                complete_liquid(r, r.k1, 1.0, r.l1.x, x1n, c.status);
  }
  if (!completed) return;

  // Dividing by the composition sum gives a per-mole enthalpy for an unnormalised x. The 1e-10
  // floor turns an all-zero composition into 0 rather than a division by zero.
  r.l1.h = liquid_enthalpy_sum(model, 0, r.l1.x, c.t) /
           std::max(composition_sum(r.l1.x), kEnthalpyFloor);
  r.l2.h = liquid_enthalpy_sum(model, 1, r.l2.x, c.t) /
           std::max(composition_sum(r.l2.x), kEnthalpyFloor);
  r.hv = vapour_enthalpy_sum(model, r.y, c.t, p) / std::max(composition_sum(r.y), kEnthalpyFloor);
  // The liquid molar weights use the normalised copies, not the host-side fractions.
  r.l1.mw = component_molar_weight(model, x1n);
  r.l2.mw = component_molar_weight(model, x2n);
  // The variant counts what the vapour's fractions leave out with 75.
  r.mwv = v != nullptr ? molar_weight(model, yn) : component_molar_weight(model, yn);
  r.l1.rho = liquid_mass_density(model, 0, c.t);
  r.l2.rho = liquid_mass_density(model, 1, c.t);
  // A phase without molar weight has no molar density to speak of.
  r.l1.rhom = r.l1.mw != 0.0 ? r.l1.rho / r.l1.mw : 0.0;
  r.l2.rhom = r.l2.mw != 0.0 ? r.l2.rho / r.l2.mw : 0.0;
  r.rhomv = vapour_molar_density(model, c.t, t_k, p);
  // Equal densities are reported only when the liquids are not told apart by key components.
  if (!pair.by_keys) {
    warn_equal_densities(v != nullptr ? v->equal_densities : kModel, s, r.l1.rho, r.l2.rho,
                         c.status);
  }

  const Identification id =
      identify_liquid_pair(pair, r.l1.x, r.l2.x, r.l1.rho, r.l2.rho, initialising, symmetric, c.w);
  // The absence markers follow the identified state and are taken before any exchange of the
  // liquids.
  r.absent = absence_markers(id.state);
  if (id.flip) {
    warn_flip(v != nullptr ? v->flip_text : kFlipText, c.status);
    exchange_liquids(r, model);
  }

  // Relaxation advances only on calls other than ICALL = 1; otherwise the damping passed on is 0.
  const double d = c.icall != 1 && relaxing ? advance_relaxation(c.w, c.t, kRelaxationAt) : 0.0;
  // Taken after any exchange, which swaps the betas too; the vapour fraction is the remainder,
  // e.g. 1 - 0.5 - 0.3 = 0.2.
  const PhaseSet present = phases_present(r.l1.beta, r.l2.beta, 0.0, 1.0 - r.l1.beta - r.l2.beta);
  const FlashCommit step{kModel,  kLayout, kMeasured,
                         present, d,       v != nullptr ? v->allocation_text : std::string_view{}};
  // W(17) is handed on as the set's slot; a failure returns before commit, so the host's arguments
  // stay unchanged.
  if (!store_flash_call(step, c.icall, set, model, c.w[kSetAt], c.set_number, c.status)) return;
  commit(c, r);
  if (GPIOUT > 1) print_results(c);
}

}  // namespace

// The frame decides whether this call initialises and which set it uses, then calls fit with both.
void run_gpl3pf(Gpl3pfCall& call) {
  run_flash_call(kModel, kLayout, mark, call.w, kSetAt, call.icall, call.x1.size(), call.status,
                 [&](bool initialising, LocalParameterSet* set) { fit(call, initialising, set); });
}

void release_gpl3pf(std::span<double> w) { mark.release(w); }

}  // namespace lp
