// The parameter-set table: numbering, lookup, growth that never moves a
// record, release, and allocation failures reported as codes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "store/parameter_set.h"

namespace {

using lp::Component;

class Store : public ::testing::Test {
 protected:
  // Releasing before each test means no test depends on sets an earlier test left in the global
  // table.
  void SetUp() override { lp::ReleaseParameterSets(); }
  void TearDown() override {
    // The injected allocation failure is reset with a count of 0 before the release, so a failure
    // armed by a test that stopped early does not carry over.
    lp::testing::fail_allocation(0);
    lp::ReleaseParameterSets();
  }
  // Creates a set and returns its number as a double. The number starts at -1 so that a call which
  // never writes it shows up, and status must stay 0.
  static double create() {
    double number = -1.0;
    int64_t status = 0;
    lp::CreateParameterSet(number, status);
    EXPECT_EQ(status, 0);
    return number;
  }
};

// The table is empty (capacity 0) until the first create, which makes room for 14 records. The
// 15th create grows it to 28, which is 14 more.
TEST_F(Store, SetsAreNumberedFromOneAndGrowInStepsOfFourteen) {
  EXPECT_EQ(lp::parameter_set_capacity(), 0);
  std::vector<lp::LocalParameterSet*> records;
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(create(), static_cast<double>(i));
    records.push_back(lp::find_parameter_set(i));
    // Each record gets an AMW component of shape (1, 2, 1) holding its own number at (1, 2, 1).
    // The loop after the growth can then tell the records apart.
    ASSERT_EQ(lp::allocate_component(*records.back(), Component::AMW, 1, 2, 1), 0);
    (*(*records.back())[Component::AMW])(1, 2, 1) = i;
  }
  EXPECT_EQ(lp::parameter_set_capacity(), 14);
  EXPECT_EQ(create(), 15.0);
  EXPECT_EQ(lp::parameter_set_capacity(), 28);
  EXPECT_EQ(lp::parameter_set_count(), 15);
  // Growth moved no record: the same addresses, the same components.
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(lp::find_parameter_set(i), records[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ((*(*records[static_cast<std::size_t>(i - 1)])[Component::AMW])(1, 2, 1), i);
  }
  const lp::LocalParameterSet* fresh = lp::find_parameter_set(15);
  ASSERT_NE(fresh, nullptr);
  // A newly created set starts with no component allocated.
  for (const auto& c : fresh->components) EXPECT_FALSE(c.has_value());
}

// The magnitude is rounded half away from zero. So 2.4 gives 2, while 2.5 and -2.5 both give 3,
// and 0.49 gives 0, which is no set. With three sets, 3.5 rounds to 4 and -4.0 to 4, both past the
// end. NaN, infinity and 1e300 also find no set.
TEST_F(Store, LookupRoundsTheMagnitudeHalfAwayFromZero) {
  for (int i = 0; i < 3; ++i) create();
  struct Case {
    double number;
    int64_t record;  // 0: no set
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : std::vector<Case>{{2.4, 2},
                                         {2.5, 3},
                                         {-2.5, 3},
                                         {-3.0, 3},
                                         {0.5, 1},
                                         {0.49, 0},
                                         {0.0, 0},
                                         {3.5, 0},
                                         {-4.0, 0},
                                         {nan, 0},
                                         {inf, 0},
                                         {1e300, 0}}) {
    lp::LocalParameterSet* s = lp::find_parameter_set(c.number);
    if (c.record == 0) {
      EXPECT_EQ(s, nullptr) << c.number;
    } else {
      EXPECT_EQ(s, lp::find_parameter_set(static_cast<double>(c.record))) << c.number;
      EXPECT_NE(s, nullptr);
    }
  }
  EXPECT_EQ(lp::set_record_number(nan), 0);
  // The magnitude 7.5 rounds to 8 even though no set 8 exists. The number is computed by rounding
  // alone, without looking in the table.
  EXPECT_EQ(lp::set_record_number(-7.5), 8);
}

TEST_F(Store, ReleaseStartsAgainAtOne) {
  for (int i = 0; i < 20; ++i) create();
  lp::ReleaseParameterSets();
  EXPECT_EQ(lp::parameter_set_count(), 0);
  EXPECT_EQ(lp::find_parameter_set(1.0), nullptr);
  EXPECT_EQ(create(), 1.0);
  // After a release the numbering restarts at 1, and the first create allocates 14 slots again.
  EXPECT_EQ(lp::parameter_set_capacity(), 14);
  lp::ReleaseParameterSets();
  lp::ReleaseParameterSets();  // releasing nothing is harmless
}

// The second set fits in the 14 slots made by the first, so no allocation happens and the caller's
// status of 55 is left as it was.
TEST_F(Store, CreationWithoutAllocationLeavesStatus) {
  create();
  double number = 0;
  int64_t status = 55;
  lp::CreateParameterSet(number, status);
  EXPECT_EQ(number, 2.0);
  EXPECT_EQ(status, 55);
}

TEST_F(Store, AllocationFailuresComeBackAsCodes) {
  // The first allocation of the table.
  lp::testing::fail_allocation(1, 12);
  double number = -1;
  int64_t status = 0;
  lp::CreateParameterSet(number, status);
  EXPECT_EQ(status, 12);
  // On failure the number is not written and no set is counted, so the next create still gets
  // number 1.
  EXPECT_EQ(number, -1);
  EXPECT_EQ(lp::parameter_set_count(), 0);
  EXPECT_EQ(create(), 1.0);

  // A growth: the set is not created and the table stays as it was.
  for (int i = 2; i <= 14; ++i) create();
  // The 15th set needs the growth from 14 to 28 slots. Failing that growth leaves the count at 14,
  // and a retry still gets number 15.
  lp::testing::fail_allocation(1, 23);
  lp::CreateParameterSet(number, status);
  EXPECT_EQ(status, 23);
  EXPECT_EQ(lp::parameter_set_count(), 14);
  EXPECT_EQ(lp::find_parameter_set(15.0), nullptr);
  EXPECT_EQ(create(), 15.0);

  // A component: absent after the failure.
  lp::LocalParameterSet& s = *lp::find_parameter_set(3.0);
  // Allocation 1 (AHV) succeeds and allocation 2 (AVV) fails with 31.
  lp::testing::fail_allocation(2, 31);
  EXPECT_EQ(lp::allocate_component(s, Component::AHV, 1, 4, 3), 0);
  EXPECT_EQ(lp::allocate_component(s, Component::AVV, 1, 1, 3), 31);
  EXPECT_TRUE(s.has(Component::AHV));
  EXPECT_FALSE(s.has(Component::AVV));
  // Shapes no allocator can give.
  EXPECT_NE(lp::allocate_component(s, Component::AVV, -1, 1, 3), 0);
  EXPECT_NE(lp::allocate_component(s, Component::AVV, int64_t{1} << 40, int64_t{1} << 40, 3), 0);
  EXPECT_FALSE(s.has(Component::AVV));
}

TEST_F(Store, ComponentsAreIndexedAsTheHostNamesThem) {
  create();
  lp::LocalParameterSet& s = *lp::find_parameter_set(1.0);
  ASSERT_EQ(lp::allocate_component(s, Component::AKVL, 2, 3, 3), 0);
  auto& a = *s[Component::AKVL];
  for (int64_t k = 1; k <= 3; ++k)
    for (int64_t i = 1; i <= 3; ++i)
      for (int64_t L = 1; L <= 2; ++L) a(L, i, k) = 100 * L + 10 * i + k;
  // row(2, 3) fixes L = 2 and k = 3 and runs over i, so its values are 213, 223 and 233.
  const auto row = a.row(2, 3);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0], 213);
  EXPECT_EQ(row[2], 233);
}

}  // namespace
