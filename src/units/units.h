// Conversions of one quantity between SI and the host's two unit sets
// (1 metric, 2 English), as the exported GP<quantity> family offers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lp::units {

// Factor of each unit set: host value = SI value · factor.
struct Factors {
  std::string_view name;  // the exported function's name, used in its messages
  double metric;
  double english;
};

inline constexpr Factors kArea{"GPAREA", 1.0, 10.763910416709722};
inline constexpr Factors kHeatCapacity{"GPCP", 0.001, 0.00023884589662749594};
inline constexpr Factors kHeatFlow{"GPHFLO", 3.6000000000000003e-06, 3.4121414798969424e-06};
inline constexpr Factors kHeatTransferCoefficient{"GPHTC", 0.001, 0.00017610904672173009};
inline constexpr Factors kLength{"GPLEN", 1.0, 3.280839895013123};
inline constexpr Factors kMass{"GPMASS", 1.0, 2.2046226};
inline constexpr Factors kMassFlow{"GPMFLO", 3600.0, 7936.64136};
inline constexpr Factors kMassHoldup{"GPMHOL", 1.0, 2.2046226};
inline constexpr Factors kMassDensity{"GPMRHO", 1.0, 0.062427962033560894};
inline constexpr Factors kPressure{"GPPRES", 1e-05, 0.00014503773758649924};
inline constexpr Factors kHeatHoldup{"GPQHOL", 1e-09, 9.478170777491507e-10};
inline constexpr Factors kDensity{"GPRHO", 1.0, 0.062427962033560894};
inline constexpr Factors kSpecificEnthalpy{"GPSPH", 1e-09, 4.299226139294927e-10};
inline constexpr Factors kSpecificEntropy{"GPSPS", 0.001, 0.00023884589662749594};
inline constexpr Factors kThermalConductivity{"GPCON", 1.0, 0.5778008898133703};
inline constexpr Factors kVolume{"GPVOL", 1.0, 35.314666721488585};
inline constexpr Factors kViscosity{"GPVISC", 1000.0, 1000.0};

// Temperature scales: offset to the absolute scale, and the gas constant.
inline constexpr double kMetricTemperatureOffset = 273.15;
inline constexpr double kEnglishTemperatureOffset = 459.67;
inline constexpr double kMetricGasConstant = 8.31433;
inline constexpr double kEnglishGasConstant = 1.98584;

// The flag pair's case, IUOM + 2·IDRCT - 2: 1 and 2 to SI from the metric and
// English set, 3 and 4 from SI to them; 0 for a bad pair. Each flag is checked
// on its own: otherwise pairs such as IDRCT 1 with IUOM 3 would pass for
// another, valid case.
constexpr int64_t conversion_case(int64_t direction, int64_t unit_set) {
  if (direction < 1 || direction > 2 || unit_set < 1 || unit_set > 2) return 0;
  return unit_set + 2 * direction - 2;
}

// The converted value, or nothing for a bad flag pair. A factor of 1 passes
// the value through untouched.
constexpr std::optional<double> convert(const Factors& f, double value, int64_t direction,
                                        int64_t unit_set) {
  switch (conversion_case(direction, unit_set)) {
    case 1:
      return f.metric == 1.0 ? value : value / f.metric;
    case 2:
      return f.english == 1.0 ? value : value / f.english;
    case 3:
      return f.metric == 1.0 ? value : value * f.metric;
    case 4:
      return f.english == 1.0 ? value : value * f.english;
    default:
      return std::nullopt;
  }
}

std::optional<double> convert_temperature(double value, int64_t direction, int64_t unit_set);

// The pressure below which the models do not go: 1e-5 Pa on the metric scale
// (bar), as GPPRES(1e-5, 2, 1) gives it.
inline constexpr double kMetricPressureFloor = *convert(kPressure, 1e-5, 2, 1);

// Prints "<name>-F-invalid UOM conversion flag or direction flag." and the two
// flags as one 255-character error text, when the print level is above 1.
void report_flag_error(std::string_view name, int32_t unit_set, int32_t direction);

}  // namespace lp::units
