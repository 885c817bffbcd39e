// The sampler's entry: set-up, the sections in order, and the exit that hands
// every borrowed resource back.
#include "params/salpar.h"

#include <cmath>
#include <string>

#include "frame/message.h"
#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "params/procedure_frame.h"
#include "params/salpar_internal.h"

namespace lp {

SampledCoefficients::SampledCoefficients(std::size_t nc) { resize(nc); }

namespace {

template <class Visit>
void for_each_output(SampledCoefficients& s, Visit visit) {
  for (std::vector<double>* v :
       {&s.hl1_a, &s.hl1_b, &s.hl2_a, &s.hl2_b, &s.hv_c0, &s.hv_c1, &s.hv_c2,
        &s.k1_A,  &s.k1_B,  &s.k1_C,  &s.k2_A,  &s.k2_B,  &s.k2_C,  &s.kll_a,
        &s.kll_b, &s.sl1_a, &s.sl1_b, &s.sv_a,  &s.sv_b,  &s.sv_c,  &s.mw}) {
    visit(*v);
  }
}

}  // namespace

void SampledCoefficients::resize(std::size_t nc) {
  for_each_output(*this, [nc](std::vector<double>& v) { v.resize(nc); });
}

void SampledCoefficients::clear(std::size_t nc) {
  for_each_output(*this, [nc](std::vector<double>& v) { assign_zeros(v, nc); });
  vl1_a = vl1_b = vl2_a = vl2_b = vv_a = vv_b = vv_c = sw_a = sw_b = 0.0;
}

namespace {

// Set once the solid-components warning was handled: it is given once per
// library lifetime, not once per call.
int64_t solid_warning_latch = 0;

using sampler::HostWorkspace;

// Storage of the per-call vectors, kept between calls (the sampler is not
// reentrant in any case).
struct Scratch {
  ComponentClasses classes;
  sampler::IdealGas ideal;
  sampler::Fugacities vapour, liquid1, liquid2;
  std::vector<double> weights;
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

// Restores the record's sixth word and clears the ideal-gas save cell however
// the sampler ends.
class SamplerExit {
 public:
  explicit SamplerExit(int64_t* record) : record_(record), word6_(record[5]) {}
  ~SamplerExit() {
    record_[5] = word6_;
    XRMON_IGSAVE[1] = 0.0;
  }
  SamplerExit(const SamplerExit&) = delete;
  SamplerExit& operator=(const SamplerExit&) = delete;
  int64_t entry_word6() const { return word6_; }

 private:
  int64_t* record_;
  int64_t word6_;
};

void warn_low_pressure(int64_t& status) {
  if (GPIOUT > 1) {
    status = 2;
    print_message(0,
                  "SALPAR-W-Input pressure < 10 Pa, local property\\n         parameters evaluated "
                  "at 10 Pa.\\n");
  }
}

void warn_solids(const ComponentList& solids, int64_t& status) {
  if (solids.count() == 0 || solid_warning_latch != 0) return;
  if (GPIOUT > 0) {
    status = 2;
    print_message(0,
                  "SALPAR-W-Simulation contains the following solid components\\n         which "
                  "are not salts:");
    for (int64_t number : solids.numbers) {
      char id[8];
      SAIGCI(&number, id, sizeof id);
      sampler::print_identifier_line(id);
    }
    print_message(0, "This is not supported, and may cause a failure in THERMAVEX.\\n");
  }
  solid_warning_latch = 999;
}

// Lists A and B into the work space for the monitors, and the vapour
// composition over list A. Gathered compositions are not renormalised.
void build_phase_lists(sampler::Context& c) {
  const ComponentList& a = c.classes.a;
  const ComponentList& b = c.classes.b;
  std::copy(a.numbers.begin(), a.numbers.end(), c.work.integer(HostWorkspace::kListA));
  std::copy(b.numbers.begin(), b.numbers.end(), c.work.integer(HostWorkspace::kListB));
  double* ya = c.work.real(HostWorkspace::kVapourY);
  for (std::size_t j = 0; j < a.count(); ++j) {
    ya[j] = c.in.y[static_cast<std::size_t>(a.positions[j] - 1)];
  }
}

void sample_ideal_gas(sampler::Context& c, int64_t entropy_request) {
  XRMON_IGSAVE[1] = 0.0;
  // The routine's twelve result slots follow each other in the work space.
  const auto slot = [&](int64_t k) { return c.work.real(HostWorkspace::kIdealGas + k); };
  const int64_t n = static_cast<int64_t>(c.nc);
  const int64_t h_request = 3, zero = 0;
  int64_t rc = 0;
  XRBASE_IDLGAS(&c.t, c.in.y.data(), &n, c.in.components.data(), &c.diag, &c.in.base_flag,
                &h_request, &entropy_request, &zero, &zero, &zero, &zero, slot(0), slot(1), slot(2),
                slot(3), slot(4), slot(5), slot(6), slot(7), slot(8), slot(9), slot(10), slot(11),
                &rc);
  c.ideal.h.assign(slot(0), slot(0) + c.nc);
  c.ideal.s.assign(slot(1), slot(1) + c.nc);
  c.ideal.cp.assign(slot(3), slot(3) + c.nc);
  c.ideal.ds.assign(slot(4), slot(4) + c.nc);
}

}  // namespace

namespace sampler {

void print_identifier_line(std::span<const char, 8> id) {
  // The identifier is the host's text: handed over as a value, never as part
  // of the format, so that a '%' in it prints as itself.
  static constexpr char kFormat[] = "          %s";
  static constexpr int32_t kZero = 0;
  const int32_t unit = 0;
  SuPrintByRef(&unit, kFormat, id.data(), length_arg(id.size()), &kZero, &kZero, &kZero,
               sizeof kFormat - 1);
}

void warn_k_slope_clamped(Context& c, std::size_t i, const KValueFit& k) {
  c.status = 2;
  char id[8];
  SAIGCI(&c.in.components[i], id, sizeof id);
  std::size_t length = sizeof id;
  while (length > 0 && id[length - 1] == ' ') --length;
  // The identifier is the host's text, passed as a value (see above).
  static constexpr char kFormat[] =
      "SALPAR-W-Temperature coefficient B of ln(K*P) = A + B/T + C*P\\n         of %s "
      "clamped from %.6g K to %.6g K at %.2f K.\\n";
  const int32_t unit = 0;
  SuPrintByRef(&unit, kFormat, id, length_arg(length), &k.b_sampled, &k.b, &c.t,
               sizeof kFormat - 1);
}

}  // namespace sampler

void SALPAR(const SalparInput& in, SampledCoefficients& out, int64_t& status) {
  const std::size_t nc = in.components.size();
  SamplerExit exit(in.record);
  if (in.flags[1] == 1 || in.flags[2] == 1) in.record[5] = 3;

  double p = in.p_pa;
  if (p < 10.01) {
    p = 10.0;
    warn_low_pressure(status);
  }

  // The component numbers index the host's tables: one that is not a
  // component of the flowsheet (a stream list shorter than NC, say) would
  // read outside them.
  for (const int64_t component : in.components) {
    if (component < 1 || component > DMS_NCOMP[0]) {
      status = 4;
      report_error("SALPAR", "Component number " + std::to_string(component) +
                                 " is not a component of the flowsheet (1 to " +
                                 std::to_string(DMS_NCOMP[0]) + ")");
      return;
    }
  }
  {
    double* const mw = out.mw.data();
    const int64_t at = DMS_IPOFF1[305];
    for (std::size_t i = 0; i < nc; ++i) mw[i] = plex::real(at + in.components[i]);
  }

  HostWorkspace work(nc);
  if (!work.ok()) {
    status = 4;
    report_error("SALPAR", "Work space could not be allocated in the host's work array");
    return;
  }
  Scratch& s = scratch();
  ClassifyComponents(in.components, in.record, s.classes);
  sampler::Context c{in,
                     out,
                     status,
                     work,
                     nc,
                     in.t_k,
                     p,
                     0.0,
                     0.0,
                     0.0,
                     DMS_GLOBAL[10],
                     in.record,
                     exit.entry_word6(),
                     s.classes,
                     s.ideal,
                     s.vapour,
                     s.liquid1,
                     s.liquid2,
                     s.weights};
  build_phase_lists(c);
  warn_solids(c.classes.s, status);

  c.dp = std::max(0.001 * p, 10.0);
  c.p_plus = p + c.dp;
  c.t_plus = c.t + 1.0;

  bool entropy = false;
  for (int64_t flag : in.flags) entropy = entropy || flag == 2;
  sample_ideal_gas(c, entropy ? 3 : 0);

  if (in.flags[3] != 0) sampler::sample_vapour(c);
  if (in.flags[0] != 0) sampler::sample_liquid(c, 1);
  if (in.flags[1] != 0) sampler::sample_liquid(c, 2);
  if (in.flags[2] != 0) sampler::sample_free_water(c);
}

namespace testing {
void reset_solid_warning() { solid_warning_latch = 0; }
}  // namespace testing

}  // namespace lp
