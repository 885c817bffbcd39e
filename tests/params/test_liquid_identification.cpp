// The liquid identification of the procedures with two liquids, as scripted
// call sequences: the liquid state and the two mass densities of each call,
// host option 31 as the commit point, and after each call the decision and
// the memory W(2..7) it leaves.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "params/liquid_pair.h"
#include "standin/support.h"

namespace {

using lp::LiquidState;

// One call of a scripted sequence: option31 and the inputs before the call, and what the call must
// decide and leave in memory. The state values are 2 (two liquids), 1 (liquid 1 alone), -1 (liquid
// 2 alone) and 0 (no liquid), cast to LiquidState at the call.
struct Step {
  double option31;
  int state;
  double rho1, rho2;
  bool initialising;
  bool symmetric;
  bool flip;                     // expected
  int new_state;                 // expected
  std::array<double, 6> memory;  // expected W(2..7)
};

// A named branch of the identification and the calls that reach it, run in order on one memory
// vector.
struct Sequence {
  const char* branch;
  std::vector<Step> steps;
};

// Branches of the identification, each reached by the shortest sequence of
// liquid states that leads to it. Memory: PP, P, E1, D1, E2, D2.
const Sequence kSequences[] = {
    {"initialising call: two equal liquids that split, liquid 2 made the denser; the "
     "committed copy is the memory after the flip, so the next call keeps it",
     {{1, 2, 900, 850, true, true, true, 2, {0, 2, 0, 850, 0, 900}},
      {1, 2, 850, 900, false, false, false, 2, {0, 2, 0, 850, 0, 900}}}},
    {"no liquid, then two (PP = 0): liquid 1 the lighter; a repeated option-31 value "
     "decides the same again; the host exchanging the liquids is undone",
     {{1, 0, 700, 720, true, false, false, 0, {0, 0, 0, 700, 0, 720}},
      {2, 2, 900, 850, false, false, true, 2, {0, 2, 700, 850, 720, 900}},
      {2, 2, 900, 850, false, false, true, 2, {0, 2, 700, 850, 720, 900}},
      {3, 2, 850, 900, false, false, false, 2, {0, 2, 700, 850, 720, 900}},
      {4, 2, 905, 845, false, false, true, 2, {0, 2, 700, 845, 720, 905}}}},
    {"two liquids, liquid 1 alone (P other than 0: kept), two again (P = 1): the liquid "
     "closest to liquid 1's density keeps the name",
     {{1, 2, 850, 900, true, false, false, 2, {0, 2, 0, 850, 0, 900}},
      {2, 1, 852, 880, false, false, false, 1, {2, 1, 850, 852, 900, 900}},
      {3, 2, 905, 853, false, false, true, 2, {1, 2, 852, 853, 900, 905}}}},
    {"two liquids, liquid 2 alone, two again (P = -1): closest to liquid 2's density",
     {{1, 2, 850, 900, true, false, false, 2, {0, 2, 0, 850, 0, 900}},
      {2, -1, 860, 898, false, false, false, -1, {2, -1, 850, 850, 900, 898}},
      {3, 2, 897, 851, false, false, true, 2, {-1, 2, 850, 851, 898, 897}}}},
    {"liquid 1 alone, none, two (PP = 1): closest to the liquid 1 remembered",
     {{1, 1, 850, 870, true, false, false, 1, {0, 1, 0, 850, 0, 870}},
      {2, 1, 851, 871, false, false, false, 1, {0, 1, 0, 851, 0, 870}},
      {3, 0, 800, 810, false, false, false, 0, {1, 0, 851, 851, 870, 870}},
      {4, 2, 898, 849, false, false, true, 2, {0, 2, 851, 849, 870, 898}}}},
    {"liquid 2 alone, none, two (PP = -1): closest to the liquid 2 remembered",
     {{1, -1, 870, 850, true, false, false, -1, {0, -1, 0, 870, 0, 850}},
      {2, 0, 800, 810, false, false, false, 0, {-1, 0, 870, 870, 850, 850}},
      {3, 2, 851, 899, false, false, true, 2, {0, 2, 870, 899, 850, 851}}}},
    {"two liquids, none, two (PP = 2): liquid 1 the lighter if it was before",
     {{1, 2, 850, 900, true, false, false, 2, {0, 2, 0, 850, 0, 900}},
      {2, 0, 800, 810, false, false, false, 0, {2, 0, 850, 850, 900, 900}},
      {3, 2, 901, 849, false, false, true, 2, {0, 2, 850, 849, 900, 901}}}},
    {"two liquids, none, liquid 1 alone (PP = 2): renamed liquid 2 when closer to it",
     {{1, 2, 850, 900, true, false, false, 2, {0, 2, 0, 850, 0, 900}},
      {2, 0, 800, 810, false, false, false, 0, {2, 0, 850, 850, 900, 900}},
      {3, 1, 899, 800, false, false, true, -1, {0, -1, 850, 850, 900, 899}}}},
    {"two liquids, none, liquid 2 alone (PP = 2): a lone liquid 2 is judged by its own "
     "density against both remembered ones, as a lone liquid 1 is",
     {{1, 2, 850, 900, true, false, false, 2, {0, 2, 0, 850, 0, 900}},
      {2, 0, 800, 810, false, false, false, 0, {2, 0, 850, 850, 900, 900}},
      {3, -1, 700, 851, false, false, true, 1, {0, 1, 850, 851, 900, 900}}}},
    {"no liquid, then liquid 1 alone (PP = 0): the denser is liquid 2",
     {{1, 0, 700, 720, true, false, false, 0, {0, 0, 0, 700, 0, 720}},
      {2, 1, 880, 850, false, false, true, -1, {0, -1, 700, 700, 720, 880}}}},
    {"liquid 1 alone, none, liquid 2 alone (PP = 1): the lone liquid keeps being liquid 1",
     {{1, 1, 850, 870, true, false, false, 1, {0, 1, 0, 850, 0, 870}},
      {2, 0, 800, 810, false, false, false, 0, {1, 0, 850, 850, 870, 870}},
      {3, -1, 700, 848, false, false, true, 1, {0, 1, 850, 848, 870, 870}}}},
};

class LiquidIdentification : public ::testing::Test {
 protected:
  void SetUp() override { standin::reset(); }
  void TearDown() override { standin::reset(); }
};

TEST_F(LiquidIdentification, ScriptedSequences) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.branch);
    // A fresh zeroed vector for each sequence, so every sequence starts with PP = P = 0, an empty
    // committed copy and option 31 at 0. The slots read here are the memory at 1..6, the committed
    // copy at 9..14 and option 31 at 15.
    std::vector<double> w(20, 0.0);
    for (std::size_t k = 0; k < sequence.steps.size(); ++k) {
      const Step& step = sequence.steps[k];
      // Calls are numbered from 1 in failure messages, next to the branch text.
      SCOPED_TRACE("call " + std::to_string(k + 1));
      standin::set_option(31, 0, step.option31);
      // Runs before each identification, as the host would. If option 31 has grown, the memory of
      // the previous call is committed; if it is unchanged, the memory is rolled back. In the
      // second sequence, call 2 raises the option from 1 to 2 and commits call 1's memory. Call 3
      // repeats 2, so it is rolled back to that commit and, given the same inputs, reproduces call
      // 2's decision and memory.
      lp::commit_or_roll_back(w);
      const lp::Identification id =
          lp::identify_liquids(static_cast<LiquidState>(step.state), step.rho1, step.rho2,
                               step.initialising, step.symmetric, w);
      EXPECT_EQ(id.flip, step.flip);
      EXPECT_EQ(id.state, step.new_state);
      // Zero-based slots 1..6 are the memory W(2..7), so W(k) sits at w[k-1].
      const std::array<double, 6> memory = {w[1], w[2], w[3], w[4], w[5], w[6]};
      EXPECT_EQ(memory, step.memory);
      // After the commit or roll-back, the slot holds the option 31 value it has just seen; the
      // next call compares against it.
      EXPECT_EQ(w[15], step.option31);
      // Needed by the first sequence: its second call repeats option 1 and rolls back. It only
      // keeps the flip if the initialising call committed its post-flip memory.
      if (step.initialising) {
        const std::array<double, 6> committed = {w[9], w[10], w[11], w[12], w[13], w[14]};
        EXPECT_EQ(committed, step.memory) << "an initialising call commits what it leaves";
      }
    }
  }
}

// Option 31 grown commits the memory of the call before; the same value
// again rolls the memory back to that commit.
TEST_F(LiquidIdentification, OptionThirtyOneIsTheCommitPoint) {
  std::vector<double> w(20, 0.0);
  // Distinct values 1..6 make it visible which copy ends up where.
  for (std::size_t i = 1; i <= 6; ++i) w[i] = static_cast<double>(i);
  // w[15] is still 0, so 1.0 counts as grown and the memory is committed.
  standin::set_option(31, 0, 1.0);
  lp::commit_or_roll_back(w);
  EXPECT_EQ((std::vector<double>(w.begin() + 9, w.begin() + 15)),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // The memory is overwritten so that the roll-back shows the committed 1..6 coming back.
  for (std::size_t i = 1; i <= 6; ++i) w[i] = -1.0;
  lp::commit_or_roll_back(w);  // same value: roll back
  EXPECT_EQ((std::vector<double>(w.begin() + 1, w.begin() + 7)),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // In double arithmetic, 1.0 + 1e-16 rounds to 1.0 itself, so this value is unchanged and the
  // next call rolls back again.
  standin::set_option(31, 0, 1.0 + 1e-16);  // not grown by more than 1e-15
  for (std::size_t i = 1; i <= 6; ++i) w[i] = -1.0;
  lp::commit_or_roll_back(w);
  // The overwritten -1 is replaced by the committed 1.0.
  EXPECT_EQ(w[1], 1.0);
}

TEST_F(LiquidIdentification, LiquidStateAndAbsenceMarkers) {
  // a and c are clearly different liquids; b lies within a few millionths of a per component.
  const std::vector<double> a = {0.5, 0.5}, b = {0.5 + 4e-6, 0.5 - 4e-6}, c = {0.9, 0.1};
  EXPECT_EQ(lp::liquid_state(0.5, 0.5, a, c), lp::kTwoLiquids);
  EXPECT_EQ(lp::liquid_state(0.5, 0.5, a, b), lp::kLiquid1Only) << "Σ|x1 - x2| = 8e-6 is one";
  // A zero second fraction leaves only liquid 1.
  EXPECT_EQ(lp::liquid_state(0.6, 0.0, a, c), lp::kLiquid1Only);
  // In these cases a fraction of 1e-5 counts as absent, so only liquid 2 remains.
  EXPECT_EQ(lp::liquid_state(1e-5, 0.3, a, c), lp::kLiquid2Only);
  // Both fractions are at most 1e-5, so neither liquid counts as present.
  EXPECT_EQ(lp::liquid_state(0.0, 1e-5, a, c), lp::kNoLiquid);
  // An absent liquid is marked with 0.1 and a present one with 0.0, so two liquids give 0.0 on
  // both sides.
  EXPECT_EQ(lp::absence_markers(lp::kLiquid1Only).liquid2, 0.1);
  EXPECT_EQ(lp::absence_markers(lp::kLiquid1Only).liquid1, 0.0);
  EXPECT_EQ(lp::absence_markers(lp::kLiquid2Only).liquid1, 0.1);
  EXPECT_EQ(lp::absence_markers(lp::kTwoLiquids).liquid1, 0.0);
  EXPECT_EQ(lp::absence_markers(lp::kTwoLiquids).liquid2, 0.0);
}

}  // namespace
