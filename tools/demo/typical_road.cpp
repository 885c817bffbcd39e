// The demo's third stage, the typical road: the host fits the vapour-liquid
// model of a two-phase stream with GPL2PF, its solver evaluates K-values with
// GPP0KX, and we show how far the local model holds around the fit point, how
// much faster it is than the rigorous K-values, and a picture of both.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "sections.h"
#include "standin/props.h"
#include "standin/support.h"

namespace demo {

namespace {

namespace props = standin::props;
using props::Method;

// A wet gas-condensate: light gases over a C1-C10 hydrocarbon cut.
struct Feed {
  const char* id;
  double z;
};
constexpr Feed kFeed[] = {{"N2", 0.010},       {"CO2", 0.020},      {"METHANE", 0.250},
                          {"ETHANE", 0.080},   {"PROPANE", 0.080},  {"I-BUTANE", 0.030},
                          {"N-BUTANE", 0.050}, {"N-PENTAN", 0.050}, {"N-HEXANE", 0.080},
                          {"N-HEPTAN", 0.100}, {"N-OCTANE", 0.100}, {"N-DECANE", 0.150}};
// The fit point, which is also the centre of the error table, the timing and the picture.
constexpr double kT = 40.0;  // degrees Celsius
constexpr double kP = 30.0;  // bar

// Filled by pt_flash: comps holds the 1-based component numbers, names is in feed order, x and y
// are the equilibrium liquid and vapour, and lf is the liquid fraction.
struct State {
  std::vector<int64_t> comps;
  std::vector<std::string> names;
  std::vector<double> x, y;
  double lf = 0;
};

// Takes a copy and returns it scaled to sum 1, e.g. {0.2, 0.6} becomes {0.25, 0.75}.
std::vector<double> normalised(std::vector<double> z) {
  double s = 0;
  for (double v : z) s += v;
  for (double& v : z) v /= s;
  return z;
}

// Rigorous isothermal flash (successive substitution on the stand-in's
// K-values from Wilson's estimate), to start the road from a stream in
// equilibrium as a host would.
bool pt_flash(State& s, const std::vector<double>& z, double t_k, double p_pa) {
  const std::size_t n = z.size();
  std::vector<double> k(n);
  for (std::size_t i = 0; i < n; ++i) {
    const props::ComponentData& c = *props::find_component(s.names[i]);
    k[i] = c.pc / p_pa * std::exp(5.373 * (1 + c.omega) * (1 - c.tc / t_k));
  }
  s.x.assign(n, 0);
  s.y.assign(n, 0);
  // Up to 1000 substitutions; if K has not settled by then, the function returns false.
  for (int iteration = 0; iteration < 1000; ++iteration) {
    // Bisection of the Rachford-Rice function in the vapour fraction beta, which falls as beta
    // rises. f > 0 means the root lies above beta, so lo moves up. 200 halvings of [0, 1] are far
    // beyond double precision.
    double lo = 0, hi = 1;
    for (int bisection = 0; bisection < 200; ++bisection) {
      const double beta = 0.5 * (lo + hi);
      double f = 0;
      for (std::size_t i = 0; i < n; ++i) f += z[i] * (k[i] - 1) / (1 + beta * (k[i] - 1));
      (f > 0 ? lo : hi) = beta;
    }
    const double beta = 0.5 * (lo + hi);
    for (std::size_t i = 0; i < n; ++i) {
      // Phase compositions from the split. They are normalised next because the bisected beta and
      // the current K need not give sums of exactly 1.
      s.x[i] = z[i] / (1 + beta * (k[i] - 1));
      s.y[i] = k[i] * s.x[i];
    }
    s.x = normalised(s.x);
    s.y = normalised(s.y);
    // beta is the vapour fraction. If no root lies inside (0, 1), bisection ends at an edge and lf
    // lands near 0 or 1.
    s.lf = 1 - beta;
    const props::KValues r =
        props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, s.comps, s.x, s.y);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // The convergence measure is the largest relative change of K. K is then replaced by
      // Peng-Robinson's K at the new x and y.
      change = std::max(change, std::abs(r.k[i] / k[i] - 1));
      k[i] = r.k[i];
    }
    // Success requires both phases to hold more than 1e-5 of the feed, so a trivial or
    // single-phase answer counts as failure.
    if (change < 1e-12) return s.lf > 1e-5 && s.lf < 1 - 1e-5;
  }
  return false;
}

// The local model through the evaluation procedures, as the host's solver
// sees it (T in Celsius, P in bar).
struct Local {
  // setno is the set that GPL2PF returned and n is the component count. Each method wraps one
  // evaluation procedure for liquid 1.
  double setno;
  int64_t n;

  void k_values(double t, double p, double* k, double* deriv, int64_t icall) const {
    // nderiv is passed as n. Callers that ask for ICALL = 4 supply a deriv array of 4 n entries;
    // with ICALL = 0 they pass null.
    const int64_t liquid = 1, nderiv = n;
    int64_t status = 0;
    GPP0KX(&t, &p, &setno, &liquid, k, &n, &status, nullptr, deriv, &nderiv, nullptr, &icall);
  }
  double liquid_enthalpy(double t, const std::vector<double>& x) const {
    // value = 0 is the ICALL of a plain evaluation, and the single deriv double is only scratch
    // space.
    const int64_t liquid = 1, one = 1, value = 0;
    int64_t status = 0;
    double h = 0, deriv = 0;
    GPPLEX(&t, x.data(), &n, &setno, &liquid, &h, &status, nullptr, &deriv, &one, nullptr, &value);
    return h;
  }
  double vapour_enthalpy(double t, double p, const std::vector<double>& y) const {
    const int64_t one = 1, value = 0;
    int64_t status = 0;
    double h = 0, deriv = 0;
    GPPVEX(&t, &p, y.data(), &n, &setno, &h, &status, nullptr, &deriv, &one, nullptr, &value);
    return h;
  }
  double liquid_density(double t) const {
    const int64_t liquid = 1, one = 1, value = 0;
    int64_t status = 0;
    double rho = 0, deriv = 0;
    GPPLDX(&t, &setno, &liquid, &rho, &status, nullptr, &deriv, &one, nullptr, &value);
    return rho;
  }
  // Molar density in kmol/m3, as the stage's printout labels it.
  double vapour_density(double t, double p) const {
    const int64_t one = 1, value = 0;
    int64_t status = 0;
    double rho = 0, deriv = 0;
    GPPVMX(&t, &p, &setno, &rho, &status, nullptr, &deriv, &one, nullptr, &value);
    return rho;
  }
};

// k, rho_l and rho_v are unsigned relative deviations; h_l and h_v are signed differences in
// kJ/kmol.
struct Deviation {
  double k = 0, rho_l = 0, rho_v = 0, h_l = 0, h_v = 0;
  std::size_t worst = 0;  // the component of the largest K deviation
};

// Largest relative deviation of the local from the rigorous K-values and
// densities, and the enthalpy deviations in kJ/kmol, at fixed compositions.
Deviation deviation(const Local& local, const State& s, double t, double p) {
  const double t_k = t + 273.15, p_pa = p * 1e5;
  Deviation d;
  std::vector<double> k(s.x.size());
  // The compositions stay at the fit's x and y and only T and P move, so the deviation shows the
  // model's T and P dependence alone.
  local.k_values(t, p, k.data(), nullptr, 0);
  const props::KValues r =
      props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, s.comps, s.x, s.y);
  for (std::size_t i = 0; i < k.size(); ++i) {
    // e.g. local 1.02 against rigorous 1.00 gives 0.02; worst records the component with the
    // largest deviation.
    const double e = std::abs(k[i] / r.k[i] - 1);
    if (e > d.k) d.k = e, d.worst = i;
  }
  const auto liquid =
      props::phase_properties(Method::PengRobinson, props::Phase::Liquid, t_k, p_pa, s.comps, s.x);
  const auto vapour =
      props::phase_properties(Method::PengRobinson, props::Phase::Vapour, t_k, p_pa, s.comps, s.y);
  const double rho_l =
      props::mass_density(Method::PengRobinson, props::Phase::Liquid, t_k, p_pa, s.comps, s.x);
  d.rho_l = std::abs(local.liquid_density(t) / rho_l - 1);
  // Local molar density times the rigorous molar volume is ρ_local/ρ_rigorous, because the
  // rigorous density is 1/v.
  d.rho_v = std::abs(local.vapour_density(t, p) * vapour.v - 1);
  // Host enthalpies are GJ/kmol.
  d.h_l = (local.liquid_enthalpy(t, s.x) * 1e9 - liquid.h) * 1e-3;
  // ×1e9 brings the local GJ/kmol to the rigorous J/kmol, and ×1e-3 gives kJ/kmol. E.g. -0.0800
  // GJ/kmol against -80 010 000 J/kmol gives +10 kJ/kmol.
  d.h_v = (local.vapour_enthalpy(t, p, s.y) * 1e9 - vapour.h) * 1e-3;
  return d;
}

// Twelve moves: T ±2, ±5 and ±10 K at kP, then P ±2, ±5 and ±10 % at kT (+5 % gives 31.5 bar).
void print_error_table(const Local& local, const State& s) {
  std::printf(
      "\n  Local model against the rigorous system at the fit compositions\n"
      "  (K and densities: largest relative deviation; enthalpies: local minus rigorous)\n");
  std::printf("  %-10s %10s %-9s %10s %10s %12s %12s\n", "move", "K max rel", "(of)", "rhoL rel",
              "rhoV rel", "hL kJ/kmol", "hV kJ/kmol");
  struct Move {
    std::string label;
    double t, p;
  };
  std::vector<Move> moves;
  for (double dt : {2.0, 5.0, 10.0}) {
    for (double sign : {-1.0, 1.0}) {
      char label[32];
      // %+ always prints a sign, giving labels such as "T -2 K" and "T +5 K".
      std::snprintf(label, sizeof label, "T %+.0f K", sign * dt);
      moves.push_back({label, kT + sign * dt, kP});
    }
  }
  for (double dp : {2.0, 5.0, 10.0}) {
    for (double sign : {-1.0, 1.0}) {
      char label[32];
      std::snprintf(label, sizeof label, "P %+.0f %%", sign * dp);
      moves.push_back({label, kT, kP * (1 + sign * dp / 100)});
    }
  }
  for (const Move& m : moves) {
    const Deviation d = deviation(local, s, m.t, m.p);
    std::printf("  %-10s %10.2e %-9s %10.2e %10.2e %12.3f %12.3f\n", m.label.c_str(), d.k,
                s.names[d.worst].c_str(), d.rho_l, d.rho_v, d.h_l, d.h_v);
  }
}

// The components whose local K moves with T against the rigorous one: the
// sampler's clamp of the 1/T coefficient at -100 K (no vapour pressure curve
// is flatter) gives a gas far above its critical point, whose K falls as T
// rises, a slope of the wrong sign. Found from the slopes themselves, so the
// note names whatever the stream holds.
void explain_clamped_slopes(const Local& local, const State& s) {
  // ICALL = 4 fills deriv, and its first n entries are read as the local dK/dT of each component.
  const auto n = static_cast<std::size_t>(local.n);
  std::vector<double> k(n), deriv(4 * n);
  local.k_values(kT, kP, k.data(), deriv.data(), 4);
  // Central difference over 1 K: (K(T+0.5) − K(T−0.5)) / 1.
  const double step = 0.5;  // K either side for the rigorous slope
  const props::KValues up = props::rigorous_k_values(Method::PengRobinson, kT + step + 273.15,
                                                     kP * 1e5, s.comps, s.x, s.y);
  const props::KValues down = props::rigorous_k_values(Method::PengRobinson, kT - step + 273.15,
                                                       kP * 1e5, s.comps, s.x, s.y);
  std::string names;
  for (std::size_t i = 0; i < n; ++i) {
    const double rigorous_slope = (up.k[i] - down.k[i]) / (2 * step);
    // Reports only a rigorous fall paired with a local rise; mismatches the other way are not
    // named.
    if (!(rigorous_slope < 0 && deriv[i] > 0)) continue;
    if (!names.empty()) names += ", ";
    names += s.names[i];
  }
  // Prints nothing when no component has the mismatched slope.
  if (names.empty()) return;
  std::printf(
      "\n  %s: K falls as T rises (a gas far above its critical temperature), but the\n"
      "  local model's 1/T coefficient B of ln(K P) = A + B/T + C P is clamped to at most\n"
      "  -100 K, the flattest a vapour pressure curve has, so its local K rises with T.\n"
      "  Its K deviation therefore grows linearly away from the fit point (the K\n"
      "  picture's lower panel); at print level 2 the sampler says so in a\n"
      "  \"SALPAR-W-Temperature coefficient B ...\" warning.\n",
      names.c_str());
}

// Seconds per call of f, timed over at least 0.2 s.
double seconds_per_call(const std::function<void()>& f) {
  using clock = std::chrono::steady_clock;
  // Batches double (16, 32, 64, …) until the total run time reaches 0.2 s. elapsed covers every
  // batch, so the result is the mean over all calls made.
  int64_t calls = 0;
  const auto start = clock::now();
  double elapsed = 0;
  for (int64_t batch = 16; elapsed < 0.2; batch *= 2) {
    for (int64_t i = 0; i < batch; ++i) f();
    calls += batch;
    elapsed = std::chrono::duration<double>(clock::now() - start).count();
  }
  return elapsed / static_cast<double>(calls);
}

void print_speed_up(const Local& local, const State& s) {
  const auto n = static_cast<std::size_t>(local.n);
  std::vector<double> k(n), deriv(4 * n);
  // Each timed call feeds its result into this volatile value so the work counts as used.
  volatile double sink = 0;
  const double fast = seconds_per_call([&] {
    // Both timings run at the fit point with the fit compositions, so the speed-up compares like
    // with like.
    local.k_values(kT, kP, k.data(), deriv.data(), 4);
    sink = sink + k[0];
  });
  const double slow = seconds_per_call([&] {
    const props::KValues r =
        props::rigorous_k_values(Method::PengRobinson, kT + 273.15, kP * 1e5, s.comps, s.x, s.y);
    sink = sink + r.k[0];
  });
  std::printf("\n  K-values with T and P derivatives, %zu components:\n", n);
  std::printf("    local model (GPP0KX)       %10.1f ns per call\n", fast * 1e9);
  std::printf("    rigorous (Peng-Robinson)   %10.1f ns per call\n", slow * 1e9);
  // The rigorous time per call divided by the local one.
  std::printf("    speed-up                   %10.0fx\n", slow / fast);
}

// ---- the picture -------------------------------------------------------------

bool write_svg(const std::string& path, const Local& local, const State& s) {
  // SVG user units: a 900×860 canvas with 80 on the left for axis labels and 180 on the right for
  // the legend. The K panel is 440 high from y = 50, followed by a 70 gap and the 240-high
  // deviation panel.
  constexpr double kWidth = 900, kHeight = 860, kLeft = 80, kRight = 180, kTop = 50;
  constexpr double kPlotHeight = 440, kGap = 70, kDeviationHeight = 240;
  constexpr double kDeviationRange = 5.0;  // percent either side
  constexpr double kSpan = 40.0;           // K either side of the fit point
  const auto n = static_cast<std::size_t>(local.n);
  // Plots from 0 to 80 C around the 40 C fit.
  const double t_lo = kT - kSpan, t_hi = kT + kSpan;

  std::vector<double> ts_line, ts_points;
  // Lines use 0.5 K steps (161 samples) and rigorous points use 5 K steps (17). The +1e-9 keeps
  // the 80 C end despite rounding in the running sum.
  for (double t = t_lo; t <= t_hi + 1e-9; t += 0.5) ts_line.push_back(t);
  for (double t = t_lo; t <= t_hi + 1e-9; t += 5.0) ts_points.push_back(t);
  std::vector<std::vector<double>> line(n), points(n), rigorous_line(n);
  std::vector<double> k(n);
  // Local and rigorous K are taken at the same temperatures so that the lower panel can divide
  // them sample by sample.
  for (double t : ts_line) {
    local.k_values(t, kP, k.data(), nullptr, 0);
    const props::KValues r =
        props::rigorous_k_values(Method::PengRobinson, t + 273.15, kP * 1e5, s.comps, s.x, s.y);
    for (std::size_t i = 0; i < n; ++i) {
      line[i].push_back(k[i]);
      rigorous_line[i].push_back(r.k[i]);
    }
  }
  for (double t : ts_points) {
    const props::KValues r =
        props::rigorous_k_values(Method::PengRobinson, t + 273.15, kP * 1e5, s.comps, s.x, s.y);
    for (std::size_t i = 0; i < n; ++i) points[i].push_back(r.k[i]);
  }
  // The log axis spans whole decades around every plotted K. E.g. K from 0.0003 to 45 gives
  // decades -4 to 2.
  double lo = 1e300, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (double v : line[i]) lo = std::min(lo, v), hi = std::max(hi, v);
    for (double v : points[i]) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const double decade_lo = std::floor(std::log10(lo)), decade_hi = std::ceil(std::log10(hi));
  const double plot_w = kWidth - kLeft - kRight, plot_h = kPlotHeight;
  // Linear in T: t_lo maps to x = 80 and t_hi to 720 (plot width 640), so 40 C sits at 400.
  auto px = [&](double t) { return kLeft + (t - t_lo) / (t_hi - t_lo) * plot_w; };
  // Logarithmic and inverted, so decade_hi is at the top edge, decade_lo at the bottom and larger
  // K is higher.
  auto py = [&](double v) {
    return kTop + (decade_hi - std::log10(v)) / (decade_hi - decade_lo) * plot_h;
  };

  std::ostringstream svg;
  // Five significant digits are enough for coordinates and keep the file small.
  svg.precision(5);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << kLeft << "\" y=\"25\" font-size=\"15\">K-values at " << kP
      << " bar: local model fitted at " << kT
      << " \xC2\xB0"
         "C (lines) against Peng-Robinson (points)</text>\n";
  // Shade the band of the error table (fit point +- 10 K).
  svg << "<rect x=\"" << px(kT - 10) << "\" y=\"" << kTop << "\" width=\""
      << px(kT + 10) - px(kT - 10) << "\" height=\"" << plot_h << "\" fill=\"#f0f0f0\"/>\n";
  // One grid line and label per decade, e.g. "1e-3".
  for (double d = decade_lo; d <= decade_hi; d += 1) {
    const double y = py(std::pow(10.0, d));
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plot_w << "\" y1=\"" << y << "\" y2=\""
        << y << "\" stroke=\"#ccc\"/>\n<text x=\"" << kLeft - 8 << "\" y=\"" << y + 4
        << "\" text-anchor=\"end\">1e" << d << "</text>\n";
  }
  // A vertical grid line and label every 10 K.
  for (double t = t_lo; t <= t_hi + 1e-9; t += 10) {
    svg << "<line x1=\"" << px(t) << "\" x2=\"" << px(t) << "\" y1=\"" << kTop << "\" y2=\""
        << kTop + plot_h << "\" stroke=\"#ddd\"/>\n<text x=\"" << px(t) << "\" y=\""
        << kTop + plot_h + 18 << "\" text-anchor=\"middle\">" << t << "</text>\n";
  }
  svg << "<text x=\"20\" y=\"" << kTop + plot_h / 2 << "\" transform=\"rotate(-90 20 "
      << kTop + plot_h / 2 << ")\" text-anchor=\"middle\">K</text>\n"
      << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << plot_w << "\" height=\""
      << plot_h << "\" fill=\"none\" stroke=\"black\"/>\n";
  // Twelve colours, indexed modulo their count, so a stream with more components reuses colours;
  // this feed has exactly twelve.
  const std::array<const char*, 12> colours = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                               "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                               "#bcbd22", "#17becf", "#393b79", "#637939"};
  for (std::size_t i = 0; i < n; ++i) {
    const char* colour = colours[i % colours.size()];
    svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" points=\"";
    for (std::size_t j = 0; j < ts_line.size(); ++j) {
      svg << px(ts_line[j]) << "," << py(line[i][j]) << " ";
    }
    svg << "\"/>\n";
    for (std::size_t j = 0; j < ts_points.size(); ++j) {
      svg << "<circle cx=\"" << px(ts_points[j]) << "\" cy=\"" << py(points[i][j])
          << "\" r=\"3\" fill=\"" << colour << "\"/>\n";
    }
    // Legend rows are 18 units apart in the right margin, each with a line, a dot and the name.
    const double ly = kTop + 10 + 18.0 * static_cast<double>(i);
    svg << "<line x1=\"" << kWidth - kRight + 15 << "\" x2=\"" << kWidth - kRight + 35 << "\" y1=\""
        << ly << "\" y2=\"" << ly << "\" stroke=\"" << colour
        << "\" stroke-width=\"2\"/>\n<circle cx=\"" << kWidth - kRight + 25 << "\" cy=\"" << ly
        << "\" r=\"3\" fill=\"" << colour << "\"/>\n<text x=\"" << kWidth - kRight + 42 << "\" y=\""
        << ly + 4 << "\">" << s.names[i] << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + 6 << "\" y=\"" << kTop + plot_h - 8
      << "\" fill=\"#666\">shaded: fit point \xC2\xB1"
         "10 K</text>\n";

  // Below: the local model's deviation from the rigorous K-values, in percent.
  const double top2 = kTop + plot_h + kGap;
  // Deviations beyond ±5 % are clipped so they run along the panel edge. +5 % maps to top2, −5 %
  // to top2 + 240 and 0 to the middle.
  auto py2 = [&](double percent) {
    const double clipped = std::clamp(percent, -kDeviationRange, kDeviationRange);
    return top2 + (kDeviationRange - clipped) / (2 * kDeviationRange) * kDeviationHeight;
  };
  svg << "<text x=\"" << kLeft << "\" y=\"" << top2 - 12
      << "\" font-size=\"14\">Deviation of the local model, 100 (K_local / K_rigorous - 1) "
         "(clipped at \xC2\xB1"
      << kDeviationRange
      << " %); green band: within \xC2\xB1"
         "1 %</text>\n"
      << "<rect x=\"" << kLeft << "\" y=\"" << py2(1) << "\" width=\"" << plot_w << "\" height=\""
      << py2(-1) - py2(1) << "\" fill=\"#e3f4e3\"/>\n";
  for (double d = -kDeviationRange; d <= kDeviationRange + 1e-9; d += 1) {
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plot_w << "\" y1=\"" << py2(d)
        << "\" y2=\"" << py2(d) << "\" stroke=\"" << (d == 0 ? "#888" : "#ddd")
        << "\"/>\n<text x=\"" << kLeft - 8 << "\" y=\"" << py2(d) + 4 << "\" text-anchor=\"end\">"
        << d << " %</text>\n";
  }
  for (double t = t_lo; t <= t_hi + 1e-9; t += 10) {
    svg << "<line x1=\"" << px(t) << "\" x2=\"" << px(t) << "\" y1=\"" << top2 << "\" y2=\""
        << top2 + kDeviationHeight << "\" stroke=\"#ddd\"/>\n<text x=\"" << px(t) << "\" y=\""
        << top2 + kDeviationHeight + 18 << "\" text-anchor=\"middle\">" << t << "</text>\n";
  }
  for (std::size_t i = 0; i < n; ++i) {
    svg << "<polyline fill=\"none\" stroke=\"" << colours[i % colours.size()]
        << "\" stroke-width=\"1.5\" points=\"";
    for (std::size_t j = 0; j < ts_line.size(); ++j) {
      // Percent deviation: e.g. K_local 1.03 against K_rigorous 1.00 gives +3 %.
      svg << px(ts_line[j]) << "," << py2(100 * (line[i][j] / rigorous_line[i][j] - 1)) << " ";
    }
    svg << "\"/>\n";
  }
  svg << "<text x=\"" << kLeft + plot_w / 2 << "\" y=\"" << kHeight - 15
      << "\" text-anchor=\"middle\">T / \xC2\xB0"
         "C</text>\n"
      << "<rect x=\"" << kLeft << "\" y=\"" << top2 << "\" width=\"" << plot_w << "\" height=\""
      << kDeviationHeight << "\" fill=\"none\" stroke=\"black\"/>\n</svg>\n";
  // The file is written in one piece from the built string; false means the stream failed to open
  // or to write.
  std::ofstream out(path);
  out << svg.str();
  return static_cast<bool>(out);
}

}  // namespace

// Order: build the stream, flash it to equilibrium, fit with GPL2PF, print the fit, then the error
// table, the slope note, the timing and the picture, and finally release the set.
int run_typical_road(const std::string& svg_path) {
  std::printf("\n== Stage 3: a vapour-liquid stream, fitted and evaluated (GPL2PF, GPP0KX) ==\n");
  State s;
  std::vector<double> z;
  for (const Feed& f : kFeed) {
    s.names.emplace_back(f.id);
    z.push_back(f.z);
  }
  int64_t stream = 0;
  // An unknown component name surfaces here as an exception and ends the stage.
  try {
    stream = props::make_stream(s.names, Method::PengRobinson);
  } catch (const std::exception& e) {
    std::printf("  cannot set up the stream: %s\n", e.what());
    return 1;
  }
  // Component numbers 1 to 12 in feed order, matching the names given to make_stream.
  for (std::size_t i = 1; i <= s.names.size(); ++i) s.comps.push_back(static_cast<int64_t>(i));
  // The fit needs a stream that really has two phases at the fit point.
  if (!pt_flash(s, z, kT + 273.15, kP * 1e5)) {
    std::printf("  the rigorous flash of the default stream found no two phases\n");
    return 1;
  }
  std::printf(
      "  Peng-Robinson stream of %zu components at %.1f C and %.1f bar, liquid fraction "
      "%.4f\n",
      s.names.size(), kT, kP, s.lf);

  // The host's call site: ICALL = 1 creates the set, the next call initialises.
  const auto n = static_cast<int64_t>(s.names.size());
  // Local copies, because GPL2PF takes every argument by address.
  double t = kT, p = kP, lf = s.lf;
  std::vector<double> k(s.names.size());
  double hl = 0, hv = 0, rho_l = 0, rho_v = 0, mw_l = 0, mw_v = 0, setno = 0;
  int64_t nk = n, relaxation = 1, status = 0;
  // The five W entries are printed after each GPL2PF call.
  std::array<double, 5> w{};
  // ICALL = 1 creates the set and ICALL = 0 then initialises it; status 4 on either call ends the
  // stage.
  for (int64_t icall : {1, 0}) {
    GPL2PF(&t, &p, s.x.data(), &n, s.y.data(), &n, &lf, k.data(), &nk, &hl, &hv, &rho_l, &rho_v,
           &mw_l, &mw_v, &relaxation, &setno, &status, &stream, w.data(), nullptr, &icall);
    if (status == 4) {
      std::printf("  GPL2PF failed (ICALL = %lld)\n", static_cast<long long>(icall));
      return 1;
    }
    std::printf("  GPL2PF ICALL = %lld: set number %+.1f, status %lld, W = (%g, %g, %g, %g, %g)\n",
                static_cast<long long>(icall), setno, static_cast<long long>(status), w[0], w[1],
                w[2], w[3], w[4]);
  }

  std::printf("\n  %-10s %10s %10s %12s\n", "component", "x", "y", "K");
  for (std::size_t i = 0; i < s.names.size(); ++i) {
    std::printf("  %-10s %10.5f %10.5f %12.5g\n", s.names[i].c_str(), s.x[i], s.y[i], k[i]);
  }
  std::printf("\n  liquid enthalpy %12.6f GJ/kmol   vapour enthalpy %12.6f GJ/kmol\n", hl, hv);
  std::printf("  liquid density  %12.3f kg/m3     vapour density  %12.5f kmol/m3\n", rho_l, rho_v);
  std::printf("  liquid molar weight %8.3f kg/kmol  vapour molar weight %8.3f kg/kmol\n", mw_l,
              mw_v);

  // All later evaluations use the set number that GPL2PF returned.
  const Local local{setno, n};
  print_error_table(local, s);
  explain_clamped_slopes(local, s);
  print_speed_up(local, s);

  const std::string& path = svg_path;
  if (!write_svg(path, local, s)) {
    std::printf("\n  could not write %s\n", path.c_str());
    return 1;
  }
  std::printf("\n  K-values against temperature written to %s\n", path.c_str());

  // ICALL = 2 releases the set, through the same argument list as the fit.
  const int64_t release = 2;
  GPL2PF(&t, &p, s.x.data(), &n, s.y.data(), &n, &lf, k.data(), &nk, &hl, &hv, &rho_l, &rho_v,
         &mw_l, &mw_v, &relaxation, &setno, &status, &stream, w.data(), nullptr, &release);
  return 0;
}

}  // namespace demo
