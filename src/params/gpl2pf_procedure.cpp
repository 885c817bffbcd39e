// GPL2PF's steps: sample the vapour-liquid model at the host's point, return
// its values there, and keep it in the call site's parameter set.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/flash_gpl2pf.h"
#include "params/flash_model.h"
#include "params/flash_relaxation.h"
#include "params/flash_steps.h"
#include "params/procedure_frame.h"
#include "params/salpar.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

constexpr std::string_view kModel = kFlash2Model;
constexpr double kEmptyComposition = 1e-15;
constexpr double kPressureFloor = 1e-5;  // bar
constexpr int64_t kRelaxationOption = 35;
constexpr int64_t kRelaxationDisabled = 4;
constexpr PhaseFlags kFlags = {1, 0, 0, 1};

constexpr Component kAllocation[] = {Component::AKVL, Component::AHL, Component::AVL,
                                     Component::AMW,  Component::AHV, Component::AVV};
constexpr Group kGroups[] = {Group::Akvl1, Group::Ahl1, Group::Avl1,
                             Group::Amw,   Group::Ahv,  Group::Avv};
constexpr FlashLayout kLayout{kAllocation, kGroups};
constexpr PrintedCoefficient kPrinted[] = {
    {"AHL(,1)", Group::Ahl1, 1},   {"AHL(,2)", Group::Ahl1, 2},   {"AHV(,1)", Group::Ahv, 1},
    {"AHV(,2)", Group::Ahv, 2},    {"AHV(,3)", Group::Ahv, 3},    {"AVL(1)", Group::Avl1, 1},
    {"AVL(2)", Group::Avl1, 2},    {"AVV(1)", Group::Avv, 1},     {"AVV(2)", Group::Avv, 2},
    {"AVV(3)", Group::Avv, 3},     {"AKVL(,1)", Group::Akvl1, 1}, {"AKVL(,2)", Group::Akvl1, 2},
    {"AKVL(,3)", Group::Akvl1, 3}, {"Molar weights", Group::Amw}};
constexpr MeasuredGroup kMeasured[] = {{Group::Avl1, kLiquid1},
                                       {Group::Avv, kVapour},
                                       {Group::Ahv, kVapour},
                                       {Group::Akvl1, kLiquid1 | kVapour, true},
                                       {Group::Ahl1, kLiquid1, true}};

// Shared by every stream, as the host expects: the phase flags of the latest
// initialising call hold for the calls after it, whichever stream they are for.
struct ModuleState {
  bool all_vapour = false;
  bool all_liquid = false;
  InitialisationMark mark;  // kept for ICALL = 2, which has no W(1) test of its own
};
ModuleState state;

void print_results(const Gpl2pfCall& c) {
  const std::string tag = std::string(kModel) + "/gpl2pf";
  const auto shown = static_cast<std::size_t>(std::clamp<int64_t>(c.nk, 0, c.k.size()));
  print_vector(tag, "K Values", c.k.first(shown));
  print_scalar(tag, "Liquid Fraction", c.lf);
  print_scalar(tag, "Liquid Enthalpy", c.h_liquid);
  print_scalar(tag, "Vapour Enthalpy", c.h_vapour);
}

// Everything the call hands back, held until nothing can fail any more so
// that a failed call leaves the host's arguments as they were.
struct Results {
  std::vector<double> x, y, k;
  std::optional<double> pressure;  // the bubble pressure, bar
  std::optional<double> h_liquid, h_vapour;
  double rho_liquid = 0.0, rho_vapour = 0.0, mw_liquid = 0.0, mw_vapour = 0.0;
};

void commit(Gpl2pfCall& c, const Results& r) {
  std::copy(r.x.begin(), r.x.end(), c.x.begin());
  std::copy(r.y.begin(), r.y.end(), c.y.begin());
  std::copy(r.k.begin(), r.k.end(), c.k.begin());
  if (r.pressure) c.p = *r.pressure;
  if (r.h_liquid) c.h_liquid = *r.h_liquid;
  if (r.h_vapour) c.h_vapour = *r.h_vapour;
  c.rho_liquid = r.rho_liquid;
  c.rho_vapour = r.rho_vapour;
  c.mw_liquid = r.mw_liquid;
  c.mw_vapour = r.mw_vapour;
}

// Storage of a call's vectors, kept between calls (the procedure is not
// reentrant in any case): a refit at the same component count then leaves
// the heap alone.
struct Scratch {
  Results results;
  std::vector<double> x_procedure, y_procedure;
  FlashModel model{0};
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

void fit(Gpl2pfCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x.size();
  const auto n = static_cast<int64_t>(size);
  c.status = 1;
  InitialisationMark::set(c.w, c.icall);

  const int64_t option35 = request_option(kRelaxationOption).integer;
  const bool relaxing = c.relaxation >= 1 && option35 != kRelaxationDisabled;
  StreamIndices idx;
  if (!describe_stream(c.stream, idx, c.status)) return;
  if (!components_known(kModel, idx, n, c.status)) return;

  double p = std::max(c.p, kPressureFloor);
  if (GPIOUT > 1) {
    print_phase_inputs(kModel, "/Liq", 1, c.t, p, idx, c.x);
    print_phase_inputs(kModel, "/Vap", 8, c.t, p, idx, c.y);
  }
  double t_k = SAIT2K(&c.t);
  double p_pa = SAIP2N(&p);

  Scratch& work = scratch();
  Results& r = work.results;
  r.pressure.reset();
  r.h_liquid.reset();
  r.h_vapour.reset();
  r.x.assign(c.x.begin(), c.x.end());
  r.y.assign(c.y.begin(), c.y.end());
  if (initialising) {
    if (relaxing) reset_relaxation(c.w, c.t);
    state.all_vapour = c.lf < kPhaseAbsent;
    state.all_liquid = c.lf + kPhaseAbsent > 1.0;
    if (std::abs(composition_sum(r.x)) < kEmptyComposition) r.x = r.y;
    if (std::abs(composition_sum(r.y)) < kEmptyComposition) r.y = r.x;
  }

  double* x_slice = plex::real_ptr(idx.scratch[0]);
  double* y_slice = plex::real_ptr(idx.scratch[1]);
  std::vector<double>& x_procedure = work.x_procedure;
  std::vector<double>& y_procedure = work.y_procedure;
  if (!to_procedure_side(r.x, x_slice, x_procedure, c.status)) return;
  if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) return;

  if (initialising && state.all_liquid) {
    BubblePoint bubble;
    if (!bubble_point(idx, t_k, x_procedure, {}, bubble, c.status)) return;
    r.y = std::move(bubble.y);
    if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) return;
    r.pressure = take_bubble_pressure(bubble, p, p_pa, kPressureFloor);
  }

  // The sampler takes the component count from the model it fills, and fills
  // every coefficient: the model needs clearing only when its size changes.
  FlashModel& model = work.model;
  if (model.size() != size) model.clear(size);
  if (!sample_flash_model(kModel, idx, t_k, p_pa, {kFlags, x_procedure, {}, y_procedure}, model,
                          c.status)) {
    return;
  }
  if (GPIOUT > 1) print_flash_model(kModel, model, kPrinted);

  r.k.assign(size, 0.0);
  flash_k_values(model, 0, t_k, p, r.k);

  if (state.all_vapour) {
    liquid_from_vapour(r.y, r.k, r.x);
    if (!normalise_in_place(r.x, c.status)) return;
  } else if (state.all_liquid) {
    vapour_from_liquid(r.x, r.k, r.y);
    if (!normalise_in_place(r.y, c.status)) return;
  }

  r.h_liquid = per_mole(liquid_enthalpy_sum(model, 0, r.x, c.t), r.x);
  r.h_vapour = per_mole(vapour_enthalpy_sum(model, r.y, c.t, p), r.y);
  r.mw_liquid = molar_weight(model, r.x);
  r.mw_vapour = molar_weight(model, r.y);
  r.rho_liquid = liquid_mass_density(model, 0, c.t);
  r.rho_vapour = vapour_molar_density(model, c.t, t_k, p);

  const PhaseSet present = phases_present(c.lf, 0.0, 0.0, 1.0 - c.lf);
  const double d = c.icall != 1 && relaxing ? advance_relaxation(c.w, c.t) : 0.0;
  const FlashCommit commit_step{kModel, kLayout, kMeasured, present, d};
  if (!store_flash_call(commit_step, c.icall, set, model, c.w[1], c.set_number, c.status)) return;
  commit(c, r);
  if (GPIOUT > 1) print_results(c);
}

}  // namespace

void run_gpl2pf(Gpl2pfCall& call) {
  run_flash_call(kModel, kLayout, state.mark, call.w, 1, call.icall, call.x.size(), call.status,
                 [&](bool initialising, LocalParameterSet* set) { fit(call, initialising, set); });
}

void release_gpl2pf(std::span<double> w) { state.mark.release(w); }

void measure_gpl2pf(const FlashModel& stored, FlashModel& fresh, double lf, double d,
                    ChangeMeasure& measure) {
  measure_flash_model(stored, fresh, kMeasured, phases_present(lf, 0.0, 0.0, 1.0 - lf), d, measure);
}

}  // namespace lp
