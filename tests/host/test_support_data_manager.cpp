// The stand-in data manager: allocation, locating after the host moved its
// blocks, release, and the failures a caller must survive.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "localprops/host_services.h"
#include "standin/support.h"

namespace {

// Every test starts and ends with a reset, so block counts, report lines and armed failures never
// carry over between tests. Reports are quieted and only collected in report_lines.
class DataManager : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
  }
  void TearDown() override { standin::reset(); }

  // Looks only at the newest report line, so a check must follow the call it is about directly. It
  // is false when nothing has been reported.
  static bool last_report_contains(const std::string& text) {
    const auto& lines = standin::report_lines();
    return !lines.empty() && lines.back().find(text) != std::string::npos;
  }
};

// The two words are filled by the data manager. A default Handle is all zero, so it reads as never
// allocated until an allocation sets the low bit of word 0.
struct Handle {
  int64_t words[LP_DMS_HANDLE_WORDS] = {0, 0};
  bool allocated() const { return (words[0] & 1) != 0; }
};

// Indices are 1-based into DMS_PLEX, so word k of a block sits at DMS_PLEX[index - 1 + k]. Real
// and integer blocks come from the same array and the same count.
TEST_F(DataManager, AllocatesDisjointNaNFilledBlocksAndCountsThem) {
  Handle a, b;
  int64_t ia = 0, ib = 0;
  const int64_t na = 100, nb = 7;
  DMS_ALLOCR(&na, a.words, &ia);
  DMS_ALLOCI(&nb, b.words, &ib);
  ASSERT_GT(ia, 0);
  ASSERT_GT(ib, 0);
  EXPECT_TRUE(a.allocated());
  EXPECT_TRUE(b.allocated());
  EXPECT_EQ(standin::dms_blocks_in_use(), 2);
  // Block a covers ia..ia+99. Either it ends before b starts, or b, covering ib..ib+6, ends before
  // ia.
  EXPECT_TRUE(ia + na <= ib || ib + nb <= ia) << "blocks overlap";
  for (int64_t k = 0; k < na; ++k) EXPECT_TRUE(std::isnan(DMS_PLEX[ia - 1 + k]));
  EXPECT_EQ(DMS_LOCATR(a.words), ia);
  EXPECT_EQ(DMS_LOCATR(b.words), ib);
}

// The sizes run from one word to sizes on and just around 32 and 64, so poisoning that overshoots
// the block's end would land on the marked words of the next block.
TEST_F(DataManager, PoisoningStaysWithinTheBlock) {
  // Allocation and release fill a block with NaN in wide strides; the block
  // after it (first fit puts it right behind, past the guard word) keeps its
  // values whatever the size.
  for (const int64_t size :
       {int64_t{1}, int64_t{7}, int64_t{31}, int64_t{32}, int64_t{33}, int64_t{64}, int64_t{100}}) {
    SCOPED_TRACE(size);
    standin::reset();
    standin::set_report_quiet(true);
    Handle block, next;
    int64_t at = 0, after = 0;
    const int64_t two = 2;
    DMS_ALLOCR(&size, block.words, &at);
    DMS_ALLOCR(&two, next.words, &after);
    ASSERT_GT(at, 0);
    // Example: a block of 7 words at index 10 covers 10..16 and leaves the guard word at 17, so
    // the next block starts at 18.
    ASSERT_EQ(after, at + size + 1) << "the next block is not right behind";
    DMS_PLEX[after - 1] = 1.25;
    DMS_PLEX[after] = 2.5;
    for (int64_t k = 0; k < size; ++k) EXPECT_TRUE(std::isnan(DMS_PLEX[at - 1 + k]));
    // Releasing and allocating the same size again poisons the block twice. Both passes must leave
    // the neighbour's two marked words and its location unchanged.
    DMS_ATFREE(block.words);
    DMS_ALLOCR(&size, block.words, &at);
    ASSERT_EQ(DMS_LOCATR(next.words), after);
    EXPECT_EQ(DMS_PLEX[after - 1], 1.25);
    EXPECT_EQ(DMS_PLEX[after], 2.5);
    for (int64_t k = 0; k < size; ++k) EXPECT_TRUE(std::isnan(DMS_PLEX[at - 1 + k]));
  }
}

// A zero-size request still gets a positive index and a set allocated bit, because index 0 is what
// every refusal returns.
TEST_F(DataManager, ZeroSizeBlockIsStillAValidIndex) {
  Handle h;
  int64_t index = 0;
  const int64_t zero = 0;
  DMS_ALLOCR(&zero, h.words, &index);
  EXPECT_GT(index, 0);
  EXPECT_TRUE(h.allocated());
}

// The integer block holds raw bit patterns written through the double array and compared back as
// bits. The move must therefore copy words unchanged, not their numeric values.
TEST_F(DataManager, MoveKeepsContentsAndPoisonsTheOldPlace) {
  Handle r, i;
  int64_t ir = 0, ii = 0;
  const int64_t n = 50;
  DMS_ALLOCR(&n, r.words, &ir);
  DMS_ALLOCI(&n, i.words, &ii);
  for (int64_t k = 0; k < n; ++k) {
    DMS_PLEX[ir - 1 + k] = 1.5 * static_cast<double>(k);
    DMS_PLEX[ii - 1 + k] = std::bit_cast<double>(k * 1000 + 7);
  }
  // Relocates every block as the host may do, so any index kept from before must be found again
  // through DMS_LOCATR.
  standin::dms_move_all_blocks();
  const int64_t ir2 = DMS_LOCATR(r.words);
  const int64_t ii2 = DMS_LOCATR(i.words);
  EXPECT_NE(ir2, ir);
  EXPECT_NE(ii2, ii);
  for (int64_t k = 0; k < n; ++k) {
    EXPECT_EQ(DMS_PLEX[ir2 - 1 + k], 1.5 * static_cast<double>(k));
    EXPECT_EQ(std::bit_cast<int64_t>(DMS_PLEX[ii2 - 1 + k]), k * 1000 + 7);
    // The old place reads NaN after the move, so code still using an index from before the move
    // sees NaN rather than the old values.
    EXPECT_TRUE(std::isnan(DMS_PLEX[ir - 1 + k])) << "stale index still reads data";
    EXPECT_TRUE(std::isnan(DMS_PLEX[ii - 1 + k]));
  }
  EXPECT_EQ(standin::dms_blocks_in_use(), 2);
}

TEST_F(DataManager, FreeReleasesAndStaleHandlesAreRefused) {
  Handle h;
  int64_t index = 0;
  const int64_t n = 10;
  DMS_ALLOCR(&n, h.words, &index);
  const Handle copy = h;
  DMS_ATFREE(h.words);
  EXPECT_FALSE(h.allocated());
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
  EXPECT_TRUE(std::isnan(DMS_PLEX[index - 1]));

  // Freeing a handle that was never allocated (or already freed) is harmless.
  DMS_ATFREE(h.words);
  Handle never;
  DMS_ATFREE(never.words);
  EXPECT_EQ(standin::report_lines().size(), 0u);

  // A copy of the handle names a block that is gone, even after its slot is reused.
  Handle other;
  DMS_ALLOCR(&n, other.words, &index);
  // After the slot is reused, the copy locates to 0 with an F report instead of reaching the new
  // owner's block.
  EXPECT_EQ(DMS_LOCATR(copy.words), 0);
  EXPECT_TRUE(last_report_contains("DMS_LOCATR-F-"));
  Handle stale = copy;
  // Freeing through the stale copy reports and clears the copy's bit. It leaves the live block in
  // place, so one block stays in use and other still locates.
  DMS_ATFREE(stale.words);
  EXPECT_TRUE(last_report_contains("DMS_ATFREE-F-"));
  EXPECT_FALSE(stale.allocated());
  EXPECT_EQ(standin::dms_blocks_in_use(), 1) << "a stale handle freed someone else's block";
  EXPECT_GT(DMS_LOCATR(other.words), 0);
}

// Arming with 2 fails only the second allocation after arming, whether real or integer. The third
// succeeds and exactly one report line is written.
TEST_F(DataManager, InjectedFailureHitsExactlyTheNthAllocation) {
  standin::dms_fail_allocation(2);
  Handle a, b, c;
  int64_t ia = -1, ib = -1, ic = -1;
  const int64_t n = 4;
  DMS_ALLOCR(&n, a.words, &ia);
  DMS_ALLOCI(&n, b.words, &ib);
  DMS_ALLOCR(&n, c.words, &ic);
  EXPECT_GT(ia, 0);
  EXPECT_EQ(ib, 0);
  EXPECT_FALSE(b.allocated());
  EXPECT_GT(ic, 0);
  EXPECT_EQ(standin::dms_blocks_in_use(), 2);
  ASSERT_EQ(standin::report_lines().size(), 1u);
  EXPECT_NE(standin::report_lines()[0].find("DMS_ALLOCI-F-"), std::string::npos);

  // A later arming replaces the earlier one and 0 disarms, so the allocation below is not refused.
  standin::dms_fail_allocation(1);
  standin::dms_fail_allocation(0);  // disarmed
  Handle d;
  int64_t id = 0;
  DMS_ALLOCR(&n, d.words, &id);
  EXPECT_GT(id, 0);
}

// A refusal writes index 0 over the caller's -1, leaves the handle unallocated and names the
// reason in the report.
TEST_F(DataManager, RefusedRequestsLeaveIndexZero) {
  struct Case {
    const char* name;
    int64_t size;
    const char* message;
  };
  const Case cases[] = {
      {"negative size", -1, "DMS_ALLOCR-F-Negative size"},
      {"larger than the work array", int64_t{1} << 30, "DMS_ALLOCR-F-Work array exhausted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h;
    int64_t index = -1;
    DMS_ALLOCR(&c.size, h.words, &index);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(h.allocated());
    EXPECT_TRUE(last_report_contains(c.message));
  }
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
}

// Allocating onto a handle that is still live is refused with index 0. The first block stays at
// its index and no second block is counted.
TEST_F(DataManager, AllocatingOverALiveHandleKeepsTheBlock) {
  Handle h;
  int64_t first = 0, second = -1;
  const int64_t n = 3;
  DMS_ALLOCR(&n, h.words, &first);
  DMS_ALLOCR(&n, h.words, &second);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(last_report_contains("already allocated"));
  EXPECT_EQ(DMS_LOCATR(h.words), first);
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
}

// Each block is 2^18 = 262144 words. The asserts require the array to hold between 5 and 15 of
// them before the first refusal, and one release must make room for the same size again.
TEST_F(DataManager, ExhaustedArrayRecoversAfterRelease) {
  // Fill the array with large blocks until it refuses, then free one.
  const int64_t big = int64_t{1} << 18;
  Handle handles[16];
  int count = 0;
  int64_t index = 1;
  while (count < 16) {
    DMS_ALLOCR(&big, handles[count].words, &index);
    if (index == 0) break;
    ++count;
  }
  ASSERT_LT(count, 16);
  EXPECT_GT(count, 4);
  DMS_ATFREE(handles[0].words);
  DMS_ALLOCR(&big, handles[0].words, &index);
  EXPECT_GT(index, 0);
  // Too full for disjoint new places: the move still keeps every block intact.
  DMS_PLEX[DMS_LOCATR(handles[1].words) - 1] = 42.0;
  standin::dms_move_all_blocks();
  EXPECT_EQ(DMS_PLEX[DMS_LOCATR(handles[1].words) - 1], 42.0);
  EXPECT_EQ(standin::dms_blocks_in_use(), count);
}

// Each case writes the first word after a 4-word block, DMS_PLEX[index - 1 + 4], then runs a
// different check. Exactly one overrun must be counted and reported with the call's own prefix.
TEST_F(DataManager, WritingPastABlockIsCaughtOnce) {
  struct Case {
    const char* name;
    void (*check)(int64_t* handle);
    const char* message;
  };
  const Case cases[] = {
      {"locate", [](int64_t* h) { DMS_LOCATR(h); }, "DMS_LOCATR-F-Block of 4 words"},
      {"free", [](int64_t* h) { DMS_ATFREE(h); }, "DMS_ATFREE-F-Block of 4 words"},
      {"move", [](int64_t*) { standin::dms_move_all_blocks(); }, "DMS-F-Block of 4 words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::reset();
    Handle h;
    int64_t index = 0;
    const int64_t n = 4;
    DMS_ALLOCR(&n, h.words, &index);
    for (int64_t k = 0; k < n; ++k) DMS_PLEX[index - 1 + k] = 1.0;
    DMS_LOCATR(h.words);
    EXPECT_EQ(standin::dms_overruns(), 0) << "writing inside the block is no fault";
    DMS_PLEX[index - 1 + n] = 1.0;
    c.check(h.words);
    EXPECT_EQ(standin::dms_overruns(), 1);
    EXPECT_TRUE(last_report_contains(c.message));
    EXPECT_TRUE(last_report_contains("was written past its end"));
    // After the free case the handle is no longer allocated, so the repeat check runs only for
    // locate and move.
    if (h.allocated()) {
      DMS_LOCATR(h.words);
      EXPECT_EQ(standin::dms_overruns(), 1) << "the same overrun reported twice";
    }
  }
}

// Component values are read through DMS_IPOFF1 entries 305 and 13 at offset + c - 1 for component
// c. They must read the same after a move.
TEST_F(DataManager, ComponentDataStayAtTheirOffsets) {
  standin::set_components({{"WATER", 18.01528, 1.0}, {"METHANE", 16.043, 0.0}});
  standin::set_water_component(1);
  EXPECT_EQ(DMS_NCOMP[0], 2);
  EXPECT_EQ(DMS_NCOMP[11], 1);
  const auto weight = [](int64_t c) { return DMS_PLEX[DMS_IPOFF1[305] + c - 1]; };
  const auto datum = [](int64_t c) { return DMS_PLEX[DMS_IPOFF1[13] + c - 1]; };
  Handle h;
  int64_t index = 0;
  const int64_t n = 5;
  DMS_ALLOCR(&n, h.words, &index);
  standin::dms_move_all_blocks();
  EXPECT_EQ(weight(1), 18.01528);
  EXPECT_EQ(weight(2), 16.043);
  EXPECT_EQ(datum(1), 1.0);
  EXPECT_EQ(datum(2), 0.0);
  EXPECT_EQ(standin::dms_blocks_in_use(), 1) << "component data count as host blocks";
}

// Reserved words are not moved and not counted as blocks. Reset zeroes DMS_GLOBAL, releases all
// blocks and poisons the reserved words with NaN.
TEST_F(DataManager, ReservedWordsStayPutAndResetReleasesEverything) {
  const int64_t reserved = standin::dms_reserve(10);
  DMS_PLEX[reserved - 1] = 3.0;
  Handle h;
  int64_t index = 0;
  const int64_t n = 5;
  DMS_ALLOCR(&n, h.words, &index);
  standin::dms_move_all_blocks();
  EXPECT_EQ(DMS_PLEX[reserved - 1], 3.0);
  EXPECT_EQ(standin::dms_blocks_in_use(), 1);
  DMS_GLOBAL[10] = 2;
  standin::reset();
  EXPECT_EQ(standin::dms_blocks_in_use(), 0);
  EXPECT_EQ(DMS_GLOBAL[10], 0);
  EXPECT_TRUE(std::isnan(DMS_PLEX[reserved - 1]));
}

}  // namespace
