// Component resolution, per-component constants, the ideal-gas part and the
// message log of the property system.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "props/props_internal.h"
#include "standin/support.h"

namespace standin::props {
namespace detail {
namespace {

constexpr double kOmegaA = 0.45723553;
constexpr double kOmegaB = 0.07779607;
// The heat-capacity polynomials are fitted between about 200 K and 1500 K;
// outside, cp is held at the end value so that it never turns negative.
constexpr double kCpLow = 200.0;
constexpr double kCpHigh = 1500.0;

Species make_species(const ComponentData& c, int index) {
  Species s;
  s.data = &c;
  s.table_index = index;
  const double r = kGasConstant;
  s.sqrt_ac = std::sqrt(kOmegaA * r * r * c.tc * c.tc / c.pc);
  s.b = kOmegaB * r * c.tc / c.pc;
  const double w = c.omega;
  s.kappa = w <= 0.491 ? 0.37464 + 1.54226 * w - 0.26992 * w * w
                       : 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
  s.ideal = ideal_constants(c);
  return s;
}

struct Tables {
  std::vector<Species> species;
  std::vector<double> kij;  // dense, table order
};

const Tables& tables() {
  static const Tables t = [] {
    Tables out;
    const auto table = component_table();
    const auto n = table.size();
    out.species.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.species.push_back(make_species(table[i], int(i)));
    out.kij.resize(n * n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) out.kij[i * n + j] = props::kij(table[i], table[j]);
    return out;
  }();
  return t;
}

double cp_poly(const double* c, double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }

// Integrals of cp and cp/T from 298.15 K to t within the fitted range.
double cp_integral(const double* c, double t) {
  const double t0 = kReferenceTemperature;
  return c[0] * (t - t0) + c[1] / 2 * (t * t - t0 * t0) + c[2] / 3 * (t * t * t - t0 * t0 * t0) +
         c[3] / 4 * (t * t * t * t - t0 * t0 * t0 * t0);
}
double cp_over_t_integral(const double* c, double t, double ln_t_over_t0) {
  const double t0 = kReferenceTemperature;
  return c[0] * ln_t_over_t0 + c[1] * (t - t0) + c[2] / 2 * (t * t - t0 * t0) +
         c[3] / 3 * (t * t * t - t0 * t0 * t0);
}

}  // namespace

IdealGasBasis basis_of_base_flag(int64_t base_flag) {
  return base_flag == 2 ? IdealGasBasis::ConstantCp : IdealGasBasis::Polynomial;
}
int64_t base_flag_of(Method method) { return method == Method::Ideal ? 2 : 0; }
IdealGasBasis basis_of(Method method) { return basis_of_base_flag(base_flag_of(method)); }

Method method_of_id(int64_t id) {
  if (id == 0 || id == static_cast<int64_t>(Method::PengRobinson)) return Method::PengRobinson;
  if (id == static_cast<int64_t>(Method::Ideal)) return Method::Ideal;
  if (id == static_cast<int64_t>(Method::Water)) return Method::Water;
  throw std::invalid_argument("unknown property method " + std::to_string(id));
}

const Species& species_of(const ComponentData& c) {
  const auto table = component_table();
  const auto index = &c - table.data();
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(table.size()))
    throw std::invalid_argument("component is not in the table");
  return tables().species[static_cast<std::size_t>(index)];
}

double kij(const Species& a, const Species& b) {
  const auto n = tables().species.size();
  return tables()
      .kij[static_cast<std::size_t>(a.table_index) * n + static_cast<std::size_t>(b.table_index)];
}

const Species& resolve_one(int64_t c) {
  // Host number -> species, checked against the identifier on every use, since
  // the flowsheet's component list may be replaced at any time.
  static std::vector<std::string> cached_ids;
  static std::vector<const Species*> cached;
  if (c < 1 || c > standin::component_count())
    throw std::invalid_argument("no component " + std::to_string(c));
  const std::string& id = standin::component(c).id;
  const auto k = static_cast<std::size_t>(c);
  // Either resize may fail when memory runs out; both sizes are tested so
  // that a half-done growth is finished on the next call.
  if (cached.size() <= k || cached_ids.size() <= k) {
    cached.resize(std::max(cached.size(), k + 1), nullptr);
    cached_ids.resize(std::max(cached_ids.size(), k + 1));
  }
  if (cached[k] == nullptr || cached_ids[k] != id) {
    const ComponentData* data = find_component(id);
    if (data == nullptr) throw std::invalid_argument("component " + id + " has no data");
    cached[k] = &species_of(*data);
    cached_ids[k] = id;
  }
  return *cached[k];
}

std::vector<const Species*> resolve(std::span<const int64_t> components) {
  std::vector<const Species*> out;
  out.reserve(components.size());
  for (const int64_t c : components) out.push_back(&resolve_one(c));
  return out;
}

IdealGasTemperature::IdealGasTemperature(double at)
    : t(at),
      tc(std::clamp(at, kCpLow, kCpHigh)),
      ln_t_over_t0(std::log(at / kReferenceTemperature)),
      ln_tc_over_t0(tc == at ? ln_t_over_t0 : std::log(tc / kReferenceTemperature)),
      ln_t_over_tc(tc == at ? 0.0 : std::log(at / tc)) {}

IdealGasValues ideal_gas_values(IdealGasBasis basis, const Species& s, double t) {
  return ideal_gas_values(basis, s, IdealGasTemperature(t));
}

IdealGasValues ideal_gas_values(IdealGasBasis basis, const Species& s,
                                const IdealGasTemperature& at) {
  const double hf = s.data->hf;
  const double t = at.t;
  if (basis == IdealGasBasis::ConstantCp) {
    const double cp = s.ideal.cp;
    return {hf + cp * (t - kReferenceTemperature), cp, cp * at.ln_t_over_t0, cp / t};
  }
  const double* c = s.data->cp;
  const double tc = at.tc;
  const double cp = cp_poly(c, tc);
  const double h = hf + cp_integral(c, tc) + cp * (t - tc);
  const double sv = cp_over_t_integral(c, tc, at.ln_tc_over_t0) + cp * at.ln_t_over_tc;
  return {h, cp, sv, cp / t};
}

void require_state(double t, double p, std::span<const int64_t> components,
                   std::span<const double> z) {
  if (!(t > 0) || !(p > 0))
    throw std::invalid_argument("temperature and pressure must be positive");
  if (components.size() != z.size() || components.empty())
    throw std::invalid_argument("composition and component list differ in length");
}

double l1_distance(std::span<const double> a, std::span<const double> b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
  return d;
}

std::vector<double> normalised(std::span<const double> x) {
  std::vector<double> out;
  normalised(x, out);
  return out;
}

void normalised(std::span<const double> x, std::vector<double>& out) {
  double sum = 0;
  for (const double v : x) sum += v;
  if (!(sum > 0) || !std::isfinite(sum))
    throw std::invalid_argument("composition does not sum to a positive value");
  out.assign(x.begin(), x.end());
  for (double& v : out) v /= sum;
}

void resolve(std::span<const int64_t> components, std::vector<const Species*>& out) {
  out.clear();
  for (const int64_t c : components) out.push_back(&resolve_one(c));
}

namespace {
std::vector<std::string>& message_log() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

// Kept for the tests to read, like the support reports, and bounded the same
// way, so that a long run that keeps failing does not grow without end.
void report(std::string message) {
  if (!report_quiet()) std::fprintf(stderr, "%s\n", message.c_str());
  constexpr std::size_t kMaxKept = std::size_t{1} << 20;
  if (message_log().size() < kMaxKept) message_log().push_back(std::move(message));
}

}  // namespace detail

IdealConstants ideal_constants(const ComponentData& c) {
  IdealConstants k{};
  // Through (Tc, Pc) and the point that defines the acentric factor,
  // log10(Psat/Pc) = -1 - omega at Tr = 0.7.
  const double slope = -(1.0 + c.omega) * std::numbers::ln10 * 0.7 / 0.3;
  k.b = slope * c.tc;
  k.a = std::log(c.pc) - k.b / c.tc;
  const double t0 = kReferenceTemperature;
  k.cp = c.cp[0] + t0 * (c.cp[1] + t0 * (c.cp[2] + t0 * c.cp[3]));
  // Rackett volume; gases above their critical point take it at Tr = 0.7.
  const double tr = std::min(t0 / c.tc, 0.7);
  const double zra = 0.29056 - 0.08775 * c.omega;
  const double v_molar =
      kGasConstant * c.tc / c.pc * std::pow(zra, 1.0 + std::pow(1.0 - tr, 2.0 / 7.0));
  const double v298 = v_molar / c.mw;
  k.vb = 1e-3 * v298;
  k.va = v298 - k.vb * t0;
  return k;
}

const std::vector<std::string>& messages() { return detail::message_log(); }
void clear_messages() { detail::message_log().clear(); }

}  // namespace standin::props
