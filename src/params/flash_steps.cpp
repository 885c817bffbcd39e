/*
 * Holds the steps shared by the flash procedures, each calling host routines and folding the
 * host's status into STATUS through raise_status. A call tests the initialisation mark in W[0],
 * checks NX, and brings its compositions to the procedure side. It may take a bubble point through
 * SAIBPX, which can first map electrolytes. sample_flash_model then fills a FlashModel from SALPAR
 * in host order and units, and store_flash_call creates the set or measures the change against it
 * before storing. Failures print from fixed storage and leave STATUS 4.
 */
#include "params/flash_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "frame/message.h"
#include "frame/plex.h"
#include "frame/workspace.h"
#include "localprops/host_services.h"
#include "localprops/params.h"
#include "localprops/units.h"
#include "params/flash_liquid_pair.h"
#include "params/saibpx.h"
#include "store/parameter_set.h"

namespace lp {

bool InitialisationMark::test(std::span<const double> w) {
  // Rounding lets a value such as 998.7 count as the mark; a NaN rounds to NaN and never compares
  // equal. The result is kept so that release can act on it.
  latest_ = std::round(w[0]) == kInitialisationMark;
  return latest_;
}

void InitialisationMark::set(std::span<double> w, int64_t icall) {
  // Any ICALL other than 1 leaves W untouched.
  if (icall == 1) w[0] = kInitialisationMark;
}

void InitialisationMark::release(std::span<double> w) const {
  // Every set is released even when W is empty; W[0] is cleared only when the latest test saw the
  // mark.
  ReleaseParameterSets();
  if (latest_ && !w.empty()) w[0] = 0.0;
}

OptionAnswer request_option(int64_t number) {
  OptionAnswer answer;
  int64_t flag = 0;
  char text[10] = {};
  // The flag and text the host writes back are dropped; only the integer and real answers reach
  // the caller.
  AH_RQST(&number, &answer.integer, &answer.real, &flag, text, sizeof(text));
  return answer;
}

PhaseSet phases_present(double liquid1, double liquid2, double water, double vapour) {
  PhaseSet present = 0;
  // The test is strict, so a fraction of exactly 1e-5 counts as absent.
  if (liquid1 > kPhaseAbsent) present |= kLiquid1;
  if (liquid2 > kPhaseAbsent) present |= kLiquid2;
  if (water > kPhaseAbsent) present |= kFreeWater;
  if (vapour > kPhaseAbsent) present |= kVapour;
  return present;
}

bool component_count_ok(std::string_view model, int64_t nx, int64_t* status) {
  if (nx < 1) {
    *status = 4;
    report_error(model, "The stream needs at least one component; got NX = " + std::to_string(nx));
    return false;
  }
  // The checks run in order, so NX = 0 reports only the first message.
  if (nx > DMS_NCOMP[0]) {
    *status = 4;
    report_error(model, "More components than the flowsheet has: NX = " + std::to_string(nx) +
                            ", flowsheet components = " + std::to_string(DMS_NCOMP[0]));
    return false;
  }
  return true;
}

bool to_procedure_side(std::span<const double> z, double* host_slice,
                       std::vector<double>& procedure_side, int64_t& status) {
  const auto n = static_cast<int64_t>(z.size());
  // Sized before the host writes into it; when SAIF2X fails, the vector keeps this size but holds
  // no composition.
  procedure_side.resize(z.size());
  int64_t host = 0;
  SAIF2X(&n, z.data(), host_slice, &host);
  if (!raise_status(status, host)) return false;
  SAISAO(&n, host_slice, procedure_side.data());
  return true;
}

bool normalise_in_place(std::vector<double>& z, int64_t& status) {
  const auto n = static_cast<int64_t>(z.size());
  int64_t host = 0;
  // The same buffer serves as input and output, so z is overwritten by its normalised values.
  SAIF2X(&n, z.data(), z.data(), &host);
  return raise_status(status, host);
}

void print_phase_inputs(std::string_view model, std::string_view suffix, int64_t phase_code,
                        double t, double p, const StreamIndices& idx, std::span<const double> z) {
  const auto n = static_cast<int64_t>(z.size());
  const std::string tag = std::string(model) + std::string(suffix);
  // The tag's length goes separately from its data, so no terminator is needed.
  SAIPIP(tag.data(), &phase_code, &t, &p, idx.raw.data(), z.data(), &n, tag.size());
}

bool bubble_point(const StreamIndices& idx, double t_k, std::span<const double> x_procedure,
                  const BubblePointRequest& request, BubblePoint& bubble, int64_t& status) {
  const auto n = static_cast<int64_t>(x_procedure.size());
  const auto size = x_procedure.size();
  // The tolerance is a power of ten from s3; for example, s3 = 6 gives 1e-6.
  const double tolerance = std::pow(10.0, static_cast<double>(-idx.s3()));
  const std::span<const int64_t> components = idx.component_numbers(n);

  // The rigorous flash takes the molecular and solid components only.
  int64_t m = n;
  // SACHMBPX may lower m below n and records in positions where each flash component came from;
  // clamping keeps m within 0..n for the later calls.
  int32_t mapped = 0;
  std::vector<double> x_flash(x_procedure.begin(), x_procedure.end());
  std::vector<int64_t> flash_components(components.begin(), components.end()), positions(size);
  if (request.map_electrolytes) {
    SACHMBPX(&n, x_procedure.data(), components.data(), idx.record_ptr(), &m, x_flash.data(),
             flash_components.data(), positions.data(), &mapped);
    m = std::clamp<int64_t>(m, 0, n);
  }

  std::vector<double> y_flash(size);
  std::vector<double> own_work1, own_work2;
  // By default the flash works in the stream's SAIJSO slices; own arrays of n zeros replace them
  // when the request asks for it.
  double* work1 = plex::real_ptr(SAIJSO[0]);
  double* work2 = plex::real_ptr(SAIJSO[1]);
  if (request.own_work_arrays) {
    own_work1.assign(size, 0.0);
    own_work2.assign(size, 0.0);
    work1 = own_work1.data();
    work2 = own_work2.data();
  }
  const int64_t s1 = idx.s1();
  const double s2 = idx.s2();
  int64_t flash_status = 0;
  SAIBPX(t_k, m, flash_components.data(), idx.record_ptr(), s1, s2, tolerance, request.phase_count,
         x_flash.data(), bubble.flash_pressure, y_flash.data(), work1, work2, flash_status);
  // A failed flash leaves no composition worth handing to the host.
  if (!raise_status(status, flash_status)) return false;

  std::vector<double> y_procedure(size);
  if (request.map_electrolytes) {
    // The flash's m vapour values are spread back to the n procedure positions; without mapping,
    // the vapour is already in procedure order.
    SACHMVRY(&mapped, &n, &m, positions.data(), y_flash.data(), y_procedure.data());
  } else {
    y_procedure = y_flash;
  }
  bubble.y.assign(size, 0.0);
  // SAIASO moves the vapour to host order; with no components the zeros stay.
  if (n > 0) SAIASO(&n, y_procedure.data(), bubble.y.data());
  return true;
}

std::optional<double> take_bubble_pressure(const BubblePoint& bubble, double& p, double& p_pa,
                                           double floor) {
  // Only the marker value (within 1e-6) triggers this; any given pressure returns empty and leaves
  // p and p_pa unchanged.
  if (!(std::abs(p - kPressureNotGiven) < 1e-6)) return std::nullopt;
  int32_t from_si = 2, metric = 1;
  double flash_pressure = bubble.flash_pressure;
  // Uses the same codes as pressure_floor to turn the flash's Pa into host units. The returned
  // value is the unfloored one; for example, a host value of 0.5 with floor 1 sets p = 1 and
  // returns 0.5.
  const double host = GPPRES(&flash_pressure, &from_si, &metric);
  p = std::max(host, floor);
  p_pa = SAIP2N(&p);
  return host;
}

namespace {

constexpr int64_t kWorkspaceMode = 1;
constexpr int64_t kOutOfMemory = 12;

// The sampler's per-component results, one GPLAWS vector each.
std::vector<std::vector<double>*> per_component(SampledCoefficients& s) {
  // Vector k goes to workspace slice at[k], so this order decides which slice holds which
  // coefficient.
  return {&s.hl1_a, &s.hl1_b, &s.hl2_a, &s.hl2_b, &s.hv_c0, &s.hv_c1, &s.hv_c2,
          &s.k1_A,  &s.k1_B,  &s.k1_C,  &s.k2_A,  &s.k2_B,  &s.k2_C,  &s.kll_a,
          &s.kll_b, &s.sl1_a, &s.sl1_b, &s.sv_a,  &s.sv_b,  &s.sv_c,  &s.mw};
}

// The sampler allocated and released its own work space since the procedure
// took its block, so the block is located afresh before a slice is written.
bool pass_through_workspace(SampledCoefficients& sampled, std::string_view allocation_text,
                            int64_t& status) {
  const auto n = static_cast<int64_t>(sampled.mw.size());
  WorkspaceIndices at{};
  workspace_vectors(n, kWorkspaceMode, at, WorkspaceFailure::quiet);
  // A zero first index means the block was not obtained.
  if (at[0] == 0) {
    status = 4;
    report_allocation_failure_text(allocation_text, kOutOfMemory);
    return false;
  }
  const auto vectors = per_component(sampled);
  // All vectors are copied out first, then read back, so each vector ends as exactly n values of
  // its slice.
  for (std::size_t k = 0; k < vectors.size(); ++k) {
    std::copy(vectors[k]->begin(), vectors[k]->end(), plex::real_ptr(at[k]));
  }
  for (std::size_t k = 0; k < vectors.size(); ++k) {
    const double* slice = plex::real_ptr(at[k]);
    vectors[k]->assign(slice, slice + n);
  }
  return true;
}

}  // namespace

bool flash_stream_described(std::string_view model, const void* stream, StreamIndices& idx,
                            int64_t& status) {
  if (describe_stream(stream, idx, status)) return true;
  // report_flash_failure sets STATUS to 4 whatever describe_stream left there.
  report_flash_failure(model, &status, "The host cannot describe the stream");
  return false;
}

bool identifies_by_density(const char* method, std::size_t length) {
  constexpr std::string_view kDensity = "Density";
  // This is a case-sensitive prefix test: "Density" followed by anything matches, and a shorter
  // method does not.
  return method != nullptr && length >= kDensity.size() &&
         std::string_view(method, kDensity.size()) == kDensity;
}

namespace {

LiquidNaming liquid_naming(std::string_view model, const KeyComponentVariant* v,
                           const LiquidPairCall& pair) {
  LiquidNaming naming;
  naming.model = model;
  // Without a variant only the model name is set and every other field keeps its default.
  if (v == nullptr) return naming;
  naming.outcome_texts = false;
  naming.failure_text = v->split_failure;
  naming.keys = pair.by_keys ? &pair.keys : nullptr;
  naming.host_work_block = true;
  naming.allocation_text = v->allocation_text;
  return naming;
}

}  // namespace

bool settle_liquid_pair(std::string_view model, const KeyComponentVariant* v,
                        const StreamIndices& idx, double t_k, double p_pa, double beta1,
                        double beta2, const LiquidPairRefs& l, LiquidPairCall& pair,
                        int64_t& status) {
  // Keys are used only for a variant that does not identify by density, and they are mapped over
  // the first x1.size() components of the stream.
  pair.by_keys = v != nullptr && !v->by_density;
  // Built afresh on every call, before the split check.
  if (pair.by_keys) {
    pair.keys = map_key_components(idx.component_numbers(static_cast<int64_t>(l.x1.size())),
                                   v->key_names, v->key_count, v->key_width);
  }
  return settle_liquid_state(liquid_naming(model, v, pair), idx, t_k, p_pa, beta1, beta2, l,
                             pair.state, status);
}

Identification identify_liquid_pair(const LiquidPairCall& pair, std::span<const double> x1,
                                    std::span<const double> x2, double rho1, double rho2,
                                    bool initialising, bool symmetric, std::span<double> w) {
  // Both sums are computed on every call, but identify_liquids receives them only when the pair
  // goes by keys.
  const KeySums sums{pair.keys.sum(x1), pair.keys.sum(x2)};
  return identify_liquids(pair.state, rho1, rho2, initialising, symmetric, w,
                          pair.by_keys ? &sums : nullptr);
}

HostUnits::HostUnits(bool unit_family) : family_(unit_family) {
  if (family_) {
    // With the unit family the metric factors apply; otherwise the HostScale defaults apply, with
    // SAIJ2G converting enthalpies.
    scale_ = metric_scale();
  } else {
    scale_.j2g = SAIJ2G;
  }
}

double HostUnits::pressure_floor(double fixed) const {
  // With the family the fixed value is ignored and the floor becomes 1 Pa expressed in host units.
  if (!family_) return fixed;
  const double one_pa = 1.0;
  const int32_t from_si = 2, metric = 1;
  return GPPRES(&one_pa, &from_si, &metric);
}

double HostUnits::kelvin(double t) const {
  const int32_t to_si = 1, metric = 1;
  return family_ ? GPTEMP(&t, &to_si, &metric) : SAIT2K(&t);
}

double HostUnits::pascal(double p) const {
  const int32_t to_si = 1, metric = 1;
  return family_ ? GPPRES(&p, &to_si, &metric) : SAIP2N(&p);
}

double HostUnits::kelvin_for_k_values(double t, double t_k) const {
  const int32_t metric = 1;
  // With the family, t is shifted by GPTOFF's offset; otherwise the already converted t_k is
  // returned unchanged.
  return family_ ? t + GPTOFF(&metric) : t_k;
}

FlashSample HostUnits::sample(const PhaseFlags& flags, std::span<const double> x1,
                              std::span<const double> x2, std::span<const double> y,
                              const KeyComponentVariant* v) const {
  FlashSample s{flags, x1, x2, y};
  // The sample points into this object's scale, so it must not outlive this HostUnits.
  s.scale = &scale_;
  if (v != nullptr) {
    s.through_workspace = true;
    s.allocation_text = v->allocation_text;
  }
  return s;
}

bool take_workspace(int64_t n, std::string_view allocation_text, int64_t& status) {
  WorkspaceIndices at{};
  workspace_vectors(n, kWorkspaceMode, at, WorkspaceFailure::quiet);
  if (at[0] != 0) return true;
  status = 4;
  report_allocation_failure_text(allocation_text, kOutOfMemory);
  return false;
}

void release_workspace() {
  WorkspaceIndices at{};
  workspace_vectors(0, kWorkspaceRelease, at);
}

bool sample_flash_model(std::string_view model_name, const StreamIndices& idx, double t_k,
                        double p_pa, const FlashSample& sample, FlashModel& model,
                        int64_t& status) {
  const std::size_t size = model.size();
  const auto n = static_cast<int64_t>(size);
  auto slice_or = [&](std::span<const double> z, int scratch) {
    // An empty span stands for a phase the procedure lacks; a stream scratch slice of n values
    // takes its place (x1 from slice 0, y from 1, x2 from 2).
    return z.empty() ? std::span<const double>(plex::real_ptr(idx.scratch[scratch]), size) : z;
  };
  SalparInput in;
  in.t_k = t_k;
  in.p_pa = p_pa;
  in.flags = sample.flags;
  in.components = idx.component_numbers(n);
  in.x1 = slice_or(sample.x1, 0);
  in.x2 = slice_or(sample.x2, 2);
  in.y = slice_or(sample.y, 1);
  in.record = idx.record_ptr();
  in.base_flag = idx.s1();
  // Kept between calls, as the sampler's own scratch is: a refit at the same
  // component count reuses its storage.
  static SampledCoefficients sampled(0);
  // One instance serves every call of this function; it is cleared to n zeros before SALPAR writes
  // into it.
  sampled.clear(size);
  int64_t sampler_status = 0;
  SALPAR(in, sampled, sampler_status);
  if (!raise_status(status, sampler_status)) return false;
  // The set keeps the host's component order.
  sample_to_host_order(sampled, sample.flags);
  if (sample.through_workspace && !pass_through_workspace(sampled, sample.allocation_text, status))
    return false;
  // Used only when the sample carries no scale.
  HostScale host_scale;
  host_scale.j2g = SAIJ2G;
  fill_flash_model(sampled, sample.flags, sample.scale != nullptr ? *sample.scale : host_scale,
                   model);
  const std::optional<double> bad = first_non_finite(model, sample.flags);
  // coefficients_finite receives the first bad value with t_k and p_pa, and its answer decides the
  // call.
  return !bad ||
         coefficients_finite(model_name, &status, std::span<const double>(&*bad, 1), t_k, p_pa);
}

bool store_flash_call(const FlashCommit& commit, int64_t icall, LocalParameterSet* set,
                      FlashModel& model, double& w_setno, double& setno, int64_t& status) {
  const auto n = static_cast<int64_t>(model.size());
  // Zeros for the groups a refit compares but the layout does not store;
  // sized when a set is created, so that no refit of an existing set needs
  // the heap.
  static FlashModel zeros(0);
  // The zeros model only grows: for example, a size of 5 becomes 8 for an 8-component model, and a
  // later 6-component refit clears nothing.
  if (icall == 1 || zeros.size() < model.size()) {
    zeros.clear(std::max(model.size(), zeros.size()));
  }
  if (icall == 1) {
    // An initialising call ignores the set passed in and creates one, writing its number to
    // w_setno and setno.
    const auto shapes = flash_component_shapes(commit.layout, n);
    set = create_parameter_set(commit.tag, shapes, w_setno, setno, status, commit.allocation_text);
    if (set == nullptr) return false;
  } else {
    // W's copy is only read here; setno comes back positive when the model held still and negative
    // when the measure reports movement.
    setno = std::abs(w_setno);
    ChangeMeasure measure;
    measure.reset();
    // Measuring must come before storing, which overwrites the values compared against; with
    // relaxation the fresh model is modified, so the relaxed values are the ones stored.
    measure_flash_set(*set, commit.layout, zeros, model, commit.measured, commit.present,
                      commit.relaxation, measure, commit.measured_limit);
    if (measure.moved()) setno = -setno;
  }
  store_flash_model(*set, model, commit.layout);
  return true;
}

void report_flash_failure(std::string_view model, int64_t* status, std::string_view what,
                          std::string_view detail) {
  *status = 4;
  // Composed in fixed storage, with every "%" doubled so that it prints as
  // itself; the text is cut rather than grown.
  static std::array<char, 512> text;
  std::size_t length = 0;
  auto append = [&](std::string_view part) {
    for (const char c : part) {
      const std::size_t need = c == '%' ? 2 : 1;
      // A part stops at the first character that no longer fits with its doubling, so a "%" is
      // never written without its pair.
      if (length + need > text.size()) return;
      text[length++] = c;
      if (c == '%') text[length++] = '%';
    }
  };
  append(model);
  append("-F-");
  append(what);
  append(detail);
  try {
    // Any exception from printing is swallowed so that none reaches the host.
    print_message(-1, std::string_view(text.data(), length));
  } catch (...) {
    // Nothing more can be said; STATUS already tells the host.
  }
}

}  // namespace lp
