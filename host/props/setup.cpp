// Set-up helpers: components from the table into the support library, and
// streams whose property-method record names this system's methods.
#include <stdexcept>
#include <string>
#include <vector>

#include "props/props_internal.h"
#include "standin/support.h"

namespace standin::props {

// Every name is looked up before the support library is touched, so an unknown name throws with
// nothing registered; the water number is the 1-based position of the first WATER, or 0 when there
// is none.
std::vector<int64_t> register_components(const std::vector<std::string>& names) {
  std::vector<ComponentInfo> infos;
  infos.reserve(names.size());
  int64_t water = 0;
  for (const std::string& name : names) {
    const ComponentData* c = find_component(name);
    if (c == nullptr) throw std::invalid_argument("standin::props: unknown component " + name);
    infos.push_back(ComponentInfo{c->id, c->mw, c->datum});
    // The size just after the push is the 1-based position: for the names X then WATER, water
    // becomes 2.
    if (water == 0 && std::string_view(c->id) == "WATER")
      water = static_cast<int64_t>(infos.size());
  }
  standin::set_components(infos);
  standin::set_water_component(water);
  std::vector<int64_t> numbers(names.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int64_t>(i + 1);
  return numbers;
}

int64_t add_stream(Method method, const StreamOptions& options,
                   const std::vector<int64_t>& components) {
  StreamSpec spec;
  spec.components = components;
  spec.record.method = static_cast<int64_t>(method);
  spec.record.chemistry = options.chemistry;
  spec.record.chem_h_flag = options.chem_h_flag;
  // Unless the options say otherwise, the water method is the stream's own method, and the base
  // flag is the one that method implies (2 for Ideal, 0 otherwise).
  spec.record.water_method = static_cast<int64_t>(options.water_method.value_or(method));
  spec.s1 = options.s1.value_or(detail::base_flag_of(method));
  spec.s2 = options.s2;
  spec.s3 = options.s3;
  return standin::define_stream(spec);
}

int64_t make_stream(const std::vector<std::string>& names, Method method,
                    const StreamOptions& options) {
  register_components(names);
  return add_stream(method, options);
}

}  // namespace standin::props
