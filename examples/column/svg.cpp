/*
 * Writes line charts as SVG text. write_svg lays a Figure's panels out row by row, and draw_chart
 * writes each panel into one shared stream. For each panel, draw_chart moves the series into axis
 * units with on_axes, fits padded ranges, then draws the grid ticks, frame, axis labels, series
 * and legend, and returns the panel's height. Titles are wrapped by wrap_text to a character count
 * estimated from the font size. The body is built before the svg element, because the figure's
 * height is known only after the last row.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace column {
namespace {

// One panel: its plot area and, on the right, its legend.
constexpr double kWidth = 820, kHeight = 520, kLeft = 80, kRight = 200, kTop = 50, kBottom = 60;
// Titles: font sizes, and the width of a character as a share of the size
// (generous for a sans-serif face, so that a wrapped line always fits).
constexpr double kFigureTitleSize = 15, kPanelTitleSize = 13, kCharWidth = 0.6;
// Baseline-to-baseline spacing as a multiple of the font size: a 13-point line advances 17.55.
constexpr double kLineGap = 1.35;

struct Range {
  // Starts inverted, so the first min and max each set both ends.
  double lo = 1e300, hi = -1e300;
  void widen() {
    // A single value, such as every x being 3, becomes 2.5..3.5, so px and py never divide by
    // zero.
    if (hi - lo < 1e-12) lo -= 0.5, hi += 0.5;
    // Pads 4% on each side: 0..100 becomes -4..104.
    const double pad = 0.04 * (hi - lo);
    lo -= pad;
    hi += pad;
  }
};

// A tick step of 1, 2 or 5 times a power of ten, about six ticks per axis.
double tick_step(const Range& r) {
  const double raw = (r.hi - r.lo) / 6;
  // For -4..104, raw is 18 and the decade is 10; 1×10 falls short and 2×10 reaches it, so the step
  // is 20.
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) return m * decade;
  }
  // Reached when raw is above five decades, for example raw 6 with decade 1 gives 10.
  return 10 * decade;
}

// Tick values first + k step, with a rounding residue at zero shown as 0.
std::vector<double> ticks(const Range& r) {
  const double step = tick_step(r);
  std::vector<double> t;
  // ceil(-4/20) is -0, so the ticks are 0, 20, …, 100; k stays integral, so every tick is an exact
  // multiple of the step.
  for (double k = std::ceil(r.lo / step); k * step <= r.hi; k += 1) {
    // A k of -0 would print "-0", so zero is written as 0.0.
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
    // Starting at floor(lo) lets a decade below the range still contribute mantissas inside it: lo
    // 0.3 admits log10(2) ≈ 0.301.
    for (double k = std::floor(r.lo); k <= r.hi; k += 1) {
      for (double m : mantissas) {
        const double v = k + std::log10(m);
        if (v >= r.lo && v <= r.hi) t.push_back(v);
      }
    }
    if (t.size() >= 2) return t;
  }
  // Even every digit gave fewer than two ticks, so linear steps in log units are used; tick_label
  // still shows them as 10^t.
  return ticks(r);
}

std::string tick_label(double t, bool log) {
  std::ostringstream s;
  s.precision(6);
  if (log) {
    // Log ticks are in log10 units, so t = 2 is labelled 100.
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
  // Only pairs up to the shorter vector are kept.
  const std::size_t count = std::min(s.x.size(), s.y.size());
  for (std::size_t i = 0; i < count; ++i) {
    // !(v > 0) drops NaN as well as zero and negatives.
    if ((log_x && !(s.x[i] > 0)) || (log_y && !(s.y[i] > 0))) continue;
    out.x.push_back(log_x ? std::log10(s.x[i]) : s.x[i]);
    out.y.push_back(log_y ? std::log10(s.y[i]) : s.y[i]);
  }
  return out;
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line, word;
  const auto place = [&] {
    if (word.empty()) return;
    // The width is counted in characters. With width 8, "blanks" (6) + 1 + "between" (7) = 14
    // pushes "blanks". A longer word is never split; it only forces out the current line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    word.clear();
  };
  for (char c : text) {
    // Runs of blanks yield empty words, which place ignores, so spacing collapses to one blank.
    if (c == ' ') {
      place();
    } else {
      word += c;
    }
  }
  // Flushes the last word; empty text yields no lines.
  place();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// Lines of text from (x, y) down, each `size` high; returns the y below them.
double text_lines(std::ostringstream& svg, const std::vector<std::string>& lines, double x,
                  double y, double size) {
  for (const std::string& line : lines) {
    // y is advanced before each line, so it is that line's baseline, and the last baseline is
    // returned.
    y += size * kLineGap;
    svg << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << size << "\">" << line
        << "</text>\n";
  }
  return y;
}

std::size_t characters_in(double width, double size) {
  // Truncates: a width of 720 at size 13 gives 720 / 7.8 = 92 characters.
  return static_cast<std::size_t>(width / (kCharWidth * size));
}

// One panel with its top left corner at (x0, y0): its wrapped title in the
// top margin (which grows with it), then the plot. Returns its height.
double draw_chart(std::ostringstream& svg, const Chart& original, double x0, double y0) {
  Chart chart = original;
  // Converting first makes the ranges and ticks log10 units too.
  for (Series& s : chart.series) s = on_axes(s, chart.log_x, chart.log_y);
  const std::vector<std::string> title =
      wrap_text(chart.title, characters_in(kWidth - kLeft - 20, kPanelTitleSize));
  const double top =
      std::max(kTop, 12 + static_cast<double>(title.size()) * kPanelTitleSize * kLineGap);
  text_lines(svg, title, x0 + kLeft, y0, kPanelTitleSize);
  Range rx, ry;
  for (const Series& s : chart.series) {
    for (double v : s.x) rx.lo = std::min(rx.lo, v), rx.hi = std::max(rx.hi, v);
    for (double v : s.y) ry.lo = std::min(ry.lo, v), ry.hi = std::max(ry.hi, v);
  }
  rx.widen();
  ry.widen();
  const double left = x0 + kLeft, plot_top = y0 + top;
  // The plot is 540 by 410 whatever the title, so only the top margin changes the panel's height.
  const double w = kWidth - kLeft - kRight, h = kHeight - kTop - kBottom;
  const auto px = [&](double v) { return left + (v - rx.lo) / (rx.hi - rx.lo) * w; };
  const auto py = [&](double v) {
    const double f = (v - ry.lo) / (ry.hi - ry.lo);
    // With y_downwards, ry.lo maps to the top of the plot.
    return plot_top + (chart.y_downwards ? f : 1 - f) * h;
  };
  for (double t : chart.log_x ? decade_ticks(rx) : ticks(rx)) {
    svg << "<line x1=\"" << px(t) << "\" x2=\"" << px(t) << "\" y1=\"" << plot_top << "\" y2=\""
        << plot_top + h << "\" stroke=\"#ddd\"/><text x=\"" << px(t) << "\" y=\""
        << plot_top + h + 18 << "\" text-anchor=\"middle\">" << tick_label(t, chart.log_x)
        << "</text>\n";
  }
  for (double t : chart.log_y ? decade_ticks(ry) : ticks(ry)) {
    svg << "<line x1=\"" << left << "\" x2=\"" << left + w << "\" y1=\"" << py(t) << "\" y2=\""
        << py(t) << "\" stroke=\"#ddd\"/><text x=\"" << left - 8 << "\" y=\"" << py(t) + 4
        << "\" text-anchor=\"end\">" << tick_label(t, chart.log_y) << "</text>\n";
  }
  const double label_x = x0 + 20, label_y = plot_top + h / 2;
  svg << "<rect x=\"" << left << "\" y=\"" << plot_top << "\" width=\"" << w << "\" height=\"" << h
      << "\" fill=\"none\" stroke=\"black\"/>\n"
      << "<text x=\"" << left + w / 2 << "\" y=\"" << plot_top + h + kBottom - 15
      << "\" text-anchor=\"middle\">" << chart.x_label << "</text>\n"
      << "<text x=\"" << label_x << "\" y=\"" << label_y << "\" transform=\"rotate(-90 " << label_x
      << " " << label_y << ")\" text-anchor=\"middle\">" << chart.y_label << "</text>\n";
  // Counts only labelled series, so legend entries stack 18 apart without gaps.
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
    const double ly = plot_top + 12 + 18.0 * legend++;
    const double lx = x0 + kWidth - kRight + 15;
    if (s.points) {
      svg << "<circle cx=\"" << lx + 10 << "\" cy=\"" << ly << "\" r=\"3\" fill=\"" << s.colour
          << "\"/>\n";
    } else {
      svg << "<line x1=\"" << lx << "\" x2=\"" << lx + 20 << "\" y1=\"" << ly << "\" y2=\"" << ly
          << "\" stroke=\"" << s.colour << "\" stroke-width=\"2\"/>\n";
    }
    svg << "<text x=\"" << lx + 27 << "\" y=\"" << ly + 4 << "\">" << s.label << "</text>\n";
  }
  // With the default margin this is 50 + 410 + 60 = 520, kHeight.
  return top + h + kBottom;
}

}  // namespace

bool write_svg(const std::string& path, const Figure& figure) {
  // Clamped to 1 so the row loop always advances.
  const int columns = std::max(figure.columns, 1);
  const double width = kWidth * columns;
  const std::vector<std::string> title =
      wrap_text(figure.title, characters_in(width - 40, kFigureTitleSize));
  std::ostringstream body;
  body.precision(6);
  // The figure title's baselines start below y 4, with a 6-unit gap after them; an empty title
  // leaves y at 10.
  double y = text_lines(body, title, 20, 4, kFigureTitleSize) + 6;
  for (std::size_t first = 0; first < figure.panels.size(); first += columns) {
    double row_height = 0;
    // The last row may hold fewer panels than columns.
    for (std::size_t k = first; k < std::min(first + columns, figure.panels.size()); ++k) {
      const double x = kWidth * static_cast<double>(k - first);
      // Panels in a row can have different title heights, so the row takes the tallest.
      row_height = std::max(row_height, draw_chart(body, figure.panels[k], x, y));
    }
    y += row_height;
  }
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << y
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << body.str() << "</svg>\n";
  std::ofstream out(path);
  out << svg.str();
  // False when opening or writing the file set the stream's fail state.
  return static_cast<bool>(out);
}

bool write_svg(const std::string& path, const Chart& chart) {
  Chart panel = chart;
  Figure figure{chart.title, {}, 1};
  // Cleared so the title is drawn once, as the figure's title, and not again inside the panel.
  panel.title.clear();
  figure.panels.push_back(std::move(panel));
  return write_svg(path, figure);
}

}  // namespace column
