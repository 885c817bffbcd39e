/*
 * Builds the column the host solves. column_design picks the naphtha stabiliser at 50 components
 * and otherwise a depropaniser on the leading entries of the twenty-component table below. Both
 * pass through finish, which normalises the feed and sets the feed tray and the distillate rate.
 * stepped_feed then derives the dynamic run's disturbed feed from a finished design.
 */
#include "design.h"

#include <algorithm>
#include <stdexcept>

#include "standin/petroleum.h"

namespace column {
namespace {

// Components marked light are the ones taken overhead, and their share of the feed sets the
// distillate rate.
struct FeedComponent {
  const char* id;
  double z;
  bool light;
};

// A plant NGL after the deethaniser, with the traces of a real one; the
// aromatics and cyclohexane come with a condensate-rich gas.
const std::vector<FeedComponent> kTwenty = {
    {"PROPANE", 0.280, true},   {"I-BUTANE", 0.110, false}, {"N-BUTANE", 0.160, false},
    {"I-PENTAN", 0.070, false}, {"N-PENTAN", 0.070, false}, {"ETHANE", 0.030, true},
    {"N-HEXANE", 0.073, false}, {"N-HEPTAN", 0.050, false}, {"N-OCTANE", 0.040, false},
    {"N-DECANE", 0.020, false}, {"PROPENE", 0.020, true},   {"CYC-C6", 0.020, false},
    {"BENZENE", 0.010, false},  {"TOLUENE", 0.010, false},  {"N-NONANE", 0.020, false},
    {"P-XYLENE", 0.005, false}, {"ETHYLBNZ", 0.005, false}, {"CO2", 0.003, true},
    {"H2S", 0.002, true},       {"METHANE", 0.002, true},
};

// Trays, feed tray, the normalised feed and the distillate rate that takes
// every light component overhead.
void finish(Design& d, int trays) {
  if (trays < 2) throw std::invalid_argument("the column needs at least 2 trays");
  d.trays = trays;
  // The middle tray: 20 trays gives tray 10, and 21 gives tray 11.
  d.feed_tray = (trays + 1) / 2;
  double sum = 0;
  for (double z : d.z) sum += z;
  double lights = 0;
  for (std::size_t i = 0; i < d.z.size(); ++i) {
    d.z[i] /= sum;
    if (d.light[i]) lights += d.z[i];
  }
  // With 10 components the raw fractions sum to 0.903. Propane (0.280) and ethane (0.030) are the
  // lights, so lights = 0.31 / 0.903 ≈ 0.343, and at 100 kmol/h the distillate is about 34.3
  // kmol/h.
  d.distillate = lights * d.feed_rate;
}

}  // namespace

double Design::holdup(int stage) const {
  // Stage 0 is the reflux drum and stage trays + 1 is the reboiler sump; every stage between them
  // is a tray.
  if (stage == 0) return drum_holdup;
  if (stage == stages() - 1) return sump_holdup;
  return tray_holdup;
}

Design depropaniser(int components, int trays) {
  // The table holds 20 entries, so only counts from 2 to 20 are accepted here.
  if (components < 2 || components > static_cast<int>(kTwenty.size())) {
    throw std::invalid_argument("the column takes 2 to 20 components, or 50");
  }
  Design d;
  for (int i = 0; i < components; ++i) {
    d.ids.emplace_back(kTwenty[i].id);
    d.z.push_back(kTwenty[i].z);
    d.light.push_back(kTwenty[i].light);
  }
  finish(d, trays);
  return d;
}

Design naphtha_stabiliser(int trays) {
  const standin::props::Feed feed = standin::props::naphtha_stabiliser_feed();
  Design d;
  d.name = "Naphtha stabiliser";
  d.ids = feed.ids;
  d.z = feed.z;
  d.light = feed.light;
  d.light_key = "N-BUTANE";
  d.heavy_key = "I-PENTAN";
  d.light_key_name = "n-butane";
  d.heavy_key_name = "isopentane";
  finish(d, trays);
  return d;
}

Design column_design(int components, int trays) {
  if (components == 50) return naphtha_stabiliser(trays);
  return depropaniser(components, trays);
}

// A missing identifier gives an index equal to the size, so the feed comes back unchanged. The
// shift is capped at half of n-butane, which stays positive, and the sum stays 1. With 10
// components, n-butane ≈ 0.177 allows the full 0.05, so propane goes from ≈ 0.310 to ≈ 0.360.
std::vector<double> stepped_feed(const Design& design, double shift) {
  std::vector<double> z = design.z;
  const auto find = [&](const char* id) {
    return static_cast<std::size_t>(std::find(design.ids.begin(), design.ids.end(), id) -
                                    design.ids.begin());
  };
  const std::size_t up = find("PROPANE"), down = find("N-BUTANE");
  if (up >= z.size() || down >= z.size()) return z;
  shift = std::min(shift, 0.5 * z[down]);
  z[up] += shift;
  z[down] -= shift;
  return z;
}

}  // namespace column
