// The free-water monitor XRMON_WATMON: pure liquid water by the method of
// the record's word 5, water in the liquid mixture and pure water vapour by
// the method of word 1.
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "props/props_internal.h"

namespace standin::props {
namespace {

// The fugacity coefficient phi and its temperature derivative, for one pure phase.
struct Coefficient {
  double phi, dphi_dt;
};

// Evaluates water alone at mole fraction one. The derivative follows from the chain rule,
// d(phi)/dT = phi * d(ln phi)/dT, so one evaluation gives both values.
Coefficient pure_water(Method method, Phase phase, double t, double p,
                       const detail::Species* water) {
  detail::PhaseState st;
  const double one = 1.0;
  detail::evaluate_phase(method, phase, t, p, {&water, 1}, {&one, 1}, st);
  const double phi = std::exp(st.ln_phi[0]);
  return {phi, phi * st.dln_phi_dt[0]};
}

}  // namespace
}  // namespace standin::props

extern "C" void XRMON_WATMON(const double* t, const double* p, const double* x, const int64_t* n,
                             const int64_t* components, int64_t* record, const int64_t* /*diag*/,
                             const int64_t* flags, double* r1, double* r2, double* /*r3*/,
                             double* /*r4*/, double* /*r5*/, double* r6, double* r7, double* /*r8*/,
                             double* /*r9*/, double* /*r10*/, double* r11, double* r12,
                             int64_t* rc) {
  namespace sp = standin::props;
  int64_t code = 0;
  try {
    if (t == nullptr || p == nullptr || x == nullptr || n == nullptr || components == nullptr ||
        record == nullptr || flags == nullptr)
      throw std::invalid_argument("null argument");
    // Word 12 of DMS_NCOMP holds the host number of the free-water component, and 0 means there is
    // none.
    const int64_t water_number = DMS_NCOMP[11];
    if (water_number < 1) throw std::invalid_argument("the flowsheet has no water component");
    const sp::detail::Species* water = sp::detail::resolve({&water_number, 1})[0];
    // record[4] is word 5, the free-water method; record[0] is word 1, the method for the mixture
    // and the vapour.
    const sp::Method free_method = sp::detail::method_of_id(record[4]);
    const sp::Method method = sp::detail::method_of_id(record[0]);

    // Any nonzero flag asks for the coefficient, and only the value 3 also asks for its
    // T-derivative.
    if (flags[0] != 0) {
      const auto fw = sp::pure_water(free_method, sp::Phase::Liquid, *t, *p, water);
      if (r1 != nullptr) *r1 = fw.phi;
      if (flags[0] == 3 && r6 != nullptr) *r6 = fw.dphi_dt;
    }
    if (flags[1] != 0) {
      const auto vw = sp::pure_water(method, sp::Phase::Vapour, *t, *p, water);
      if (r11 != nullptr) *r11 = vw.phi;
      if (flags[1] == 3 && r12 != nullptr) *r12 = vw.dphi_dt;
    }
    // A negative n counts as an empty list, which leads to the water-missing result below.
    const auto count = static_cast<std::size_t>(*n < 0 ? 0 : *n);
    std::size_t w = count;
    // If water appears more than once, the last match wins.
    for (std::size_t i = 0; i < count; ++i)
      if (components[i] == water_number) w = i;
    // The pure-water results written above stay in place even when this returns rc 1.
    if (w == count) {
      code = 1;
      sp::detail::report("XRMON_WATMON-F-Water is not in the component list");
    } else if (flags[0] != 0) {
      const auto species = sp::detail::resolve({components, count});
      sp::detail::PhaseState st;
      // The whole liquid mixture is evaluated at x, but only water's entry w of r2 and r7 is
      // written.
      sp::detail::evaluate_phase(method, sp::Phase::Liquid, *t, *p, species, {x, count}, st);
      const double phi = std::exp(st.ln_phi[w]);
      if (r2 != nullptr) r2[w] = phi;
      if (flags[0] == 3 && r7 != nullptr) r7[w] = phi * st.dln_phi_dt[w];
    }
  } catch (const std::exception& e) {
    // Outputs written before the throw are kept.
    code = 2;
    sp::detail::report(std::string("XRMON_WATMON-F-") + e.what());
  }
  // rc is 0 on success, 1 when water is not in the list, and 2 on any exception.
  if (rc != nullptr) *rc = code;
}
