// The column a host would set up: a depropaniser fed with natural-gas liquid.
// Everything here is in the host's units: degrees Celsius, bar, kmol/h, kmol,
// hours, GJ/kmol.
#pragma once

#include <string>
#include <vector>

namespace column {

struct Design {
  std::string name = "Depropaniser";
  std::vector<std::string> ids;  // the stand-in's component identifiers
  std::vector<double> z;         // feed mole fractions, summing to 1
  std::vector<bool> light;       // at or lighter than the light key
  // The split's keys: identifiers and the names an engineer reads.
  std::string light_key = "PROPANE", heavy_key = "I-BUTANE";
  std::string light_key_name = "propane", heavy_key_name = "isobutane";
  int trays = 20;             // equilibrium stages between condenser and reboiler
  int feed_tray = 10;         // counted from the top, 1..trays
  double feed_rate = 100.0;   // kmol/h
  double feed_t = 60.0;       // the feed enters as a liquid at this temperature
  double p_top = 16.0;        // condenser pressure
  double dp_tray = 0.05;      // pressure rise per stage going down
  double reflux_ratio = 2.0;  // reflux over distillate
  double distillate = 0;      // kmol/h; the bottoms rate is feed_rate - distillate
  double tray_holdup = 1.0;   // kmol of liquid on a tray
  double drum_holdup = 5.0;   // reflux drum
  double sump_holdup = 10.0;  // reboiler sump

  int stages() const { return trays + 2; }  // condenser 0, trays 1..N, reboiler N + 1
  int components() const { return static_cast<int>(ids.size()); }
  double pressure(int stage) const { return p_top + dp_tray * stage; }
  double holdup(int stage) const;
  double bottoms() const { return feed_rate - distillate; }
};

// A depropaniser of `trays` trays on a feed of 5, 10 (the reference case) or
// 20 components; any other count takes the nearest of those sets' leading
// components. The distillate rate is the feed's propane and lighter, so the
// column must make a sharp propane/isobutane split.
Design depropaniser(int components = 10, int trays = 20);

// A naphtha stabiliser on the stand-in's 50-component feed (light ends and 38
// naphtha cuts): C4 and lighter overhead, so the distillate rate is the
// feed's n-butane and lighter.
Design naphtha_stabiliser(int trays = 20);

// The host's column for a component count: the depropaniser up to 20, the
// naphtha stabiliser at 50.
Design column_design(int components, int trays = 20);

// The feed after the composition step of the dynamic run: more propane, less
// n-butane, everything else unchanged.
std::vector<double> stepped_feed(const Design& design, double shift = 0.05);

}  // namespace column
