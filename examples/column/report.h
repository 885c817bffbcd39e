// What a process engineer checks of a solved column: the products of the
// propane/isobutane split (purities, key impurities, recoveries), the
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
  double distillate = 0, bottoms = 0;  // kmol/h
  // Mole fractions: propane and lighter in the distillate, isobutane and
  // heavier in the bottoms (the purities), and each key in the other product.
  double distillate_purity = 0, bottoms_purity = 0;
  double isobutane_in_distillate = 0, propane_in_bottoms = 0;
  // Shares of the feed's propane in the distillate and of its isobutane in
  // the bottoms.
  double propane_recovery = 0, isobutane_recovery = 0;
  // GJ/h: heat taken out by the condenser, put in by the reboiler.
  double condenser_duty = 0, reboiler_duty = 0;
  // Per stage, condenser 0 to reboiler: T (C), liquid and vapour flows
  // (kmol/h), the keys' liquid mole fractions.
  std::vector<double> t, liquid, vapour, x_propane, x_isobutane;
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
