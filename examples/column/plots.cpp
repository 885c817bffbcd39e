// The comparison's two pictures: the steady temperature profile and the
// temperature response of three stages to the feed step, local against
// rigorous.
#include <cmath>
#include <cstdio>

#include "comparison.h"
#include "svg.h"

namespace column {
namespace {

constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c"};

Chart profile_chart(const Comparison& c) {
  Chart chart;
  chart.title = "Steady temperature profile: local models (line) against Peng-Robinson (points)";
  chart.x_label = "T / C";
  chart.y_label = "stage (0 condenser, " + std::to_string(c.layout.stages - 1) + " reboiler)";
  chart.y_downwards = true;
  Series local{"local", kColours[0], {}, {}, false},
      rigorous{"rigorous", kColours[1], {}, {}, true};
  for (int j = 0; j < c.layout.stages; ++j) {
    local.x.push_back(c.v_local[c.layout.t(j)]);
    local.y.push_back(j);
    rigorous.x.push_back(c.v_rigorous[c.layout.t(j)]);
    rigorous.y.push_back(j);
  }
  chart.series = {local, rigorous};
  return chart;
}

// The stage whose temperature moves most, with the top tray and the reboiler.
std::vector<int> watched_stages(const Comparison& c) {
  const auto& states = c.dynamic_rigorous.states;
  int most = 1;
  double largest = -1;
  for (int j = 1; j < c.layout.stages - 1; ++j) {
    const double change = std::abs(states.back()[c.layout.t(j)] - states.front()[c.layout.t(j)]);
    if (change > largest) largest = change, most = j;
  }
  return {1, most, c.layout.stages - 1};
}

Chart response_chart(const Comparison& c, const ComparisonOptions& o, std::size_t policy) {
  Chart chart;
  chart.title = "Response to the feed step: local models, refit at " + o.policies[policy].label() +
                " (lines), against Peng-Robinson (points)";
  chart.x_label = "time / h";
  chart.y_label = "T / C";
  const auto& local = c.dynamic_local[policy].states;
  const auto& rigorous = c.dynamic_rigorous.states;
  int colour = 0;
  for (int j : watched_stages(c)) {
    const std::string name = "stage " + std::to_string(j);
    Series line{name + ", local", kColours[colour], {}, {}, false};
    Series points{name + ", rigorous", kColours[colour], {}, {}, true};
    ++colour;
    for (std::size_t k = 0; k < local.size(); ++k) {
      line.x.push_back(static_cast<double>(k) * o.dynamic.dt);
      line.y.push_back(local[k][c.layout.t(j)]);
    }
    // Every fifth step keeps the points apart.
    for (std::size_t k = 0; k < rigorous.size(); k += 5) {
      points.x.push_back(static_cast<double>(k) * o.dynamic.dt);
      points.y.push_back(rigorous[k][c.layout.t(j)]);
    }
    chart.series.push_back(line);
    chart.series.push_back(points);
  }
  return chart;
}

}  // namespace

bool write_plots(const Comparison& c, const ComparisonOptions& o, const std::string& profile,
                 const std::string& response, std::size_t policy) {
  if (!c.ok) return false;
  bool ok = write_svg(profile, profile_chart(c));
  if (policy < c.dynamic_local.size()) ok = write_svg(response, response_chart(c, o, policy)) && ok;
  return ok;
}

}  // namespace column
