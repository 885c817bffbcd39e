// GPLLLE's steps: the liquid-liquid model (no vapour), fitted at the host's
// point with the liquids identified from call to call, and kept in the call
// site's parameter set.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/flash_liquid_pair.h"
#include "params/flash_model.h"
#include "params/flash_steps.h"
#include "params/liquid_pair.h"
#include "params/procedure_frame.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

// Fits the liquid-liquid flash model at the host's temperature and pressure and stores it in the
// call site's parameter set. run_gpllle hands fit to run_flash_call, which tells fit whether the
// call initialises and which set to use. fit checks the stream, converts both liquid compositions
// to the procedure's order, settles which liquids are present, samples the model and fills a
// missing liquid. It then derives K values, enthalpies, densities and molar weights and identifies
// the liquids. On a flip it swaps the liquids and inverts K before storing, and commit copies
// results into the call only after a successful store.
constexpr std::string_view kTag = kLleTag;
constexpr double kEnthalpyFloor = 1e-10;
constexpr double kPressureFloorPa = 1.0;
// run_flash_call and store_flash_call both receive this same slot of w, the latter as c.w[kSetAt].
constexpr std::size_t kSetAt = 16;  // W(17)
constexpr PhaseFlags kFlags = {1, 1, 0, 0};
// A missing liquid is taken as a slightly diluted copy of the present one.
constexpr double kMissingLiquidFactor = 1.1;
// Inverting a distribution coefficient divides by it at least this much.
constexpr double kInversionFloor = 1e-15;

constexpr Component kAllocation[] = {Component::AKLL, Component::AHL, Component::AVL,
                                     Component::AMW};
constexpr Group kGroups[] = {Group::Akll, Group::Ahl1, Group::Ahl2,
                             Group::Avl1, Group::Avl2, Group::Amw};
constexpr FlashLayout kLayout{kAllocation, kGroups};
constexpr PrintedCoefficient kPrinted[] = {{"AKLL(i,1)", Group::Akll, 1},
                                           {"BKLL(i,1)", Group::Akll, 2},
                                           {"AHL1(i,1)", Group::Ahl1, 1},
                                           {"AHL1(i,2)", Group::Ahl1, 2},
                                           {"AHL2(i,1)", Group::Ahl2, 1},
                                           {"AHL2(i,2)", Group::Ahl2, 2},
                                           {"AVL1(1)", Group::Avl1, 1},
                                           {"AVL1(2)", Group::Avl1, 2},
                                           {"AVL2(1)", Group::Avl2, 1},
                                           {"AVL2(2)", Group::Avl2, 2},
                                           {"Component Molar Weights", Group::Amw}};
// Holds the same eleven group and index pairs as kPrinted, under the variant's labels and in its
// order; fit prints with this list whenever a variant is given.
constexpr PrintedCoefficient kPrintedKc[] = {
    {"AHL1(,1)", Group::Ahl1, 1}, {"AHL1(,2)", Group::Ahl1, 2}, {"AHL2(,1)", Group::Ahl2, 1},
    {"AHL2(,2)", Group::Ahl2, 2}, {"AVL1(1)", Group::Avl1, 1},  {"AVL1(2)", Group::Avl1, 2},
    {"AVL2(1)", Group::Avl2, 1},  {"AVL2(2)", Group::Avl2, 2},  {"AKLL(,1)", Group::Akll, 1},
    {"BKLL(,1)", Group::Akll, 2}, {"molar weights", Group::Amw}};
constexpr MeasuredGroup kMeasured[] = {{Group::Akll, kLiquid1 | kLiquid2, false, true},
                                       {Group::Ahl1, kLiquid1},
                                       {Group::Avl1, kLiquid1},
                                       {Group::Ahl2, kLiquid2},
                                       {Group::Avl2, kLiquid2}};

// Lives at file scope and is shared by run_gpllle, which passes it to run_flash_call, and
// release_gpllle, which releases it from w.
InitialisationMark mark;

// Working copies of every result, so the call's own fields stay untouched until commit runs after
// a successful store.
struct Results {
  LiquidResults l1, l2;
  std::vector<double> kll;
  AbsenceMarkers absent;
};

// fit built the x and kll vectors from the call's own spans, and they are copied back over those
// spans from the start; either absence flag is skipped when its pointer is null.
void commit(GpllleCall& c, const Results& r) {
  std::copy(r.l1.x.begin(), r.l1.x.end(), c.x1.begin());
  std::copy(r.l2.x.begin(), r.l2.x.end(), c.x2.begin());
  std::copy(r.kll.begin(), r.kll.end(), c.kll.begin());
  c.beta1 = r.l1.beta;
  c.beta2 = r.l2.beta;
  c.h1 = r.l1.h;
  c.h2 = r.l2.h;
  c.rho1 = r.l1.rho;
  c.rho2 = r.l2.rho;
  c.rhom1 = r.l1.rhom;
  c.rhom2 = r.l2.rhom;
  c.mw1 = r.l1.mw;
  c.mw2 = r.l2.mw;
  if (c.absent1 != nullptr) *c.absent1 = r.absent.liquid1;
  if (c.absent2 != nullptr) *c.absent2 = r.absent.liquid2;
}

// The variant prints its results in its own order, with the molar densities
// and molar weights.
void print_variant_results(const GpllleCall& c, std::string_view tag) {
  print_scalar(tag, "Liquid 1 Fraction", c.beta1);
  print_scalar(tag, "Liquid 2 Fraction", c.beta2);
  print_vector(tag, "KLL Values", c.kll);
  print_scalar(tag, "Liquid 1 Enthalpy", c.h1);
  print_scalar(tag, "Liquid 2 Enthalpy", c.h2);
  print_scalar(tag, "Liquid 1 Mass Density", c.rho1);
  print_scalar(tag, "Liquid 2 Mass Density", c.rho2);
  print_scalar(tag, "Liquid 1 Molar Density", c.rhom1);
  print_scalar(tag, "Liquid 2 Molar Density", c.rhom2);
  print_scalar(tag, "Liquid 1 Molar Wt.", c.mw1);
  print_scalar(tag, "Liquid 2 Molar Wt.", c.mw2);
}

// Without a variant only K, the enthalpies and the fractions are printed, under kTag; a variant
// prints its longer list under its own result tag instead.
void print_results(const GpllleCall& c) {
  if (c.variant != nullptr) {
    print_variant_results(c, c.variant->result_tag);
    return;
  }
  print_vector(kTag, "KLL values", c.kll);
  print_scalar(kTag, "Liquid 1 Enthalpy", c.h1);
  print_scalar(kTag, "Liquid 2 Enthalpy", c.h2);
  print_scalar(kTag, "Liquid 1 Fraction", c.beta1);
  print_scalar(kTag, "Liquid 2 Fraction", c.beta2);
}

}  // namespace

// K relates the liquids the other way round after a flip: the values become
// 1/K and the coefficients the tangent of 1/K at t, both with K floored so
// that a coefficient of 0 stores no infinity.
void invert_distribution(FlashModel& m, std::span<double> kll, double t) {
  // Each K is floored at 1e-15 before inversion, so a zero K becomes 1e15 rather than infinity.
  for (double& k : kll) k = 1.0 / std::max(k, kInversionFloor);
  for (std::size_t i = 0; i < m.size(); ++i) {
    const double k0 = std::max(m.kll_a[i] + m.kll_b[i] * t, kInversionFloor);
    const double a = m.kll_a[i], b = m.kll_b[i];
    // Example: with a = 1, b = 0.5 and t = 2, k0 is 2, the new coefficients are 0.75 and -0.125,
    // and 0.75 - 0.125 * 2 = 0.5, which is 1/2, the inverted value at t.
    m.kll_a[i] = (a + 2.0 * t * b) / (k0 * k0);
    m.kll_b[i] = -b / (k0 * k0);
  }
}

namespace {

// Each check below receives c.status, and a failure returns at once, before commit, so the call's
// result fields keep the host's values.
void fit(GpllleCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x1.size();
  const auto n = static_cast<int64_t>(size);
  const KeyComponentVariant* v = c.variant;
  // The variant's first rule of the identification, as the three-phase
  // flash's, looks at the liquids the host handed in; GPLLLE's at them as the
  // split check and the completion leave them (below).
  const bool entry_symmetric = initialising && symmetric_liquids(c.x1, c.x2, c.beta1, c.beta2);
  c.status = 1;
  InitialisationMark::set(c.w, c.icall);
  commit_or_roll_back(c.w);

  StreamIndices idx;
  if (!flash_stream_described(kTag, c.stream, idx, c.status)) return;
  if (!components_known(kTag, idx, n, c.status)) return;
  Results r;
  // r starts from the host's compositions and fractions; the fractions later decide which phases
  // are present at store time.
  r.l1.x.assign(c.x1.begin(), c.x1.end());
  r.l2.x.assign(c.x2.begin(), c.x2.end());
  r.l1.beta = c.beta1;
  r.l2.beta = c.beta2;
  const std::string_view tag = v != nullptr ? v->input_tag : kTag;
  if (GPIOUT > 1) {
    print_phase_inputs(tag, "", 1, c.t, c.p, idx, r.l1.x);
    print_phase_inputs(tag, "", 8, c.t, c.p, idx, r.l2.x);
  }
  const HostUnits units(v != nullptr);
  // With a variant the pressure is first raised to units.pressure_floor(c.p). Both paths then
  // floor the converted pressure at 1 Pa, so a zero host pressure reaches the sampler as 1 Pa.
  const double p = v != nullptr ? std::max(c.p, units.pressure_floor(c.p)) : c.p;
  const double t_k = units.kelvin(c.t);
  const double p_pa = std::max(units.pascal(p), kPressureFloorPa);

  std::vector<double> x1p, x2p;
  double* x1_slice = plex::real_ptr(idx.scratch[0]);
  double* x2_slice = plex::real_ptr(idx.scratch[2]);
  if (!to_procedure_side(r.l1.x, x1_slice, x1p, c.status)) return;
  if (!to_procedure_side(r.l2.x, x2_slice, x2p, c.status)) return;
  // x1n and x2n copy the scratch slices as to_procedure_side left them; they feed renormalise and
  // the molar weights.
  std::vector<double> x1n(x1_slice, x1_slice + size), x2n(x2_slice, x2_slice + size);

  LiquidPairCall pair;
  if (!settle_liquid_pair(kTag, v, idx, t_k, p_pa, r.l1.beta, r.l2.beta,
                          {r.l1.x, r.l2.x, x1p, x2p, x1n, x2n}, pair, c.status)) {
    return;
  }
  LiquidState s = pair.state;

  FlashModel model(size);
  if (!sample_flash_model(kTag, idx, t_k, p_pa, units.sample(kFlags, x1p, x2p, {}, v), model,
                          c.status))
    return;
  if (GPIOUT > 1) {
    if (v != nullptr) {
      print_flash_model(tag, model, kPrintedKc);
    } else {
      print_flash_model(tag, model, kPrinted);
    }
  }

  // Example: a present liquid of {0.6, 0.4} gives the missing one {0.545, 0.364}, which
  // renormalise then gets together with the matching slice copy.
  if (s == kLiquid1Only) {
    for (std::size_t i = 0; i < size; ++i) r.l2.x[i] = r.l1.x[i] / kMissingLiquidFactor;
    if (!renormalise(r.l2.x, x2n, c.status)) return;
  } else if (s == kLiquid2Only) {
    for (std::size_t i = 0; i < size; ++i) r.l1.x[i] = r.l2.x[i] / kMissingLiquidFactor;
    if (!renormalise(r.l1.x, x1n, c.status)) return;
  }

  // r.kll starts as the host's K, so entries past the model size keep their values. The loop
  // evaluates a + b t only over the shared length, with t in the host's unit, as
  // invert_distribution also uses it.
  r.kll.assign(c.kll.begin(), c.kll.end());
  for (std::size_t i = 0; i < std::min(size, r.kll.size()); ++i) {
    r.kll[i] = model.kll_a[i] + model.kll_b[i] * c.t;
  }
  // The composition sum is floored at 1e-10, so an all-zero composition gives a finite enthalpy
  // instead of a division by zero.
  r.l1.h = liquid_enthalpy_sum(model, 0, r.l1.x, c.t) /
           std::max(composition_sum(r.l1.x), kEnthalpyFloor);
  r.l2.h = liquid_enthalpy_sum(model, 1, r.l2.x, c.t) /
           std::max(composition_sum(r.l2.x), kEnthalpyFloor);
  // The variant counts what the fractions leave out with 75.
  r.l1.mw = v != nullptr ? molar_weight(model, x1n) : component_molar_weight(model, x1n);
  r.l2.mw = v != nullptr ? molar_weight(model, x2n) : component_molar_weight(model, x2n);
  r.l1.rho = liquid_mass_density(model, 0, c.t);
  r.l2.rho = liquid_mass_density(model, 1, c.t);
  // A zero molar weight gives a molar density of 0 rather than a division by zero.
  r.l1.rhom = r.l1.mw != 0.0 ? r.l1.rho / r.l1.mw : 0.0;
  r.l2.rhom = r.l2.mw != 0.0 ? r.l2.rho / r.l2.mw : 0.0;
  // Only a pair not settled by key components is checked for equal mass densities.
  if (!pair.by_keys) {
    warn_equal_densities(v != nullptr ? v->equal_densities : kTag, s, r.l1.rho, r.l2.rho, c.status);
  }

  const bool symmetric =
      v != nullptr ? entry_symmetric
                   : initialising && symmetric_liquids(r.l1.x, r.l2.x, r.l1.beta, r.l2.beta);
  const Identification id =
      identify_liquid_pair(pair, r.l1.x, r.l2.x, r.l1.rho, r.l2.rho, initialising, symmetric, c.w);
  // The absence markers come from the identified state and are not swapped along with the liquids
  // below.
  r.absent = absence_markers(id.state);
  // A flip swaps the working results and the model's two liquid blocks together and inverts K, so
  // the stored coefficients and the returned values describe the liquids in the same order.
  if (id.flip) {
    warn_flip(v != nullptr ? v->flip_text : "pLLE_par/GPLLLE-W-Liquid phases have flipped.\\n",
              c.status);
    std::swap(r.l1, r.l2);
    std::swap(model.liquid[0], model.liquid[1]);
    invert_distribution(model, r.kll, c.t);
  }

  // Presence is taken from the fractions after any flip, with the other two phase fractions given
  // as zero.
  const PhaseSet present = phases_present(r.l1.beta, r.l2.beta, 0.0, 0.0);
  // The distribution coefficients are compared over the values returned.
  const FlashCommit step{kTag,         kLayout,
                         kMeasured,    present,
                         std::nullopt, v != nullptr ? v->allocation_text : std::string_view{},
                         c.kll.size()};
  // The store comes before commit, so a failed store leaves every result field of the call as the
  // host handed it.
  if (!store_flash_call(step, c.icall, set, model, c.w[kSetAt], c.set_number, c.status)) return;
  commit(c, r);
  if (GPIOUT > 1) print_results(c);
}

}  // namespace

// Lets run_flash_call drive fit, passing the layout, the shared mark, the kSetAt slot of w and the
// component count taken from x1.
void run_gpllle(GpllleCall& call) {
  run_flash_call(kTag, kLayout, mark, call.w, kSetAt, call.icall, call.x1.size(), call.status,
                 [&](bool initialising, LocalParameterSet* set) { fit(call, initialising, set); });
}

void release_gpllle(std::span<double> w) { mark.release(w); }

}  // namespace lp
