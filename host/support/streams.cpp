// Streams as the host describes them to a parameter procedure: each stream's
// data (s1..s3, property-method record, component list, scratch slices) is
// one movable block of the work array, so SAISST locates it afresh on every
// call; SAISAO and SAIASO permute between host and stream order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

using standin::detail::set_plex_integer;

constexpr int64_t kRecordWords = 16;  // words 1..8 used, the rest zero

// Word offsets inside a stream's block. Every part after s1..s3 is followed
// by a guard word, so that a caller writing past a slice is caught.
struct Layout {
  int64_t n = 0;       // stream components
  int64_t slice = 0;   // length of every real slice: max(n, DMS_NCOMP)
  int64_t stride = 0;  // a slice and its guard
  int64_t block = 0;   // word k; s1, s2, s3 follow
  int64_t record = 4;
  int64_t components = record + kRecordWords + 1;
  int64_t order = 0;    // SAIWSO's order list
  int64_t scratch = 0;  // three slices
  int64_t jso = 0;      // LP_SAIJSO_SIZE slices
  int64_t words = 0;

  Layout(int64_t n_, int64_t ncomp) : n(n_), slice(std::max(n_, ncomp)), stride(slice + 1) {
    order = components + n + 1;
    scratch = order + n + 1;
    jso = scratch + 3 * stride;
    words = jso + LP_SAIJSO_SIZE * stride;
  }

  // Visits the offset of the guard after each part; `name()` composes the
  // part's name, which only a report of an overrun needs.
  template <class Visit>
  void for_each_guard(Visit visit) const {
    visit(components - 1, [] { return std::string("property-method record"); });
    visit(order - 1, [] { return std::string("component list"); });
    visit(scratch - 1, [] { return std::string("order list"); });
    for (int k = 0; k < 3; ++k)
      visit(scratch + k * stride + slice, [k] { return "scratch slice " + std::to_string(k + 1); });
    for (int k = 0; k < LP_SAIJSO_SIZE; ++k)
      visit(jso + k * stride + slice, [k] { return "SAIJSO entry " + std::to_string(k + 1); });
  }
};

// True when no part of the stream's block was written past its end since the
// last look; an overrun is reported once and the guard restored.
bool guards_intact(int64_t descriptor, int64_t base, const Layout& at, int64_t* status) {
  bool intact = true;
  const int64_t guard = standin::detail::guard_pattern();
  at.for_each_guard([&](int64_t offset, auto name) {
    if (standin::detail::plex_integer(base + offset) == guard) return;
    intact = false;
    standin::detail::count_overrun();
    standin::detail::fail(status, "SAISST-F-Stream " + std::to_string(descriptor) + ": " + name() +
                                      " was written past its end");
    set_plex_integer(base + offset, standin::detail::guard_pattern());
  });
  return intact;
}

struct Stream {
  std::vector<int64_t> components;  // host numbers in stream order
  std::vector<int64_t> host_rank;   // position of each in ascending host order
  int64_t slot = -1;                // its work-array block
  int64_t ncomp = 0;                // DMS_NCOMP[0] when it was defined, which sized the block
  bool fail = false;
};

std::map<int64_t, Stream> g_streams;  // by descriptor
int64_t g_next_descriptor = 1;        // never reused, so a stale descriptor is unknown
const Stream* g_current = nullptr;    // the stream SAISST described last

Stream* find_stream(int64_t descriptor) {
  const auto it = g_streams.find(descriptor);
  return it != g_streams.end() ? &it->second : nullptr;
}

Stream& stream_or_throw(int64_t descriptor, const char* who) {
  Stream* s = find_stream(descriptor);
  if (s == nullptr)
    throw std::out_of_range(std::string("standin::") + who + ": no stream " +
                            std::to_string(descriptor));
  return *s;
}

// A SAISAO/SAIASO call that does not fit the current stream: says why, and
// copies the values unpermuted so the caller never reads undefined words.
[[gnu::noinline, gnu::cold]] const Stream* refuse_permutation(const char* who, const int64_t* n,
                                                              const double* src, double* dst) {
  if (n == nullptr || src == nullptr || dst == nullptr) {
    standin::detail::fail(nullptr, std::string(who) + "-F-Null argument");
    return nullptr;
  }
  if (g_current == nullptr) {
    standin::detail::fail(nullptr, std::string(who) + "-F-No stream described by SAISST");
  } else {
    standin::detail::fail(
        nullptr, std::string(who) + "-F-" + std::to_string(*n) + " values for a stream of " +
                     std::to_string(g_current->components.size()) + " components");
  }
  if (*n > 0 && src != dst) std::copy_n(src, *n, dst);
  return nullptr;
}

// The current stream when a SAISAO/SAIASO call fits it (checked inline: the
// procedures reorder a dozen vectors on every call), else the refusal above.
const Stream* permutation_for(const char* who, const int64_t* n, const double* src, double* dst) {
  if (n != nullptr && src != nullptr && dst != nullptr && g_current != nullptr &&
      *n == static_cast<int64_t>(g_current->components.size())) [[likely]] {
    return g_current;
  }
  return refuse_permutation(who, n, src, dst);
}

// A copy of the values in a reused buffer.
[[gnu::noinline]] const double* copied(const double* src, int64_t n) {
  static std::vector<double> buffer;
  buffer.assign(src, src + n);
  return buffer.data();
}

// The values a permutation reads: the source itself, or, when the two vectors
// overlap (careless callers pass one vector as both), a copy, since a
// permutation in place would scramble them.
const double* permutation_source(const double* src, const double* dst, int64_t n) {
  const std::less<const double*> before;
  return before(src, dst + n) && before(dst, src + n) ? copied(src, n) : src;
}

}  // namespace

extern "C" {

int64_t SAIJSO[LP_SAIJSO_SIZE];
int64_t SAIWSO[LP_SAIWSO_SIZE];

void SAISST(const int64_t* stream, int64_t* idx, int64_t* status) {
  if (stream == nullptr || idx == nullptr) {
    standin::detail::fail(status, "SAISST-F-Null stream or index argument");
    return;
  }
  const Stream* s = find_stream(*stream);
  if (s == nullptr) {
    standin::detail::fail(status, "SAISST-F-Unknown stream descriptor " + std::to_string(*stream));
    return;
  }
  if (s->fail) {
    standin::detail::fail(status,
                          "SAISST-F-Stream " + std::to_string(*stream) + " cannot be described");
    return;
  }
  const int64_t base = standin::detail::block_index(s->slot);
  const Layout at(static_cast<int64_t>(s->components.size()), s->ncomp);
  const bool block_intact = standin::detail::guard_intact(s->slot, "SAISST");
  if (!guards_intact(*stream, base, at, status) || !block_intact) {
    if (status != nullptr) *status = 4;
    return;
  }
  idx[0] = base + at.block;
  idx[1] = base + at.record;
  idx[2] = base + at.components;
  for (int k = 0; k < 3; ++k) idx[3 + k] = base + at.scratch + k * at.stride;
  idx[6] = idx[7] = 0;
  for (int k = 0; k < LP_SAIJSO_SIZE; ++k) SAIJSO[k] = base + at.jso + k * at.stride;
  SAIWSO[0] = base + at.order;
  SAIWSO[1] = at.n;
  SAIWSO[2] = SAIWSO[3] = 0;
  g_current = s;
}

void SAISAO(const int64_t* n, const double* host_order, double* procedure_order) {
  const Stream* s = permutation_for("SAISAO", n, host_order, procedure_order);
  if (s == nullptr) return;
  const double* src = permutation_source(host_order, procedure_order, *n);
  const int64_t* rank = s->host_rank.data();
  const int64_t count = *n;
  // Two at a time: the procedures reorder a dozen vectors on every call.
  int64_t j = 0;
  for (; j + 2 <= count; j += 2) {
    procedure_order[j] = src[rank[j]];
    procedure_order[j + 1] = src[rank[j + 1]];
  }
  if (j < count) procedure_order[j] = src[rank[j]];
}

void SAIASO(const int64_t* n, const double* procedure_order, double* host_order) {
  const Stream* s = permutation_for("SAIASO", n, procedure_order, host_order);
  if (s == nullptr) return;
  const double* src = permutation_source(procedure_order, host_order, *n);
  const int64_t* rank = s->host_rank.data();
  const int64_t count = *n;
  int64_t j = 0;
  for (; j + 2 <= count; j += 2) {
    host_order[rank[j]] = src[j];
    host_order[rank[j + 1]] = src[j + 1];
  }
  if (j < count) host_order[rank[j]] = src[j];
}

}  // extern "C"

namespace standin {

int64_t define_stream(const StreamSpec& spec) {
  const int64_t ncomp = component_count();
  if (ncomp == 0) throw std::invalid_argument("standin::define_stream: no components defined");
  Stream s;
  s.components = spec.components;
  if (s.components.empty())
    for (int64_t c = 1; c <= ncomp; ++c) s.components.push_back(c);
  std::vector<int64_t> sorted = s.components;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 1 || sorted.back() > ncomp ||
      std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    throw std::invalid_argument(
        "standin::define_stream: components must be distinct numbers of 1.." +
        std::to_string(ncomp));
  for (int64_t c : s.components)
    s.host_rank.push_back(std::lower_bound(sorted.begin(), sorted.end(), c) - sorted.begin());

  const auto n = static_cast<int64_t>(s.components.size());
  s.ncomp = ncomp;
  const Layout at(n, ncomp);
  s.slot = detail::allocate_block(at.words, detail::BlockKind::movable);
  if (s.slot < 0) throw std::length_error("standin::define_stream: work array exhausted");

  const int64_t descriptor = g_next_descriptor++;
  const int64_t base = detail::block_index(s.slot);
  set_plex_integer(base + at.block, descriptor);
  set_plex_integer(base + at.block + 1, spec.s1);
  DMS_PLEX[base + at.block + 2 - 1] = spec.s2;
  set_plex_integer(base + at.block + 3, spec.s3);
  const MethodRecord& r = spec.record;
  const int64_t words[8] = {r.method,       r.word2,      r.chemistry, r.chem_h_flag,
                            r.water_method, r.phase_mode, r.word7,     r.word8};
  for (int64_t w = 0; w < kRecordWords; ++w)
    set_plex_integer(base + at.record + w, w < 8 ? words[w] : 0);
  for (int64_t j = 0; j < n; ++j) {
    set_plex_integer(base + at.components + j, s.components[j]);
    set_plex_integer(base + at.order + j, s.components[j]);
  }
  at.for_each_guard([&](int64_t offset, auto /*name*/) {
    set_plex_integer(base + offset, detail::guard_pattern());
  });
  g_streams.emplace(descriptor, std::move(s));
  return descriptor;
}

void set_stream_failure(int64_t stream, bool fail) {
  stream_or_throw(stream, "set_stream_failure").fail = fail;
}

int64_t stream_record_index(int64_t stream) {
  const Stream& s = stream_or_throw(stream, "stream_record_index");
  return detail::block_index(s.slot) + Layout(0, 0).record;
}

namespace detail {
void reset_streams() {
  for (auto& [d, s] : g_streams) release_block(s.slot);
  g_streams.clear();
  g_current = nullptr;
  std::fill(std::begin(SAIJSO), std::end(SAIJSO), 0);
  std::fill(std::begin(SAIWSO), std::end(SAIWSO), 0);
}
}  // namespace detail

}  // namespace standin
