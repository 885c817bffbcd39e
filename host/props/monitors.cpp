// The phase property monitors XRMON_VMTHRM and XRMON_LMTHMY, the ideal-gas
// routine XRBASE_IDLGAS and the cells they leave behind.
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "props/props_internal.h"

extern "C" {
// Cell arrays shared with the host. They are written only by fill_cells, according to the cell
// mode.
double XRMON_IGMX[10];
double XRBASE_MPVAP[10];
double XRBASE_MPLIQ[10];
double XRBASE_SPVAP[10];
double XRBASE_SPLIQ[10];
// Only the first entry is kMissing; the aggregate initialiser zeroes the other nine.
double XREXEC_USER[10] = {standin::props::kMissing};
double XRMON_IGSAVE[10];
}

namespace standin::props {
namespace {

// A single process-wide mode, not per thread. fill_cells reads it on every monitor call, and
// set_cell_mode changes it for all threads.
CellMode g_cell_mode = CellMode::Departure;

// Return codes of the monitors.
enum : int64_t { kOk = 0, kBadInput = 1, kUnknownMethod = 2, kUnknownComponent = 3, kFailed = 4 };

// The caller's output pointers; a null one is skipped. phi and dphi take n entries, the rest one
// value each.
struct Outputs {
  double* phi;
  double* h;
  double* s;
  double* v;
  double* dphi;
  double* dh;
  double* ds;
  double* dv;
};

bool wants(const int64_t* flags, int slot) { return flags[slot] != 0; }
// Flag value 3 asks for the temperature slope as well as the value. Slots 0, 1, 2 and 4 are phi,
// h, s and v.
bool wants_slope(const int64_t* flags, int slot) { return flags[slot] == 3; }

// Cells 1, 2, 7, 8 of the mixture and departure cells hold h, s, dh/dT,
// ds/dT; cells 1, 2, 4, 5 of XRMON_IGMX hold h, dh/dT, s, ds/dT.
void fill_cells(Phase phase, const int64_t* flags, double h, double dh, double s, double ds,
                double h_ig, double cp_ig, double s_ig, double ds_ig) {
  double* mp = phase == Phase::Vapour ? XRBASE_MPVAP : XRBASE_MPLIQ;
  double* sp = phase == Phase::Vapour ? XRBASE_SPVAP : XRBASE_SPLIQ;
  // MixtureOnly writes only the mixture cells. Departure writes mixture, ideal-gas and departure
  // cells. Any other mode writes mixture and ideal-gas cells.
  const bool ig = g_cell_mode != CellMode::MixtureOnly;
  const bool dep = g_cell_mode == CellMode::Departure;
  if (wants(flags, 1)) {
    mp[0] = h;
    if (ig) XRMON_IGMX[0] = h_ig;
    // The departure cell is the mixture value minus the ideal-gas value. For entropy this includes
    // -R ln(P/P0) as well as s_res.
    if (dep) sp[0] = h - h_ig;
    if (wants_slope(flags, 1)) {
      mp[6] = dh;
      if (ig) XRMON_IGMX[1] = cp_ig;
      if (dep) sp[6] = dh - cp_ig;
    }
  }
  if (wants(flags, 2)) {
    mp[1] = s;
    if (ig) XRMON_IGMX[3] = s_ig;
    if (dep) sp[1] = s - s_ig;
    if (wants_slope(flags, 2)) {
      mp[7] = ds;
      if (ig) XRMON_IGMX[4] = ds_ig;
      if (dep) sp[7] = ds - ds_ig;
    }
  }
}

// Validates the pointers, resolves the method and species, and evaluates the phase. It then adds
// the ideal-gas part, writes the requested outputs and fills the cells. Failures are reported
// under the routine's name.
void monitor(const char* name, Phase phase, const double* t, const double* p, const double* x,
             const int64_t* n, const int64_t* components, const int64_t* record,
             const int64_t* base, const int64_t* flags, const Outputs& o, int64_t* rc) {
  int64_t code = kOk;
  try {
    if (t == nullptr || p == nullptr || x == nullptr || n == nullptr || components == nullptr ||
        record == nullptr || flags == nullptr)
      throw std::invalid_argument("null argument");
    if (*n < 1) throw std::invalid_argument("no components");
    Method method;
    try {
      method = detail::method_of_id(record[0]);
    } catch (const std::invalid_argument&) {
      // The code is set before rethrowing so that the outer handler keeps kUnknownMethod rather
      // than kBadInput.
      code = kUnknownMethod;
      throw;
    }
    const auto count = static_cast<std::size_t>(*n);
    // Kept per thread between calls: a monitor call at a component count
    // seen before touches no heap.
    thread_local std::vector<const detail::Species*> species;
    thread_local detail::PhaseState st;
    thread_local std::vector<double> xn;
    try {
      detail::resolve({components, count}, species);
    } catch (const std::invalid_argument&) {
      code = kUnknownComponent;
      throw;
    }
    detail::evaluate_phase(method, phase, *t, *p, species, {x, count}, st);
    // A separate normalised copy weights the ideal-gas sums. evaluate_phase receives the raw x.
    detail::normalised({x, count}, xn);
    // A null base counts as flag 0.
    const auto basis = detail::basis_of_base_flag(base != nullptr ? *base : 0);
    double h_ig = 0, cp_ig = 0, s_ig = 0, ds_ig = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto ig = detail::ideal_gas_values(basis, *species[i], *t);
      h_ig += xn[i] * ig.h;
      cp_ig += xn[i] * ig.cp;
      s_ig += xn[i] * ig.s;
      ds_ig += xn[i] * ig.ds_dt;
    }
    const double h = h_ig + st.h_res;
    const double dh = cp_ig + st.dh_res_dt;
    // No ideal mixing term; the pressure term relative to P0 is included.
    const double s = s_ig - kGasConstant * std::log(*p / kReferencePressure) + st.s_res;
    const double ds = ds_ig + st.ds_res_dt;

    if (wants(flags, 0) && o.phi != nullptr) {
      for (std::size_t i = 0; i < count; ++i) {
        const double phi = std::exp(st.ln_phi[i]);
        o.phi[i] = phi;
        // The chain rule gives dphi/dT = phi · dln phi/dT.
        if (wants_slope(flags, 0) && o.dphi != nullptr) o.dphi[i] = phi * st.dln_phi_dt[i];
      }
    }
    if (wants(flags, 1) && o.h != nullptr) {
      *o.h = h;
      if (wants_slope(flags, 1) && o.dh != nullptr) *o.dh = dh;
    }
    if (wants(flags, 2) && o.s != nullptr) {
      *o.s = s;
      if (wants_slope(flags, 2) && o.ds != nullptr) *o.ds = ds;
    }
    if (wants(flags, 4) && o.v != nullptr) {
      *o.v = st.v;
      if (wants_slope(flags, 4) && o.dv != nullptr) *o.dv = st.dv_dt;
    }
    // The cells are reached only when nothing above threw. On failure they keep their previous
    // values.
    fill_cells(phase, flags, h, dh, s, ds, h_ig, cp_ig, s_ig, ds_ig);
  } catch (const std::invalid_argument& e) {
    // Keeps kUnknownMethod or kUnknownComponent if already set.
    if (code == kOk) code = kBadInput;
    detail::report(std::string(name) + "-F-" + e.what());
  } catch (const std::exception& e) {
    // Other errors, such as Peng-Robinson finding no root above B, become kFailed.
    code = kFailed;
    detail::report(std::string(name) + "-F-" + e.what());
  }
  if (rc != nullptr) *rc = code;
}

}  // namespace

void set_cell_mode(CellMode mode) { g_cell_mode = mode; }
CellMode cell_mode() { return g_cell_mode; }

}  // namespace standin::props

extern "C" {

void XRMON_VMTHRM(const double* t, const double* p, const double* y, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* /*diag*/,
                  const int64_t* base, const int64_t* flags, double* phi, double* h, double* s,
                  double* /*slot4*/, double* v, double* dphi, double* dh, double* ds,
                  double* /*dslot4*/, double* dv, int64_t* rc) {
  // Vapour monitor: forwards the vapour composition y to the shared monitor.
  standin::props::monitor("XRMON_VMTHRM", standin::props::Phase::Vapour, t, p, y, n, components,
                          record, base, flags, {phi, h, s, v, dphi, dh, ds, dv}, rc);
}

void XRMON_LMTHMY(const double* t, const double* p, const double* x, const double* /*y*/,
                  const int64_t* n, const int64_t* components, int64_t* record,
                  const int64_t* /*diag*/, const int64_t* base, const int64_t* flags, double* phi,
                  double* h, double* s, double* /*slot4*/, double* v, double* dphi, double* dh,
                  double* ds, double* /*dslot4*/, double* dv, int64_t* rc) {
  // Liquid monitor: forwards the liquid composition x to the shared monitor.
  standin::props::monitor("XRMON_LMTHMY", standin::props::Phase::Liquid, t, p, x, n, components,
                          record, base, flags, {phi, h, s, v, dphi, dh, ds, dv}, rc);
}

void XRBASE_IDLGAS(const double* t, const double* /*y*/, const int64_t* n,
                   const int64_t* components, const int64_t* /*diag*/, const int64_t* base,
                   const int64_t* h_flag, const int64_t* s_flag, const int64_t* /*z1*/,
                   const int64_t* /*z2*/, const int64_t* /*z3*/, const int64_t* /*z4*/, double* r1,
                   double* r2, double* /*r3*/, double* r4, double* r5, double* /*r6*/,
                   double* /*r7*/, double* /*r8*/, double* /*r9*/, double* /*r10*/, double* /*r11*/,
                   double* /*r12*/, int64_t* rc) {
  namespace sp = standin::props;
  int64_t code = 0;
  try {
    if (t == nullptr || n == nullptr || components == nullptr)
      throw std::invalid_argument("null argument");
    if (!(*t > 0)) throw std::invalid_argument("temperature must be positive");
    // A negative n is treated as zero, so nothing is written and rc stays 0.
    const auto count = static_cast<std::size_t>(*n < 0 ? 0 : *n);
    const auto basis = sp::detail::basis_of_base_flag(base != nullptr ? *base : 0);
    const int64_t hf = h_flag != nullptr ? *h_flag : 0;
    const int64_t sf = s_flag != nullptr ? *s_flag : 0;
    // Built once from T and passed to every component's ideal_gas_values call.
    const sp::detail::IdealGasTemperature at(*t);
    for (std::size_t i = 0; i < count; ++i) {
      const auto ig =
          sp::detail::ideal_gas_values(basis, sp::detail::resolve_one(components[i]), at);
      if (hf != 0 && r1 != nullptr) r1[i] = ig.h;
      // Flag 3 also requests cp into r4; ds/dT goes to r5 in the same way under s_flag.
      if (hf == 3 && r4 != nullptr) r4[i] = ig.cp;
      if (sf != 0 && r2 != nullptr) r2[i] = ig.s;
      if (sf == 3 && r5 != nullptr) r5[i] = ig.ds_dt;
    }
  } catch (const std::exception& e) {
    // Entries written before a failing component stay written.
    code = 1;
    sp::detail::report(std::string("XRBASE_IDLGAS-F-") + e.what());
  }
  if (rc != nullptr) *rc = code;
}

}  // extern "C"
