// What a process engineer checks of a solved column: the products of the
// split between its light and heavy keys (propane and isobutane in the
// depropaniser; purities, key impurities, recoveries), the
// condenser and reboiler duties, and the temperature and composition
// profiles.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

#include "model.h"
#include "properties.h"

namespace column {

struct ColumnResults {
  bool ok = false;
  std::string light_key, heavy_key;    // the keys' names, as the report prints them
  double distillate = 0, bottoms = 0;  // kmol/h
  // Mole fractions: the light key and lighter in the distillate, the heavy
  // key and heavier in the bottoms (the purities), and each key in the other
  // product.
  double distillate_purity = 0, bottoms_purity = 0;
  double heavy_in_distillate = 0, light_in_bottoms = 0;
  // Shares of the feed's light key in the distillate and of its heavy key in
  // the bottoms.
  double light_recovery = 0, heavy_recovery = 0;
  // GJ/h: heat taken out by the condenser, put in by the reboiler.
  double condenser_duty = 0, reboiler_duty = 0;
  // Per stage, condenser 0 to reboiler: T (C), liquid and vapour flows
  // (kmol/h), the keys' liquid mole fractions.
  std::vector<double> t, liquid, vapour, x_light, x_heavy;
};

// The results at the solution v, with the properties of `source` evaluated
// there once more (the duties need the phase enthalpies). Not ok when the
// source fails there.
ColumnResults column_results(ColumnModel& model, PropertySource& source, const Eigen::VectorXd& v);

// The products and duties of both modes side by side.
void print_products(const ColumnResults& rigorous, const ColumnResults& local);
// One line per stage.
void print_profiles(const ColumnResults& results, int feed_tray);

// The position of a component identifier in the design, or -1.
int component_index(const Design& design, const std::string& id);

}  // namespace column
