// What the host relies on: the local models land on the rigorous solution,
// the sign of a refit's set number drives its iterations, and a failed
// property call stops the solver with its message.
#include <cmath>

#include "column_fixture.h"
#include "dynamic.h"
#include "standin/props.h"
#include "steady.h"

namespace column::testing {
namespace {

bool all_finite(const Eigen::VectorXd& v) { return v.allFinite(); }

TEST_F(ColumnTest, SteadyLocalSolutionIsTheRigorousOne) {
  Eigen::VectorXd vr = initial_guess(*model), vl = vr;
  const SolveReport r = solve_rigorous(*model, *rigorous, newton, vr);
  ASSERT_TRUE(r.ok) << r.error;
  newton.forget_jacobian();
  const SolveReport l = solve_local(*model, fresh_local(), newton, vl, true);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_GT(l.outer, 1);
  // Created, then refitted where a stage moved since its fit.
  EXPECT_GT(l.counters.fits, 2 * design.stages());
  EXPECT_LE(l.counters.fits, design.stages() * (l.outer + 1));
  const Difference d = difference(layout(), vr, vl);
  // The Newton tolerance is 1e-10 on scaled residuals.
  EXPECT_LT(d.t, 1e-6);
  EXPECT_LT(d.x, 1e-8);
  // And the rigorous residual of the local solution is at that level.
  ASSERT_TRUE(model->evaluate(*rigorous, vl, false));
  Eigen::VectorXd res;
  model->residual(vl, res);
  EXPECT_LT(res.lpNorm<Eigen::Infinity>(), 1e-8);
}

// The steady loop's mixing on a linear fixed point whose slowest direction
// contracts by only 0.9 an iteration: after ten steps plain iteration still
// carries a good share of the start's error, while mixing as many
// differences as there are unknowns lands on the fixed point, and mixing
// fewer comes far closer than plain iteration.
TEST(OuterMixing, LandsOnALinearFixedPointTheLoopAloneCrawlsTo) {
  const Layout layout{.n = 1, .stages = 1};
  Eigen::VectorXd fixed(5);
  fixed << 0.3, 0.6, 50.0, 80.0, 40.0;
  Eigen::MatrixXd m(5, 5);
  m << 0.9, 0.05, 0, 0, 0,     //
      0, 0.5, 0.001, 0, 0,     //
      0.002, 0, 0.7, 0.01, 0,  //
      0, 0, 0.1, 0.3, 0.2,     //
      0, 0.5, 0, 0, -0.4;
  const auto map = [&](const Eigen::VectorXd& x) -> Eigen::VectorXd {
    return fixed + m * (x - fixed);
  };
  Eigen::VectorXd start(5);
  start << 0.35, 0.55, 55.0, 85.0, 38.0;
  const auto scaled_error = [&](const Eigen::VectorXd& x) {
    Eigen::VectorXd e = x - fixed;
    e[2] /= 10.0;
    e.tail(2) /= 100.0;
    return e.lpNorm<Eigen::Infinity>();
  };
  const auto iterate = [&](int depth) {
    Eigen::VectorXd x = start;
    OuterMixer mixer(layout, depth);
    for (int k = 0; k < 10; ++k) {
      Eigen::VectorXd g = map(x);
      if (depth > 0) mixer.mix(x, g);
      x = g;
    }
    return scaled_error(x);
  };
  const double plain = iterate(0);
  EXPECT_GT(plain, 1e-2 * scaled_error(start));
  EXPECT_LT(iterate(5), 1e-10 * scaled_error(start));
  EXPECT_LT(iterate(4), 1e-2 * plain);
}

TEST_F(ColumnTest, ARefitThatMovesASetMakesTheHostIterateAgain) {
  Eigen::VectorXd v = initial_guess(*model);
  LocalProperties& l = fresh_local();
  ASSERT_TRUE(solve_local(*model, l, newton, v, true).ok);

  // At its own solution no stage moved since its fit: one inner solve with
  // nothing to refit, done.
  const SolveReport settled = solve_local(*model, l, newton, v, false);
  ASSERT_TRUE(settled.ok) << settled.error;
  EXPECT_EQ(settled.outer, 1);
  EXPECT_EQ(settled.counters.fits, 0);
  EXPECT_EQ(settled.counters.moved, 0);
  // Every stage was fitted where it stands: refitting them all moves none.
  for (int j = 0; j < design.stages(); ++j) {
    bool moved = true;
    ASSERT_TRUE(l.refit(j, model->stage_state(v, j), moved));
    EXPECT_FALSE(moved) << "stage " << j;
    EXPECT_GT(l.set_number(j), 0) << "stage " << j;
  }

  // A new feed moves the solution; the refits there report moved sets and
  // the host solves again until none moves.
  std::vector<double> z = stepped_feed(design, 0.05);
  model->set_feed(z, rigorous_liquid_enthalpy(flowsheet.components, design.feed_t,
                                              design.pressure(design.feed_tray), z));
  const SolveReport moved = solve_local(*model, l, newton, v, false);
  ASSERT_TRUE(moved.ok) << moved.error;
  EXPECT_GT(moved.counters.moved, 0);
  EXPECT_GE(moved.outer, 2);
  for (int j = 0; j < design.stages(); ++j) {
    bool again = true;
    ASSERT_TRUE(l.refit(j, model->stage_state(v, j), again));
    EXPECT_FALSE(again) << "stage " << j;
  }

  // In a dynamic run the same sign decides whether a step is solved again:
  // with a tolerance nothing exceeds, no step is.
  DynamicOptions options;
  options.steps = 5;
  RefitPolicy policy{true, 0, 0, 2};
  std::vector<double> back = design.z;
  model->set_feed(back, h_feed);
  options.tolerance = {1e300, 1e300};
  const DynamicReport quiet = run_dynamic(*model, l, &l, newton, v, options, policy);
  ASSERT_TRUE(quiet.ok) << quiet.error;
  EXPECT_EQ(quiet.counters.moved, 0);
  EXPECT_EQ(quiet.resolved_steps, 0);
  options.tolerance = {1e-10, 1e-12};
  const DynamicReport strict =
      run_dynamic(*model, l, &l, newton, quiet.states.front(), options, policy);
  ASSERT_TRUE(strict.ok) << strict.error;
  EXPECT_GT(strict.counters.moved, 0);
  EXPECT_GT(strict.resolved_steps, 0);
}

TEST_F(ColumnTest, FailedEvaluationStopsTheSolverWithTheLibrarysMessage) {
  Eigen::VectorXd v = initial_guess(*model);
  LocalProperties& l = fresh_local();
  for (int j = 0; j < design.stages(); ++j) ASSERT_TRUE(l.create(j, model->stage_state(v, j)));
  // The host switches procedure tearing off: every evaluation is refused.
  standin::set_option(30, 0);
  const Eigen::VectorXd start = v;
  const NewtonResult r = newton.solve(*model, l, v);
  EXPECT_FALSE(r.converged);
  EXPECT_NE(r.error.find("GPP0KX failed at stage 0 (STATUS 4)"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("To use local properties"), std::string::npos) << r.error;
  EXPECT_TRUE(all_finite(v));
  EXPECT_EQ(v, start) << "no step is taken on a failed evaluation";
}

TEST_F(ColumnTest, FailedRefitStopsTheOuterLoopWithTheLibrarysMessage) {
  Eigen::VectorXd v = initial_guess(*model);
  LocalProperties& l = fresh_local();
  for (int j = 0; j < design.stages(); ++j) ASSERT_TRUE(l.create(j, model->stage_state(v, j)));
  standin::set_stream_failure(flowsheet.stream, true);
  const SolveReport r = solve_local(*model, l, newton, v, false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("GPL2PF failed at stage 0 (STATUS 4)"), std::string::npos) << r.error;
  EXPECT_TRUE(all_finite(v));
}

TEST_F(ColumnTest, FailedRigorousCallStopsTheSolverWithItsMessage) {
  Eigen::VectorXd v = initial_guess(*model);
  // A temperature below absolute zero is refused by the property system.
  v[layout().t(2)] = -300.0;
  const NewtonResult r = newton.solve(*model, *rigorous, v);
  EXPECT_FALSE(r.converged);
  EXPECT_NE(r.error.find("the rigorous system failed at stage 2"), std::string::npos) << r.error;
  EXPECT_TRUE(all_finite(v));
}

}  // namespace
}  // namespace column::testing
