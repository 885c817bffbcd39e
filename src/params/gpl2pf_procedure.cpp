// GPL2PF's steps: sample the vapour-liquid model at the host's point, return
// its values there, and keep it in the call site's parameter set.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "localprops/params.h"
#include "localprops/units.h"
#include "params/flash_gpl2pf.h"
#include "params/flash_relaxation.h"
#include "params/flash_vle_model.h"
#include "params/procedure_frame.h"
#include "params/saibpx.h"
#include "params/salpar.h"
#include "store/parameter_set.h"

namespace lp {

namespace {

constexpr std::string_view kModel = kFlash2Model;
constexpr double kInitialisationMark = 999.0;
constexpr double kPhaseAbsent = 1e-5;
constexpr double kEmptyComposition = 1e-15;
constexpr double kPressureFloor = 1e-5;  // bar
constexpr int64_t kRelaxationOption = 35;
constexpr int64_t kRelaxationDisabled = 4;
constexpr int64_t kOnePhaseLiquid = 2;  // the flash's phase count for one liquid

// Shared by every stream, as the host expects: the phase flags of the latest
// initialising call hold for the calls after it, whichever stream they are for.
struct ModuleState {
  bool all_vapour = false;
  bool all_liquid = false;
  double pressure = 0.0;  // bar, after the floor
  double t_k = 0.0;
  double p_pa = 0.0;
  bool initialising = false;  // kept for ICALL = 2, which has no W(1) test of its own
};
ModuleState state;

int64_t relaxation_option() {
  const int64_t option = kRelaxationOption;
  int64_t int_result = 0;
  double real_result = 0.0;
  int64_t flag = 0;
  char text[10] = {};
  AH_RQST(&option, &int_result, &real_result, &flag, text, sizeof(text));
  return int_result;
}

double sum(std::span<const double> z) {
  double s = 0.0;
  for (double v : z) s += v;
  return s;
}

bool failed(int64_t status) { return status == 4; }

// A stream whose component list is shorter than NX hands over words that name
// no component, and the sampler would index the host's tables with them.
bool components_known(std::span<const int64_t> numbers, int64_t& status) {
  for (int64_t c : numbers) {
    if (c < 1 || c > DMS_NCOMP[0]) {
      status = 4;
      report_error(kModel, "The stream's component list does not cover NX = " +
                               std::to_string(numbers.size()) + " components");
      return false;
    }
  }
  return true;
}

// Host slice <- normalised z (SAIF2X), then the procedure's order (SAISAO).
bool to_procedure_side(std::span<const double> z, double* host_slice,
                       std::vector<double>& procedure_side, int64_t& status) {
  const auto n = static_cast<int64_t>(z.size());
  SAIF2X(&n, z.data(), host_slice, &status);
  if (failed(status)) return false;
  SAISAO(&n, host_slice, procedure_side.data());
  return true;
}

void print_inputs(const Gpl2pfCall& c, const StreamIndices& idx, double p,
                  std::span<const double> x, std::span<const double> y) {
  const auto n = static_cast<int64_t>(x.size());
  const int64_t liquid = 1, vapour = 8;
  const std::string liq = std::string(kModel) + "/Liq";
  const std::string vap = std::string(kModel) + "/Vap";
  SAIPIP(liq.data(), &liquid, &c.t, &p, idx.raw.data(), x.data(), &n, liq.size());
  SAIPIP(vap.data(), &vapour, &c.t, &p, idx.raw.data(), y.data(), &n, vap.size());
}

void print_coefficients(const VleModel& m) {
  print_vector(kModel, "AHL(,1)", m.hl_a);
  print_vector(kModel, "AHL(,2)", m.hl_b);
  print_vector(kModel, "AHV(,1)", m.hv_a);
  print_vector(kModel, "AHV(,2)", m.hv_b);
  print_vector(kModel, "AHV(,3)", m.hv_c);
  print_scalar(kModel, "AVL(1)", m.vl_a);
  print_scalar(kModel, "AVL(2)", m.vl_b);
  print_scalar(kModel, "AVV(1)", m.vv_a);
  print_scalar(kModel, "AVV(2)", m.vv_b);
  print_scalar(kModel, "AVV(3)", m.vv_c);
  print_vector(kModel, "AKVL(,1)", m.k_a);
  print_vector(kModel, "AKVL(,2)", m.k_b);
  print_vector(kModel, "AKVL(,3)", m.k_c);
  print_vector(kModel, "Molar weights", m.mw);
}

void print_results(const Gpl2pfCall& c) {
  const std::string tag = std::string(kModel) + "/gpl2pf";
  const auto shown = static_cast<std::size_t>(std::clamp<int64_t>(c.nk, 0, c.k.size()));
  print_vector(tag, "K Values", c.k.first(shown));
  print_scalar(tag, "Liquid Fraction", c.lf);
  print_scalar(tag, "Liquid Enthalpy", c.h_liquid);
  print_scalar(tag, "Vapour Enthalpy", c.h_vapour);
}

// Where the stream is all liquid, the host's vapour means nothing: the
// incipient vapour of a rigorous bubble-point flash at T replaces it, and the
// bubble pressure replaces a pressure the host marked as not given.
struct BubblePoint {
  std::vector<double> y;        // host order, normalised
  double flash_pressure = 0.0;  // Pa
};

bool bubble_point(const StreamIndices& idx, double t_k, std::span<const double> x_procedure,
                  BubblePoint& bubble, int64_t& status) {
  const auto n = static_cast<int64_t>(x_procedure.size());
  const auto size = x_procedure.size();
  const int64_t s3 = idx.s3();
  const double tolerance = std::pow(10.0, static_cast<double>(-s3));

  // The rigorous flash takes the molecular and solid components only.
  int64_t m = 0;
  int32_t mapped = 0;
  std::vector<double> x_flash(size);
  std::vector<int64_t> flash_components(size), positions(size);
  SACHMBPX(&n, x_procedure.data(), idx.component_numbers(n).data(), idx.record_ptr(), &m,
           x_flash.data(), flash_components.data(), positions.data(), &mapped);
  m = std::clamp<int64_t>(m, 0, n);

  std::vector<double> y_flash(size);
  const int64_t s1 = idx.s1();
  const double s2 = idx.s2();
  SAIBPX(t_k, m, flash_components.data(), idx.record_ptr(), s1, s2, tolerance, kOnePhaseLiquid,
         x_flash.data(), bubble.flash_pressure, y_flash.data(), plex::real_ptr(SAIJSO[0]),
         plex::real_ptr(SAIJSO[1]), status);
  // A failed flash leaves no composition worth handing to the host.
  if (failed(status)) return false;

  std::vector<double> y_procedure(size);
  SACHMVRY(&mapped, &n, &m, positions.data(), y_flash.data(), y_procedure.data());
  bubble.y.assign(size, 0.0);
  SAIASO(&n, y_procedure.data(), bubble.y.data());
  return true;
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

void fit(Gpl2pfCall& c, bool initialising, LocalParameterSet* set) {
  const std::size_t size = c.x.size();
  const auto n = static_cast<int64_t>(size);
  const auto shapes = vle_component_shapes(n);

  c.status = 1;
  if (c.icall == 1) c.w[0] = kInitialisationMark;

  const int64_t option35 = relaxation_option();
  const bool relaxing = c.relaxation >= 1 && option35 != kRelaxationDisabled;
  StreamIndices idx;
  if (!describe_stream(c.stream, idx, c.status)) return;
  if (!components_known(idx.component_numbers(n), c.status)) return;

  double p = std::max(c.p, kPressureFloor);
  if (GPIOUT > 1) print_inputs(c, idx, p, c.x, c.y);
  double t_k = SAIT2K(&c.t);
  double p_pa = SAIP2N(&p);

  Results r;
  r.x.assign(c.x.begin(), c.x.end());
  r.y.assign(c.y.begin(), c.y.end());
  if (initialising) {
    if (relaxing) reset_relaxation(c.w, c.t);
    state.all_vapour = c.lf < kPhaseAbsent;
    state.all_liquid = c.lf + kPhaseAbsent > 1.0;
    if (std::abs(sum(r.x)) < kEmptyComposition) r.x = r.y;
    if (std::abs(sum(r.y)) < kEmptyComposition) r.y = r.x;
  }

  double* x_slice = plex::real_ptr(idx.scratch[0]);
  double* y_slice = plex::real_ptr(idx.scratch[1]);
  std::vector<double> x_procedure(size), y_procedure(size);
  if (!to_procedure_side(r.x, x_slice, x_procedure, c.status)) return;
  if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) return;

  if (initialising && state.all_liquid) {
    BubblePoint bubble;
    if (!bubble_point(idx, t_k, x_procedure, bubble, c.status)) return;
    r.y = std::move(bubble.y);
    if (!to_procedure_side(r.y, y_slice, y_procedure, c.status)) return;
    if (std::abs(p - kPressureNotGiven) < 1e-6) {
      int32_t from_si = 2, metric = 1;
      double flash_pressure = bubble.flash_pressure;
      r.pressure = GPPRES(&flash_pressure, &from_si, &metric);
      p = std::max(*r.pressure, kPressureFloor);
      p_pa = SAIP2N(&p);
    }
  }
  state.pressure = p;
  state.t_k = t_k;
  state.p_pa = p_pa;

  SalparInput in;
  in.t_k = t_k;
  in.p_pa = p_pa;
  in.flags = {1, 0, 0, 1};
  in.components = idx.component_numbers(n);
  in.x1 = x_procedure;
  in.x2 = std::span<const double>(plex::real_ptr(idx.scratch[2]), size);
  in.y = y_procedure;
  in.record = idx.record_ptr();
  in.base_flag = idx.s1();
  SampledCoefficients sampled(size);
  SALPAR(in, sampled, c.status);
  if (failed(c.status)) return;

  // The set keeps the host's component order.
  for (auto* v : {&sampled.hl1_a, &sampled.hl1_b, &sampled.hv_c0, &sampled.hv_c1, &sampled.hv_c2,
                  &sampled.k1_A, &sampled.k1_B, &sampled.k1_C, &sampled.mw}) {
    *v = to_host_order(*v);
  }
  VleModel model = vle_model_from_sample(sampled, SAIJ2G);
  if (GPIOUT > 1) print_coefficients(model);

  r.k.assign(size, 0.0);
  vle_k_values(model, t_k, p, r.k);

  if (state.all_vapour) {
    liquid_from_vapour(r.y, r.k, r.x);
    SAIF2X(&n, r.x.data(), r.x.data(), &c.status);
    if (failed(c.status)) return;
  } else if (state.all_liquid) {
    vapour_from_liquid(r.x, r.k, r.y);
    SAIF2X(&n, r.y.data(), r.y.data(), &c.status);
    if (failed(c.status)) return;
  }

  r.h_liquid = vle_liquid_enthalpy(model, r.x, c.t);
  r.h_vapour = vle_vapour_enthalpy(model, r.y, c.t, p);
  r.mw_liquid = vle_molar_weight(model, r.x);
  r.mw_vapour = vle_molar_weight(model, r.y);
  r.rho_liquid = vle_liquid_mass_density(model, c.t);
  r.rho_vapour = vle_vapour_molar_density(model, c.t, t_k, p);

  if (c.icall == 1) {
    set = create_parameter_set(kModel, shapes, c.w[1], c.set_number, c.status);
    if (set == nullptr) return;
  } else {
    c.set_number = std::abs(c.w[1]);
    const double d = relaxing ? advance_relaxation(c.w, c.t) : 0.0;
    ChangeMeasure measure;
    measure.reset();
    relax_and_measure(load_vle_model(*set, n), model, c.lf, d, measure);
    if (measure.moved()) c.set_number = -c.set_number;
  }
  store_vle_model(*set, model);
  commit(c, r);
  if (GPIOUT > 1) print_results(c);
}

}  // namespace

void run_gpl2pf(Gpl2pfCall& call) {
  // An update needs the set this call site was given; nothing is touched
  // when W(2) names none.
  LocalParameterSet* set = nullptr;
  if (call.icall != 1) {
    const auto shapes = vle_component_shapes(static_cast<int64_t>(call.x.size()));
    set = find_set_to_refit(kModel, shapes, call.w[1], call.status);
    if (set == nullptr) return;
  }
  // Rounded to the nearest integer; a mark that is not a number marks nothing.
  const bool initialising = std::round(call.w[0]) == kInitialisationMark;
  state.initialising = initialising;
  fit(call, initialising, set);
  if (initialising) call.w[0] = 0.0;
}

void release_gpl2pf(std::span<double> w) {
  ReleaseParameterSets();
  if (state.initialising) w[0] = 0.0;
}

}  // namespace lp
