// Electrolyte helpers: which components of a list the rigorous routines take
// as they are, and moving per-component vectors between the full list and the
// reduced one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lp {

// Type codes of a component.
enum ComponentType : int64_t {
  kMolecular = 0,
  kHostMarked = 1,     // marked by the host's per-component datum
  kFirstSpecies = 2,   // in the first chemistry species list
  kReactiveSolid = 3,  // a solid with a nonzero stoichiometric coefficient
  kSecondSpecies = 4,  // in the second chemistry species list
  kInertSolid = 5,     // a solid that takes part in no reaction
};

// Host component numbers and their 1-based positions in the full list.
struct ComponentList {
  std::vector<int64_t> numbers;
  std::vector<int64_t> positions;
  std::size_t count() const { return numbers.size(); }
  void clear() {
    numbers.clear();
    positions.clear();
  }
  void reserve(std::size_t n) {
    numbers.reserve(n);
    positions.reserve(n);
  }
  void append(int64_t number, int64_t position) {
    numbers.push_back(number);
    positions.push_back(position);
  }
};

struct ComponentClasses {
  std::vector<int64_t> codes;  // one per component of the full list
  ComponentList a;             // molecular: the vapour monitor's list
  ComponentList b;             // molecular, second species, solids: the liquid monitors' list
  ComponentList s;             // solids
};

// `record` is the property-method record (integer words; word 3 the chemistry
// identifier).
ComponentClasses ClassifyComponents(std::span<const int64_t> components, const int64_t* record);
// The same into `classes`, reusing its storage.
void ClassifyComponents(std::span<const int64_t> components, const int64_t* record,
                        ComponentClasses& classes);

// Mode 1 gathers reduced(j) = full(pos(j)); mode 2 clears full and scatters
// full(pos(j)) = reduced(j); any other mode does nothing. Positions are 1-based;
// a position outside the full list is skipped rather than trusted.
void MapComponentVector(int64_t mode, std::span<double> full, std::span<const int64_t> positions,
                        std::span<double> reduced);

// Mode 2 of MapComponentVector for a reduced vector that is only read.
void ScatterComponents(std::span<double> full, std::span<const int64_t> positions,
                       std::span<const double> reduced);

}  // namespace lp
