// GPL2PW's steps: the vapour-liquid model of GPL2PF with a free-water phase
// beside the organic liquid, fitted at the host's point and kept in the call
// site's parameter set.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/flash_gpl2pw.h"
#include "params/flash_model.h"
#include "params/flash_steps.h"
#include "params/procedure_frame.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

constexpr std::string_view kModel = kFlash2wModel;
constexpr double kEmptyComposition = 1e-20;
constexpr double kEnthalpyFloor = 1e-10;
constexpr double kPressureFloor = 1e-5;  // bar
constexpr double kAllLiquid = 0.99999;
constexpr PhaseFlags kFlags = {1, 0, 1, 1};

constexpr Component kAllocation[] = {Component::AKVL, Component::AKVW, Component::AHL,
                                     Component::AVL,  Component::AMW,  Component::AHV,
                                     Component::AVV,  Component::AHW};
constexpr Group kGroups[] = {Group::Akvl1, Group::Akvw, Group::Ahl1, Group::Avl1, Group::Avw,
                             Group::Amw,   Group::Ahv,  Group::Avv,  Group::Ahw};
constexpr FlashLayout kLayout{kAllocation, kGroups};
constexpr PrintedCoefficient kPrinted[] = {
    {"AHL(,1)", Group::Ahl1, 1},    {"AHL(,2)", Group::Ahl1, 2},    {"AHW(1)", Group::Ahw, 1},
    {"AHW(2)", Group::Ahw, 2},      {"AHV(,1)", Group::Ahv, 1},     {"AHV(,2)", Group::Ahv, 2},
    {"AHV(,3)", Group::Ahv, 3},     {"AVL1(1)", Group::Avl1, 1},    {"AVL1(2)", Group::Avl1, 2},
    {"AVW(1)", Group::Avw, 1},      {"AVW(2)", Group::Avw, 2},      {"AVV(1)", Group::Avv, 1},
    {"AVV(2)", Group::Avv, 2},      {"AVV(3)", Group::Avv, 3},      {"Molar weights", Group::Amw},
    {"AKVL1(,1)", Group::Akvl1, 1}, {"AKVL1(,2)", Group::Akvl1, 2}, {"AKVL1(,3)", Group::Akvl1, 3},
    {"AKVL2(1)", Group::Akvw, 1},   {"AKVL2(2)", Group::Akvw, 2},   {"AKVL2(3)", Group::Akvw, 3}};
constexpr MeasuredGroup kMeasured[] = {
    {Group::Ahl1, kLiquid1},  {Group::Avl1, kLiquid1},
    {Group::Ahw, kFreeWater}, {Group::Avw, kFreeWater},
    {Group::Ahv, kVapour},    {Group::Akvl1, kLiquid1 | kVapour, true},
    {Group::Avv, kVapour},    {Group::Akvw, kVapour | kFreeWater}};

// Shared by every stream. The two flags say that the latest initialising
// call had to invent a composition; the calls after it complete that
// composition from the other phase, whichever stream they are for.
struct ModuleState {
  bool x_defaulted = false;
  bool y_defaulted = false;
  InitialisationMark mark;
};
ModuleState state;

void print_results(const Gpl2pwCall& c) {
  const std::string tag = std::string(kModel) + "/gpl2pw";
  print_scalar(tag, "Liquid 1 Fraction", c.lf1);
  print_scalar(tag, "Free Water Fraction", c.fw);
  print_vector(tag, "K Values/Liq 1", c.k1);
  print_vector(tag, "K Values/Free Water", c.kw);
  print_scalar(tag, "Liquid 1 Enthalpy", c.h_liquid);
  print_scalar(tag, "Free Water Enthalpy", c.h_water);
  print_scalar(tag, "Vapour Enthalpy", c.h_vapour);
}

// Everything the call hands back, held until nothing can fail any more so
// that a failed call leaves the host's arguments as they were.
struct Results {
  std::vector<double> x, y, k1;  // y over the model's NX components
  double kw = 0.0;
  std::optional<double> pressure;  // the bubble pressure, bar
  double h_liquid = 0.0, h_water = 0.0, h_vapour = 0.0;
  double rho_liquid = 0.0, rho_water = 0.0;
  double rhom_liquid = 0.0, rhom_water = 0.0, rhom_vapour = 0.0;
  double mw_liquid = 0.0, mw_vapour = 0.0;
};

void commit(Gpl2pwCall& c, const Results& r) {
  std::copy(r.x.begin(), r.x.end(), c.x.begin());
  // The host's vapour may list fewer components than the model; what lies
  // beyond either is left alone.
  const std::size_t shared = std::min(c.y.size(), r.y.size());
  std::copy_n(r.y.begin(), shared, c.y.begin());
  std::copy(r.k1.begin(), r.k1.end(), c.k1.begin());
  c.kw[0] = r.kw;
  if (r.pressure) c.p = *r.pressure;
  c.h_liquid = r.h_liquid;
  c.h_water = r.h_water;
  c.h_vapour = r.h_vapour;
  c.rho_liquid = r.rho_liquid;
  c.rho_water = r.rho_water;
  c.rhom_liquid = r.rhom_liquid;
  c.rhom_water = r.rhom_water;
  c.rhom_vapour = r.rhom_vapour;
  c.mw_liquid = r.mw_liquid;
  c.mw_vapour = r.mw_vapour;
}

// The initialising call replaces a composition the host left empty by a
// uniform one and says so in the module flags, afresh on every initialising
// call: flags left over from another stream would overwrite this stream's
// compositions.
void repair_compositions(const Gpl2pwCall& c, Results& r) {
  const std::size_t n = r.x.size();
  state.x_defaulted = std::abs(composition_sum(c.x)) < kEmptyComposition;
  if (state.x_defaulted) r.x.assign(n, 1.0 / static_cast<double>(n));
  state.y_defaulted = c.y.empty() || std::abs(composition_sum(c.y)) < kEmptyComposition;
  if (state.y_defaulted) r.y.assign(n, 1.0 / static_cast<double>(n));
}

void fit(Gpl2pwCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x.size();
  const auto n = static_cast<int64_t>(size);

  c.status = 1;
  InitialisationMark::set(c.w, c.icall);

  Results r;
  r.x.assign(c.x.begin(), c.x.end());
  r.y.assign(size, 0.0);
  std::copy_n(c.y.begin(), std::min(c.y.size(), size), r.y.begin());
  // A host that passes no vapour list (NY < 1) never gives a vapour: every
  // call samples the uniform one an initialising call would invent.
  if (c.y.empty()) r.y.assign(size, 1.0 / static_cast<double>(size));
  bool all_liquid = false;
  if (initialising) {
    repair_compositions(c, r);
    all_liquid = c.lf1 + c.fw > kAllLiquid;
  }

  StreamIndices idx;
  if (!describe_stream(c.stream, idx, c.status)) return;
  if (!components_known(kModel, idx, n, c.status)) return;

  double p = std::max(c.p, kPressureFloor);
  if (GPIOUT > 1) {
    print_phase_inputs(kModel, "/Liq", 1, c.t, p, idx, r.x);
    print_phase_inputs(kModel, "/Vap", 8, c.t, p, idx, r.y);
  }
  const double t_k = SAIT2K(&c.t);
  double p_pa = SAIP2N(&p);

  double* x_slice = plex::real_ptr(idx.scratch[0]);
  double* y_slice = plex::real_ptr(idx.scratch[1]);
  std::vector<double> x_procedure, y_procedure;
  if (!to_procedure_side(r.x, x_slice, x_procedure, c.status)) return;
  if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) return;

  if (initialising && (all_liquid || state.y_defaulted)) {
    BubblePoint bubble;
    if (!bubble_point(idx, t_k, x_procedure, {}, bubble, c.status)) {
      c.w[0] = 0.0;
      return;
    }
    r.y = std::move(bubble.y);
    if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) {
      c.w[0] = 0.0;
      return;
    }
    r.pressure = take_bubble_pressure(bubble, p, p_pa, kPressureFloor);
  }

  FlashModel model(size);
  const FlashSample sample{kFlags, x_procedure, {}, y_procedure};
  if (!sample_flash_model(kModel, idx, t_k, p_pa, sample, model, c.status)) return;
  if (GPIOUT > 1) print_flash_model(kModel, model, kPrinted);

  r.k1.assign(size, 0.0);
  flash_k_values(model, 0, t_k, p, r.k1);
  r.kw = free_water_k_value(model, t_k, p);

  // Phase completion: an invented vapour becomes the vapour in equilibrium
  // with the liquid, and an invented liquid the one in equilibrium with
  // that vapour (neither capped).
  if ((initialising && all_liquid) || state.y_defaulted) {
    vapour_from_liquid(r.x, r.k1, r.y, false);
    if (!normalise_in_place(r.y, c.status)) {
      c.w[0] = 0.0;
      return;
    }
  }
  if (state.x_defaulted) {
    liquid_from_vapour(r.y, r.k1, r.x, 1.0, false);
    if (!normalise_in_place(r.x, c.status)) {
      c.w[0] = 0.0;
      return;
    }
  }

  // The phase properties of the compositions handed back, so that the
  // evaluation procedures give them again from the stored set.
  r.h_liquid =
      liquid_enthalpy_sum(model, 0, r.x, c.t) / std::max(composition_sum(r.x), kEnthalpyFloor);
  r.h_water = model.water.h_a + model.water.h_b * c.t;
  r.h_vapour =
      vapour_enthalpy_sum(model, r.y, c.t, p) / std::max(composition_sum(r.y), kEnthalpyFloor);
  r.mw_liquid = molar_weight(model, r.x);
  r.mw_vapour = molar_weight(model, r.y);
  r.rho_liquid = liquid_mass_density(model, 0, c.t);
  r.rhom_liquid = r.rho_liquid / r.mw_liquid;
  r.rho_water = free_water_mass_density(model, c.t);
  r.rhom_water = r.rho_water / kWaterMolarWeight;
  r.rhom_vapour = vapour_molar_density(model, c.t, t_k, p);

  const FlashCommit step{kModel, kLayout, kMeasured,
                         phases_present(c.lf1, 0.0, c.fw, 1.0 - c.lf1 - c.fw), std::nullopt};
  if (!store_flash_call(step, c.icall, set, model, c.w[1], c.set_number, c.status)) return;
  commit(c, r);
  if (GPIOUT > 1) print_results(c);
}

}  // namespace

void run_gpl2pw(Gpl2pwCall& call) {
  run_flash_call(kModel, kLayout, state.mark, call.w, 1, call.icall, call.x.size(), call.status,
                 [&](bool initialising, LocalParameterSet* set) { fit(call, initialising, set); });
}

void release_gpl2pw(std::span<double> w) { state.mark.release(w); }

namespace testing {
bool gpl2pw_x_defaulted() { return state.x_defaulted; }
bool gpl2pw_y_defaulted() { return state.y_defaulted; }
}  // namespace testing

}  // namespace lp
