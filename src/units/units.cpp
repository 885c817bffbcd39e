#include "units/units.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "exports/export.h"
#include "frame/message.h"
#include "localprops/host_services.h"
#include "localprops/units.h"

namespace lp::units {

std::optional<double> convert_temperature(double value, int64_t direction, int64_t unit_set) {
  switch (conversion_case(direction, unit_set)) {
    case 1:
      return value + 273.15;
    case 2:
      return (value - 32.0) / 1.8 + 273.15;
    case 3:
      return value - 273.15;
    case 4:
      return (value - 273.15) * 1.8 + 32.0;
    default:
      return std::nullopt;
  }
}

void report_flag_error(std::string_view name, int32_t unit_set, int32_t direction) {
  if (GPIOUT <= 1) return;
  // The printer's "\n" is the two characters backslash and n.
  constexpr std::string_view kWhat = "-F-invalid UOM conversion flag or direction flag.";
  constexpr std::string_view kFlags = "         IUOM flag= %d, IDRCT flag= %d \\n";
  constexpr std::size_t kLength = 255;
  // Fixed storage: this is a failure path, and it must not need memory.
  std::array<char, kLength> text;
  text.fill(' ');
  std::size_t n = 0;
  // The name is the caller's (GPCERR's NAME) and becomes part of the format:
  // a "%" in it would read values that are not there, so it is doubled, and a
  // C caller's terminating NUL ends the name rather than the whole message.
  // A pair is never split by the cut to kLength.
  for (const char c : name.substr(0, name.find('\0'))) {
    const std::size_t size = c == '%' ? 2 : 1;
    if (n + size > kLength) break;
    for (std::size_t i = 0; i < size; ++i) text[n++] = c;
  }
  for (const std::string_view part : {kWhat, kFlags}) {
    const std::size_t kept = std::min(part.size(), kLength - n);
    std::copy_n(part.data(), kept, text.data() + n);
    n += kept;
  }
  const int32_t unit = -1;
  SuPrintByRef(&unit, text.data(), &unit_set, &direction, &unit_set, &unit_set, &unit_set, kLength);
}

}  // namespace lp::units

namespace {

using lp::units::Factors;

// One conversion with the family's failure rule: a bad flag pair gives 0.0
// and, above print level 1, the message under the function's name.
template <class Convert>
double convert_or_report(std::string_view name, const double* value, const int32_t* direction,
                         const int32_t* unit_set, Convert convert) noexcept {
  const int32_t d = direction != nullptr ? *direction : 0;
  const int32_t u = unit_set != nullptr ? *unit_set : 0;
  if (value == nullptr) return 0.0;
  if (auto result = convert(*value, d, u)) return *result;
  try {
    lp::units::report_flag_error(name, u, d);
  } catch (...) {
  }
  return 0.0;
}

double convert_or_report(const Factors& f, const double* value, const int32_t* direction,
                         const int32_t* unit_set) noexcept {
  return convert_or_report(
      f.name, value, direction, unit_set,
      [&f](double v, int32_t d, int32_t u) { return lp::units::convert(f, v, d, u); });
}

}  // namespace

#define LP_UNIT_CONVERSION(NAME, FACTORS)                                                 \
  LP_EXPORT double NAME(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM) { \
    return convert_or_report(lp::units::FACTORS, VALUE, IDRCT, IUOM);                     \
  }

LP_UNIT_CONVERSION(GPAREA, kArea)
LP_UNIT_CONVERSION(GPCP, kHeatCapacity)
LP_UNIT_CONVERSION(GPHFLO, kHeatFlow)
LP_UNIT_CONVERSION(GPHTC, kHeatTransferCoefficient)
LP_UNIT_CONVERSION(GPLEN, kLength)
LP_UNIT_CONVERSION(GPMASS, kMass)
LP_UNIT_CONVERSION(GPMFLO, kMassFlow)
LP_UNIT_CONVERSION(GPMHOL, kMassHoldup)
LP_UNIT_CONVERSION(GPMRHO, kMassDensity)
LP_UNIT_CONVERSION(GPPRES, kPressure)
LP_UNIT_CONVERSION(GPQHOL, kHeatHoldup)
LP_UNIT_CONVERSION(GPRHO, kDensity)
LP_UNIT_CONVERSION(GPSPH, kSpecificEnthalpy)
LP_UNIT_CONVERSION(GPSPS, kSpecificEntropy)
LP_UNIT_CONVERSION(GPCON, kThermalConductivity)
LP_UNIT_CONVERSION(GPVOL, kVolume)
LP_UNIT_CONVERSION(GPVISC, kViscosity)

LP_EXPORT double GPTEMP(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM) {
  return convert_or_report("GPTEMP", VALUE, IDRCT, IUOM, lp::units::convert_temperature);
}

LP_EXPORT double GPGASR(const int32_t* IUOM) {
  const int32_t u = IUOM != nullptr ? *IUOM : 0;
  if (u == 1) return lp::units::kMetricGasConstant;
  if (u == 2) return lp::units::kEnglishGasConstant;
  try {
    lp::units::report_flag_error("GPGASR", u, 0);
  } catch (...) {
  }
  return 0.0;
}

LP_EXPORT double GPTOFF(const int32_t* IUOM) {
  const int32_t u = IUOM != nullptr ? *IUOM : 0;
  if (u == 1) return lp::units::kMetricTemperatureOffset;
  if (u == 2) return lp::units::kEnglishTemperatureOffset;
  try {
    lp::units::report_flag_error("GPTOFF", u, 0);
  } catch (...) {
  }
  return 0.0;
}

LP_EXPORT void GPCERR(const char* NAME, const int32_t* IUOM, const int32_t* IDRCT,
                      size_t NAME_len) {
  const int32_t d = IDRCT != nullptr ? *IDRCT : 0;
  const int32_t u = IUOM != nullptr ? *IUOM : 0;
  const std::string_view name =
      NAME != nullptr ? std::string_view(NAME, std::min<size_t>(NAME_len, 255)) : "";
  try {
    lp::units::report_flag_error(name, u, d);
  } catch (...) {
  }
}
