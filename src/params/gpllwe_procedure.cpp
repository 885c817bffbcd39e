// GPLLWE's steps: the organic liquid / free-water model (no vapour), fitted
// at the host's point and kept in the call site's parameter set.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/message.h"
#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/flash_gpl2pw.h"
#include "params/flash_model.h"
#include "params/flash_steps.h"
#include "params/procedure_frame.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

// Fits the organic-liquid and free-water model at the host's temperature and pressure and stores
// it in the call site's parameter set. run_gpllwe hands fit to run_flash_call along with slot 1 of
// w. fit checks the stream and components, converts the liquid composition to the procedure's
// order and samples the model with it. It then stores the model with presence set by the liquid
// and free-water fractions. Only an initialising call writes K, enthalpies, densities and molar
// weights back, and the file-scope mark is shared with release_gpllwe.
constexpr std::string_view kTag = kLweTag;
constexpr double kEnthalpyFloor = 1e-10;
constexpr double kPressureFloorPa = 1.0;
constexpr PhaseFlags kFlags = {1, 0, 1, 0};

constexpr Component kAllocation[] = {Component::AKLW, Component::AHL, Component::AMW,
                                     Component::AHW, Component::AVL};
constexpr Group kGroups[] = {Group::Aklw, Group::Ahl1, Group::Avl1,
                             Group::Avw,  Group::Amw,  Group::Ahw};
constexpr FlashLayout kLayout{kAllocation, kGroups};
constexpr PrintedCoefficient kPrinted[] = {{"AKLW(1)", Group::Aklw, 1},
                                           {"AKLW(2)", Group::Aklw, 2},
                                           {"AHL(i,1)", Group::Ahl1, 1},
                                           {"AHL(i,2)", Group::Ahl1, 2},
                                           {"AVL1(1)", Group::Avl1, 1},
                                           {"AVL1(2)", Group::Avl1, 2},
                                           {"AHW(1)", Group::Ahw, 1},
                                           {"AHW(2)", Group::Ahw, 2},
                                           {"AVW(1)", Group::Avw, 1},
                                           {"AVW(2)", Group::Avw, 2},
                                           {"Component Molar Weights", Group::Amw}};
constexpr MeasuredGroup kMeasured[] = {{Group::Aklw, kLiquid1 | kFreeWater},
                                       {Group::Ahl1, kLiquid1},
                                       {Group::Avl1, kLiquid1},
                                       {Group::Ahw, kFreeWater},
                                       {Group::Avw, kFreeWater}};

InitialisationMark mark;

void print_end(const GpllweCall& c) {
  // The precall (icall 1) prints only an end message, with icall filling the %d, and skips the
  // result listing.
  if (c.icall == 1) {
    const std::string text =
        " \\n     End of Procedure precall: " + std::string(kTag) + ". ICALL = %d. \\n ";
    const int32_t unit = 0;
    const auto icall = static_cast<int32_t>(c.icall);
    SuPrintByRef(&unit, text.c_str(), &icall, &icall, &icall, &icall, &icall, text.size());
    return;
  }
  print_vector(kTag, "KLW values", c.klw);
  print_scalar(kTag, "Liquid 1 Enthalpy", c.h_liquid);
  print_scalar(kTag, "Free Water Enthalpy", c.h_water);
  print_scalar(kTag, "Liquid 1 Fraction", c.lf1);
  print_scalar(kTag, "Free Water Fraction", c.fw);
}

// Only the initialising call hands results back; the others leave them as
// the host holds them.
void return_results(GpllweCall& c, const FlashModel& m) {
  // K and the water enthalpy are each a + b t at the host's t; for example, klw_a 2 and klw_b 0.1
  // at t 30 give K = 5.
  c.klw[0] = m.water.klw_b * c.t + m.water.klw_a;
  c.h_liquid = liquid_enthalpy_sum(m, 0, c.x, c.t) / std::max(composition_sum(c.x), kEnthalpyFloor);
  c.h_water = m.water.h_b * c.t + m.water.h_a;
  c.rho_liquid = liquid_mass_density(m, 0, c.t);
  c.rho_water = free_water_mass_density(m, c.t);
  c.mw_liquid = molar_weight(m, c.x);
  c.rhom_liquid = c.rho_liquid / c.mw_liquid;
  // The free water's molar density uses the fixed kWaterMolarWeight, while the liquid's uses the
  // molar weight computed from its composition.
  c.rhom_water = c.rho_water / kWaterMolarWeight;
}

void fit(GpllweCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x.size();
  const auto n = static_cast<int64_t>(size);
  c.status = 1;
  InitialisationMark::set(c.w, c.icall);

  StreamIndices idx;
  if (!describe_stream(c.stream, idx, c.status)) return;
  if (!components_known(kLweModel, idx, n, c.status)) return;
  if (GPIOUT > 1) print_phase_inputs(kTag, "", 1, c.t, c.p, idx, c.x);

  const double t_k = SAIT2K(&c.t);
  // Pressure converted to pascal is floored at 1 Pa, so a zero host pressure reaches the sampler
  // as 1 Pa.
  const double p_pa = std::max(SAIP2N(&c.p), kPressureFloorPa);

  std::vector<double> x_procedure;
  if (!to_procedure_side(c.x, plex::real_ptr(idx.scratch[0]), x_procedure, c.status)) return;

  // Without a vapour the liquid's own composition stands in for the vapour
  // the sampler hands to the ideal-gas and liquid monitors.
  FlashModel model(size);
  const FlashSample sample{kFlags, x_procedure, {}, x_procedure};
  if (!sample_flash_model(kLweModel, idx, t_k, p_pa, sample, model, c.status)) return;
  if (GPIOUT > 1) print_flash_model(kTag, model, kPrinted);

  // The liquid fraction and the free-water fraction take the first and third positions, the same
  // positions kFlags sets.
  const FlashCommit step{kTag, kLayout, kMeasured, phases_present(c.lf1, 0.0, c.fw, 0.0),
                         std::nullopt};
  // A failed store returns before anything is written back, so the host keeps its own values.
  if (!store_flash_call(step, c.icall, set, model, c.w[1], c.set_number, c.status)) return;
  if (initialising) return_results(c, model);
  if (GPIOUT > 1) print_end(c);
}

}  // namespace

void run_gpllwe(GpllweCall& call) {
  run_flash_call(kTag, kLayout, mark, call.w, 1, call.icall, call.x.size(), call.status,
                 [&](bool initialising, LocalParameterSet* set) { fit(call, initialising, set); });
}

void release_gpllwe(std::span<double> w) { mark.release(w); }

}  // namespace lp
