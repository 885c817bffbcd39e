#include "params/liquid_pair.h"

#include "params/flash_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "frame/message.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"

namespace lp {

namespace {

constexpr int64_t kIdentificationOption = 31;
constexpr double kLiquidAbsent = 1e-5;
constexpr double kSameComposition = 1e-5;
constexpr double kEqualDensities = 1e-5;
constexpr int64_t kSplit = 1;
constexpr int64_t kOneLiquid = 2;
constexpr std::size_t kSplitScratchArrays = 34;

int rounded(double v) { return static_cast<int>(std::lround(v)); }

// W(k) for k counted from 1, as the memory is described.
double& at(std::span<double> w, std::size_t k) { return w[k - 1]; }

void print_split_outcome(std::string_view prefix, std::string_view outcome, int64_t rc) {
  const std::string text = std::string(prefix) + ": " + std::string(outcome) +
                           "(Return code from FLSH_LLSHYB is %d).\\n";
  const int32_t unit = 0;
  const auto code = static_cast<int32_t>(rc);
  SuPrintByRef(&unit, text.c_str(), &code, &code, &code, &code, &code, text.size());
}

}  // namespace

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

bool renormalise(std::vector<double>& z, std::vector<double>& normalised, int64_t& status) {
  const auto n = static_cast<int64_t>(z.size());
  SAIF2X(&n, z.data(), z.data(), &status);
  if (status == 4) return false;
  normalised = z;
  return true;
}

bool symmetric_liquids(std::span<const double> x1, std::span<const double> x2, double beta1,
                       double beta2) {
  double largest = 0.0;
  for (std::size_t i = 0; i < x1.size(); ++i) largest = std::max(largest, std::abs(x1[i] - x2[i]));
  return largest < 0.01 && std::abs(beta1 - beta2) < 1e-8;
}

bool settle_liquid_state(std::string_view prefix, const StreamIndices& idx, double t_k, double p_pa,
                         double beta1, double beta2, const LiquidPairRefs& l, LiquidState& state,
                         int64_t& status) {
  state = liquid_state(beta1, beta2, l.x1, l.x2);
  if (state != kLiquid1Only && state != kLiquid2Only) return true;
  SplitCheck split = check_liquid_split(prefix, idx, t_k, p_pa, beta1, beta2,
                                        state == kLiquid1Only ? l.x1p : l.x2p);
  if (split.rc != 1) return true;
  state = kTwoLiquids;
  l.x1p = std::move(split.x1);
  l.x2p = std::move(split.x2);
  to_host_order(l.x1p, l.x1);
  to_host_order(l.x2p, l.x2);
  return renormalise(l.x1, l.x1n, status) && renormalise(l.x2, l.x2n, status);
}

LiquidState liquid_state(double beta1, double beta2, std::span<const double> x1,
                         std::span<const double> x2) {
  const bool one = beta1 > kLiquidAbsent, two = beta2 > kLiquidAbsent;
  if (one && two) {
    double difference = 0.0;
    for (std::size_t i = 0; i < x1.size(); ++i) difference += std::abs(x1[i] - x2[i]);
    return difference > kSameComposition ? kTwoLiquids : kLiquid1Only;
  }
  if (one) return kLiquid1Only;
  if (two) return kLiquid2Only;
  return kNoLiquid;
}

SplitCheck check_liquid_split(std::string_view prefix, const StreamIndices& idx, double t_k,
                              double p_pa, double beta1, double beta2,
                              std::span<const double> trial) {
  const std::size_t size = trial.size();
  const auto n = static_cast<int64_t>(size);
  std::vector<double> work(trial.begin(), trial.end());
  const double handed_in = beta1 + beta2 > 1e-10 ? beta1 / (beta1 + beta2) : 0.0;
  const double rest = 1.0 - handed_in;
  SplitCheck check;
  check.beta = handed_in;
  check.x1.assign(size, 0.0);
  check.x2.assign(size, 0.0);
  // The check's own work space: nobody reads it afterwards.
  std::vector<double> scratch(kSplitScratchArrays * std::max<std::size_t>(size, 1), 0.0);
  std::array<double*, kSplitScratchArrays> s{};
  for (std::size_t j = 0; j < s.size(); ++j)
    s[j] = scratch.data() + j * std::max<std::size_t>(size, 1);
  double scratch_a = 0.0, scratch_b = 0.0;
  FLSH_LLSHYB(&n, &t_k, &p_pa, &check.beta, &rest, &check.rc, idx.component_numbers(n).data(),
              idx.record_ptr(), work.data(), check.x1.data(), check.x2.data(), s[0], s[1], s[2],
              s[3], &scratch_a, s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13],
              s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21], s[22], s[23], s[24], s[25],
              s[26], s[27], s[28], s[29], s[30], s[31], s[32], s[33], &scratch_b);
  if (check.rc == kSplit) {
    if (GPIOUT > 1) print_split_outcome(prefix, "Liquid phase split established.", check.rc);
    const bool crossed =
        (check.beta < 0.5 && 0.5 < handed_in) || (handed_in < 0.5 && 0.5 < check.beta);
    if (crossed) std::swap(check.x1, check.x2);
  } else if (check.rc >= kOneLiquid) {
    if (GPIOUT > 1) print_split_outcome(prefix, "Single Liquid phase established.", check.rc);
  }
  return check;
}

Identification identify_liquids(LiquidState state, double rho1, double rho2, bool initialising,
                                bool symmetric, std::span<double> w) {
  Identification id{state == kTwoLiquids && symmetric && rho2 < rho1, state};
  int s = state;
  int p = 0, pp = 0;
  if (initialising) {
    at(w, 2) = 0.0;
    at(w, 3) = s;
    at(w, 5) = rho1;
    at(w, 7) = rho2;
    p = s;
    pp = 0;
  } else {
    p = rounded(at(w, 3));
    pp = rounded(at(w, 2));
  }
  const double d1 = at(w, 5), d2 = at(w, 7);
  if (p == s) {
    // The two liquids exchanged places since the memory was written.
    if (s == kTwoLiquids && ((rho1 > rho2 && d2 > d1) || (rho2 > rho1 && d1 > d2))) id.flip = true;
  } else {
    const double e1 = at(w, 4), e2 = at(w, 6);
    if (s == kTwoLiquids) {
      if (p == kNoLiquid) {
        if (pp == kNoLiquid) {
          id.flip = rho2 < rho1;
        } else if (pp == kLiquid1Only) {
          id.flip = std::abs(rho2 - e1) < std::abs(rho1 - e1);
        } else if (pp == kLiquid2Only) {
          id.flip = std::abs(rho1 - e2) < std::abs(rho2 - e2);
        } else {
          id.flip = rho2 < rho1 && e1 < e2;
        }
      } else if (p == kLiquid1Only) {
        id.flip = std::abs(rho2 - d1) < std::abs(rho1 - d1);
      } else {
        id.flip = std::abs(rho1 - d2) < std::abs(rho2 - d2);
      }
    } else if ((s == kLiquid1Only || s == kLiquid2Only) && p == kNoLiquid) {
      bool exchange = false;
      if (pp == kNoLiquid) {
        exchange = rho1 > rho2;
      } else if (pp == kLiquid1Only || pp == kLiquid2Only) {
        exchange = s != pp;
      } else if (s == kLiquid1Only) {
        exchange = std::abs(rho1 - e1) > std::abs(rho1 - e2);
      } else {
        // A lone liquid 2 is re-identified by its own density, as a lone
        // liquid 1 is: it keeps its name while it is closer to the remembered
        // liquid 2 than to the remembered liquid 1.
        exchange = std::abs(rho2 - e2) > std::abs(rho2 - e1);
      }
      if (exchange) {
        id.flip = true;
        s = -s;
      }
    }
    at(w, 2) = p;
    at(w, 3) = s;
    at(w, 4) = d1;
    at(w, 6) = d2;
  }
  id.state = static_cast<LiquidState>(s);
  // The reference densities follow the liquids, in the order they will have.
  const bool names_liquid1 = s == kLiquid1Only || s == kTwoLiquids;
  const bool names_liquid2 = s == kLiquid2Only || s == kTwoLiquids;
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
  if (state != kTwoLiquids || !(std::abs(rho1 - rho2) < kEqualDensities)) return;
  print_message(0, std::string(prefix) +
                       "-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases "
                       "are present\\n");
  status = std::max<int64_t>(status, 2);
}

void warn_flip(std::string_view text, int64_t& status) {
  if (GPIOUT > 1) print_message(0, text);
  status = std::max<int64_t>(status, 2);
}

}  // namespace lp
