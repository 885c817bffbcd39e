// Peng-Robinson with van der Waals one-fluid mixing: compressibility root,
// fugacity coefficients and residual properties with analytic T- and
// P-derivatives.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "props/props_internal.h"

namespace standin::props::detail {
namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kD1 = 1.0 + kSqrt2;
constexpr double kD2 = 1.0 - kSqrt2;

// Real roots of z^3 + c2 z^2 + c1 z + c0, each polished by Newton steps
// because the trigonometric form loses digits near double roots.
struct CubicRoots {
  std::array<double, 3> z{};
  int count = 0;
  const double* begin() const { return z.data(); }
  const double* end() const { return z.data() + count; }
};
CubicRoots cubic_roots(double c2, double c1, double c0) {
  const double p = c1 - c2 * c2 / 3.0;
  const double q = 2.0 * c2 * c2 * c2 / 27.0 - c2 * c1 / 3.0 + c0;
  const double disc = q * q / 4.0 + p * p * p / 27.0;
  CubicRoots roots;
  if (disc > 0) {
    const double sq = std::sqrt(disc);
    roots.z[roots.count++] = std::cbrt(-q / 2.0 + sq) + std::cbrt(-q / 2.0 - sq) - c2 / 3.0;
  } else if (p == 0) {
    roots.z[roots.count++] = -c2 / 3.0;
  } else {
    const double m = 2.0 * std::sqrt(-p / 3.0);
    const double arg = std::clamp(3.0 * q / (p * m), -1.0, 1.0);
    const double theta = std::acos(arg) / 3.0;
    for (int k = 0; k < 3; ++k)
      roots.z[roots.count++] = m * std::cos(theta - 2.0 * std::numbers::pi * k / 3.0) - c2 / 3.0;
  }
  for (int k = 0; k < roots.count; ++k) {
    double& z = roots.z[static_cast<std::size_t>(k)];
    for (int it = 0; it < 3; ++it) {
      const double f = ((z + c2) * z + c1) * z + c0;
      const double df = (3.0 * z + 2.0 * c2) * z + c1;
      if (df == 0) break;
      z -= f / df;
    }
  }
  return roots;
}

// The per-component intermediates, kept per thread between calls so that a
// call at a component count seen before touches no heap.
struct Scratch {
  std::vector<double> x, ra, ra1, ra2, u, u1, u2;
};

}  // namespace

void peng_robinson(Phase phase, double t, double p, std::span<const Species* const> species,
                   std::span<const double> x_in, PhaseState& out) {
  const std::size_t n = species.size();
  thread_local Scratch scratch;
  normalised(x_in, scratch.x);
  for (std::vector<double>* v :
       {&scratch.ra, &scratch.ra1, &scratch.ra2, &scratch.u, &scratch.u1, &scratch.u2})
    v->resize(n);
  // Plain pointers: the loops below call kij(), and through a vector the
  // compiler would reload each one's storage at every step.
  const double* const x = scratch.x.data();
  double* const ra = scratch.ra.data();
  double* const ra1 = scratch.ra1.data();
  double* const ra2 = scratch.ra2.data();
  double* const u = scratch.u.data();
  double* const u1 = scratch.u1.data();
  double* const u2 = scratch.u2.data();
  const double r = kGasConstant;
  const double rt = r * t;

  // sqrt(a_i) and its T-derivatives; a_ij = (1 - k_ij) sqrt(a_i) sqrt(a_j).
  double b = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Species& s = *species[i];
    const double sq = std::sqrt(t / s.data->tc);
    ra[i] = s.sqrt_ac * (1.0 + s.kappa * (1.0 - sq));
    ra1[i] = -s.sqrt_ac * s.kappa * sq / (2.0 * t);
    ra2[i] = s.sqrt_ac * s.kappa * sq / (4.0 * t * t);
    b += x[i] * s.b;
  }
  double a = 0, a1 = 0, a2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double ui = 0, ui1 = 0, ui2 = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const double w = x[j] * (1.0 - kij(*species[i], *species[j]));
      ui += w * ra[j];
      ui1 += w * ra1[j];
      ui2 += w * ra2[j];
    }
    u[i] = ui;
    u1[i] = ui1;
    u2[i] = ui2;
    a += x[i] * ra[i] * ui;
    a1 += 2.0 * x[i] * ra1[i] * ui;
    a2 += 2.0 * x[i] * (ra2[i] * ui + ra1[i] * ui1);
  }

  const double A = a * p / (rt * rt);
  const double B = b * p / rt;
  const double c2 = B - 1.0;
  const double c1 = A - 3.0 * B * B - 2.0 * B;
  const double c0 = -(A * B - B * B - B * B * B);
  double z = -1;
  for (const double root : cubic_roots(c2, c1, c0)) {
    if (!(root > B)) continue;
    if (z < 0 || (phase == Phase::Liquid ? root < z : root > z)) z = root;
  }
  if (z < 0) throw std::runtime_error("Peng-Robinson: no compressibility root above B");

  // Implicit derivatives of the root from F(z, A, B) = 0.
  const double fz = (3.0 * z + 2.0 * c2) * z + c1;
  const double fa = z - B;
  const double fb = z * z - (6.0 * B + 2.0) * z - A + 2.0 * B + 3.0 * B * B;
  const double A_t = p / (rt * rt) * (a1 - 2.0 * a / t);
  const double B_t = -B / t;
  const double A_p = A / p;
  const double B_p = B / p;
  const double z_t = -(fa * A_t + fb * B_t) / fz;
  const double z_p = -(fa * A_p + fb * B_p) / fz;

  const double e1 = z + kD1 * B, e2 = z + kD2 * B;
  const double L = std::log(e1 / e2);
  const double L_t = (z_t + kD1 * B_t) / e1 - (z_t + kD2 * B_t) / e2;
  const double L_p = (z_p + kD1 * B_p) / e1 - (z_p + kD2 * B_p) / e2;
  const double zb = z - B;
  const double k2 = 2.0 * kSqrt2 * b;

  out.z = z;
  out.ln_phi.resize(n);
  out.dln_phi_dt.resize(n);
  out.dln_phi_dp.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double bi = species[i]->b / b;
    // q = (2 s_i - a b_i/b) / T with s_i = sqrt(a_i) u_i; the log term is q L / (2 sqrt2 b R).
    const double g = 2.0 * ra[i] * u[i] - a * bi;
    const double g1 = 2.0 * (ra1[i] * u[i] + ra[i] * u1[i]) - a1 * bi;
    const double q = g / t;
    const double q1 = g1 / t - g / (t * t);
    const double c = 1.0 / (k2 * r);
    out.ln_phi[i] = bi * (z - 1.0) - std::log(zb) - c * q * L;
    out.dln_phi_dt[i] = bi * z_t - (z_t - B_t) / zb - c * (q1 * L + q * L_t);
    out.dln_phi_dp[i] = bi * z_p - (z_p - B_p) / zb - c * q * L_p;
  }
  out.h_res = rt * (z - 1.0) + (t * a1 - a) / k2 * L;
  out.dh_res_dt = r * (z - 1.0) + rt * z_t + t * a2 / k2 * L + (t * a1 - a) / k2 * L_t;
  out.s_res = r * std::log(zb) + a1 / k2 * L;
  out.ds_res_dt = r * (z_t - B_t) / zb + a2 / k2 * L + a1 / k2 * L_t;
  out.v = z * rt / p;
  out.dv_dt = r * (z + t * z_t) / p;
}

}  // namespace standin::props::detail
