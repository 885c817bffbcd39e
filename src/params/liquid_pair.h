// What the procedures with two liquid phases share: the liquid state, the
// liquid-liquid split check, and the identification that keeps the names
// liquid 1 and liquid 2 on the same physical liquids from call to call, with
// its memory in the call site's W and host option 31 as its commit point.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "params/procedure_frame.h"

namespace lp {

// The liquid state S of a call.
enum LiquidState : int { kNoLiquid = 0, kLiquid1Only = 1, kLiquid2Only = -1, kTwoLiquids = 2 };

// Where the identification memory lives in W (indices from 0): W(2..7) the
// memory, W(10..15) its committed copy, W(16) option 31 at the latest call.
inline constexpr std::size_t kMemoryAt = 1;
inline constexpr std::size_t kCommittedAt = 9;
inline constexpr std::size_t kOption31At = 15;
inline constexpr std::size_t kMemoryLength = 6;

// Option 31 grown by more than 1e-15 since the latest call commits the memory
// (W(10..15) := W(2..7)); otherwise the memory rolls back to the committed
// copy, so that calls repeated with one value all start from the same memory.
void commit_or_roll_back(std::span<double> w);

// The state from the liquid fractions and the host's compositions: two
// liquids whose compositions differ by 1e-5 or less in sum are one.
LiquidState liquid_state(double beta1, double beta2, std::span<const double> x1,
                         std::span<const double> x2);

// The liquid-liquid split check of a single liquid `trial` (procedure side).
// rc 1: split; x1, x2 hold the two liquids, exchanged when the returned share
// lies across 0.5 from the share handed in, so that liquid 1 stays the
// majority or minority liquid it was. At print level above 1 prints
// "<prefix>: Liquid phase split established." or "<prefix>: Single Liquid
// phase established." with the return code.
struct SplitCheck {
  int64_t rc = 0;
  double beta = 0.0;  // liquid-1 share returned
  std::vector<double> x1, x2;
};
SplitCheck check_liquid_split(std::string_view prefix, const StreamIndices& idx, double t_k,
                              double p_pa, double beta1, double beta2,
                              std::span<const double> trial);

// SAIF2X in place; `normalised` keeps what it produced.
bool renormalise(std::vector<double>& z, std::vector<double>& normalised, int64_t& status);

// Two liquids of one composition (within 0.01) and equal fractions (within
// 1e-8): liquid 2 is to be the denser once they split.
bool symmetric_liquids(std::span<const double> x1, std::span<const double> x2, double beta1,
                       double beta2);

// The two liquids of a call: host-order compositions as they will be handed
// back, their procedure-side copies for the sampler, and what SAIF2X last
// made of each.
struct LiquidPairRefs {
  std::vector<double>& x1;
  std::vector<double>& x2;
  std::vector<double>& x1p;
  std::vector<double>& x2p;
  std::vector<double>& x1n;
  std::vector<double>& x2n;
};

// The liquid state of a call and, for a lone liquid, the split check: when
// it splits, the two liquids replace both compositions (renormalised) and the
// state becomes two liquids. False when a renormalisation failed (STATUS 4).
bool settle_liquid_state(std::string_view prefix, const StreamIndices& idx, double t_k, double p_pa,
                         double beta1, double beta2, const LiquidPairRefs& l, LiquidState& state,
                         int64_t& status);

// The identification of one call. `symmetric`: an initialising call's two
// liquids of one composition and equal fractions, which liquid 2 must then be
// the denser of. Reads and writes the memory in W; returns whether the
// liquids are to be exchanged, and may change the sign of a lone liquid's
// state.
struct Identification {
  bool flip = false;
  LiquidState state = kNoLiquid;
};
Identification identify_liquids(LiquidState state, double rho1, double rho2, bool initialising,
                                bool symmetric, std::span<double> w);

// What a procedure hands back of one liquid; a flip exchanges the two.
struct LiquidResults {
  std::vector<double> x;  // host order
  double beta = 0.0;      // fraction of the stream
  double h = 0.0;         // molar enthalpy
  double rho = 0.0;       // mass density
  double rhom = 0.0;      // molar density
  double mw = 0.0;        // molar weight
};

// Markers of an absent liquid (arguments 28 and 29 of the three-phase flash).
struct AbsenceMarkers {
  double liquid1 = 0.0, liquid2 = 0.0;
};
AbsenceMarkers absence_markers(LiquidState state);

// "<prefix>-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid
// phases are present" at every print level, status 2, when two liquids have
// mass densities within 1e-5.
void warn_equal_densities(std::string_view prefix, LiquidState state, double rho1, double rho2,
                          int64_t& status);

// A flip's warning "<text>" at print level above 1; status 2 on every flip, so
// that the host learns that its liquids were exchanged whatever it prints.
void warn_flip(std::string_view text, int64_t& status);

}  // namespace lp
