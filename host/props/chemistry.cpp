// Chemistry definitions kept in the host's work array, and the look-ups the
// electrolyte classification makes: FLSH_CHMINF, XRUTL_KIVEC, XRUTL_ISSOL.
#include <array>
#include <bit>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "props/props_internal.h"

namespace standin::props {
namespace {

// A data-manager handle plus its element count. Size 0 marks a block that was never allocated.
struct Block {
  std::array<int64_t, LP_DMS_HANDLE_WORDS> handle{};
  int64_t size = 0;
};

struct Definition {
  Block species1, species2, stoich;
  int64_t reactions = 0;
};

std::vector<Definition> g_chemistries;  // identifier = position + 1

// integers selects the integer allocator. A refusal (index 0) becomes an exception so the caller
// can unwind.
Block allocate(int64_t size, bool integers) {
  Block b;
  b.size = size;
  // Empty lists never touch the data manager, so locate and release can test size alone.
  if (size == 0) return b;
  int64_t index = 0;
  if (integers) {
    DMS_ALLOCI(&size, b.handle.data(), &index);
  } else {
    DMS_ALLOCR(&size, b.handle.data(), &index);
  }
  if (index == 0) throw std::runtime_error("work array allocation refused");
  return b;
}

void release(Block& b) {
  if (b.size > 0) DMS_ATFREE(b.handle.data());
  // Zeroing size makes a second release of the same block a no-op, which the unwinding in
  // define_chemistry relies on.
  b.size = 0;
}

// Current index of a block (blocks move), 0 for an empty one; throws when the
// block has gone (the data manager was reset since the definition).
int64_t locate(const Block& b) {
  if (b.size == 0) return 0;
  const int64_t index = DMS_LOCATR(b.handle.data());
  if (index == 0) throw std::runtime_error("chemistry data no longer in the work array");
  return index;
}

// The work array is indexed from 1 and holds doubles. bit_cast stores each integer's bit pattern
// unchanged in a double slot.
void store_integers(const Block& b, const std::vector<int64_t>& values) {
  if (b.size == 0) return;
  const int64_t start = locate(b);
  for (std::size_t i = 0; i < values.size(); ++i)
    DMS_PLEX[start - 1 + static_cast<int64_t>(i)] = std::bit_cast<double>(values[i]);
}

}  // namespace

// Component numbers must lie in 1..ncomp, and each reaction row needs exactly ncomp coefficients.
// Both are checked before anything is allocated.
int64_t define_chemistry(const Chemistry& chemistry) {
  const int64_t ncomp = DMS_NCOMP[0];
  for (const auto& list : {chemistry.species1, chemistry.species2})
    for (const int64_t c : list)
      if (c < 1 || c > ncomp)
        throw std::invalid_argument("standin::props::define_chemistry: no component " +
                                    std::to_string(c));
  for (const auto& row : chemistry.reactions)
    if (static_cast<int64_t>(row.size()) != ncomp)
      throw std::invalid_argument(
          "standin::props::define_chemistry: a reaction needs one coefficient per component");
  Definition d;
  // If a later allocation is refused, the earlier ones are freed before rethrowing. Releasing a
  // still-empty block does nothing.
  try {
    d.species1 = allocate(static_cast<int64_t>(chemistry.species1.size()), true);
    d.species2 = allocate(static_cast<int64_t>(chemistry.species2.size()), true);
    d.reactions = static_cast<int64_t>(chemistry.reactions.size());
    d.stoich = allocate(ncomp * d.reactions, false);
  } catch (...) {
    release(d.species1);
    release(d.species2);
    release(d.stoich);
    throw;
  }
  store_integers(d.species1, chemistry.species1);
  store_integers(d.species2, chemistry.species2);
  if (d.stoich.size > 0) {
    // Coefficients are stored reaction by reaction. For example, with ncomp 3, reaction r = 1 and
    // component c = 2 land at offset 5 from the block start.
    const int64_t start = locate(d.stoich);
    for (int64_t r = 0; r < d.reactions; ++r)
      for (int64_t c = 0; c < ncomp; ++c)
        DMS_PLEX[start - 1 + c + r * ncomp] =
            chemistry.reactions[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  }
  g_chemistries.push_back(d);
  // The identifier is the new count, so the first chemistry is 1.
  return static_cast<int64_t>(g_chemistries.size());
}

void clear_chemistries() {
  for (Definition& d : g_chemistries) {
    // A block that went with a data-manager reset is not freed twice.
    for (Block* b : {&d.species1, &d.species2, &d.stoich})
      if ((b->handle[0] & 1) != 0 && b->size > 0 && DMS_LOCATR(b->handle.data()) != 0) release(*b);
  }
  // After clearing, identifiers start again at 1.
  g_chemistries.clear();
}

}  // namespace standin::props

extern "C" {

// Reports each block's length and its current work-array index. On any error, all six outputs are
// zero.
void FLSH_CHMINF(const int64_t* chemistry, int64_t* n1, int64_t* idx1, int64_t* n2, int64_t* idx2,
                 int64_t* nreac, int64_t* idx_stoich) {
  namespace sp = standin::props;
  int64_t counts[3] = {0, 0, 0};
  int64_t indices[3] = {0, 0, 0};
  try {
    if (chemistry == nullptr) throw std::invalid_argument("null argument");
    const int64_t id = *chemistry;
    if (id < 1 || id > static_cast<int64_t>(sp::g_chemistries.size()))
      throw std::invalid_argument("no chemistry " + std::to_string(id));
    const auto& d = sp::g_chemistries[static_cast<std::size_t>(id - 1)];
    counts[0] = d.species1.size;
    counts[1] = d.species2.size;
    counts[2] = d.reactions;
    // Indices are looked up at call time because blocks move. An empty block reports index 0.
    indices[0] = sp::locate(d.species1);
    indices[1] = sp::locate(d.species2);
    indices[2] = sp::locate(d.stoich);
  } catch (const std::exception& e) {
    counts[0] = counts[1] = counts[2] = 0;
    indices[0] = indices[1] = indices[2] = 0;
    sp::detail::report(std::string("FLSH_CHMINF-F-") + e.what());
  }
  // Each output is optional and written independently.
  if (n1 != nullptr) *n1 = counts[0];
  if (idx1 != nullptr) *idx1 = indices[0];
  if (n2 != nullptr) *n2 = counts[1];
  if (idx2 != nullptr) *idx2 = indices[1];
  if (nreac != nullptr) *nreac = counts[2];
  if (idx_stoich != nullptr) *idx_stoich = indices[2];
}

// Returns 1 when component occurs among the first len entries of list, and 0 otherwise, including
// for a zero or negative len.
int64_t XRUTL_KIVEC(const int64_t* component, const int64_t* list, const int64_t* one,
                    const int64_t* len) {
  if (component == nullptr || list == nullptr || len == nullptr) return 0;
  // The host passes 1 as the list's stride.
  const int64_t stride = (one != nullptr && *one > 0) ? *one : 1;
  for (int64_t i = 0; i < *len; ++i)
    if (list[i * stride] == *component) return 1;
  return 0;
}

void XRUTL_ISSOL(const int64_t* component, int32_t* is_solid) {
  namespace sp = standin::props;
  if (is_solid == nullptr) return;
  *is_solid = 0;
  try {
    if (component == nullptr) throw std::invalid_argument("null argument");
    *is_solid = sp::detail::resolve_one(*component).data->solid ? 1 : 0;
  } catch (const std::exception& e) {
    sp::detail::report(std::string("XRUTL_ISSOL-F-") + e.what());
  }
}

}  // extern "C"
