#include "svg.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace column {
namespace {

constexpr double kWidth = 820, kHeight = 520, kLeft = 80, kRight = 200, kTop = 50, kBottom = 60;

struct Range {
  double lo = 1e300, hi = -1e300;
  void widen() {
    if (hi - lo < 1e-12) lo -= 0.5, hi += 0.5;
    const double pad = 0.04 * (hi - lo);
    lo -= pad;
    hi += pad;
  }
};

// A tick step of 1, 2 or 5 times a power of ten, about six ticks per axis.
double tick_step(const Range& r) {
  const double raw = (r.hi - r.lo) / 6;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) return m * decade;
  }
  return 10 * decade;
}

// Tick values first + k step, with a rounding residue at zero shown as 0.
std::vector<double> ticks(const Range& r) {
  const double step = tick_step(r);
  std::vector<double> t;
  for (double k = std::ceil(r.lo / step); k * step <= r.hi; k += 1) {
    t.push_back(std::abs(k) < 0.5 ? 0.0 : k * step);
  }
  return t;
}

// Ticks of a logarithmic axis, whose range is in log10 units: the decades,
// or 1, 2 and 5 times them, or every digit, whichever first gives two.
std::vector<double> decade_ticks(const Range& r) {
  for (const std::vector<double>& mantissas :
       {std::vector<double>{1}, {1, 2, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
    std::vector<double> t;
    for (double k = std::floor(r.lo); k <= r.hi; k += 1) {
      for (double m : mantissas) {
        const double v = k + std::log10(m);
        if (v >= r.lo && v <= r.hi) t.push_back(v);
      }
    }
    if (t.size() >= 2) return t;
  }
  return ticks(r);
}

std::string tick_label(double t, bool log) {
  std::ostringstream s;
  s.precision(6);
  if (log) {
    s << std::pow(10.0, t);
  } else {
    s << t;
  }
  return s.str();
}

// A chart's values in axis units: log10 on a logarithmic axis, with the
// values that have no logarithm left out.
Series on_axes(const Series& s, bool log_x, bool log_y) {
  Series out = s;
  out.x.clear();
  out.y.clear();
  const std::size_t count = std::min(s.x.size(), s.y.size());
  for (std::size_t i = 0; i < count; ++i) {
    if ((log_x && !(s.x[i] > 0)) || (log_y && !(s.y[i] > 0))) continue;
    out.x.push_back(log_x ? std::log10(s.x[i]) : s.x[i]);
    out.y.push_back(log_y ? std::log10(s.y[i]) : s.y[i]);
  }
  return out;
}

}  // namespace

bool write_svg(const std::string& path, const Chart& original) {
  Chart chart = original;
  for (Series& s : chart.series) s = on_axes(s, chart.log_x, chart.log_y);
  Range rx, ry;
  for (const Series& s : chart.series) {
    for (double v : s.x) rx.lo = std::min(rx.lo, v), rx.hi = std::max(rx.hi, v);
    for (double v : s.y) ry.lo = std::min(ry.lo, v), ry.hi = std::max(ry.hi, v);
  }
  rx.widen();
  ry.widen();
  const double w = kWidth - kLeft - kRight, h = kHeight - kTop - kBottom;
  const auto px = [&](double v) { return kLeft + (v - rx.lo) / (rx.hi - rx.lo) * w; };
  const auto py = [&](double v) {
    const double f = (v - ry.lo) / (ry.hi - ry.lo);
    return kTop + (chart.y_downwards ? f : 1 - f) * h;
  };
  std::ostringstream svg;
  svg.precision(6);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << kLeft << "\" y=\"28\" font-size=\"15\">" << chart.title << "</text>\n";
  for (double t : chart.log_x ? decade_ticks(rx) : ticks(rx)) {
    svg << "<line x1=\"" << px(t) << "\" x2=\"" << px(t) << "\" y1=\"" << kTop << "\" y2=\""
        << kTop + h << "\" stroke=\"#ddd\"/><text x=\"" << px(t) << "\" y=\"" << kTop + h + 18
        << "\" text-anchor=\"middle\">" << tick_label(t, chart.log_x) << "</text>\n";
  }
  for (double t : chart.log_y ? decade_ticks(ry) : ticks(ry)) {
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + w << "\" y1=\"" << py(t) << "\" y2=\""
        << py(t) << "\" stroke=\"#ddd\"/><text x=\"" << kLeft - 8 << "\" y=\"" << py(t) + 4
        << "\" text-anchor=\"end\">" << tick_label(t, chart.log_y) << "</text>\n";
  }
  svg << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << w << "\" height=\"" << h
      << "\" fill=\"none\" stroke=\"black\"/>\n"
      << "<text x=\"" << kLeft + w / 2 << "\" y=\"" << kHeight - 15 << "\" text-anchor=\"middle\">"
      << chart.x_label << "</text>\n"
      << "<text x=\"20\" y=\"" << kTop + h / 2 << "\" transform=\"rotate(-90 20 " << kTop + h / 2
      << ")\" text-anchor=\"middle\">" << chart.y_label << "</text>\n";
  int legend = 0;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const Series& s = chart.series[k];
    const std::size_t count = std::min(s.x.size(), s.y.size());
    if (s.points) {
      for (std::size_t i = 0; i < count; ++i) {
        svg << "<circle cx=\"" << px(s.x[i]) << "\" cy=\"" << py(s.y[i]) << "\" r=\"3\" fill=\""
            << s.colour << "\"/>\n";
      }
    } else {
      svg << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"1.5\" points=\"";
      for (std::size_t i = 0; i < count; ++i) svg << px(s.x[i]) << "," << py(s.y[i]) << " ";
      svg << "\"/>\n";
    }
    if (s.label.empty()) continue;
    const double ly = kTop + 12 + 18.0 * legend++, lx = kWidth - kRight + 15;
    if (s.points) {
      svg << "<circle cx=\"" << lx + 10 << "\" cy=\"" << ly << "\" r=\"3\" fill=\"" << s.colour
          << "\"/>\n";
    } else {
      svg << "<line x1=\"" << lx << "\" x2=\"" << lx + 20 << "\" y1=\"" << ly << "\" y2=\"" << ly
          << "\" stroke=\"" << s.colour << "\" stroke-width=\"2\"/>\n";
    }
    svg << "<text x=\"" << lx + 27 << "\" y=\"" << ly + 4 << "\">" << s.label << "</text>\n";
  }
  svg << "</svg>\n";
  std::ofstream out(path);
  out << svg.str();
  return static_cast<bool>(out);
}

}  // namespace column
