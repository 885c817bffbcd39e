// The parameter-set store shared by the parameter procedures (which fill sets)
// and the evaluation procedures (which read them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lp {

// One coefficient component of a set, indexed (L, i, k) from 1 as the host
// names it: L the liquid phase, i the component, k the coefficient. Shapes
// with fewer indices use extent 1 for the missing ones, e.g. AHV(i,k) is
// (1, n, 3), AVL(L,k) is (nL, 1, 2), AMW(i) is (1, n, 1).
// Storage is component-fastest so that row(L, k) is contiguous over i, which
// is what the vectorised evaluation loops want.
class CoefficientArray {
 public:
  // Values kept after the last coefficient, zero and never written: the widest
  // vector load of the last coefficients' tail (its missing lanes masked off)
  // then stays within the array's own storage. Beyond it, it could overlap
  // the caller's output arrays, and a load that overlaps a pending store
  // waits until that store is done, which ties each evaluation call to the
  // stores of the one before.
  static constexpr std::size_t kTailValues = 8;

  CoefficientArray(int64_t phases, int64_t components, int64_t coefficients);

  int64_t phases() const { return phases_; }
  int64_t components() const { return components_; }
  int64_t coefficients() const { return coefficients_; }

  double& operator()(int64_t L, int64_t i, int64_t k) { return values_[flat(L, i, k)]; }
  double operator()(int64_t L, int64_t i, int64_t k) const { return values_[flat(L, i, k)]; }

  // All n values of coefficient k of liquid L, contiguous.
  std::span<double> row(int64_t L, int64_t k) {
    return {values_.data() + flat(L, 1, k), static_cast<std::size_t>(components_)};
  }
  std::span<const double> row(int64_t L, int64_t k) const {
    return {values_.data() + flat(L, 1, k), static_cast<std::size_t>(components_)};
  }

 private:
  std::size_t flat(int64_t L, int64_t i, int64_t k) const {
    return static_cast<std::size_t>((i - 1) + components_ * ((L - 1) + phases_ * (k - 1)));
  }

  int64_t phases_;
  int64_t components_;
  int64_t coefficients_;
  std::vector<double> values_;
};

// The thirteen components in record order.
enum class Component : int { AHV, AVV, AHL, AVL, AKVL, AKLL, AMW, ASL, ASV, AHW, AKLW, AKVW, ASW };
inline constexpr int kComponentCount = 13;

struct LocalParameterSet {
  std::array<std::optional<CoefficientArray>, kComponentCount> components;

  std::optional<CoefficientArray>& operator[](Component c) {
    return components[static_cast<std::size_t>(c)];
  }
  const std::optional<CoefficientArray>& operator[](Component c) const {
    return components[static_cast<std::size_t>(c)];
  }
  bool has(Component c) const { return (*this)[c].has_value(); }
};

// Appends one set and writes its number (count as a real). On an allocation
// failure status receives the allocator's nonzero error code; a creation that
// needs no allocation leaves status untouched.
void CreateParameterSet(double& set_number, int64_t& status);

// Releases the whole table; the next creation starts again at set 1.
void ReleaseParameterSets();

// Nearest integer to |set_number|, halves away from zero (NaN gives 0).
int64_t set_record_number(double set_number);

// The set named by set_number, or nullptr when it names no created set.
LocalParameterSet* find_parameter_set(double set_number);

int64_t parameter_set_count();
int64_t parameter_set_capacity();

// Allocates component c of a set with the given shape (all elements 0).
// Returns 0 or the allocator's nonzero error code.
int64_t allocate_component(LocalParameterSet& set, Component c, int64_t phases, int64_t components,
                           int64_t coefficients);

namespace testing {
// Makes the n-th allocation from now (1 = the next one) of the store fail with
// error code `code`; n = 0 disarms. Covers table growth and components.
void fail_allocation(int64_t n, int64_t code = 12);
}  // namespace testing

}  // namespace lp
