/*
 * Implements the shared two-liquid machinery: a call's liquid state from fractions and
 * compositions, the host's liquid-liquid split check (FLSH_LLSHYB) on a lone liquid, the mapping
 * of key-component names to host-order positions, and the identification that keeps liquid 1 and
 * liquid 2 on the same liquids from call to call. The identification memory sits in W as six
 * history words, their committed copy and the latest option-31 value. commit_or_roll_back is meant
 * to run before identify_liquids, so that calls repeated with one option value start from the same
 * memory. settle_liquid_state chains liquid_state, the split check and renormalisation.
 */
#include "params/liquid_pair.h"

#include "params/flash_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "frame/message.h"
#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"

namespace lp {

namespace {

// Host option read by commit_or_roll_back; a rise in its value is what commits the identification
// memory.
constexpr int64_t kIdentificationOption = 31;
// A liquid fraction at or below this counts as an absent liquid in liquid_state.
constexpr double kLiquidAbsent = 1e-5;
constexpr double kSameComposition = 1e-5;
constexpr double kEqualDensities = 1e-5;
// Return codes of FLSH_LLSHYB as check_liquid_split reads them: 1 split, 2 one liquid, 3 or more a
// failure.
constexpr int64_t kSplit = 1;
constexpr int64_t kOneLiquid = 2;
constexpr int64_t kSplitFailed = 3;
// Scratch arrays of n reals each handed to FLSH_LLSHYB; with the trial and the two result liquids
// they make the 37 n of SplitWork's block.
constexpr std::size_t kSplitScratchArrays = 34;

// Rounds to nearest, so state codes kept as doubles in W, such as 2.0 or -1.0, read back as exact
// integers.
int rounded(double v) { return static_cast<int>(std::lround(v)); }

// W(k) for k counted from 1, as the memory is described.
double& at(std::span<double> w, std::size_t k) { return w[k - 1]; }

// The same code fills all five value slots, so the single %d in the text prints the return code.
void print_split_outcome(std::string_view prefix, std::string_view outcome, int64_t rc) {
  const std::string text = std::string(prefix) + ": " + std::string(outcome) +
                           "(Return code from FLSH_LLSHYB is %d).\\n";
  const int32_t unit = 0;
  const auto code = static_cast<int32_t>(rc);
  SuPrintByRef(&unit, text.c_str(), &code, &code, &code, &code, &code, text.size());
}

}  // namespace

// Example: option 31 was 3 at the latest call. A call with 4 copies W(2..7) into W(10..15). A
// later call with 3 or less restores W(2..7) from W(10..15), undoing what the calls since the
// commit wrote. The new value is stored either way.
void commit_or_roll_back(std::span<double> w) {
  const double r = request_option(kIdentificationOption).real;
  const auto memory = w.subspan(kMemoryAt, kMemoryLength);
  const auto committed = w.subspan(kCommittedAt, kMemoryLength);
  if (r - w[kOption31At] > 1e-15) {
    std::copy(memory.begin(), memory.end(), committed.begin());
  } else {
    std::copy(committed.begin(), committed.end(), memory.begin());
  }
  w[kOption31At] = r;
}

// On failure `normalised` is left untouched; on success z has been changed in place and is copied.
bool renormalise(std::vector<double>& z, std::vector<double>& normalised, int64_t& status) {
  if (!normalise_in_place(z, status)) return false;
  normalised = z;
  return true;
}

bool symmetric_liquids(std::span<const double> x1, std::span<const double> x2, double beta1,
                       double beta2) {
  double largest = 0.0;
  // Uses the largest per-component difference, not the sum used by liquid_state; x2 must be at
  // least as long as x1.
  for (std::size_t i = 0; i < x1.size(); ++i) largest = std::max(largest, std::abs(x1[i] - x2[i]));
  return largest < 0.01 && std::abs(beta1 - beta2) < 1e-8;
}

bool settle_liquid_state(const LiquidNaming& naming, const StreamIndices& idx, double t_k,
                         double p_pa, double beta1, double beta2, const LiquidPairRefs& l,
                         LiquidState& state, int64_t& status) {
  // Only a lone liquid gets a split check; no liquid and two liquids return at once.
  state = liquid_state(beta1, beta2, l.x1, l.x2);
  if (state != kLiquid1Only && state != kLiquid2Only) return true;
  SplitCheck split;
  // The trial is the procedure-side copy of whichever liquid is present.
  if (!check_liquid_split(naming, idx, t_k, p_pa, beta1, beta2,
                          state == kLiquid1Only ? l.x1p : l.x2p, split, status)) {
    return false;
  }
  // Any code other than 1, a failure included, keeps the lone-liquid state and the compositions as
  // they were.
  if (split.rc != 1) return true;
  state = kTwoLiquids;
  l.x1p = std::move(split.x1);
  l.x2p = std::move(split.x2);
  // The host-order compositions are rebuilt from the split's procedure-order liquids and then
  // renormalised; when x1 fails, x2 is not renormalised.
  to_host_order(l.x1p, l.x1);
  to_host_order(l.x2p, l.x2);
  return renormalise(l.x1, l.x1n, status) && renormalise(l.x2, l.x2n, status);
}

LiquidState liquid_state(double beta1, double beta2, std::span<const double> x1,
                         std::span<const double> x2) {
  const bool one = beta1 > kLiquidAbsent, two = beta2 > kLiquidAbsent;
  if (one && two) {
    double difference = 0.0;
    // Summed absolute difference: 0.5/0.5 against 0.500003/0.499997 differs by 6e-6, not above
    // 1e-5, so the pair counts as liquid 1 only.
    for (std::size_t i = 0; i < x1.size(); ++i) difference += std::abs(x1[i] - x2[i]);
    return difference > kSameComposition ? kTwoLiquids : kLiquid1Only;
  }
  if (one) return kLiquid1Only;
  if (two) return kLiquid2Only;
  return kNoLiquid;
}

namespace {

// The check's work arrays: the trial liquid, the two liquids it returns, its
// 34 scratch arrays and two scratch reals, in the procedure's own memory or
// in one block of n^2 + 37 n + 5 reals of the host's work array, whose
// place is asked again after every host call that may move it.
class SplitWork {
 public:
  // n_ is at least 1, and the own buffer at least 37 n_ + 2, so for an empty trial the pointers up
  // to the second scratch real at 37 n_ + 1 stay inside it.
  SplitWork(std::size_t n, bool in_host) : n_(std::max<std::size_t>(n, 1)), in_host_(in_host) {
    const std::size_t words = n * n + 37 * n + 5;
    if (!in_host_) {
      own_.assign(std::max(words, 37 * n_ + 2), 0.0);
      return;
    }
    const auto size = static_cast<int64_t>(words);
    int64_t first = 0;
    // DMS_ALLOCR fills handle_; ok() and the destructor test its low bit to see whether a block is
    // held.
    DMS_ALLOCR(&size, handle_, &first);
  }
  ~SplitWork() {
    // base() clears the handle when the host has lost the block, so such a block is never freed
    // here.
    if (in_host_ && (handle_[0] & 1) != 0) DMS_ATFREE(handle_);
  }
  SplitWork(const SplitWork&) = delete;
  SplitWork& operator=(const SplitWork&) = delete;

  bool ok() const { return !in_host_ || (handle_[0] & 1) != 0; }
  // Valid until the next host call that may allocate. Null when the host no
  // longer knows the block, which is then not released either.
  double* base() {
    if (!in_host_) return own_.data();
    // The place is asked afresh on each call because a host call may have moved the block.
    const int64_t first = DMS_LOCATR(handle_);
    if (first != 0) return plex::real_ptr(first);
    handle_[0] = 0;
    handle_[1] = 0;
    return nullptr;
  }
  std::size_t stride() const { return n_; }

 private:
  std::size_t n_;
  bool in_host_;
  std::vector<double> own_;
  int64_t handle_[LP_DMS_HANDLE_WORDS] = {0, 0};
};

// Code passed to report_allocation_failure_text when the work block cannot be had.
constexpr int64_t kOutOfMemory = 12;

}  // namespace

// Positions beyond x are skipped, so a shorter composition gives a partial sum rather than an
// out-of-range read.
double KeyComponents::sum(std::span<const double> x) const {
  double s = 0.0;
  for (const std::size_t i : positions)
    if (i < x.size()) s += x[i];
  return s;
}

KeyComponents map_key_components(std::span<const int64_t> components, const char* names,
                                 int64_t count, std::size_t width) {
  KeyComponents keys;
  // With no names or a non-positive count, the key set is empty and its sum is 0 for any
  // composition.
  if (names == nullptr || count <= 0) return keys;
  // Strips trailing blanks only, so blank-padded fixed-width names compare equal to the trimmed
  // identifiers.
  const auto padded = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  const std::size_t n = components.size();
  // Where the host's order puts each of the stream's components: the
  // procedure-order index j lands at host position i.
  std::vector<double> index(n);
  // Sending 0..n-1 through to_host_order shows where each index lands. With n = 3 and a result of
  // {2, 0, 1}, procedure index 2 sits at host position 0, giving host_position = {1, 2, 0}.
  for (std::size_t j = 0; j < n; ++j) index[j] = static_cast<double>(j);
  const std::vector<double> at = to_host_order(index);
  // Starts at n, out of range, so a procedure index that to_host_order placed nowhere is skipped
  // at the match below.
  std::vector<std::size_t> host_position(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    const double j = at[i];
    if (j >= 0.0 && j < static_cast<double>(n)) host_position[static_cast<std::size_t>(j)] = i;
  }
  std::vector<std::string> ids;
  for (const int64_t c : components) {
    char id[8];
    // SAIGCI writes the component's fixed 8-character identifier; trailing blanks are trimmed
    // before comparing.
    SAIGCI(&c, id, sizeof id);
    ids.emplace_back(padded(std::string_view(id, sizeof id)));
  }
  for (int64_t k = 0; k < count; ++k) {
    const std::string_view name =
        padded(std::string_view(names + static_cast<std::size_t>(k) * width, width));
    // The first identifier equal to the name wins.
    const auto found = std::find(ids.begin(), ids.end(), name);
    if (found == ids.end()) continue;
    const std::size_t i = host_position[static_cast<std::size_t>(found - ids.begin())];
    if (i >= n) continue;
    // A component named twice counts once in the key sums.
    if (std::find(keys.positions.begin(), keys.positions.end(), i) == keys.positions.end())
      keys.positions.push_back(i);
  }
  return keys;
}

bool check_liquid_split(const LiquidNaming& naming, const StreamIndices& idx, double t_k,
                        double p_pa, double beta1, double beta2, std::span<const double> trial,
                        SplitCheck& check, int64_t& status) {
  const std::size_t size = trial.size();
  const auto n = static_cast<int64_t>(size);
  // The liquid-1 share of the liquid total handed in: beta1 0.3 and beta2 0.1 give 0.75. With both
  // near zero it is 0.
  const double handed_in = beta1 + beta2 > 1e-10 ? beta1 / (beta1 + beta2) : 0.0;
  const double rest = 1.0 - handed_in;
  check.beta = handed_in;
  check.rc = 0;
  // The work arrays live for this call only and are released when `work` leaves scope, on every
  // return path.
  SplitWork work(size, naming.host_work_block);
  if (!work.ok()) {
    status = 4;
    report_allocation_failure_text(naming.allocation_text, kOutOfMemory);
    return false;
  }
  const auto lost = [&] {
    report_flash_failure(
        naming.model, &status,
        "The host no longer knows the work block of the liquid-liquid split check");
    return false;
  };
  const std::size_t stride = work.stride();
  double* b = work.base();
  if (b == nullptr) return lost();
  // Block layout, each array `stride` reals: the trial at 0, liquid 1 at stride and liquid 2 at 2
  // stride (zeroed as outputs), then the 34 scratch arrays, then the two scratch reals.
  std::copy(trial.begin(), trial.end(), b);
  std::fill(b + stride, b + 3 * stride, 0.0);
  std::array<double*, kSplitScratchArrays> s{};
  for (std::size_t j = 0; j < s.size(); ++j) s[j] = b + (3 + j) * stride;
  double* scratch_a = b + (3 + kSplitScratchArrays) * stride;
  double* scratch_b = scratch_a + 1;
  // check.beta goes in as the handed-in share and is compared with handed_in afterwards as the
  // share the check returned.
  FLSH_LLSHYB(&n, &t_k, &p_pa, &check.beta, &rest, &check.rc, idx.component_numbers(n).data(),
              idx.record_ptr(), b, b + stride, b + 2 * stride, s[0], s[1], s[2], s[3], scratch_a,
              s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15], s[16],
              s[17], s[18], s[19], s[20], s[21], s[22], s[23], s[24], s[25], s[26], s[27], s[28],
              s[29], s[30], s[31], s[32], s[33], scratch_b);
  // The check may have moved the block.
  b = work.base();
  if (b == nullptr) return lost();
  // The results are copied out before any further host call, since the block may move again.
  check.x1.assign(b + stride, b + stride + size);
  check.x2.assign(b + 2 * stride, b + 2 * stride + size);
  if (check.rc == kSplit) {
    if (naming.outcome_texts && GPIOUT > 1) {
      print_split_outcome(naming.model, "Liquid phase split established.", check.rc);
    }
    // Without keys, the liquids are exchanged when the returned share lies across 0.5 from the
    // handed-in one, such as 0.75 in and 0.2 back. A share of exactly 0.5 never exchanges.
    bool exchange = false;
    if (naming.keys != nullptr) {
      // Liquid 2 must hold the larger key sum. Both sums are taken in host order, where the key
      // positions point.
      exchange =
          naming.keys->sum(to_host_order(check.x2)) < naming.keys->sum(to_host_order(check.x1));
    } else {
      exchange = (check.beta < 0.5 && 0.5 < handed_in) || (handed_in < 0.5 && 0.5 < check.beta);
    }
    if (exchange) std::swap(check.x1, check.x2);
  } else if (check.rc >= kSplitFailed && !naming.failure_text.empty()) {
    const int32_t unit = 0;
    const auto code = static_cast<int32_t>(check.rc);
    SuPrintByRef(&unit, naming.failure_text.data(), &code, &code, &code, &code, &code,
                 naming.failure_text.size());
    status = std::max<int64_t>(status, 2);
  } else if (check.rc >= kOneLiquid) {
    if (naming.outcome_texts && GPIOUT > 1) {
      print_split_outcome(naming.model, "Single Liquid phase established.", check.rc);
    }
  }
  // True for any return code; only an unobtainable or lost work block gives false.
  return true;
}

namespace {

// An initialising call starts the memory afresh: state S, no history, the
// reference densities of this call, committed at once so that the next call
// with the same option-31 value starts from there.
void start_memory(int s, double rho1, double rho2, std::span<double> w) {
  // W(3) holds the latest state and W(2) the one before the latest change. W(5) and W(7) hold the
  // reference densities of liquids 1 and 2, and W(4) and W(6) their values before that change.
  at(w, 2) = 0.0;
  at(w, 3) = s;
  at(w, 5) = rho1;
  at(w, 7) = rho2;
  std::copy_n(w.begin() + kMemoryAt, kMemoryLength, w.begin() + kCommittedAt);
}

// A lone liquid 1 with key sum 0.7 flips and its state is negated to -1, a lone liquid 2; the
// memory is not touched here.
Identification identify_by_keys(LiquidState state, const KeySums& keys) {
  Identification id{false, state};
  if (state == kTwoLiquids) {
    id.flip = keys.liquid2 < keys.liquid1;
  } else if (state == kLiquid1Only || state == kLiquid2Only) {
    id.flip = state == kLiquid1Only ? keys.liquid1 > 0.5 : keys.liquid2 < 0.5;
    if (id.flip) id.state = static_cast<LiquidState>(-state);
  }
  return id;
}

}  // namespace

Identification identify_liquids(LiquidState state, double rho1, double rho2, bool initialising,
                                bool symmetric, std::span<double> w, const KeySums* keys) {
  if (keys != nullptr) {
    if (initialising) start_memory(state, rho1, rho2, w);
    return identify_by_keys(state, *keys);
  }
  // An initialising call finds p == s with d1 and d2 just set to rho1 and rho2, so this symmetric
  // case is its only possible flip.
  Identification id{state == kTwoLiquids && symmetric && rho2 < rho1, state};
  int s = state;
  int p = 0, pp = 0;
  if (initialising) {
    start_memory(s, rho1, rho2, w);
    p = s;
    pp = 0;
  } else {
    p = rounded(at(w, 3));
    pp = rounded(at(w, 2));
  }
  const double d1 = at(w, 5), d2 = at(w, 7);
  // An unchanged state leaves the history words alone; only the reference densities are refreshed
  // below.
  if (p == s) {
    // The two liquids exchanged places since the memory was written.
    if (s == kTwoLiquids && ((rho1 > rho2 && d2 > d1) || (rho2 > rho1 && d1 > d2))) id.flip = true;
  } else {
    // On a change of state, the earlier densities decide when the previous call had no liquid.
    const double e1 = at(w, 4), e2 = at(w, 6);
    if (s == kTwoLiquids) {
      if (p == kNoLiquid) {
        if (pp == kNoLiquid) {
          // Both earlier states had no liquid, so the lighter liquid becomes liquid 1: rho1 900
          // and rho2 800 flip.
          id.flip = rho2 < rho1;
        } else if (pp == kLiquid1Only) {
          // The liquid closer to the remembered liquid-1 density takes the name liquid 1.
          id.flip = std::abs(rho2 - e1) < std::abs(rho1 - e1);
        } else if (pp == kLiquid2Only) {
          id.flip = std::abs(rho1 - e2) < std::abs(rho2 - e2);
        } else {
          id.flip = rho2 < rho1 && e1 < e2;
        }
      } else if (p == kLiquid1Only) {
        // Coming from a lone liquid 1, the liquid closer to its density keeps the name: d1 950,
        // rho1 700 and rho2 940 flip, since 10 < 250.
        id.flip = std::abs(rho2 - d1) < std::abs(rho1 - d1);
      } else {
        id.flip = std::abs(rho1 - d2) < std::abs(rho2 - d2);
      }
    } else if ((s == kLiquid1Only || s == kLiquid2Only) && p == kNoLiquid) {
      bool exchange = false;
      if (pp == kNoLiquid) {
        exchange = rho1 > rho2;
      } else if (pp == kLiquid1Only || pp == kLiquid2Only) {
        // A lone liquid that differs in sign from the one before the liquid-free call is renamed
        // back to that earlier name.
        exchange = s != pp;
      } else if (s == kLiquid1Only) {
        exchange = std::abs(rho1 - e1) > std::abs(rho1 - e2);
      } else {
        // A lone liquid 2 is re-identified by its own density, as a lone
        // liquid 1 is: it keeps its name while it is closer to the remembered
        // liquid 2 than to the remembered liquid 1.
        exchange = std::abs(rho2 - e2) > std::abs(rho2 - e1);
      }
      // Negating the state swaps lone liquid 1 and lone liquid 2.
      if (exchange) {
        id.flip = true;
        s = -s;
      }
    }
    // The history shifts one step. The outgoing reference densities are kept in W(4) and W(6)
    // before W(5) and W(7) are overwritten below.
    at(w, 2) = p;
    at(w, 3) = s;
    at(w, 4) = d1;
    at(w, 6) = d2;
  }
  id.state = static_cast<LiquidState>(s);
  // The reference densities follow the liquids, in the order they will have.
  const bool names_liquid1 = s == kLiquid1Only || s == kTwoLiquids;
  const bool names_liquid2 = s == kLiquid2Only || s == kTwoLiquids;
  // An absent liquid keeps its old reference density, so a lone liquid 1 leaves W(7) as it was.
  if (names_liquid1) at(w, 5) = id.flip ? rho2 : rho1;
  if (names_liquid2) at(w, 7) = id.flip ? rho1 : rho2;
  // An initialising call commits the memory as the identification leaves it,
  // so that the next call with the same option-31 value starts from there.
  if (initialising) {
    std::copy_n(w.begin() + kMemoryAt, kMemoryLength, w.begin() + kCommittedAt);
  }
  return id;
}

AbsenceMarkers absence_markers(LiquidState state) {
  if (state == kLiquid1Only) return {0.0, 0.1};
  if (state == kLiquid2Only) return {0.1, 0.0};
  return {};
}

void warn_equal_densities(std::string_view prefix, LiquidState state, double rho1, double rho2,
                          int64_t& status) {
  // The negated comparison makes a NaN density difference skip the warning.
  if (state != kTwoLiquids || !(std::abs(rho1 - rho2) < kEqualDensities)) return;
  print_message(0, std::string(prefix) +
                       "-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases "
                       "are present\\n");
  // Raises STATUS to at least 2 without lowering a higher value.
  status = std::max<int64_t>(status, 2);
}

void warn_flip(std::string_view text, int64_t& status) {
  if (GPIOUT > 1) print_message(0, text);
  status = std::max<int64_t>(status, 2);
}

}  // namespace lp
