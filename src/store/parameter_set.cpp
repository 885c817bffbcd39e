#include "store/parameter_set.h"

#include <cerrno>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

namespace lp {

namespace {

// Records live in blocks of kBlockRecords that never move once allocated, so
// that growing the table touches only the (small) list of block pointers and
// creating N sets costs time linear in N.
constexpr int64_t kBlockRecords = 14;
using Block = std::array<LocalParameterSet, kBlockRecords>;

struct Table {
  std::vector<std::unique_ptr<Block>> blocks;
  int64_t count = 0;
  bool allocated = false;
  int64_t capacity() const { return static_cast<int64_t>(blocks.size()) * kBlockRecords; }
};

Table& table() {
  static Table t;
  return t;
}

int64_t fail_countdown = 0;
int64_t fail_code = 0;

// 0 when the next allocation may go ahead, else the error code to report.
int64_t injected_failure() {
  if (fail_countdown <= 0) return 0;
  if (--fail_countdown > 0) return 0;
  return fail_code;
}

// Adds one block of records; 0 or the allocator's error code.
int64_t add_block(Table& t) {
  if (int64_t code = injected_failure()) return code;
  try {
    t.blocks.push_back(std::make_unique<Block>());
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

LocalParameterSet& record(Table& t, int64_t number) {
  const auto index = number - 1;
  return (*t.blocks[static_cast<std::size_t>(index / kBlockRecords)])[static_cast<std::size_t>(
      index % kBlockRecords)];
}

}  // namespace

CoefficientArray::CoefficientArray(int64_t phases, int64_t components, int64_t coefficients)
    : phases_(phases),
      components_(components),
      coefficients_(coefficients),
      values_(static_cast<std::size_t>(phases * components * coefficients) + kTailValues, 0.0) {}

void CreateParameterSet(double& set_number, int64_t& status) {
  Table& t = table();
  if (!t.allocated) {
    t.blocks.clear();
    if (int64_t code = add_block(t)) {
      status = code;
      return;
    }
    t.count = 0;
    t.allocated = true;
    status = 0;
  }
  if (t.count + 1 > t.capacity()) {
    if (int64_t code = add_block(t)) {
      // The set is not created: the count stays at the last good set.
      status = code;
      return;
    }
    status = 0;
  }
  t.count += 1;
  set_number = static_cast<double>(t.count);
  for (auto& component : record(t, t.count).components) component.reset();
}

void ReleaseParameterSets() {
  Table& t = table();
  if (!t.allocated) return;
  t.blocks.clear();
  t.blocks.shrink_to_fit();
  t.allocated = false;
  t.count = 0;
}

int64_t set_record_number(double set_number) {
  const double magnitude = std::fabs(set_number);
  // Beyond 2^62 no table can reach; NaN fails the comparison too.
  if (!(magnitude < 4.6116860184273879e18)) return 0;
  // Halves away from zero; the fraction is exact below 2^52 and zero above.
  auto whole = static_cast<int64_t>(magnitude);
  if (magnitude - static_cast<double>(whole) >= 0.5) ++whole;
  return whole;
}

LocalParameterSet* find_parameter_set(double set_number) {
  Table& t = table();
  const int64_t number = set_record_number(set_number);
  if (!t.allocated || number < 1 || number > t.count) return nullptr;
  return &record(t, number);
}

int64_t parameter_set_count() { return table().count; }

int64_t parameter_set_capacity() {
  const Table& t = table();
  return t.allocated ? t.capacity() : 0;
}

int64_t allocate_component(LocalParameterSet& set, Component c, int64_t phases, int64_t components,
                           int64_t coefficients) {
  if (phases < 0 || components < 0 || coefficients < 0) return EINVAL;
  int64_t elements = 0;
  if (__builtin_mul_overflow(phases, components, &elements) ||
      __builtin_mul_overflow(elements, coefficients, &elements)) {
    return ENOMEM;
  }
  if (int64_t code = injected_failure()) return code;
  try {
    set[c].emplace(phases, components, coefficients);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (const std::length_error&) {
    return ENOMEM;
  }
  return 0;
}

namespace testing {
void fail_allocation(int64_t n, int64_t code) {
  fail_countdown = n;
  fail_code = code;
}
}  // namespace testing

}  // namespace lp
