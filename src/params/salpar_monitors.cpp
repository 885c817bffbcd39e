// The sampler's access to the host: its work space, the monitors and the cells
// they leave behind.
#include <algorithm>
#include <cmath>

#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "params/salpar_internal.h"

namespace lp::sampler {

HostWorkspace::HostWorkspace(std::size_t nc)
    : stride_(static_cast<int64_t>(std::max<std::size_t>(nc, 1))) {
  const int64_t reals = stride_ * kRealSlots;
  const int64_t ints = stride_ * kIntSlots;
  DMS_ALLOCR(&reals, real_handle_, &real_index_);
  if (real_index_ == 0) return;
  DMS_ALLOCI(&ints, int_handle_, &int_index_);
  if (int_index_ == 0) return;
  // An allocation may move blocks taken before it; a block the host no
  // longer knows (index 0) is no work space.
  real_index_ = DMS_LOCATR(real_handle_);
  int_index_ = DMS_LOCATR(int_handle_);
  ok_ = real_index_ != 0 && int_index_ != 0;
}

HostWorkspace::~HostWorkspace() {
  if ((int_handle_[0] & 1) != 0) DMS_ATFREE(int_handle_);
  if ((real_handle_[0] & 1) != 0) DMS_ATFREE(real_handle_);
}

namespace {

// Cells: enthalpy, entropy and their T-derivatives of the mixture and
// departure records; ideal-gas mixture cells in their own order.
constexpr int kCellH = 0, kCellS = 1, kCellDh = 6, kCellDs = 7;
constexpr int kIgH = 0, kIgDh = 1, kIgS = 3, kIgDs = 4;

double* mixture_cells(Phase phase) { return phase == Phase::vapour ? XRBASE_MPVAP : XRBASE_MPLIQ; }
double* departure_cells(Phase phase) {
  return phase == Phase::vapour ? XRBASE_SPVAP : XRBASE_SPLIQ;
}

bool delivered(double cell) { return cell != XREXEC_USER[0]; }

double weighted_sum(std::span<const double> z, std::span<const double> values) {
  double sum = 0.0;
  const std::size_t n = std::min(z.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) sum += z[i] * values[i];
  return sum;
}

// One of the four departure quantities by the order of preference.
double pick(double departure_cell, double mixture_cell, double monitor_value, double ideal_cell,
            std::span<const double> z, std::span<const double> ideal_values) {
  if (delivered(departure_cell)) return departure_cell;
  const double mixture = delivered(mixture_cell) ? mixture_cell : monitor_value;
  if (delivered(ideal_cell)) return mixture - ideal_cell;
  return mixture - weighted_sum(z, ideal_values);
}

}  // namespace

void preset_cells(Phase phase) {
  const double missing = XREXEC_USER[0];
  double* const mixture = mixture_cells(phase);
  double* const departure = departure_cells(phase);
  for (int cell : {kCellH, kCellS, kCellDh, kCellDs}) {
    mixture[cell] = missing;
    departure[cell] = missing;
  }
  for (int cell : {kIgH, kIgDh, kIgS, kIgDs}) XRMON_IGMX[cell] = missing;
}

Departure departure(Phase phase, bool entropy, const MonitorValues& monitor,
                    std::span<const double> z, const IdealGas& ideal) {
  const double* sp = departure_cells(phase);
  const double* mp = mixture_cells(phase);
  Departure d;
  if (entropy) {
    d.value = pick(sp[kCellS], mp[kCellS], monitor.s, XRMON_IGMX[kIgS], z, ideal.s);
    d.slope = pick(sp[kCellDs], mp[kCellDs], monitor.ds, XRMON_IGMX[kIgDs], z, ideal.ds);
  } else {
    d.value = pick(sp[kCellH], mp[kCellH], monitor.h, XRMON_IGMX[kIgH], z, ideal.h);
    d.slope = pick(sp[kCellDh], mp[kCellDh], monitor.dh, XRMON_IGMX[kIgDh], z, ideal.cp);
  }
  return d;
}

double ideal_gas_enthalpy_slope(std::span<const double> z, const IdealGas& ideal) {
  if (delivered(XRMON_IGMX[kIgDh])) return XRMON_IGMX[kIgDh];
  return weighted_sum(z, ideal.cp);
}

std::span<const double> departure_weights(std::span<const double> z, std::span<const double> mw,
                                          std::vector<double>& w) {
  const double mmix = weighted_sum(z, mw);
  w.resize(mw.size());
  // An empty phase has no departure to spread; zero weights keep NaN out of
  // the coefficients.
  if (!(mmix > 0.0)) {
    std::fill(w.begin(), w.end(), 0.0);
    return w;
  }
  double* const weights = w.data();
  for (std::size_t i = 0; i < mw.size(); ++i) weights[i] = mw[i] / mmix;
  return w;
}

MonitorValues vapour_monitor(Context& c, double t, double p, MonitorRequest request, double* phi,
                             double* dphi) {
  MonitorValues m;
  const int64_t flags[5] = {request.phi, request.h, request.s, 0, request.v};
  const int64_t n = static_cast<int64_t>(c.classes.a.count());
  XRMON_VMTHRM(&t, &p, c.work.real(HostWorkspace::kVapourY), &n,
               c.work.integer(HostWorkspace::kListA), c.record, &c.diag, &c.in.base_flag, flags,
               phi, &m.h, &m.s, &m.slot4, &m.v, dphi, &m.dh, &m.ds, &m.dslot4, &m.dv, &m.rc);
  return m;
}

MonitorValues liquid_monitor(Context& c, double t, double p, const double* x, const double* y,
                             int64_t n, const int64_t* components, MonitorRequest request,
                             double* phi, double* dphi) {
  MonitorValues m;
  const int64_t flags[5] = {request.phi, request.h, request.s, 0, request.v};
  XRMON_LMTHMY(&t, &p, x, y, &n, components, c.record, &c.diag, &c.in.base_flag, flags, phi, &m.h,
               &m.s, &m.slot4, &m.v, dphi, &m.dh, &m.ds, &m.dslot4, &m.dv, &m.rc);
  return m;
}

KValueFit vle_k_value(double phi_l, double dphi_l, double phi_l_plus, double phi_v, double dphi_v,
                      double phi_v_plus, double t, double p, double dp) {
  const double k = phi_l / phi_v;
  const double kc = std::max(k, 1e-10);
  const double dk = (dphi_l - dphi_v * k) / phi_v;
  // The temperature slope of ln K stays within what a vapour pressure curve
  // can have; an inverted slope would make the K-value fall with T. A gas
  // far above its critical point (N2 in a hydrocarbon liquid) has K falling
  // with T, so the clamp gives it a slope of the wrong sign: the sampler
  // warns of it (warn_if_k_slope_clamped).
  const double b_sampled = -dk * t * t / kc;
  const double b = std::clamp(b_sampled, -100000.0, -100.0);
  const double c_p =
      std::min(1.0 / p + (phi_l_plus - phi_l - (phi_v_plus - phi_v) * k) / (phi_v * dp) / kc, 1e-5);
  const double a = std::log(std::min(kc, 1e10) * p) - b / t - c_p * p;
  return {a, b, c_p, b_sampled};
}

KValueFit inert_k_value(double p) { return {std::log(1e-10 * p), 0.0, 0.0, 0.0}; }

LinearK linear_k_value(double phi_num, double dphi_num, double phi_den, double dphi_den, double t) {
  const double k = phi_num / phi_den;
  const double kc = std::max(k, 1e-10);
  const double b = (dphi_num - dphi_den * kc) / phi_den;
  return {kc - b * t, b};
}

}  // namespace lp::sampler
