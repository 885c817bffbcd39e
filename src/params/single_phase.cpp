/*
 * Takes one single-phase parameter procedure from the host's arguments to committed coefficients.
 * run_stream_procedure and run_water_procedure check the arguments and describe the stream. They
 * then build a SalparInput, either with the stream's composition or with pure host water.
 * sample_and_commit runs SALPAR, the procedure's fit, a finiteness check and commit_coefficients,
 * in that order. icall 2 releases every parameter set, and an icall other than 1 must find its
 * refit target before sampling. The per-call vectors live in one static Scratch that is reused
 * across calls.
 */
#include "params/single_phase.h"

#include "frame/message.h"
#include "localprops/host_services.h"

namespace lp {
namespace {

// A refit needs the call site's set before anything is sampled, so that a
// refused call leaves everything as it was.
bool refit_target_exists(const SinglePhaseProcedure& procedure, int64_t nc, const double* w,
                         int64_t icall, int64_t* status) {
  // icall 1 makes a new set, so there is nothing to look up; any other icall looks up the set
  // named by w[1].
  if (icall == 1) return true;
  return find_set_to_refit(procedure.tag, procedure.shapes(nc).view(), w[1], *status) != nullptr;
}

// Storage of the per-call vectors, kept between calls: the procedures are not
// reentrant, and the host calls them at every update of its torn procedures.
struct Scratch {
  SampledCoefficients sampled{0};
  std::vector<CoefficientSlot> slots;
  std::vector<double> x_host, x;
  std::vector<double> values;
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

void sample_and_commit(const SinglePhaseProcedure& procedure, SalparInput& in, int64_t nc,
                       double* setno, int64_t* status, double* w, int64_t icall) {
  Scratch& s = scratch();
  s.sampled.resize(static_cast<std::size_t>(nc));
  int64_t sampler_status = 0;
  SALPAR(in, s.sampled, sampler_status);
  // The sampler's status is merged into *status, and nothing is fitted when raise_status reports
  // failure.
  if (!raise_status(*status, sampler_status)) return;
  s.slots.clear();
  procedure.fit(procedure.tag, s.sampled, s.slots);
  std::vector<double>& values = s.values;
  values.clear();
  for (const CoefficientSlot& slot : s.slots) values.push_back(slot.value);
  // Every fitted value is checked before the commit, so a non-finite coefficient stops the call
  // before anything is written to a set.
  if (!coefficients_finite(model_name(procedure.tag), status, values, in.t_k, in.p_pa)) return;
  commit_coefficients(procedure.tag, icall, procedure.shapes(nc).view(), s.slots, w[1], *setno,
                      *status);
}

}  // namespace

void run_stream_procedure(const SinglePhaseProcedure& procedure, const double* t, const double* p,
                          const double* z, const int64_t* nc, double* setno, int64_t* status,
                          const int64_t* stream, double* w, const int64_t* icall) {
  const std::string_view model = model_name(procedure.tag);
  guarded_parameter_call(model, status, [&] {
    if (!arguments_present(model, status, {icall})) return;
    // icall 2 releases the sets and returns before the remaining arguments are checked.
    if (*icall == 2) {
      ReleaseParameterSets();
      return;
    }
    if (!accept_parameter_call(model, status, {nc, setno, stream, w}, t, p)) return;
    if (*nc < 1) {
      refuse_call(model, status, "The stream has no components");
      return;
    }
    if (!arguments_present(model, status, {z})) return;
    // The host's work slices and the stream's component list hold one word
    // per flowsheet component; a longer composition would run past them.
    if (*nc > DMS_NCOMP[0]) {
      MessageText what("More components than the flowsheet has: NC = ");
      what.append(*nc).append(", flowsheet components = ").append(DMS_NCOMP[0]);
      refuse_call(model, status, what.view());
      return;
    }
    if (!refit_target_exists(procedure, *nc, w, *icall, status)) return;
    StreamIndices indices;
    if (!describe_stream(stream, indices, *status)) return;
    if (!components_known(model, indices, *nc, *status)) return;
    if (GPIOUT > 1) {
      const int64_t phase_code = 1;
      SAIPIP(procedure.tag.data(), &phase_code, t, p, indices.raw.data(), z, nc,
             procedure.tag.size());
    }
    const std::size_t n = static_cast<std::size_t>(*nc);
    std::vector<double>& x_host = scratch().x_host;
    std::vector<double>& x = scratch().x;
    x_host.resize(n);
    x.resize(n);
    SalparInput in;
    in.t_k = SAIT2K(t);
    in.p_pa = SAIP2N(p);
    int64_t host = 0;
    SAIF2X(nc, z, x_host.data(), &host);
    if (!raise_status(*status, host)) return;
    // The composition converted by SAIF2X is passed through SAISAO. Its result serves as both
    // liquids and the vapour.
    SAISAO(nc, x_host.data(), x.data());
    in.flags = procedure.flags;
    in.components = indices.component_numbers(*nc);
    in.x1 = x;
    in.x2 = x;
    in.y = x;
    in.record = indices.record_ptr();
    in.base_flag = indices.s1();
    sample_and_commit(procedure, in, *nc, setno, status, w, *icall);
  });
}

void run_water_procedure(const SinglePhaseProcedure& procedure, const double* t, const double* p,
                         double* setno, int64_t* status, const int64_t* stream, double* w,
                         const int64_t* icall) {
  const std::string_view model = model_name(procedure.tag);
  guarded_parameter_call(model, status, [&] {
    if (!arguments_present(model, status, {icall})) return;
    if (*icall == 2) {
      ReleaseParameterSets();
      return;
    }
    if (!accept_parameter_call(model, status, {setno, stream, w}, t, p)) return;
    if (!refit_target_exists(procedure, 1, w, *icall, status)) return;
    StreamIndices indices;
    if (!describe_stream(stream, indices, *status)) return;
    const int64_t one_component = 1;
    const double pure[1] = {1.0};
    if (GPIOUT > 1) {
      const int64_t phase_code = 1;
      SAIPIP(procedure.tag.data(), &phase_code, t, p, indices.raw.data(), pure, &one_component,
             procedure.tag.size());
    }
    // Free water is pure water whatever the stream holds: the host's water
    // component is sampled in place of the stream's components.
    const int64_t water[1] = {DMS_NCOMP[11]};
    if (water[0] <= 0) {
      refuse_call(model, status, "The flowsheet has no free-water component");
      return;
    }
    SalparInput in;
    in.t_k = SAIT2K(t);
    in.p_pa = SAIP2N(p);
    in.flags = procedure.flags;
    // in.components and the compositions view local arrays, which stay valid because
    // sample_and_commit runs inside the same lambda.
    in.components = water;
    in.x1 = pure;
    in.x2 = pure;
    in.y = pure;
    in.record = indices.record_ptr();
    in.base_flag = indices.s1();
    sample_and_commit(procedure, in, 1, setno, status, w, *icall);
  });
}

}  // namespace lp
