/*
 * Holds the checks and parameter-set bookkeeping that the parameter procedures run around their
 * fits. A call is accepted when its arguments are present, T is finite and above absolute zero,
 * and P is finite. The stream is then described through SAISST and its component list checked.
 * After fitting, commit_coefficients either creates a set and allocates its arrays (ICALL 1), or
 * finds and checks the call site's set, measures the change and stores the new coefficients.
 * STATUS keeps one rule throughout: 4 refuses the call and stops it, and lower codes only raise
 * it.
 */
#include "params/procedure_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/message.h"
#include "frame/plex.h"

namespace lp {

int64_t StreamIndices::s1() const { return plex::integer(block + 1); }
double StreamIndices::s2() const { return plex::real(block + 2); }
int64_t StreamIndices::s3() const { return plex::integer(block + 3); }
int64_t* StreamIndices::record_ptr() const { return plex::integer_ptr(record); }

// A non-positive count gives an empty span rather than a huge size from the cast.
std::span<const int64_t> StreamIndices::component_numbers(int64_t nc) const {
  return {plex::integer_ptr(components), static_cast<std::size_t>(nc > 0 ? nc : 0)};
}

// Host code 4 overrides everything and tells the caller to stop. Any other code only raises
// STATUS: STATUS 2 with host 1 stays 2.
bool raise_status(int64_t& status, int64_t host) {
  if (host == 4) {
    status = 4;
    return false;
  }
  status = std::max(status, host);
  return true;
}

bool describe_stream(const void* stream, StreamIndices& indices, int64_t& status) {
  // Zeroed first so that words the host leaves unfilled read as 0, not stale values.
  indices.raw.fill(0);
  int64_t host = 0;
  SAISST(static_cast<const int64_t*>(stream), indices.raw.data(), &host);
  if (!raise_status(status, host)) return false;
  indices.block = indices.raw[0];
  indices.record = indices.raw[1];
  indices.components = indices.raw[2];
  for (int j = 0; j < 3; ++j) indices.scratch[j] = indices.raw[3 + j];
  // Read from SAIWSO right after SAISST; a non-positive value disables the count check in
  // components_known.
  indices.stream_components = SAIWSO[1];
  return true;
}

bool components_known(std::string_view model, const StreamIndices& indices, int64_t n,
                      int64_t& status) {
  // A stream count of 0 or less skips this check; the number range below is still checked.
  if (indices.stream_components > 0 && n != indices.stream_components) {
    MessageText what("The stream holds ");
    what.append(indices.stream_components).append(" components; the call passes ").append(n);
    refuse_call(model, &status, what.view());
    return false;
  }
  for (int64_t c : indices.component_numbers(n)) {
    // Each number must lie in 1..DMS_NCOMP[0]; with 5 host components, a number 6 refuses the
    // call.
    if (c < 1 || c > DMS_NCOMP[0]) {
      MessageText what("The stream's component list does not cover NX = ");
      what.append(n).append(" components");
      refuse_call(model, &status, what.view());
      return false;
    }
  }
  return true;
}

void refuse_call(std::string_view model, int64_t* status, std::string_view what,
                 std::string_view detail) {
  // STATUS may be null when that argument itself was missing; the message prints either way.
  if (status != nullptr) *status = 4;
  MessageText text(what);
  text.append(detail);
  report_error(model, text.view());
}

// Forwards to the span form, so both refuse on the first null with the same text.
bool arguments_present(std::string_view model, int64_t* status,
                       std::initializer_list<const void*> args) {
  return arguments_present(model, status, std::span<const void* const>(args.begin(), args.size()));
}

bool arguments_present(std::string_view model, int64_t* status, std::span<const void* const> args) {
  for (const void* arg : args) {
    if (arg == nullptr) {
      refuse_call(model, status, "Required argument missing");
      return false;
    }
  }
  return true;
}

bool state_usable(std::string_view model, int64_t* status, double t, double p) {
  // isfinite and isgreater never raise the invalid-operation flag, so a host
  // that traps it sees the refusal rather than a trap.
  if (!std::isfinite(t) || !std::isgreater(t + 273.15, 0.0)) {
    // T is in Celsius: -300 gives -26.85 K and is refused, and a NaN fails isfinite first.
    MessageText what("Temperature must be finite and above absolute zero (-273.15 C): T = ");
    what.append_real(t);
    refuse_call(model, status, what.view());
    return false;
  }
  // Pressure only has to be finite; zero or negative values pass here.
  if (!std::isfinite(p)) {
    MessageText what("Pressure must be finite: P = ");
    what.append_real(p);
    refuse_call(model, status, what.view());
    return false;
  }
  return true;
}

bool coefficients_finite(std::string_view model, int64_t* status, std::span<const double> values,
                         double t_k, double p_pa) {
  for (const double v : values) {
    // The first non-finite coefficient refuses the call; later values are not examined.
    if (std::isfinite(v)) continue;
    MessageText what("The local model is not finite at T = ");
    what.append_real(t_k).append(" K, P = ").append_real(p_pa);
    what.append(" Pa: the host's properties there give a coefficient of ").append_real(v);
    what.append("; the parameter set is left as it was");
    refuse_call(model, status, what.view());
    return false;
  }
  return true;
}

bool accept_parameter_call(std::string_view model, int64_t* status,
                           std::initializer_list<const void*> args, const double* t,
                           const double* p) {
  if (!arguments_present(model, status, args)) return false;
  // Checked after the caller's list, so *t and *p below are never read through null.
  if (!arguments_present(model, status, {status, t, p})) return false;
  return state_usable(model, status, *t, *p);
}

void report_error(std::string_view model, std::string_view what) {
  MessageText text(model);
  text.append("-F-").append(what);
  print_literal(-1, text.view());
}

// Everything before the first '/': "pWat_Entr_par/GPLWSP" gives "pWat_Entr_par". A tag without '/'
// comes back whole.
std::string_view model_name(std::string_view tag) { return tag.substr(0, tag.find('/')); }

LocalParameterSet* create_parameter_set(std::string_view tag,
                                        std::span<const ComponentShape> shapes, double& w_setno,
                                        double& setno, int64_t& status,
                                        std::string_view allocation_text) {
  auto report = [&](int64_t code) {
    // A caller's own allocation text replaces the generic report that names the tag.
    if (allocation_text.empty()) {
      report_allocation_failure(tag, code);
    } else {
      report_allocation_failure_text(allocation_text, code);
    }
  };
  int64_t code = 0;
  CreateParameterSet(w_setno, code);
  if (code != 0) {
    status = 4;
    report(code);
    return nullptr;
  }
  // Copied to the caller's set number only once creation has succeeded.
  setno = w_setno;
  LocalParameterSet* set = find_parameter_set(w_setno);
  if (set == nullptr) {
    status = 4;
    report_error(model_name(tag), "The parameter set just created cannot be found");
    return nullptr;
  }
  for (const ComponentShape& shape : shapes) {
    // Any failing allocation stops with STATUS 4 and a null result.
    code = allocate_component(*set, shape.component, shape.phases, shape.components,
                              shape.coefficients);
    if (code != 0) {
      status = 4;
      report(code);
      return nullptr;
    }
  }
  return set;
}

LocalParameterSet* find_set_to_refit(std::string_view tag, std::span<const ComponentShape> shapes,
                                     double w_setno, int64_t& status) {
  LocalParameterSet* set = find_parameter_set(w_setno);
  if (set == nullptr) {
    status = 4;
    report_error(model_name(tag),
                 "No parameter set to refit: the call site's set number names no set; "
                 "the first call must have ICALL = 1");
    return nullptr;
  }
  for (const ComponentShape& shape : shapes) {
    const auto& array = (*set)[shape.component];
    // A refit needs at least the phases asked for and exactly the component and coefficient
    // counts, so a set made for another stream or procedure is refused before any slot is written.
    if (!array || array->phases() < shape.phases || array->components() != shape.components ||
        array->coefficients() != shape.coefficients) {
      status = 4;
      report_error(model_name(tag),
                   "The call site's parameter set was not made by this procedure for this "
                   "stream");
      return nullptr;
    }
  }
  return set;
}

double change_measure(const LocalParameterSet& set, std::span<const CoefficientSlot> slots) {
  ChangeMeasure measure;
  for (const CoefficientSlot& slot : slots) {
    // Only slots marked compared count. The stored values must be read before store_coefficients
    // overwrites them, which is the order commit_coefficients keeps.
    if (!slot.compared) continue;
    measure.compare((*set[slot.component])(slot.L, slot.i, slot.k), slot.value);
  }
  return measure.value();
}

void store_coefficients(LocalParameterSet& set, std::span<const CoefficientSlot> slots) {
  for (const CoefficientSlot& slot : slots) {
    (*set[slot.component])(slot.L, slot.i, slot.k) = slot.value;
  }
}

bool commit_coefficients(std::string_view tag, int64_t icall,
                         std::span<const ComponentShape> shapes,
                         std::span<const CoefficientSlot> slots, double& w_setno, double& setno,
                         int64_t& status) {
  // ICALL 1 creates and fills a new set; any other value refits the set named by the call site's
  // set number.
  if (icall == 1) {
    LocalParameterSet* set = create_parameter_set(tag, shapes, w_setno, setno, status);
    if (set == nullptr) return false;
    store_coefficients(*set, slots);
    return true;
  }
  LocalParameterSet* set = find_set_to_refit(tag, shapes, w_setno, status);
  if (set == nullptr) return false;
  const double measure = change_measure(*set, slots);
  // A change measure above 1 hands back the set number negated: set 7 with measure 1.5 returns -7.
  // The coefficients are stored either way.
  setno = measure > 1.0 ? -w_setno : w_setno;
  store_coefficients(*set, slots);
  return true;
}

void print_vector(std::string_view tag, std::string_view label, std::span<const double> values) {
  const int64_t n = static_cast<int64_t>(values.size());
  // The views' lengths go as explicit trailing arguments, so the text needs no terminating null.
  SAIPOZ(tag.data(), label.data(), values.data(), &n, tag.size(), label.size());
}

void print_scalar(std::string_view tag, std::string_view label, double value) {
  SAIPOP(tag.data(), label.data(), &value, tag.size(), label.size());
}

// Returns a fresh vector filled by the two-argument to_host_order.
std::vector<double> to_host_order(std::span<const double> procedure_order) {
  std::vector<double> host;
  to_host_order(procedure_order, host);
  return host;
}

}  // namespace lp
