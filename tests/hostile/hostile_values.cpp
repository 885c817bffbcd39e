/*
 * Supplies each argument kind's valid value and its list of hostile values, each paired with the
 * outcome a call must show. set_valid writes the valid value into the slot's own bytes and points
 * the slot's address at them. The exceptions are reserved, which gets a null address, and the
 * record and init block, which take their addresses from the Context. hostile_values returns
 * Hostile entries whose apply writes only the first element, or has no apply when the argument is
 * to be missing. make_evaluation_set builds the parameter set that the valid set_number refers to.
 */
#include "hostile_values.h"

#include <cstring>

#include "store/parameter_set.h"

namespace lptest::hostile {
namespace {

// Writes the listed values from the start of the slot and points its address there. The list must
// fit the 512 bytes: three int64 values use 24 of them.
template <class T>
void fill(Slot& slot, std::initializer_list<T> values) {
  T* at = reinterpret_cast<T*>(slot.bytes.data());
  std::size_t i = 0;
  for (const T v : values) at[i++] = v;
  slot.address = at;
}

// Fills every element the 512 bytes hold, which is 64 doubles or 64 int64 values, so an output
// array of any length a row passes starts wholly at a known value.
template <class T>
void fill_all(Slot& slot, T value) {
  T* at = reinterpret_cast<T*>(slot.bytes.data());
  for (std::size_t i = 0; i < slot.bytes.size() / sizeof(T); ++i) at[i] = value;
  slot.address = at;
}

// Overwrites only element 0 and leaves the address alone. Applied to a slot that already holds its
// valid value, fractions {0.2, 0.3, 0.5} become {NaN, 0.3, 0.5}, so only one element is hostile at
// a time.
template <class T>
std::function<void(Slot&)> first(T value) {
  return [value](Slot& s) { *reinterpret_cast<T*>(s.bytes.data()) = value; };
}

}  // namespace

// The valid value of an argument.
void set_valid(Kind kind, Slot& slot, const Context& c) {
  switch (kind) {
    case Kind::temperature:
    case Kind::real:
      return fill<double>(slot, {40.0});
    case Kind::pressure:
      return fill<double>(slot, {30.0});
    case Kind::value:
      return fill<double>(slot, {1.5});
    case Kind::phase_fraction:
      return fill<double>(slot, {0.4});
    case Kind::fractions:
    case Kind::composition:
      return fill<double>(slot, {0.2, 0.3, 0.5});
    case Kind::output:
    case Kind::deriv:
    case Kind::setno_out:
      return fill_all<double>(slot, kOutputBefore);
    case Kind::count:
    case Kind::stream_count:
    case Kind::extent:
    case Kind::vapour_count:
    case Kind::shown_count:
      return fill<int64_t>(slot, {kComponents});
    case Kind::set_number:
      return fill<double>(slot, {c.set});
    case Kind::liquid:
      return fill<int64_t>(slot, {1});
    case Kind::status:
      return fill<int64_t>(slot, {kStatusBefore});
    // Not read, so no storage is pointed at.
    case Kind::reserved:
      slot.address = nullptr;
      return;
    case Kind::leading_dim:
      return fill<int64_t>(slot, {kLd});
    case Kind::eval_icall:
    case Kind::param_icall:
      return fill<int64_t>(slot, {kind == Kind::eval_icall ? 4 : 1});
    case Kind::stream:
      return fill<int64_t>(slot, {c.stream});
    case Kind::history:
      return fill_all<double>(slot, 0.0);
    case Kind::logical:
      // -1 sets every bit of the 4-byte logical, including bit 0, which the hostile value 2
      // clears.
      return fill<int32_t>(slot, {-1});
    case Kind::logical_out:
      return fill<int32_t>(slot, {static_cast<int32_t>(kIntOutBefore)});
    case Kind::positions:
    case Kind::components:
      return fill<int64_t>(slot, {1, 2, 3});
    case Kind::int_out:
      return fill_all<int64_t>(slot, kIntOutBefore);
    case Kind::unit_set:
    case Kind::direction:
      return fill<int32_t>(slot, {1});
    case Kind::name:
    case Kind::required_text:
      // Copies exactly six characters and adds no terminating zero.
      std::memcpy(slot.bytes.data(), "GPTEST", 6);
      slot.address = slot.bytes.data();
      return;
    case Kind::relaxation:
      return fill<int64_t>(slot, {0});
    case Kind::key_count:
      return fill<int64_t>(slot, {1});
    case Kind::selector:
      return fill<int64_t>(slot, {1});
    case Kind::record:
      slot.address = c.record;
      return;
    case Kind::init_block:
      slot.address = c.block;
      return;
  }
}

// Two kinds of missing value are used: missing must be refused with a message, while
// missing_tolerated need only survive. Non-finite reals need only survive for the plain real
// kinds, but temperature and pressure must refuse them.
std::vector<Hostile> hostile_values(Kind kind) {
  const Hostile missing{"null", nullptr, Expect::refused};
  const Hostile missing_tolerated{"null", nullptr, Expect::survives};
  const std::vector<Hostile> non_finite = {{"NaN", first(kNaN), Expect::survives},
                                           {"+inf", first(kInf), Expect::survives},
                                           {"-inf", first(-kInf), Expect::survives}};
  switch (kind) {
    case Kind::real:
    case Kind::phase_fraction:
    case Kind::fractions: {
      auto values = non_finite;
      values.push_back(missing);
      return values;
    }
    // The host normalises compositions, so a non-finite element is refused by the host, not by the
    // call.
    case Kind::composition:
      return {{"NaN", first(kNaN), Expect::host_refused},
              {"+inf", first(kInf), Expect::host_refused},
              {"-inf", first(-kInf), Expect::host_refused},
              missing};
    case Kind::value: {
      auto values = non_finite;
      values.push_back(missing_tolerated);
      return values;
    }
    // -273.15 is absolute zero in Celsius and must be refused. -273.14 is 0.01 K above it and is
    // valid, so its answer must only be finite.
    case Kind::temperature:
      return {{"NaN", first(kNaN), Expect::refused},
              {"+inf", first(kInf), Expect::refused},
              {"-inf", first(-kInf), Expect::refused},
              {"absolute zero", first(-273.15), Expect::refused},
              {"below absolute zero", first(-500.0), Expect::refused},
              // Finite, but the host's monitors or the fit may give
              // coefficients that are not numbers there.
              {"0.01 K", first(-273.14), Expect::finite},
              {"1e300", first(1e300), Expect::finite},
              missing};
    case Kind::pressure:
      return {{"NaN", first(kNaN), Expect::refused},
              {"+inf", first(kInf), Expect::refused},
              {"-inf", first(-kInf), Expect::refused},
              {"1e300", first(1e300), Expect::finite},
              missing};
    // Inherits count's six values and adds NC - 1 = 2, for seven in all.
    case Kind::stream_count: {
      // Fewer than the stream holds: the host would refuse to reorder them.
      auto values = hostile_values(Kind::count);
      values.push_back({"NC - 1", first<int64_t>(kComponents - 1), Expect::refused});
      return values;
    }
    // Zero must survive, but every negative or huge count must be refused.
    case Kind::count:
      return {{"zero", first<int64_t>(0), Expect::survives},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"INT64_MIN", first(kMin), Expect::refused},
              {"2^40", first<int64_t>(int64_t{1} << 40), Expect::refused},
              {"INT64_MAX", first(kMax), Expect::refused},
              missing};
    // Compared with count, this drops 2^40 and INT64_MAX.
    case Kind::extent:
      // Huge extents are not tried: nothing can tell them from the truth.
      return {{"zero", first<int64_t>(0), Expect::survives},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"INT64_MIN", first(kMin), Expect::refused},
              missing};
    case Kind::key_count:
      // Above the bound of 1000 names, however many the host handed over.
      return {{"zero", first<int64_t>(0), Expect::survives},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"INT64_MIN", first(kMin), Expect::refused},
              {"1001", first<int64_t>(1001), Expect::refused},
              {"2^62", first<int64_t>(int64_t{1} << 62), Expect::refused},
              {"INT64_MAX", first(kMax), Expect::refused},
              missing};
    case Kind::required_text:
      return {missing};
    case Kind::vapour_count:
      // Only min(NX, NY) values are read, so a huge NY is harmless.
      return {{"zero", first<int64_t>(0), Expect::survives},
              {"-1", first<int64_t>(-1), Expect::survives},
              {"INT64_MIN", first(kMin), Expect::survives},
              {"INT64_MAX", first(kMax), Expect::survives},
              missing};
    // The valid set number is the id of a created set. 0, 99, 1e300 and non-finite ids must all be
    // refused as unknown.
    case Kind::set_number:
      return {{"0", first(0.0), Expect::refused},
              {"1e300", first(1e300), Expect::refused},
              {"NaN", first(kNaN), Expect::refused},
              {"+inf", first(kInf), Expect::refused},
              {"-inf", first(-kInf), Expect::refused},
              {"99", first(99.0), Expect::refused},
              missing};
    // The valid L is 1, and 0, -1, 3 and INT64_MAX are refused.
    case Kind::liquid:
      return {{"0", first<int64_t>(0), Expect::refused},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"3", first<int64_t>(3), Expect::refused},
              {"INT64_MAX", first(kMax), Expect::refused},
              missing};
    case Kind::leading_dim:
      return {{"0", first<int64_t>(0), Expect::refused},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"2^61", first<int64_t>(int64_t{1} << 61), Expect::refused},
              {"INT64_MAX", first(kMax), Expect::refused},
              {"INT64_MIN", first(kMin), Expect::refused},
              missing};
    // Any ICALL other than 4, including INT64_MIN, must leave outputs and STATUS as they were and
    // print nothing.
    case Kind::eval_icall:
      return {{"-1", first<int64_t>(-1), Expect::unchanged},
              {"1", first<int64_t>(1), Expect::unchanged},
              {"2", first<int64_t>(2), Expect::unchanged},
              {"99", first<int64_t>(99), Expect::unchanged},
              {"INT64_MIN", first(kMin), Expect::unchanged},
              missing};
    case Kind::param_icall:
      // Any ICALL other than 1 and 2 refits, and this call site has no set.
      return {{"INT64_MIN", first(kMin), Expect::refused}, missing};
    // 123456 must be unknown to the host, which refuses it itself.
    case Kind::stream:
      return {{"no such stream", first<int64_t>(123456), Expect::host_refused}, missing};
    case Kind::shown_count:
      return {{"-1", first<int64_t>(-1), Expect::survives},
              {"INT64_MAX", first(kMax), Expect::survives},
              missing};
    // Component numbers outside 1..NC must be refused, from 0 up to NC + 1 = 4 and beyond.
    case Kind::components:
      return {{"0", first<int64_t>(0), Expect::refused},
              {"-1", first<int64_t>(-1), Expect::refused},
              {"NC + 1", first<int64_t>(kComponents + 1), Expect::refused},
              {"1e8", first<int64_t>(100000000), Expect::refused},
              {"INT64_MIN", first(kMin), Expect::refused},
              {"INT64_MAX", first(kMax), Expect::refused},
              missing};
    case Kind::positions:
      // Positions outside the full list are skipped, as documented.
      return {{"0", first<int64_t>(0), Expect::survives},
              {"INT64_MAX", first(kMax), Expect::survives},
              missing};
    case Kind::logical:
      return {{"bit 0 clear", first<int32_t>(2), Expect::survives}, missing};
    // The plain null here expects a refusal, the same outcome as missing.
    case Kind::unit_set:
    case Kind::direction:
      return {{"0", first<int32_t>(0), Expect::refused},
              {"3", first<int32_t>(3), Expect::refused},
              {"-1", first<int32_t>(-1), Expect::refused},
              {"INT32_MIN", first(std::numeric_limits<int32_t>::min()), Expect::refused},
              {"null", nullptr, Expect::refused}};
    // These arguments are tried only as missing.
    case Kind::output:
    case Kind::deriv:
    case Kind::setno_out:
    case Kind::history:
    case Kind::int_out:
    case Kind::logical_out:
    case Kind::relaxation:
      return {missing};
    case Kind::selector:
      return {{"INT64_MIN", first(kMin), Expect::survives},
              {"INT64_MAX", first(kMax), Expect::survives},
              missing};
    case Kind::status:
      // Refused with its message; there is no STATUS to set.
      return {missing};
    // A missing name, record or init block must only survive.
    case Kind::name:
    case Kind::record:
    case Kind::init_block:
      return {missing_tolerated};
    // Never read, so nothing hostile can be tried.
    case Kind::reserved:
      return {};
  }
  // Reached only for a value outside the enumerators.
  return {};
}

// These are exactly the kinds that set_valid fills with a before-value (kOutputBefore or
// kIntOutBefore). history is filled with 0.0 and is not among them.
bool is_output(Kind kind) {
  return kind == Kind::output || kind == Kind::deriv || kind == Kind::setno_out ||
         kind == Kind::int_out || kind == Kind::logical_out;
}

// Creates a set and looks it up by the returned id; the returned code is not examined. Each
// component an evaluation procedure reads is then allocated and filled, and the id is returned for
// Context::set.
double make_evaluation_set() {
  double id = 0.0;
  int64_t code = 0;
  lp::CreateParameterSet(id, code);
  lp::LocalParameterSet* set = lp::find_parameter_set(id);
  using C = lp::Component;
  // Each row gives a component, its phase count, its per-component length (kComponents or 1) and
  // its coefficient count.
  const struct {
    C c;
    int64_t phases, n, k;
  } shapes[] = {{C::AKVL, 2, kComponents, 3},
                {C::AKVW, 1, 1, 3},
                {C::AKLL, 1, kComponents, 2},
                {C::AKLW, 1, 1, 2},
                {C::AHL, 2, kComponents, 2},
                {C::AHV, 1, kComponents, 3},
                {C::AHW, 1, 1, 2},
                {C::AVL, 2, 1, 2},
                {C::AVV, 1, 1, 3},
                {C::ASL, 1, kComponents, 2},
                {C::ASV, 1, kComponents, 3},
                {C::ASW, 1, 1, 2},
                {C::AMW, 1, kComponents, 1}};
  for (const auto& s : shapes) {
    lp::allocate_component(*set, s.c, s.phases, s.n, s.k);
    auto& a = *(*set)[s.c];
    // Coefficient 1 of component i is 1 + i, and every later coefficient is 1e-3, indexed 1-based
    // as (L, i, k). For AKVL, component 2 gets 3.0 as coefficient 1 in both phases, and 1e-3 as
    // coefficients 2 and 3.
    for (int64_t k = 1; k <= s.k; ++k)
      for (int64_t i = 1; i <= s.n; ++i)
        for (int64_t L = 1; L <= s.phases; ++L) a(L, i, k) = k == 1 ? 1.0 + i : 1e-3;
  }
  return id;
}

}  // namespace lptest::hostile
