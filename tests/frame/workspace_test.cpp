// GPLAWS against the stand-in data manager: the four modes and the index
// arithmetic, the block kept inside its allocation whatever the mode, a block
// that the host moves between calls, and failed allocations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "frame/workspace.h"
#include "localprops/frame.h"
#include "localprops/host_services.h"
#include "standin/support.h"

namespace {

// Every release the library asks of the data manager, and whether the handle
// named an allocated block at the time.
struct Release {
  bool allocated;
};
std::vector<Release> g_releases;

using FreeFn = void (*)(int64_t*);

}  // namespace

// Interposes over the stand-in's DMS_ATFREE to see the releases themselves:
// the stand-in accepts the release of a never-allocated handle silently,
// which a real host need not do.
extern "C" void DMS_ATFREE(int64_t* handle) {
  g_releases.push_back({handle != nullptr && (handle[0] & 1) != 0});
  static const auto next = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "DMS_ATFREE"));
  if (next != nullptr) next(handle);
}

namespace {

using Indices = std::array<int64_t, 23>;
using lp::workspace_testing::state;

Indices gplaws(int64_t n, int64_t mode, int64_t i1 = 0) {
  Indices i{};
  i[0] = i1;
  GPLAWS(&n, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8], &i[9], &i[10], &i[11],
         &i[12], &i[13], &i[14], &i[15], &i[16], &i[17], &i[18], &i[19], &i[20], &i[21], &i[22],
         &mode);
  return i;
}

void expect_spread(const Indices& i, int64_t first, int64_t n) {
  for (std::size_t k = 0; k < i.size(); ++k)
    EXPECT_EQ(i[k], first + static_cast<int64_t>(k) * n) << "I" << k + 1;
}

// Writes the whole block a call claims to have (25 n reals from I1) and has
// the data manager check its guard: a block smaller than that is overrun.
void expect_block_holds(const Indices& i, int64_t n) {
  ASSERT_GT(i[0], 0);
  for (int64_t k = 0; k < 25 * n; ++k) DMS_PLEX[i[0] - 1 + k] = static_cast<double>(k);
  standin::dms_move_all_blocks();  // checks every guard
  EXPECT_EQ(standin::dms_overruns(), 0) << "a block smaller than 25 N = " << 25 * n;
}

class WorkspaceTest : public lptest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    standin::reset();
    standin::set_report_quiet(true);
    lp::workspace_testing::forget();
    g_releases.clear();
    install(&printed_);
  }
  void TearDown() override {
    lp::workspace_testing::forget();
    standin::reset();
    FrameTest::TearDown();
  }
  bool printed(const std::string& text) const {
    for (const std::string& line : printed_.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::size_t releases_of_unallocated() const {
    std::size_t count = 0;
    for (const Release& r : g_releases) count += r.allocated ? 0 : 1;
    return count;
  }
  lptest::CapturingPrintHandler printed_;
};

TEST_F(WorkspaceTest, ModesAndIndexArithmetic) {
  // Mode 1, N = 10, fresh: a block of 250 reals; I(k+1) = I(k) + 10.
  const Indices first = gplaws(10, 1);
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  EXPECT_EQ(state().size, 250);
  EXPECT_EQ(state().capacity, 10);
  expect_spread(first, first[0], 10);
  EXPECT_EQ(first[22], first[0] + 220);

  // Mode 1, N = 5: the same block, located; the capacity stays 10.
  const Indices smaller = gplaws(5, 1);
  expect_spread(smaller, first[0], 5);
  EXPECT_EQ(state().capacity, 10);
  EXPECT_EQ(state().size, 125);
  EXPECT_TRUE(g_releases.empty());

  // Mode 0, N = 12: released and allocated anew for 300 reals.
  const Indices larger = gplaws(12, 0);
  ASSERT_EQ(g_releases.size(), 1u);
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  EXPECT_EQ(state().capacity, 12);
  EXPECT_EQ(state().size, 300);
  expect_spread(larger, larger[0], 12);
  expect_block_holds(larger, 12);

  // Mode 2: released; I1 is the caller's and the others follow from it.
  const Indices released = gplaws(12, 2, 777);
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
  EXPECT_FALSE(state().allocated);
  expect_spread(released, 777, 12);
  EXPECT_TRUE(printed_.lines.empty());
}

// Mode 99 used to locate an allocated block whatever N, and to allocate one
// without recording its N; either way vectors were handed out past the block.
TEST_F(WorkspaceTest, ModeNinetyNineNeverHandsOutMoreThanTheBlockHolds) {
  const struct {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> calls;  // (N, MODE) before the checked call
    int64_t n;
  } cases[] = {
      {"grows a block allocated for a smaller N", {{5, 1}}, 20},
      {"grows a block it allocated itself", {{4, 99}}, 8},
      {"grows a block that mode 0 allocated", {{3, 0}}, 9},
      {"allocates after a release", {{30, 1}, {30, 2}}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lp::workspace_testing::forget();
    standin::reset();
    for (const auto& [n, mode] : c.calls) gplaws(n, mode);
    const Indices i = gplaws(c.n, 99);
    EXPECT_TRUE(state().allocated);
    EXPECT_EQ(state().capacity, c.n);
    EXPECT_EQ(standin::dms_blocks_in_use(), 1);
    expect_spread(i, i[0], c.n);
    expect_block_holds(i, c.n);
  }
  // The N that mode 99 allocated for is recorded: a later call with that N
  // finds the block instead of replacing it.
  lp::workspace_testing::forget();
  standin::reset();
  g_releases.clear();
  const Indices own = gplaws(7, 99);
  EXPECT_EQ(gplaws(7, 0)[0], own[0]);
  EXPECT_EQ(gplaws(7, 1)[0], own[0]);
  EXPECT_TRUE(g_releases.empty());
}

// After a release the recorded N is that of the released block; a call with
// a smaller N must allocate, not locate a block that no longer exists.
TEST_F(WorkspaceTest, EveryModeAllocatesAReleasedBlockAnew) {
  for (const int64_t mode : {1, 0, 7, 99}) {
    SCOPED_TRACE(mode);
    gplaws(10, 1);
    gplaws(10, 2);
    const Indices i = gplaws(4, mode);
    EXPECT_TRUE(state().allocated);
    EXPECT_EQ(state().capacity, 4);
    expect_spread(i, i[0], 4);
    expect_block_holds(i, 4);
    gplaws(0, 2);
  }
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
  EXPECT_TRUE(printed_.lines.empty());  // found no stale block to report
}

TEST_F(WorkspaceTest, ReleaseOfANeverAllocatedBlockIsSkipped) {
  gplaws(0, 2);  // mode 2 on a fresh library
  gplaws(6, 0);  // another mode with N above the capacity 0: nothing to release first
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  gplaws(6, 2);
  gplaws(6, 2);  // released twice
  gplaws(9, 5);
  EXPECT_EQ(releases_of_unallocated(), 0u);
  EXPECT_EQ(g_releases.size(), 1u);
  gplaws(9, 2);
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
}

TEST_F(WorkspaceTest, BlockMovedBetweenCallsIsFoundAgainWithItsContents) {
  const auto mark = [](std::size_t v, int64_t k) {
    return static_cast<double>(100 * static_cast<int64_t>(v) + k);
  };
  for (const int64_t mode : {1, 0, 99}) {
    SCOPED_TRACE(mode);
    const Indices before = gplaws(8, mode);
    for (std::size_t v = 0; v < before.size(); ++v)
      for (int64_t k = 0; k < 8; ++k) DMS_PLEX[before[v] - 1 + k] = mark(v, k);
    standin::dms_move_all_blocks();
    const Indices after = gplaws(8, mode);
    EXPECT_NE(after[0], before[0]);
    expect_spread(after, after[0], 8);
    for (std::size_t v = 0; v < after.size(); ++v)
      for (int64_t k = 0; k < 8; ++k)
        ASSERT_EQ(DMS_PLEX[after[v] - 1 + k], mark(v, k)) << v << "," << k;
    EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  }
  EXPECT_TRUE(g_releases.empty());
}

TEST_F(WorkspaceTest, FailedAllocationHandsOutNothingAndLeaksNothing) {
  const struct {
    const char* what;
    int64_t first_n;  // a block allocated before, 0 for none
  } cases[] = {{"first allocation", 0}, {"growing an allocated block", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lp::workspace_testing::forget();
    standin::reset();
    printed_.lines.clear();
    if (c.first_n > 0) gplaws(c.first_n, 1);
    standin::dms_fail_allocation(1);
    const Indices failed = gplaws(10, 1, 555);
    EXPECT_EQ(failed, Indices{});
    EXPECT_EQ(standin::dms_blocks_in_use(), 0);
    EXPECT_FALSE(state().allocated);
    EXPECT_TRUE(printed("Allocation  failure: GPLAWS. System Error Code = 12."));
    EXPECT_EQ(printed_.ended_units.back(), -1);
    // The next call gets its block.
    const Indices next = gplaws(10, 1);
    expect_spread(next, next[0], 10);
    expect_block_holds(next, 10);
    gplaws(10, 2);
    EXPECT_EQ(standin::dms_blocks_in_use(), 0);
  }
}

TEST_F(WorkspaceTest, BadArgumentsHandOutNothing) {
  const Indices negative = gplaws(-3, 1, 555);
  EXPECT_EQ(negative, Indices{});
  EXPECT_TRUE(printed("GPLAWS-F-Negative vector length"));
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);

  // 25 N beyond the integers: an allocation that cannot be made.
  printed_.lines.clear();
  EXPECT_EQ(gplaws(INT64_MAX / 10, 1), Indices{});
  EXPECT_TRUE(printed("Allocation  failure: GPLAWS."));

  printed_.lines.clear();
  Indices i{};
  i.fill(9);
  const int64_t mode = 1;
  GPLAWS(nullptr, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8], &i[9], &i[10],
         &i[11], &i[12], &i[13], &i[14], &i[15], &i[16], &i[17], &i[18], &i[19], &i[20], &i[21],
         &i[22], &mode);
  EXPECT_EQ(i[0], 9);
  EXPECT_TRUE(printed("GPLAWS-F-An argument is missing"));
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
}

// A host that dropped the block (here: the data manager reset under it) is
// not asked to release it again; a new block is allocated.
TEST_F(WorkspaceTest, BlockTheHostNoLongerKnowsIsReplaced) {
  gplaws(6, 1);
  standin::reset();
  g_releases.clear();
  const Indices i = gplaws(6, 1);
  EXPECT_TRUE(printed("GPLAWS-W-The host no longer knows the work space block"));
  EXPECT_TRUE(g_releases.empty());
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  expect_spread(i, i[0], 6);
  expect_block_holds(i, 6);
}

}  // namespace
