#include "params/flash_model.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "eval/k_values.h"
#include "localprops/units.h"

namespace lp {

namespace {

constexpr double kUnaccountedMolarWeight = 75.0;
constexpr double kEmptyPhase = 1e-15;

struct GroupInfo {
  Component component;
  int64_t row;         // L of the set element
  bool per_component;  // one entry per component, or one for the phase
  int64_t coefficients;
  bool relaxed;  // K-value coefficients against the vapour, which relaxation damps
};

// Indexed by Group, in its order.
constexpr GroupInfo kGroupInfo[] = {
    {Component::AKVL, 1, true, 3, true},    // Akvl1
    {Component::AKVL, 2, true, 3, true},    // Akvl2
    {Component::AHL, 1, true, 2, false},    // Ahl1
    {Component::AHL, 2, true, 2, false},    // Ahl2
    {Component::AVL, 1, false, 2, false},   // Avl1
    {Component::AVL, 2, false, 2, false},   // Avl2
    {Component::AVL, 2, false, 2, false},   // Avw
    {Component::AHV, 1, true, 3, false},    // Ahv
    {Component::AVV, 1, false, 3, false},   // Avv
    {Component::AKVW, 1, false, 3, false},  // Akvw
    {Component::AHW, 1, false, 2, false},   // Ahw
    {Component::AKLW, 1, false, 2, false},  // Aklw
    {Component::AKLL, 1, true, 2, false},   // Akll
    {Component::AMW, 1, true, 1, false},    // Amw
};
static_assert(std::size(kGroupInfo) == static_cast<std::size_t>(Group::Amw) + 1);

GroupInfo info(Group g) { return kGroupInfo[static_cast<std::size_t>(g)]; }

double& pick(int k, double& a, double& b, double& c) { return k == 1 ? a : k == 2 ? b : c; }
double& pick(int k, double& a, double& b) { return k == 1 ? a : b; }

// Coefficient k (from 1) of component i (from 0) of a group.
double& coefficient(FlashModel& m, Group g, std::size_t i, int k) {
  switch (g) {
    case Group::Akvl1:
    case Group::Akvl2: {
      LiquidCoefficients& l = m.liquid[g == Group::Akvl1 ? 0 : 1];
      return pick(k, l.k_a[i], l.k_b[i], l.k_c[i]);
    }
    case Group::Ahl1:
    case Group::Ahl2: {
      LiquidCoefficients& l = m.liquid[g == Group::Ahl1 ? 0 : 1];
      return pick(k, l.h_a[i], l.h_b[i]);
    }
    case Group::Avl1:
    case Group::Avl2: {
      LiquidCoefficients& l = m.liquid[g == Group::Avl1 ? 0 : 1];
      return pick(k, l.v_a, l.v_b);
    }
    case Group::Avw:
      return pick(k, m.water.v_a, m.water.v_b);
    case Group::Ahv:
      return pick(k, m.vapour.h_a[i], m.vapour.h_b[i], m.vapour.h_c[i]);
    case Group::Avv:
      return pick(k, m.vapour.v_a, m.vapour.v_b, m.vapour.v_c);
    case Group::Akvw:
      return pick(k, m.water.k_a, m.water.k_b, m.water.k_c);
    case Group::Ahw:
      return pick(k, m.water.h_a, m.water.h_b);
    case Group::Aklw:
      return pick(k, m.water.klw_a, m.water.klw_b);
    case Group::Akll:
      return pick(k, m.kll_a[i], m.kll_b[i]);
    case Group::Amw:
      break;
  }
  return m.mw[i];
}

const double& coefficient(const FlashModel& m, Group g, std::size_t i, int k) {
  return coefficient(const_cast<FlashModel&>(m), g, i, k);
}

// Hands each coefficient k of a group to `copy` with the set row it lives in:
// the model's values for every component (or the phase's one value) are
// contiguous, and so is the set's row(L, k) over the components.
template <class Copy>
void copy_rows(Group g, std::size_t n, Copy copy, FlashModel& m) {
  const GroupInfo gi = info(g);
  const std::size_t count = gi.per_component ? n : 1;
  if (count == 0) return;
  for (int k = 1; k <= gi.coefficients; ++k) copy(gi.row, k, &coefficient(m, g, 0, k), count);
}

void liquid_from_sample(std::span<const double> k_a, std::span<const double> k_b,
                        std::span<const double> k_c, std::span<const double> h_a,
                        std::span<const double> h_b, double v_a, double v_b, bool vapour,
                        const HostScale& u, LiquidCoefficients& l) {
  const std::size_t n = h_a.size();
  // Through plain pointers: a store through a double may, as far as the
  // compiler knows, move a vector's storage.
  double *const ka = l.k_a.data(), *const kb = l.k_b.data(), *const kc = l.k_c.data();
  double *const ha = l.h_a.data(), *const hb = l.h_b.data();
  if (vapour) {
    // ln(K P_Pa) = A + B/T_K + C P_Pa with P_Pa = p P_host.
    for (std::size_t i = 0; i < n; ++i) {
      ka[i] = k_a[i] - u.ln_p;
      kb[i] = k_b[i];
      kc[i] = k_c[i] * u.p;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    // An intercept in T_K moves to the host's scale as a + T0 b.
    ha[i] = u.enthalpy(h_a[i] + u.t0 * h_b[i]);
    hb[i] = u.enthalpy(h_b[i] * u.s);
  }
  l.v_a = (v_a + u.t0 * v_b) * u.r;
  l.v_b = v_b * u.s * u.r;
}

}  // namespace

LiquidCoefficients::LiquidCoefficients(std::size_t n) : k_a(n), k_b(n), k_c(n), h_a(n), h_b(n) {}

VapourCoefficients::VapourCoefficients(std::size_t n) : h_a(n), h_b(n), h_c(n) {}

void LiquidCoefficients::clear(std::size_t n) {
  for (std::vector<double>* v : {&k_a, &k_b, &k_c, &h_a, &h_b}) assign_zeros(*v, n);
  v_a = v_b = 0.0;
}

void VapourCoefficients::clear(std::size_t n) {
  for (std::vector<double>* v : {&h_a, &h_b, &h_c}) assign_zeros(*v, n);
  v_a = v_b = v_c = 0.0;
}

FlashModel::FlashModel(std::size_t n)
    : liquid{LiquidCoefficients(n), LiquidCoefficients(n)}, vapour(n), kll_a(n), kll_b(n), mw(n) {}

void FlashModel::clear(std::size_t n) {
  for (LiquidCoefficients& l : liquid) l.clear(n);
  water = FreeWaterCoefficients{};
  vapour.clear(n);
  for (std::vector<double>* v : {&kll_a, &kll_b, &mw}) assign_zeros(*v, n);
}

FlashModel flash_model_from_sample(const SampledCoefficients& si, const PhaseFlags& flags,
                                   EnthalpyToHost j2g) {
  HostScale fixed;
  fixed.j2g = j2g;
  return flash_model_from_sample(si, flags, fixed);
}

FlashModel flash_model_from_sample(const SampledCoefficients& si, const PhaseFlags& flags,
                                   const HostScale& u) {
  FlashModel m(si.mw.size());
  fill_flash_model(si, flags, u, m);
  return m;
}

namespace {

// The parts of a model the sampler fills for its phase flags; the host-order
// permutation, the fill and the finiteness check all follow this one reading.
struct Filled {
  explicit Filled(const PhaseFlags& flags)
      : liquid{flags[0] != 0, flags[1] != 0},
        water(flags[2] != 0),
        vapour(flags[3] != 0),
        kll(liquid[0] && liquid[1] && !vapour) {}
  bool liquid[2];
  bool water;
  bool vapour;
  bool kll;  // the liquid-liquid K, of two liquids without a vapour
};

}  // namespace

void fill_flash_model(const SampledCoefficients& si, const PhaseFlags& flags, const HostScale& u,
                      FlashModel& m) {
  const std::size_t n = si.mw.size();
  const Filled filled(flags);
  const bool liquid1 = filled.liquid[0], liquid2 = filled.liquid[1], water = filled.water;
  const bool vapour = filled.vapour;
  // Every coefficient the phases below do not write is zero: a model of
  // another size is cleared whole, otherwise only what they leave.
  if (m.size() != n) {
    m.clear(n);
  } else {
    for (std::size_t l = 0; l < 2; ++l) {
      LiquidCoefficients& q = m.liquid[l];
      if (!filled.liquid[l]) {
        q.clear(n);
      } else if (!vapour) {
        for (std::vector<double>* v : {&q.k_a, &q.k_b, &q.k_c})
          std::fill(v->begin(), v->end(), 0.0);
      }
    }
    m.water = FreeWaterCoefficients{};
    if (!vapour) m.vapour.clear(n);
    if (!filled.kll) {
      std::fill(m.kll_a.begin(), m.kll_a.end(), 0.0);
      std::fill(m.kll_b.begin(), m.kll_b.end(), 0.0);
    }
  }
  if (liquid1) {
    liquid_from_sample(si.k1_A, si.k1_B, si.k1_C, si.hl1_a, si.hl1_b, si.vl1_a, si.vl1_b, vapour, u,
                       m.liquid[0]);
  }
  if (liquid2) {
    liquid_from_sample(si.k2_A, si.k2_B, si.k2_C, si.hl2_a, si.hl2_b, si.vl2_a, si.vl2_b, vapour, u,
                       m.liquid[1]);
  }
  if (filled.kll) {
    for (std::size_t i = 0; i < n; ++i) {
      m.kll_a[i] = si.kll_a[i] + u.t0 * si.kll_b[i];
      m.kll_b[i] = si.kll_b[i] * u.s;
    }
  }
  if (water && n > 0) {
    m.water.h_a = u.enthalpy(si.hl2_a[0] + u.t0 * si.hl2_b[0]);
    m.water.h_b = u.enthalpy(si.hl2_b[0] * u.s);
    m.water.v_a = (si.vl2_a + u.t0 * si.vl2_b) * u.r;
    m.water.v_b = si.vl2_b * u.s * u.r;
    if (vapour) {
      m.water.k_a = si.k2_A[0] - u.ln_p;
      m.water.k_b = si.k2_B[0];
      m.water.k_c = si.k2_C[0] * u.p;
    } else if (liquid1) {
      m.water.klw_a = si.kll_a[0] + u.t0 * si.kll_b[0];
      m.water.klw_b = si.kll_b[0] * u.s;
    }
  }
  if (vapour) {
    double *const ha = m.vapour.h_a.data(), *const hb = m.vapour.h_b.data(),
                  *const hc = m.vapour.h_c.data();
    const double *const c0 = si.hv_c0.data(), *const c1 = si.hv_c1.data(),
                        *const c2 = si.hv_c2.data();
    for (std::size_t i = 0; i < n; ++i) {
      ha[i] = u.enthalpy(c0[i] + u.t0 * c1[i]);
      hb[i] = u.enthalpy(c1[i] * u.s);
      hc[i] = u.enthalpy(c2[i]) * u.p;
    }
    // P V / T_K in Pa m3/kmol/K = p (host pressure m3/kmol/K).
    m.vapour.v_a = (si.vv_a + u.t0 * si.vv_b) * u.s * u.r / u.p;
    m.vapour.v_b = si.vv_b * u.s * u.s * u.r / u.p;
    m.vapour.v_c = si.vv_c * u.s * u.r;
  }
  std::copy(si.mw.begin(), si.mw.end(), m.mw.begin());
}

HostScale metric_scale() {
  const int32_t to_si = 1, from_si = 2, metric = 1;
  const double zero = 0.0, one = 1.0;
  HostScale u;
  u.t0 = GPTEMP(&zero, &to_si, &metric);
  u.s = GPTEMP(&one, &to_si, &metric) - u.t0;
  u.p = GPPRES(&one, &to_si, &metric);
  u.ln_p = std::log(u.p);
  u.h = GPQHOL(&one, &from_si, &metric) * GPMASS(&one, &to_si, &metric);
  u.r = GPMRHO(&one, &to_si, &metric);
  return u;
}

void sample_to_host_order(SampledCoefficients& si, const PhaseFlags& flags) {
  const Filled filled(flags);
  const bool liquid1 = filled.liquid[0], liquid2 = filled.liquid[1], vapour = filled.vapour;
  // Each vector trades storage with the buffer it was permuted into, so that
  // once every vector has held n values no call touches the heap.
  static std::vector<double> buffer;
  auto reorder = [](std::initializer_list<std::vector<double>*> vectors) {
    for (std::vector<double>* v : vectors) {
      to_host_order(*v, buffer);
      v->swap(buffer);
    }
  };
  reorder({&si.mw});
  if (liquid1) reorder({&si.hl1_a, &si.hl1_b});
  if (liquid1 && vapour) reorder({&si.k1_A, &si.k1_B, &si.k1_C});
  if (liquid2) reorder({&si.hl2_a, &si.hl2_b});
  if (liquid2 && vapour) reorder({&si.k2_A, &si.k2_B, &si.k2_C});
  if (filled.kll) reorder({&si.kll_a, &si.kll_b});
  if (vapour) reorder({&si.hv_c0, &si.hv_c1, &si.hv_c2});
}

namespace {

// Whether every value is finite: v * 0 is a zero for a finite v and NaN for an
// infinite or NaN one, and a NaN survives the sums. Four sums make it cheap
// enough to run on every refit before the values are looked at one by one.
bool all_finite(std::span<const double> values) {
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    for (std::size_t j = 0; j < 4; ++j) sums[j] += values[i + j] * 0.0;
  }
  for (; i < values.size(); ++i) sums[0] += values[i] * 0.0;
  return (sums[0] + sums[1]) + (sums[2] + sums[3]) == 0.0;
}

}  // namespace

std::optional<double> first_non_finite(const FlashModel& m, const PhaseFlags& flags) {
  // Walked in place: a refit of an existing set touches no heap. What
  // fill_flash_model leaves zero for these phases needs no look.
  const Filled filled(flags);
  const bool vapour = filled.vapour;
  const FreeWaterCoefficients& w = m.water;
  const VapourCoefficients& v = m.vapour;
  const double water_values[] = {w.h_a, w.h_b, w.v_a, w.v_b, w.k_a, w.k_b, w.k_c, w.klw_a, w.klw_b};
  const double vapour_values[] = {v.v_a, v.v_b, v.v_c};
  const double volumes[] = {m.liquid[0].v_a, m.liquid[0].v_b, m.liquid[1].v_a, m.liquid[1].v_b};
  // The model's spans in the order it is laid out: each liquid's vectors and
  // then its two volume coefficients, the free water's, the vapour's vectors,
  // the liquid-liquid ones, the molar weights and the vapour's volume
  // coefficients last.
  std::array<std::span<const double>, 19> spans;
  std::size_t count = 0;
  bool finite = true;
  const auto add = [&](std::span<const double> values) {
    spans[count++] = values;
    finite = finite && all_finite(values);
  };
  for (std::size_t l = 0; l < 2; ++l) {
    if (!filled.liquid[l]) continue;
    const LiquidCoefficients& q = m.liquid[l];
    if (vapour) {
      add(q.k_a);
      add(q.k_b);
      add(q.k_c);
    }
    add(q.h_a);
    add(q.h_b);
    add(std::span(volumes).subspan(2 * l, 2));
  }
  if (filled.water) add(water_values);
  if (vapour) {
    add(v.h_a);
    add(v.h_b);
    add(v.h_c);
  }
  if (filled.kll) {
    add(m.kll_a);
    add(m.kll_b);
  }
  add(m.mw);
  if (vapour) add(vapour_values);
  if (finite) return std::nullopt;
  const std::span<const std::span<const double>> used(spans.data(), count);
  for (const std::span<const double> values : used)
    for (const double x : values)
      if (!std::isfinite(x)) return x;
  return std::nullopt;
}

void flash_k_values(const FlashModel& m, int liquid, double t_k, double p, std::span<double> k) {
  const LiquidCoefficients& l = m.liquid[static_cast<std::size_t>(liquid)];
  k_values_from_coefficients(l.k_a, l.k_b, l.k_c, t_k, p, k);
}

double free_water_k_value(const FlashModel& m, double t_k, double p) {
  double k = 0.0;
  k_values_from_coefficients({&m.water.k_a, 1}, {&m.water.k_b, 1}, {&m.water.k_c, 1}, t_k, p,
                             {&k, 1});
  return k;
}

double composition_sum(std::span<const double> z) {
  double s = 0.0;
  for (double v : z) s += v;
  return s;
}

std::optional<double> per_mole(double total, std::span<const double> z) {
  const double s = composition_sum(z);
  if (!(s > kEmptyPhase)) return std::nullopt;
  return total / s;
}

double liquid_enthalpy_sum(const FlashModel& m, int liquid, std::span<const double> x, double t) {
  const LiquidCoefficients& l = m.liquid[static_cast<std::size_t>(liquid)];
  double h = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) h += x[i] * (l.h_a[i] + l.h_b[i] * t);
  return h;
}

double vapour_enthalpy_sum(const FlashModel& m, std::span<const double> y, double t, double p) {
  const VapourCoefficients& v = m.vapour;
  double h = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) h += y[i] * (v.h_a[i] + v.h_b[i] * t + v.h_c[i] * p);
  return h;
}

double component_molar_weight(const FlashModel& m, std::span<const double> z) {
  double w = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) w += z[i] * m.mw[i];
  return w;
}

double molar_weight(const FlashModel& m, std::span<const double> z) {
  return component_molar_weight(m, z) + kUnaccountedMolarWeight * (1.0 - composition_sum(z));
}

double liquid_mass_density(const FlashModel& m, int liquid, double t) {
  const LiquidCoefficients& l = m.liquid[static_cast<std::size_t>(liquid)];
  return 1.0 / (l.v_b * t + l.v_a);
}

double free_water_mass_density(const FlashModel& m, double t) {
  return 1.0 / (m.water.v_a + m.water.v_b * t);
}

double vapour_molar_density(const FlashModel& m, double t, double t_k, double p) {
  return p / (m.vapour.v_a + m.vapour.v_b * t + m.vapour.v_c * p) / t_k;
}

void liquid_from_vapour(std::span<const double> y, std::span<const double> k, std::span<double> x,
                        double factor, bool cap) {
  const double top = cap ? 1.0 : std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A K-value that underflowed to 0 leaves a component that cannot vaporise:
    // all of the liquid, as far as the cap allows.
    x[i] = k[i] > 0.0 ? std::min(y[i] / (factor * k[i]), top) : (y[i] > 0.0 ? top : 0.0);
  }
}

void vapour_from_liquid(std::span<const double> x, std::span<const double> k, std::span<double> y,
                        bool cap) {
  const double top = cap ? 1.0 : std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::min(k[i] * x[i], top);
}

ComponentShapes flash_component_shapes(const FlashLayout& layout, int64_t n) {
  // Every component's shape from the groups stored in it, in one pass over
  // the groups: the most phases, per component when any group is, and the
  // coefficients of the last.
  std::array<ComponentShape, kComponentCount> of;
  std::array<bool, kComponentCount> allocated{};
  for (Component c : layout.allocation) {
    of[static_cast<std::size_t>(c)] = {c, 1, 1, 1};
    allocated[static_cast<std::size_t>(c)] = true;
  }
  for (Group g : layout.groups) {
    const GroupInfo gi = info(g);
    if (!allocated[static_cast<std::size_t>(gi.component)]) continue;
    ComponentShape& shape = of[static_cast<std::size_t>(gi.component)];
    shape.phases = std::max(shape.phases, gi.row);
    if (gi.per_component) shape.components = n;
    shape.coefficients = gi.coefficients;
  }
  ComponentShapes shapes;
  for (Component c : layout.allocation)
    shapes.shapes.at(shapes.count++) = of[static_cast<std::size_t>(c)];
  return shapes;
}

FlashModel load_flash_model(const LocalParameterSet& set, const FlashLayout& layout, int64_t n) {
  FlashModel m(static_cast<std::size_t>(n));
  load_flash_model(set, layout, n, m);
  return m;
}

void load_flash_model(const LocalParameterSet& set, const FlashLayout& layout, int64_t n,
                      FlashModel& m) {
  m.clear(static_cast<std::size_t>(n));
  for (Group g : layout.groups) {
    const CoefficientArray& array = *set[info(g).component];
    copy_rows(
        g, m.size(),
        [&](int64_t row, int k, double* model, std::size_t count) {
          std::copy_n(array.row(row, k).data(), count, model);
        },
        m);
  }
}

void store_flash_model(LocalParameterSet& set, const FlashModel& m, const FlashLayout& layout) {
  for (Group g : layout.groups) {
    CoefficientArray& array = *set[info(g).component];
    copy_rows(
        g, m.size(),
        [&](int64_t row, int k, double* model, std::size_t count) {
          std::copy_n(model, count, array.row(row, k).data());
        },
        const_cast<FlashModel&>(m));
  }
}

void print_flash_model(std::string_view tag, const FlashModel& m,
                       std::span<const PrintedCoefficient> lines) {
  for (const PrintedCoefficient& line : lines) {
    if (!info(line.group).per_component) {
      print_scalar(tag, line.label, coefficient(m, line.group, 0, line.k));
      continue;
    }
    if (m.size() == 0) {
      print_vector(tag, line.label, {});
      continue;
    }
    // Per-component coefficients live in one vector per k: the address of
    // component 0's value starts that vector.
    const double* first = &coefficient(const_cast<FlashModel&>(m), line.group, 0, line.k);
    print_vector(tag, line.label, {first, m.size()});
  }
}

namespace {

// The change measure over the groups, with the stored values of a group's
// coefficient k at stored_at(group, k) (contiguous over the components).
template <class StoredAt>
void measure_groups(StoredAt stored_at, FlashModel& fresh, std::span<const MeasuredGroup> groups,
                    PhaseSet present, std::optional<double> relaxation, ChangeMeasure& measure,
                    std::size_t limit) {
  // A group's coefficient k of component i sits at its vector's start plus i
  // (or is the phase's one value): found once per group, not per element.
  // One lane per compared coefficient k of a group, in the order compared.
  struct Lane {
    double* fresh;
    const double* stored;
    std::size_t limit;  // components compared
    bool relaxed;
  };
  // A run holds at most every group once, each with at most three coefficients.
  std::array<Lane, 3 * (static_cast<std::size_t>(Group::Amw) + 1)> lanes;
  const double d = relaxation.value_or(0.0);
  std::size_t start = 0;
  while (start < groups.size()) {
    std::size_t end = start + 1;
    while (end < groups.size() && groups[end].with_previous) ++end;
    const std::span<const MeasuredGroup> run = groups.subspan(start, end - start);
    start = end;
    const std::size_t count = info(run[0].group).per_component ? fresh.size() : 1;
    if (count == 0) continue;
    std::size_t used = 0;
    for (const MeasuredGroup& mg : run) {
      if ((mg.needs & present) != mg.needs) continue;
      const GroupInfo gi = info(mg.group);
      for (int k = 1; k <= static_cast<int>(gi.coefficients); ++k) {
        lanes.at(used++) = {&coefficient(fresh, mg.group, 0, k), stored_at(mg.group, k),
                            mg.limited ? limit : SIZE_MAX, relaxation && gi.relaxed};
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      for (const Lane* lane = lanes.data(); lane != lanes.data() + used; ++lane) {
        if (i >= lane->limit) continue;
        const ChangeMeasure::Tolerances t = measure.tolerances();
        double& f = lane->fresh[i];
        const double s = lane->stored[i];
        if (lane->relaxed) f = (1.0 - d) * f + d * s;
        measure.compare(s, f, t);
      }
    }
  }
}

}  // namespace

void measure_flash_model(const FlashModel& stored, FlashModel& fresh,
                         std::span<const MeasuredGroup> groups, PhaseSet present,
                         std::optional<double> relaxation, ChangeMeasure& measure,
                         std::size_t limit) {
  measure_groups([&](Group g, int k) { return &coefficient(stored, g, 0, k); }, fresh, groups,
                 present, relaxation, measure, limit);
}

void measure_flash_set(const LocalParameterSet& set, const FlashLayout& layout,
                       const FlashModel& zeros, FlashModel& fresh,
                       std::span<const MeasuredGroup> groups, PhaseSet present,
                       std::optional<double> relaxation, ChangeMeasure& measure,
                       std::size_t limit) {
  // What load_flash_model would have put in the model: the set's row for a
  // group of the layout, zeros for any other.
  const auto stored_at = [&](Group g, int k) -> const double* {
    if (std::find(layout.groups.begin(), layout.groups.end(), g) == layout.groups.end())
      return &coefficient(zeros, g, 0, k);
    const GroupInfo gi = info(g);
    return set[gi.component]->row(gi.row, k).data();
  };
  measure_groups(stored_at, fresh, groups, present, relaxation, measure, limit);
}

}  // namespace lp
