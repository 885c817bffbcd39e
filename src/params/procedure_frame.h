// What every parameter procedure shares: stream description, unit rebasing,
// the change measure against the stored coefficients, and the
// allocation-failure message.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "frame/message.h"  // report_allocation_failure
#include "localprops/host_services.h"
#include "store/parameter_set.h"

namespace lp {

// DMS_PLEX indices of a stream, as SAISST describes it.
struct StreamIndices {
  int64_t block = 0;       // s1, s2, s3 at block+1 .. block+3
  int64_t record = 0;      // word 1 of the property-method record
  int64_t components = 0;  // host component numbers in the procedure's order
  int64_t scratch[3] = {0, 0, 0};
  // How many components the stream holds (SAIWSO(2)); 0 when the host does
  // not say.
  int64_t stream_components = 0;
  // Everything SAISST wrote, as the report routines want it back.
  std::array<int64_t, LP_SAISST_NIDX> raw{};

  int64_t s1() const;
  double s2() const;
  int64_t s3() const;
  int64_t* record_ptr() const;
  std::span<const int64_t> component_numbers(int64_t nc) const;
};

// The STATUS a host routine (or the sampler) wrote into a word of its own
// raises the procedure's: a routine that writes 0 or 1 on success must not
// erase an earlier warning. 4 fails the call; false then.
bool raise_status(int64_t& status, int64_t host);

// Calls SAISST; returns false (status already 4) when the host gives up.
bool describe_stream(const void* stream, StreamIndices& indices, int64_t& status);

// The sampler and the host's reordering (SAISAO, SAIASO) take one value per
// stream component. A count the stream does not have makes the host refuse
// the reordering without a status, and what comes back is not in the order
// it claims; a component number outside the flowsheet would index the host's
// tables. False after refusing the call.
bool components_known(std::string_view model, const StreamIndices& indices, int64_t n,
                      int64_t& status);

// Largest |fresh - stored| / max(|stored| r + a, 1e-10) over the compared
// coefficients. r and a come from host options 31, 42, 36, 33, 34 and are
// requested anew at every comparison. A NaN ratio leaves the measure as it was.
class ChangeMeasure {
 public:
  void reset() { value_ = 0.0; }
  // The relative and absolute tolerances of one comparison.
  struct Tolerances {
    double relative;
    double absolute;
  };
  // Asked of the host anew for every comparison: it may change them at any
  // time, and the request is all it promises. Inline, so that a loop over
  // many coefficients sets up the requests' arguments once.
  Tolerances tolerances() {
    if (real_option(31) > 0.0) {
      const double relative = real_option(42);
      return {relative, real_option(36)};
    }
    const double relative = real_option(33);
    return {relative, real_option(34)};
  }
  void compare(double stored, double fresh, Tolerances t) {
    const double scale = std::abs(stored) * t.relative + t.absolute;
    const double ratio = std::abs(fresh - stored) / (scale < 1e-10 ? 1e-10 : scale);
    // A NaN ratio fails the comparison and so leaves the running maximum alone.
    if (ratio > value_) value_ = ratio;
  }
  void compare(double stored, double fresh) { compare(stored, fresh, tolerances()); }
  double value() const { return value_; }
  // Strictly greater: a measure of exactly 1.0 does not count as moved.
  bool moved() const { return value_ > 1.0; }

 private:
  // The real answer to one option request; the host writes every answer,
  // the text included, into the arguments kept below.
  double real_option(int64_t number) {
    request_.number = number;
    request_.real_result = 0.0;
    AH_RQST(&request_.number, &request_.int_result, &request_.real_result, &request_.flag,
            request_.text, sizeof request_.text);
    return request_.real_result;
  }

  double value_ = 0.0;
  struct Request {
    int64_t number = 0;
    int64_t int_result = 0;
    double real_result = 0.0;
    int64_t flag = 0;
    char text[10] = {};
  } request_;
};

// ---- what every parameter procedure checks before it samples or stores ----
//
// Composed and printed from fixed storage, and STATUS 4 is set first: these
// are also the paths out of an exhausted heap.

// Sets STATUS 4 (when there is a STATUS) and prints "<model>-F-<what><detail>".
void refuse_call(std::string_view model, int64_t* status, std::string_view what,
                 std::string_view detail = {});

// False after refusing the call ("Required argument missing") when one of
// the arguments the call reads or writes has no address.
bool arguments_present(std::string_view model, int64_t* status,
                       std::initializer_list<const void*> args);
bool arguments_present(std::string_view model, int64_t* status, std::span<const void* const> args);

// The host's state as a parameter procedure may sample it: T (host scale,
// degrees Celsius) finite and above absolute zero, P finite. A host's Newton
// iteration passes anything when it diverges, and a fit at such a state would
// overwrite a good set with NaN. False after refusing the call with a message
// that names the value.
bool state_usable(std::string_view model, int64_t* status, double t, double p);

// Whether every fitted coefficient is a number. At a finite but extreme state
// (0.01 K, 1e300 degrees, 1e300 bar) the host's monitors or the fit can give
// NaN or infinity, and a set holding them evaluates to NaN wherever the host
// uses it. False after refusing the call with a message that names the state
// (T_K, P_Pa as sampled); nothing is stored.
bool coefficients_finite(std::string_view model, int64_t* status, std::span<const double> values,
                         double t_k, double p_pa);

// Everything a parameter procedure checks once ICALL is known not to be 2:
// its arguments present, then T and P usable.
bool accept_parameter_call(std::string_view model, int64_t* status,
                           std::initializer_list<const void*> args, const double* t,
                           const double* p);

// No C++ exception may reach the host: whatever escapes becomes STATUS 4 and
// a message, neither of which can fail.
template <class Body>
void guarded_parameter_call(std::string_view model, int64_t* status, Body&& body) noexcept {
  try {
    body();
  } catch (const std::bad_alloc&) {
    refuse_call(model, status, "Out of memory");
  } catch (const std::exception& e) {
    refuse_call(model, status, "Unexpected failure: ", e.what());
  } catch (...) {
    refuse_call(model, status, "Unexpected failure");
  }
}

// The host's ICALL = 1 creation failed or the call site's W names no set:
// prints "<model>-F-<what>" as an error.
void report_error(std::string_view model, std::string_view what);

// ---- set creation and refit, shared by every parameter procedure ----------

// The model name part of a tag "pLiquid_par/GPLLPR".
std::string_view model_name(std::string_view tag);

// SI enthalpy (J/kmol) and entropy (J/kmol/K) in the host's units.
inline double host_enthalpy(double h) { return SAIJ2G(&h); }
inline double host_entropy(double s) { return SAIJ2S(&s); }

// A coefficient intercept a + b T_K moved to the host's Celsius scale.
inline double celsius_intercept(double a, double b) { return a + 273.15 * b; }

// One component a procedure fills, with its shape (Part of the store).
struct ComponentShape {
  Component component;
  int64_t phases;
  int64_t components;
  int64_t coefficients;
};

// One fresh coefficient in host units and the element it is stored in.
// Coefficients that are not compared (molar weights) are only stored.
struct CoefficientSlot {
  Component component;
  int64_t L, i, k;
  double value;
  bool compared = true;
};

// ICALL = 1: creates a set, writes its number into `w_setno` (the call site's
// W element) and `setno`, and allocates the shapes in order. On an allocation
// failure prints the tag's allocation message, sets STATUS 4 and returns
// nullptr; components allocated before the failure stay with the set.
LocalParameterSet* create_parameter_set(std::string_view tag,
                                        std::span<const ComponentShape> shapes, double& w_setno,
                                        double& setno, int64_t& status,
                                        std::string_view allocation_text = {});

// A refit: the set that `w_setno` names, provided it exists and holds every
// shape. Otherwise prints "<model>-F-..." and sets STATUS 4 (nothing touched).
LocalParameterSet* find_set_to_refit(std::string_view tag, std::span<const ComponentShape> shapes,
                                     double w_setno, int64_t& status);

// The change measure of fresh coefficients against a set, in slot order.
double change_measure(const LocalParameterSet& set, std::span<const CoefficientSlot> slots);

void store_coefficients(LocalParameterSet& set, std::span<const CoefficientSlot> slots);

// Finishes a procedure: creates (ICALL = 1) or refits the call site's set and
// sets SETNO (negated after a refit that moved beyond tolerance). Returns false
// when it failed (message printed, STATUS 4).
bool commit_coefficients(std::string_view tag, int64_t icall,
                         std::span<const ComponentShape> shapes,
                         std::span<const CoefficientSlot> slots, double& w_setno, double& setno,
                         int64_t& status);

// Print-outs through the host's report routines (callers test GPIOUT).
void print_vector(std::string_view tag, std::string_view label, std::span<const double> values);
void print_scalar(std::string_view tag, std::string_view label, double value);

// Per-component vector from the procedure's order to the host's (SAIASO).
std::vector<double> to_host_order(std::span<const double> procedure_order);
// The same into `host`, reusing its storage. Inline: a refit reorders a
// dozen vectors.
inline std::span<const double> to_host_order(std::span<const double> procedure_order,
                                             std::vector<double>& host) {
  host.resize(procedure_order.size());
  const int64_t n = static_cast<int64_t>(procedure_order.size());
  if (n > 0) SAIASO(&n, procedure_order.data(), host.data());
  return host;
}

}  // namespace lp
