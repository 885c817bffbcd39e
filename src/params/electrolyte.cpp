/*
 * Splits a flowsheet's components into classes from the host's chemistry data and maps component
 * vectors between full and reduced forms. ClassifyComponents asks FLSH_CHMINF for the species
 * lists and stoichiometry named by record[2]; classify gives each component one code, and the code
 * decides which of the lists a, b and s it joins. ScatterComponents and MapComponentVector then
 * move values between a vector over all components and one over a list's positions. SACHMVRY and
 * SACHMBPX are the exported entries: they check every argument, print a "<name>-F-" message and
 * write nothing when a check fails.
 */
#include "params/electrolyte.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string_view>

#include "exports/export.h"
#include "frame/message.h"
#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "localprops/params.h"

namespace lp {
namespace {

// Counts and 1-based DMS_PLEX indices as FLSH_CHMINF fills them; all stay 0 without chemistry, so
// no component is then found in any list.
struct ChemistryLists {
  int64_t n1 = 0, idx1 = 0;  // first species list
  int64_t n2 = 0, idx2 = 0;  // second species list
  int64_t nreac = 0, idx_stoich = 0;
};

// A count of 0 or less is never searched; otherwise a nonzero answer from XRUTL_KIVEC counts as
// found.
bool in_list(int64_t component, int64_t count, int64_t index) {
  if (count <= 0) return false;
  const int64_t one = 1;
  return XRUTL_KIVEC(&component, plex::integer_ptr(index), &one, &count) != 0;
}

// Stoichiometry is read with DMS_NCOMP rows per reaction: with 5 rows, component 3 in reaction 2
// sits at idx_stoich + 2 + 5 = idx_stoich + 7.
bool takes_part_in_a_reaction(int64_t component, const ChemistryLists& chem) {
  const int64_t rows = DMS_NCOMP[0];
  for (int64_t r = 1; r <= chem.nreac; ++r) {
    if (std::abs(plex::real(chem.idx_stoich + (component - 1) + (r - 1) * rows)) != 0.0) {
      return true;
    }
  }
  return false;
}

// Later tests override earlier ones: a host-marked datum or membership of the first list replaces
// kSecondSpecies. Only a component still molecular is tested for being a solid, and bit 0 of the
// answer decides it.
int64_t classify(int64_t c, const ChemistryLists& chem) {
  int64_t code = kMolecular;
  if (in_list(c, chem.n2, chem.idx2)) code = kSecondSpecies;
  const double datum = plex::real(DMS_IPOFF1[13] + c);
  if (datum != 0.0 && datum != XREXEC_USER[0]) {
    code = kHostMarked;
  } else if (in_list(c, chem.n1, chem.idx1)) {
    code = kFirstSpecies;
  }
  if (code == kMolecular) {
    int32_t is_solid = 0;
    XRUTL_ISSOL(&c, &is_solid);
    if ((is_solid & 1) != 0) {
      code = takes_part_in_a_reaction(c, chem) ? kReactiveSolid : kInertSolid;
    }
  }
  return code;
}

}  // namespace

ComponentClasses ClassifyComponents(std::span<const int64_t> components, const int64_t* record) {
  ComponentClasses classes;
  ClassifyComponents(components, record, classes);
  return classes;
}

// Every output is cleared first, so the same classes can be reused from call to call; codes get
// one entry per component, in input order.
void ClassifyComponents(std::span<const int64_t> components, const int64_t* record,
                        ComponentClasses& classes) {
  ChemistryLists chem;
  if (record != nullptr && record[2] != 0) {
    FLSH_CHMINF(&record[2], &chem.n1, &chem.idx1, &chem.n2, &chem.idx2, &chem.nreac,
                &chem.idx_stoich);
  }
  classes.codes.clear();
  classes.codes.reserve(components.size());
  for (ComponentList* list : {&classes.a, &classes.b, &classes.s}) {
    list->clear();
    list->reserve(components.size());
  }
  // Positions are 1-based places in the input. Host-marked and first-list components join no list.
  for (std::size_t j = 0; j < components.size(); ++j) {
    const int64_t c = components[j];
    const int64_t position = static_cast<int64_t>(j) + 1;
    const int64_t code = classify(c, chem);
    classes.codes.push_back(code);
    switch (code) {
      case kMolecular:
        classes.a.append(c, position);
        classes.b.append(c, position);
        break;
      case kSecondSpecies:
        classes.b.append(c, position);
        break;
      case kReactiveSolid:
      case kInertSolid:
        classes.s.append(c, position);
        classes.b.append(c, position);
        break;
      default:
        break;
    }
  }
}

namespace {
bool valid_position(int64_t pos, std::size_t n) {
  return pos >= 1 && static_cast<std::size_t>(pos) <= n;
}
}  // namespace

// Full is zeroed before copying, so components without a reduced value read 0. Invalid positions
// are skipped, pairs past the shorter of positions and reduced are ignored, and for a repeated
// position the later value wins.
void ScatterComponents(std::span<double> full, std::span<const int64_t> positions,
                       std::span<const double> reduced) {
  const std::size_t m = std::min(positions.size(), reduced.size());
  std::fill(full.begin(), full.end(), 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    if (valid_position(positions[j], full.size())) {
      full[static_cast<std::size_t>(positions[j] - 1)] = reduced[j];
    }
  }
}

// Mode 1 gathers, leaving reduced entries with invalid positions as they were; mode 2 scatters;
// any other mode does nothing.
void MapComponentVector(int64_t mode, std::span<double> full, std::span<const int64_t> positions,
                        std::span<double> reduced) {
  if (mode == 1) {
    const std::size_t m = std::min(positions.size(), reduced.size());
    for (std::size_t j = 0; j < m; ++j) {
      if (valid_position(positions[j], full.size())) {
        reduced[j] = full[static_cast<std::size_t>(positions[j] - 1)];
      }
    }
  } else if (mode == 2) {
    ScatterComponents(full, positions, reduced);
  }
}

}  // namespace lp

namespace {

// Only bit 0 of the value's first byte is read.
bool logical(const int32_t* value) {
  return (*reinterpret_cast<const unsigned char*>(value) & 1u) != 0;
}

// A count of 0 or less gives an empty extent.
std::size_t extent(const int64_t* n) { return *n > 0 ? static_cast<std::size_t>(*n) : 0; }

// The helpers have no STATUS: a refused call prints "<name>-F-<what>" and
// writes nothing. Composed in fixed storage, as it is also the way out of an
// exhausted heap.
void refuse(std::string_view name, std::string_view what, int64_t value = 0,
            bool with_value = false) {
  lp::MessageText text(name);
  text.append("-F-").append(what);
  if (with_value) text.append(value);
  lp::print_literal(-1, text.view());
}

// Only the first missing argument is reported.
bool present(std::string_view name, std::initializer_list<const void*> args) {
  for (const void* arg : args) {
    if (arg == nullptr) {
      refuse(name, "Required argument missing");
      return false;
    }
  }
  return true;
}

// An array of n values is only needed when n > 0.
const void* array_argument(const void* array, const int64_t* n) { return *n > 0 ? array : n; }

// A negative count is refused, and the message ends with its value.
bool count_valid(std::string_view name, std::string_view what, const int64_t* n) {
  if (*n >= 0) return true;
  refuse(name, what, *n, true);
  return false;
}

// The component numbers index the host's tables, as in the sampler.
bool components_known(std::string_view name, std::span<const int64_t> numbers) {
  for (const int64_t c : numbers) {
    if (c < 1 || c > DMS_NCOMP[0]) {
      lp::MessageText what("Component number ");
      what.append(c).append(" is not a component of the flowsheet (1 to ");
      what.append(DMS_NCOMP[0]).append(")");
      refuse(name, what.view());
      return false;
    }
  }
  return true;
}

}  // namespace

// Unmapped, the first n reduced values are copied to full; mapped, the m reduced values are
// scattered into the n values of full and the rest are set to 0.
LP_EXPORT void SACHMVRY(const int32_t* mapped, const int64_t* n, const int64_t* m,
                        const int64_t* pos, const double* reduced, double* full) {
  constexpr std::string_view kName = "SACHMVRY";
  if (!present(kName, {mapped, n})) return;
  if (!count_valid(kName, "Negative number of components: N = ", n)) return;
  const std::size_t nf = extent(n);
  if (!logical(mapped)) {
    if (!present(kName, {array_argument(reduced, n), array_argument(full, n)})) return;
    std::copy_n(reduced, nf, full);
    return;
  }
  if (!present(kName, {m})) return;
  if (!count_valid(kName, "Negative number of mapped components: M = ", m)) return;
  if (!present(kName,
               {array_argument(pos, m), array_argument(reduced, m), array_argument(full, n)})) {
    return;
  }
  const std::size_t nr = extent(m);
  lp::ScatterComponents({full, nf}, {pos, nr}, {reduced, nr});
}

LP_EXPORT void SACHMBPX(const int64_t* n, const double* x, const int64_t* components,
                        int64_t* record, int64_t* m, double* xr, int64_t* componentsr, int64_t* pos,
                        int32_t* mapped) {
  constexpr std::string_view kName = "SACHMBPX";
  try {
    if (!present(kName, {n, m, mapped})) return;
    if (!count_valid(kName, "Negative number of components: N = ", n)) return;
    if (!present(kName, {array_argument(x, n), array_argument(components, n), array_argument(xr, n),
                         array_argument(componentsr, n), array_argument(pos, n)})) {
      return;
    }
    const std::size_t nf = extent(n);
    if (!components_known(kName, {components, nf})) return;
    const lp::ComponentClasses classes = lp::ClassifyComponents({components, nf}, record);
    // Every component is in list b, so the reduced vectors equal the full ones and pos is not
    // written. With three components of which one is host-marked, b holds two, and mapped becomes
    // -1 with m = 2.
    if (classes.b.count() == nf) {
      *mapped = 0;
      *m = *n;
      std::copy_n(x, nf, xr);
      std::copy_n(components, nf, componentsr);
      return;
    }
    *mapped = -1;
    *m = static_cast<int64_t>(classes.b.count());
    for (std::size_t j = 0; j < classes.b.count(); ++j) {
      xr[j] = x[classes.b.positions[j] - 1];
      componentsr[j] = classes.b.numbers[j];
      pos[j] = classes.b.positions[j];
    }
  } catch (...) {
    // Classification allocates its lists, so running out of memory lands here before any output is
    // written.
    refuse(kName, "Out of memory while classifying the components");
  }
}
