// The flowsheet's component list: identifiers, and the molar weights and
// per-component data the host keeps in the work array at fixed offsets.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

// DMS_IPOFF1 words (1-based) whose value plus a component number indexes
// DMS_PLEX.
constexpr int kMolarWeightOffsetWord = 306;
constexpr int kDatumOffsetWord = 14;
// DMS_NCOMP word 12: the free-water component.
constexpr int kWaterWord = 12;

// Components in host order: component number c is element c-1. A slot of -1 means no block is
// held.
std::vector<standin::ComponentInfo> g_components;
int64_t g_weight_slot = -1;
int64_t g_datum_slot = -1;

// Resets both slots to -1, so a second call releases nothing.
void release_component_data() {
  if (g_weight_slot >= 0) standin::detail::release_block(g_weight_slot);
  if (g_datum_slot >= 0) standin::detail::release_block(g_datum_slot);
  g_weight_slot = g_datum_slot = -1;
}

}  // namespace

namespace standin {

// Every identifier is checked before any state changes, so a rejected list leaves the previous
// components and streams as they were.
void set_components(const std::vector<ComponentInfo>& components) {
  for (const ComponentInfo& c : components)
    if (c.id.empty() || c.id.size() > 8)
      throw std::invalid_argument("standin::set_components: identifier '" + c.id +
                                  "' must have 1 to 8 characters");
  // Streams are reset first because they were laid out over the old component count.
  detail::reset_streams();
  release_component_data();
  g_components = components;
  const auto n = static_cast<int64_t>(components.size());
  DMS_NCOMP[0] = n;
  // A water component beyond the new count is cleared to 0. For example, water 3 with a new list
  // of 2 components becomes 0.
  if (DMS_NCOMP[kWaterWord - 1] > n) DMS_NCOMP[kWaterWord - 1] = 0;
  DMS_IPOFF1[kMolarWeightOffsetWord - 1] = 0;
  DMS_IPOFF1[kDatumOffsetWord - 1] = 0;
  // With no components, both offsets stay 0 and no blocks are held.
  if (n == 0) return;
  g_weight_slot = detail::allocate_block(n, detail::BlockKind::pinned);
  g_datum_slot = detail::allocate_block(n, detail::BlockKind::pinned);
  // If either allocation fails, both blocks are released rather than keeping one.
  if (g_weight_slot < 0 || g_datum_slot < 0) {
    release_component_data();
    throw std::length_error("standin::set_components: work array exhausted");
  }
  // Index of component c is offset + c, so the offset is the index before
  // component 1.
  const int64_t weights = detail::block_index(g_weight_slot) - 1;
  // If the datum block starts at host index 101, the offset is 100, and component 1 sits at host
  // index 101.
  const int64_t data = detail::block_index(g_datum_slot) - 1;
  DMS_IPOFF1[kMolarWeightOffsetWord - 1] = weights;
  DMS_IPOFF1[kDatumOffsetWord - 1] = data;
  for (int64_t c = 1; c <= n; ++c) {
    // DMS_PLEX is 0-based, so host index weights + c is element weights + c - 1.
    DMS_PLEX[weights + c - 1] = components[c - 1].molar_weight;
    DMS_PLEX[data + c - 1] = components[c - 1].datum;
  }
}

void set_water_component(int64_t number) {
  // Zero is accepted and means no water component.
  if (number < 0 || number > component_count())
    throw std::out_of_range("standin::set_water_component: no component " + std::to_string(number));
  DMS_NCOMP[kWaterWord - 1] = number;
}

int64_t component_count() { return static_cast<int64_t>(g_components.size()); }

const ComponentInfo& component(int64_t number) {
  if (number < 1 || number > component_count())
    throw std::out_of_range("standin::component: no component " + std::to_string(number));
  return g_components[number - 1];
}

namespace detail {
void reset_components() {
  reset_streams();
  release_component_data();
  g_components.clear();
}
}  // namespace detail

}  // namespace standin

extern "C" void SAIGCI(const int64_t* component, char* id, size_t id_len) {
  using standin::detail::put_host_text;
  // An invalid or null number blank-fills id and reports a failure without a status to set.
  if (component == nullptr || *component < 1 || *component > standin::component_count()) {
    put_host_text({}, id, id_len);
    standin::detail::fail(
        nullptr, "SAIGCI-F-No component " + (component ? std::to_string(*component) : "(null)"));
    return;
  }
  put_host_text(g_components[*component - 1].id, id, id_len);
}
