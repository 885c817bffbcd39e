// The stand-in data manager: one large work array of 8-byte words, a
// first-fit block allocator with two-word handles, and the host's integer
// globals. Blocks really move when a test asks them to, so that a caller that
// keeps an index across calls instead of locating its block reads NaN, and
// every block ends in a guard word that catches a caller writing past it.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

using standin::detail::BlockKind;
using standin::detail::fail;

constexpr int64_t kPlexWords = int64_t{1} << 21;
// Word 1 is never handed out, so that index 0 can only mean failure and the
// word before any block (a stream's index k) is a valid index.
constexpr int64_t kFirstUsable = 1;

const double kPoison = std::numeric_limits<double>::quiet_NaN();
// Read as a real the guard is a NaN too, but not the NaN a caller would store.
constexpr int64_t kGuard = 0x7FF8'0000'DEAD'BEEF;

struct Block {
  int64_t start = 0;  // 0-based offset into DMS_PLEX
  int64_t size = 0;   // words handed out plus the guard word
  BlockKind kind = BlockKind::user;
  uint64_t serial = 0;  // distinguishes a live handle from a stale copy
  bool live = false;
};

struct Range {
  int64_t start, end;  // [start, end)
};

std::vector<Block> g_blocks;  // slots, reused after release
// Live blocks as (start, slot), sorted by start: a vector that keeps its
// storage, so that the sampler's allocation and release on every call leave
// the heap alone once it has held as many blocks.
class StartIndex {
 public:
  using Entry = std::pair<int64_t, int64_t>;
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  void emplace(int64_t start, int64_t slot) { entries_.insert(find(start), Entry{start, slot}); }
  void erase(int64_t start) {
    const auto it = find(start);
    if (it != entries_.end() && it->first == start) entries_.erase(it);
  }

 private:
  std::vector<Entry>::iterator find(int64_t start) {
    return std::lower_bound(entries_.begin(), entries_.end(), start,
                            [](const Entry& e, int64_t s) { return e.first < s; });
  }
  std::vector<Entry> entries_;
};
StartIndex g_by_start;
uint64_t g_next_serial = 1;
int64_t g_fail_countdown = 0;  // 0: no failure armed
bool g_move_on_allocation = false;
void move_blocks(bool user_blocks_only);
int64_t g_overruns = 0;

// Thirty-two words at a time from a poisoned pattern: the sampler takes and returns
// its work space on every call, and a word-by-word fill would cost it more
// than its own work.
void poison(int64_t start, int64_t size) {
  static const std::array<double, 32> kPattern = [] {
    std::array<double, 32> p;
    p.fill(kPoison);
    return p;
  }();
  double* at = DMS_PLEX + start;
  int64_t left = size;
  for (; left >= 32; left -= 32, at += 32) std::memcpy(at, kPattern.data(), sizeof kPattern);
  if (left > 0) std::memcpy(at, kPattern.data(), static_cast<std::size_t>(left) * sizeof(double));
}

// First gap of `words` words at or after kFirstUsable that overlaps none of
// the ranges (sorted by start, possibly overlapping); -1 when there is none.
int64_t first_fit(int64_t words, const std::vector<Range>& occupied) {
  int64_t candidate = kFirstUsable;
  for (const Range& r : occupied) {
    if (r.end <= candidate) continue;
    if (r.start >= candidate + words) break;
    candidate = r.end;
  }
  return candidate + words <= kPlexWords ? candidate : -1;
}

// The same over the live blocks alone, without building a list: the path of
// every DMS_ALLOCR / DMS_ALLOCI.
int64_t first_fit_live(int64_t words) {
  int64_t candidate = kFirstUsable;
  for (const auto& [start, slot] : g_by_start) {
    if (start >= candidate + words) break;
    candidate = std::max(candidate, start + g_blocks[slot].size);
  }
  return candidate + words <= kPlexWords ? candidate : -1;
}

std::vector<Range> live_ranges() {
  std::vector<Range> ranges;
  ranges.reserve(g_by_start.size());
  for (const auto& [start, slot] : g_by_start)
    ranges.push_back({start, start + g_blocks[slot].size});
  return ranges;
}

int64_t take_slot() {
  for (std::size_t i = 0; i < g_blocks.size(); ++i)
    if (!g_blocks[i].live) return static_cast<int64_t>(i);
  g_blocks.emplace_back();
  return static_cast<int64_t>(g_blocks.size() - 1);
}

bool valid_live_slot(int64_t slot) {
  return slot >= 0 && slot < static_cast<int64_t>(g_blocks.size()) && g_blocks[slot].live;
}

// Reports an overwritten guard once: the guard is restored, so the next check
// sees only a new fault.
bool check_guard(int64_t slot, const char* who) {
  const Block& b = g_blocks[slot];
  double& guard = DMS_PLEX[b.start + b.size - 1];
  if (std::bit_cast<int64_t>(guard) == kGuard) return true;
  ++g_overruns;
  fail(nullptr, std::string(who) + "-F-Block of " + std::to_string(b.size - 1) +
                    " words at index " + std::to_string(b.start + 1) + " was written past its end");
  guard = std::bit_cast<double>(kGuard);
  return false;
}

// Slot named by a handle, or -1 when the handle names no live block.
int64_t slot_of(const int64_t* handle) {
  if (handle == nullptr || (handle[0] & 1) == 0) return -1;
  const int64_t slot = handle[0] >> 1;
  if (!valid_live_slot(slot)) return -1;
  const Block& b = g_blocks[slot];
  if (b.kind != BlockKind::user || std::bit_cast<uint64_t>(handle[1]) != b.serial) return -1;
  return slot;
}

void allocate_for_host(const char* who, const int64_t* size, int64_t* handle, int64_t* index) {
  if (index == nullptr || handle == nullptr || size == nullptr) {
    fail(nullptr, std::string(who) + "-F-Null argument");
    if (index != nullptr) *index = 0;
    return;
  }
  *index = 0;
  if (handle[0] & 1) {
    // Allocating over a live handle would lose the block it names.
    fail(nullptr, std::string(who) + "-F-Handle is already allocated");
    return;
  }
  handle[0] = 0;
  handle[1] = 0;
  if (*size < 0) {
    fail(nullptr, std::string(who) + "-F-Negative size " + std::to_string(*size));
    return;
  }
  if (g_fail_countdown > 0 && --g_fail_countdown == 0) {
    fail(nullptr,
         std::string(who) + "-F-Allocation of " + std::to_string(*size) + " words refused");
    return;
  }
  if (g_move_on_allocation) move_blocks(true);
  const int64_t slot =
      standin::detail::allocate_block(std::max<int64_t>(*size, 1), BlockKind::user);
  if (slot < 0) {
    fail(nullptr, std::string(who) + "-F-Work array exhausted, " + std::to_string(*size) +
                      " words requested");
    return;
  }
  handle[0] = (slot << 1) | 1;
  handle[1] = std::bit_cast<int64_t>(g_blocks[slot].serial);
  *index = g_blocks[slot].start + 1;
}

}  // namespace

extern "C" {

double DMS_PLEX[kPlexWords];
int64_t DMS_NCOMP[32];
int64_t DMS_GLOBAL[64];
int64_t DMS_IPOFF1[512];

void DMS_ALLOCR(const int64_t* size, int64_t* handle, int64_t* index) {
  allocate_for_host("DMS_ALLOCR", size, handle, index);
}

void DMS_ALLOCI(const int64_t* size, int64_t* handle, int64_t* index) {
  allocate_for_host("DMS_ALLOCI", size, handle, index);
}

int64_t DMS_LOCATR(const int64_t* handle) {
  const int64_t slot = slot_of(handle);
  if (slot < 0) {
    fail(nullptr, "DMS_LOCATR-F-Handle names no allocated block");
    return 0;
  }
  check_guard(slot, "DMS_LOCATR");
  return g_blocks[slot].start + 1;
}

void DMS_ATFREE(int64_t* handle) {
  if (handle == nullptr || (handle[0] & 1) == 0) return;  // never allocated: nothing to do
  const int64_t slot = slot_of(handle);
  if (slot < 0) {
    fail(nullptr, "DMS_ATFREE-F-Handle names no allocated block");
  } else {
    check_guard(slot, "DMS_ATFREE");
    standin::detail::release_block(slot);
  }
  handle[0] = 0;
  handle[1] = 0;
}

}  // extern "C"

namespace standin {

namespace detail {

int64_t allocate_block(int64_t words, BlockKind kind) {
  const int64_t start = first_fit_live(words + 1);
  if (start < 0) return -1;
  const int64_t slot = take_slot();
  g_blocks[slot] = Block{start, words + 1, kind, g_next_serial++, true};
  g_by_start.emplace(start, slot);
  poison(start, words);
  DMS_PLEX[start + words] = std::bit_cast<double>(kGuard);
  return slot;
}

void release_block(int64_t slot) {
  if (!valid_live_slot(slot)) return;
  Block& b = g_blocks[slot];
  poison(b.start, b.size);
  g_by_start.erase(b.start);
  b.live = false;
}

bool guard_intact(int64_t slot, const char* who) {
  return !valid_live_slot(slot) || check_guard(slot, who);
}

int64_t guard_pattern() { return kGuard; }

void count_overrun() { ++g_overruns; }

int64_t block_index(int64_t slot) { return valid_live_slot(slot) ? g_blocks[slot].start + 1 : 0; }

int64_t block_size(int64_t slot) { return valid_live_slot(slot) ? g_blocks[slot].size - 1 : 0; }

void reset_data_manager() {
  for (std::size_t i = 0; i < g_blocks.size(); ++i) release_block(static_cast<int64_t>(i));
  g_blocks.clear();
  g_by_start.clear();
  g_fail_countdown = 0;
  g_move_on_allocation = false;
  g_overruns = 0;
  std::fill(std::begin(DMS_GLOBAL), std::end(DMS_GLOBAL), 0);
  std::fill(std::begin(DMS_IPOFF1), std::end(DMS_IPOFF1), 0);
  std::fill(std::begin(DMS_NCOMP), std::end(DMS_NCOMP), 0);
}

}  // namespace detail

int64_t dms_blocks_in_use() {
  int64_t n = 0;
  for (const auto& [start, slot] : g_by_start)
    if (g_blocks[slot].kind == BlockKind::user) ++n;
  return n;
}

void dms_move_all_blocks() { move_blocks(false); }

void dms_move_blocks_on_allocation(bool on) { g_move_on_allocation = on; }

}  // namespace standin

namespace {

void move_blocks(bool user_blocks_only) {
  // Prefer places that overlap no block's old place, so that every stale
  // index reads NaN afterwards; fall back to any free place when the array
  // is too full for that.
  const std::vector<Range> before = live_ranges();
  std::vector<int64_t> movable;
  for (const auto& [start, slot] : g_by_start)
    if (g_blocks[slot].kind == BlockKind::user ||
        (!user_blocks_only && g_blocks[slot].kind != BlockKind::pinned))
      movable.push_back(slot);

  for (int64_t slot : movable) {
    check_guard(slot, "DMS");
    Block& b = g_blocks[slot];
    std::vector<Range> occupied = live_ranges();
    occupied.insert(occupied.end(), before.begin(), before.end());
    std::sort(occupied.begin(), occupied.end(),
              [](const Range& l, const Range& r) { return l.start < r.start; });
    int64_t to = first_fit(b.size, occupied);
    if (to < 0) to = first_fit(b.size, live_ranges());
    if (to < 0) {
      fail(nullptr, "DMS-W-No room to move a block of " + std::to_string(b.size - 1) +
                        " words; it stays in place");
      continue;
    }
    std::copy_n(DMS_PLEX + b.start, b.size, DMS_PLEX + to);
    poison(b.start, b.size);
    g_by_start.erase(b.start);
    b.start = to;
    g_by_start.emplace(to, slot);
  }
}

}  // namespace

namespace standin {

void dms_fail_allocation(int64_t n) { g_fail_countdown = std::max<int64_t>(n, 0); }

int64_t dms_overruns() { return g_overruns; }

int64_t dms_reserve(int64_t words) {
  const int64_t slot = detail::allocate_block(std::max<int64_t>(words, 1), BlockKind::pinned);
  if (slot < 0) throw std::length_error("standin::dms_reserve: work array exhausted");
  return detail::block_index(slot);
}

}  // namespace standin
