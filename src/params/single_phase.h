// The frame of the single-phase parameter procedures: everything between the
// host's arguments and the fitted coefficients of one procedure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "params/procedure_frame.h"
#include "params/salpar.h"

namespace lp {

// The set components a procedure fills: at most three.
struct ShapeList {
  std::array<ComponentShape, 3> items{};
  std::size_t count = 0;
  std::span<const ComponentShape> view() const { return {items.data(), count}; }
};

// What one single-phase procedure contributes to the frame.
struct SinglePhaseProcedure {
  std::string_view tag;  // "pLiquid_par/GPLLPR"
  PhaseFlags flags;
  // The set components the procedure fills, for a stream of nc components.
  ShapeList (*shapes)(int64_t nc);
  // Host-unit coefficients into `slots` in the order the change measure
  // compares them, from the sampler's SI output (per-component vectors in the
  // procedure's order). Prints them when the print level asks for it.
  void (*fit)(std::string_view tag, const SampledCoefficients& sampled,
              std::vector<CoefficientSlot>& slots);
};

// The ten-argument frame over a stream's components (liquid and vapour).
void run_stream_procedure(const SinglePhaseProcedure& procedure, const double* t, const double* p,
                          const double* z, const int64_t* nc, double* setno, int64_t* status,
                          const int64_t* stream, double* w, const int64_t* icall);

// The eight-argument frame of the free-water procedures: the host's water
// component alone.
void run_water_procedure(const SinglePhaseProcedure& procedure, const double* t, const double* p,
                         double* setno, int64_t* status, const int64_t* stream, double* w,
                         const int64_t* icall);

}  // namespace lp
