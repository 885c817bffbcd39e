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

// Key components: liquid 2 is the liquid richer in them. `positions` are the
// host-order positions (from 0) of the components the key names matched, each
// once.
struct KeyComponents {
  std::vector<std::size_t> positions;
  double sum(std::span<const double> x_host_order) const;
};

// The stream's components whose 8-character identifiers equal one of the key
// names (`count` names of `width` characters each, compared blank-padded); a
// name that matches nothing adds nothing. `components` are the stream's host
// component numbers in the procedure's order: each is named by its own
// identifier, and found in the host-order compositions where SAIASO puts it.
KeyComponents map_key_components(std::span<const int64_t> components, const char* names,
                                 int64_t count, std::size_t width);

// What differs between the procedures with two liquids in the split check and
// the identification.
struct LiquidNaming {
  std::string_view model;  // prefix of the split check's texts
  // At print level above 1, "<model>: Liquid phase split established." or
  // "<model>: Single Liquid phase established." with the return code.
  bool outcome_texts = true;
  // Non-empty: the text (with %d for the code) printed at every print level,
  // with STATUS 2, when the check fails (return code 3 or more).
  std::string_view failure_text;
  // Identification by key components; null: by mass density.
  const KeyComponents* keys = nullptr;
  // The check's work arrays in one block of the host's work array rather
  // than the procedure's own memory; `allocation_text` reports its failure.
  bool host_work_block = false;
  std::string_view allocation_text;
};

// The liquid-liquid split check of a single liquid `trial` (procedure side).
// rc 1: split; x1, x2 hold the two liquids, exchanged when the returned share
// lies across 0.5 from the share handed in (by density) or when the returned
// liquid 2 holds less of the key components than liquid 1 (by keys). False
// when the work block could not be had (STATUS 4, message printed).
struct SplitCheck {
  int64_t rc = 0;
  double beta = 0.0;  // liquid-1 share returned
  std::vector<double> x1, x2;
};
bool check_liquid_split(const LiquidNaming& naming, const StreamIndices& idx, double t_k,
                        double p_pa, double beta1, double beta2, std::span<const double> trial,
                        SplitCheck& check, int64_t& status);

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
// state becomes two liquids. False when a renormalisation or the check's work
// block failed (STATUS 4).
bool settle_liquid_state(const LiquidNaming& naming, const StreamIndices& idx, double t_k,
                         double p_pa, double beta1, double beta2, const LiquidPairRefs& l,
                         LiquidState& state, int64_t& status);

// The identification of one call. `symmetric`: an initialising call's two
// liquids of one composition and equal fractions, which liquid 2 must then be
// the denser of. Reads and writes the memory in W; returns whether the
// liquids are to be exchanged, and may change the sign of a lone liquid's
// state.
//
// With key sums (by key components) the liquid richer in the keys is liquid
// 2: two liquids flip when liquid 2 holds less of them, a lone liquid 1 with
// more than half of them becomes liquid 2 and a lone liquid 2 with less than
// half becomes liquid 1. The memory is then only written by an initialising
// call.
struct Identification {
  bool flip = false;
  LiquidState state = kNoLiquid;
};
struct KeySums {
  double liquid1 = 0.0, liquid2 = 0.0;
};
Identification identify_liquids(LiquidState state, double rho1, double rho2, bool initialising,
                                bool symmetric, std::span<double> w, const KeySums* keys = nullptr);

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
