/*
 * Turns a solved column's state vector into the figures a report prints. column_results evaluates
 * the model at v once more without derivatives, so that the per-stage properties hold the phase
 * enthalpies. It then reads flows, key mole fractions, recoveries and condenser and reboiler
 * duties from v and those enthalpies. print_products lays rigorous and local results side by side,
 * driven by a table of labels, scales and member pointers. print_profiles prints one row per
 * stage. component_index maps a key's name to its position; -1 turns every figure that depends on
 * that key into NaN.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace column {

int component_index(const Design& design, const std::string& id) {
  const auto it = std::find(design.ids.begin(), design.ids.end(), id);
  return it == design.ids.end() ? -1 : static_cast<int>(it - design.ids.begin());
}

ColumnResults column_results(ColumnModel& model, PropertySource& source, const Eigen::VectorXd& v) {
  ColumnResults r;
  // This evaluation must come first: the duties below read model.properties(), which it fills. On
  // failure r is returned with ok still false and every figure zero.
  if (!model.evaluate(source, v, false)) return r;
  const Design& d = model.design();
  const Layout& a = model.layout();
  const int top = 0, bottom = a.stages - 1, n = a.n;
  const int c3 = component_index(d, d.light_key), ic4 = component_index(d, d.heavy_key);
  const std::vector<double>& z = model.feed();
  r.light_key = d.light_key_name;
  r.heavy_key = d.heavy_key_name;

  // The condenser's V slot is the distillate; the reboiler's liquid is the
  // bottoms.
  r.distillate = v[a.v(top)];
  r.bottoms = v[a.l(bottom)];
  // Each component flagged light adds its condenser liquid fraction to the distillate purity.
  // Every other component adds its reboiler liquid fraction to the bottoms purity, so the two
  // purities together cover every component once.
  for (int i = 0; i < n; ++i) {
    if (d.light[static_cast<std::size_t>(i)]) {
      r.distillate_purity += v[a.x(top, i)];
    } else {
      r.bottoms_purity += v[a.x(bottom, i)];
    }
  }
  const auto in_feed = [&](int i) { return d.feed_rate * z[static_cast<std::size_t>(i)]; };
  r.heavy_in_distillate = ic4 >= 0 ? v[a.x(top, ic4)] : NAN;
  r.light_in_bottoms = c3 >= 0 ? v[a.x(bottom, c3)] : NAN;
  // Recovery is the product flow times the key's fraction over the key's feed flow. For example, a
  // feed of 100 kmol/h with z = 0.5 brings 50 kmol/h. A distillate of 49 kmol/h at x = 0.98
  // carries 48.02 of it, giving 0.9604.
  r.light_recovery = c3 >= 0 ? r.distillate * v[a.x(top, c3)] / in_feed(c3) : NAN;
  r.heavy_recovery = ic4 >= 0 ? r.bottoms * v[a.x(bottom, ic4)] / in_feed(ic4) : NAN;

  // Total condenser: the vapour from tray 1 leaves as reflux and distillate,
  // both liquid at the condenser's state. Reboiler: the liquid from the last
  // tray leaves as vapour and bottoms.
  const StageProperties& condenser = model.properties(top);
  const StageProperties& reboiler = model.properties(bottom);
  // Condenser duty is the enthalpy of the vapour entering from tray 1 minus that of the reflux and
  // distillate leaving as liquid, so it is positive when heat is removed. Reboiler duty is the
  // enthalpy of the vapour and bottoms leaving minus that of the liquid entering from the tray
  // above.
  r.condenser_duty = v[a.v(top + 1)] * model.properties(top + 1).h_vapour -
                     (v[a.l(top)] + v[a.v(top)]) * condenser.h_liquid;
  r.reboiler_duty = v[a.v(bottom)] * reboiler.h_vapour + v[a.l(bottom)] * reboiler.h_liquid -
                    v[a.l(bottom - 1)] * model.properties(bottom - 1).h_liquid;

  for (int j = 0; j < a.stages; ++j) {
    r.t.push_back(v[a.t(j)]);
    r.liquid.push_back(v[a.l(j)]);
    // The condenser's V slot holds the liquid distillate, so its vapour column is recorded as 0.
    r.vapour.push_back(j == top ? 0.0 : v[a.v(j)]);
    r.x_light.push_back(c3 >= 0 ? v[a.x(j, c3)] : NAN);
    r.x_heavy.push_back(ic4 >= 0 ? v[a.x(j, ic4)] : NAN);
  }
  r.ok = true;
  return r;
}

namespace {

struct ProductLine {
  const char* label;  // with %s, the key named by `key`
  int key;            // 0 none, 1 the light key, 2 the heavy key
  const char* unit;
  double scale;
  // A pointer to a ColumnResults member, applied with .* to both results, so one row prints the
  // rigorous and the local value.
  double ColumnResults::*value;
};

// GJ/h to MW: 1 GJ/h = 1e9 J / 3600 s.
constexpr double kMegawattPerGigajoulePerHour = 1e3 / 3600.0;

constexpr ProductLine kProductLines[] = {
    {"distillate", 0, "kmol/h", 1, &ColumnResults::distillate},
    {"  purity: %s and lighter", 1, "mol %", 100, &ColumnResults::distillate_purity},
    {"  %s in it", 2, "mol %", 100, &ColumnResults::heavy_in_distillate},
    {"  %s recovered into it", 1, "% of feed", 100, &ColumnResults::light_recovery},
    {"bottoms", 0, "kmol/h", 1, &ColumnResults::bottoms},
    {"  purity: %s and heavier", 2, "mol %", 100, &ColumnResults::bottoms_purity},
    {"  %s in it", 1, "mol %", 100, &ColumnResults::light_in_bottoms},
    {"  %s recovered into it", 2, "% of feed", 100, &ColumnResults::heavy_recovery},
    {"condenser duty (heat removed)", 0, "MW", kMegawattPerGigajoulePerHour,
     &ColumnResults::condenser_duty},
    {"reboiler duty (heat supplied)", 0, "MW", kMegawattPerGigajoulePerHour,
     &ColumnResults::reboiler_duty},
};

}  // namespace

void print_products(const ColumnResults& rigorous, const ColumnResults& local) {
  if (!rigorous.ok || !local.ok) {
    std::printf("  (the products could not be evaluated)\n");
    return;
  }
  std::printf("  %-34s %-10s %14s %14s\n", "steady products and duties", "", "rigorous", "local");
  for (const ProductLine& line : kProductLines) {
    char label[64];
    // Rows with key 0 take the heavy key, but their labels hold no %s, so the name is ignored. The
    // key names come from the local results only.
    const std::string& key = line.key == 1 ? local.light_key : local.heavy_key;
    // Labels longer than 63 characters are cut off by snprintf.
    std::snprintf(label, sizeof label, line.label, key.c_str());
    std::printf("  %-34s %-10s %14.6g %14.6g\n", label, line.unit,
                line.scale * rigorous.*line.value, line.scale * local.*line.value);
  }
}

void print_profiles(const ColumnResults& r, int feed_tray) {
  if (!r.ok) return;
  std::printf("  %-16s %9s %10s %10s %12s %12s\n", "stage", "T (C)", "L kmol/h", "V kmol/h",
              ("x " + r.light_key).c_str(), ("x " + r.heavy_key).c_str());
  // The last stage is the reboiler; the row count follows r.t.
  const int last = static_cast<int>(r.t.size()) - 1;
  for (int j = 0; j <= last; ++j) {
    char name[32];
    if (j == 0) {
      std::snprintf(name, sizeof name, "0 condenser");
    } else if (j == last) {
      std::snprintf(name, sizeof name, "%d reboiler", j);
    } else {
      // Only trays strictly between the condenser and the reboiler can carry the feed-tray label.
      std::snprintf(name, sizeof name, j == feed_tray ? "%d feed tray" : "%d tray", j);
    }
    const auto at = [&](const std::vector<double>& s) { return s[static_cast<std::size_t>(j)]; };
    std::printf("  %-16s %9.3f %10.3f %10.3f %12.4e %12.4e\n", name, at(r.t), at(r.liquid),
                at(r.vapour), at(r.x_light), at(r.x_heavy));
  }
  std::printf(
      "  (condenser: L is the reflux, the distillate leaves beside it, and V is 0, the\n"
      "  condenser being total; V of a stage is the vapour rising from it)\n");
}

}  // namespace column
