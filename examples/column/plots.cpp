// The comparison's two pictures: the steady temperature and composition
// profiles, and the temperature response of three stages to the feed step
// with its deviation from the rigorous response; local against rigorous.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "comparison.h"
#include "svg.h"

namespace column {
namespace {

constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c"};

std::string stage_axis(const Comparison& c) {
  return "stage (0 condenser, " + std::to_string(c.layout.stages - 1) + " reboiler)";
}

Chart temperature_profile(const Comparison& c) {
  // Built whole: assigning short literals to the strings afterwards draws a
  // false -Wrestrict from GCC 12 at -O3.
  Chart chart{"Temperature", "T / C", stage_axis(c), {}, true};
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

// The keys of the split in the liquid.
Chart composition_profile(const Comparison& c) {
  Chart chart{"Key components of the split", "liquid mole fraction", stage_axis(c), {}, true};
  int colour = 0;
  for (const std::string& name : {c.design.light_key, c.design.heavy_key}) {
    const int i = component_index(c.design, name);
    if (i < 0) continue;
    Series local{name + ", local", kColours[colour], {}, {}, false};
    Series rigorous{name + ", rigorous", kColours[colour], {}, {}, true};
    colour += 2;  // blue and green: red is the temperature's rigorous points
    for (int j = 0; j < c.layout.stages; ++j) {
      local.x.push_back(c.v_local[c.layout.x(j, i)]);
      local.y.push_back(j);
      rigorous.x.push_back(c.v_rigorous[c.layout.x(j, i)]);
      rigorous.y.push_back(j);
    }
    chart.series.push_back(local);
    chart.series.push_back(rigorous);
  }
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
  Chart chart{"Temperatures: local models (lines) against Peng-Robinson (points)",
              "time / h",
              "T / C",
              {},
              false};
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

// What the response's scale hides: the local temperatures minus the
// rigorous ones at every step, in millikelvin.
Chart deviation_chart(const Comparison& c, const ComparisonOptions& o, std::size_t policy) {
  Chart chart{
      "Deviation: local minus Peng-Robinson", "time / h", "T local - T rigorous / mK", {}, false};
  const auto& local = c.dynamic_local[policy].states;
  const auto& rigorous = c.dynamic_rigorous.states;
  int colour = 0;
  for (int j : watched_stages(c)) {
    Series line{"stage " + std::to_string(j), kColours[colour++], {}, {}, false};
    for (std::size_t k = 0; k < std::min(local.size(), rigorous.size()); ++k) {
      line.x.push_back(static_cast<double>(k) * o.dynamic.dt);
      line.y.push_back(1e3 * (local[k][c.layout.t(j)] - rigorous[k][c.layout.t(j)]));
    }
    chart.series.push_back(line);
  }
  return chart;
}

}  // namespace

bool write_plots(const Comparison& c, const ComparisonOptions& o, const std::string& profile,
                 const std::string& response, std::size_t policy) {
  if (!c.ok) return false;
  const Figure profiles{
      "Steady profiles of the depropaniser: local models (lines) against Peng-Robinson "
      "(points)",
      {temperature_profile(c), composition_profile(c)},
      2};
  bool ok = write_svg(profile, profiles);
  if (policy < c.dynamic_local.size()) {
    const Figure figure{"Response to the feed step, local models refitted at " +
                            o.policies[policy].label() + ", against Peng-Robinson",
                        {response_chart(c, o, policy), deviation_chart(c, o, policy)},
                        1};
    ok = write_svg(response, figure) && ok;
  }
  return ok;
}

}  // namespace column
