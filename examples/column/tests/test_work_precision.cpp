// The host's numerics: KLU and SparseLU give the same Newton solutions, and
// the default refit policy keeps the local models within a quarter of the
// integration error, measured against a reference solution.
#include "column_fixture.h"
#include "dynamic.h"
#include "work_precision.h"

namespace column::testing {
namespace {

NewtonSolver solver(Factoriser f) {
  NewtonOptions o;
  o.factoriser = f;
  return NewtonSolver(o);
}

// KLU's later factorisations keep the first one's pivots; when a kept pivot
// has all but vanished in the new values they must be chosen afresh, or the
// solve returns noise. Each matrix's solve is checked against its own
// residual, through both factorisers.
TEST(SparseFactorTest, RefactorisationsPivotAfreshWhenTheKeptPivotsNoLongerServe) {
  const auto matrix = [](double corner) {
    Eigen::SparseMatrix<double> m(3, 3);
    std::vector<Eigen::Triplet<double>> t{{0, 0, corner}, {0, 1, 2.0}, {1, 0, 3.0}, {1, 1, 4.0},
                                          {1, 2, 1.0},    {2, 1, 1.0}, {2, 2, 5.0}};
    m.setFromTriplets(t.begin(), t.end());
    m.makeCompressed();
    return m;
  };
  const Eigen::Vector3d b(1.0, 2.0, 3.0);
  for (Factoriser kind : {Factoriser::klu, Factoriser::sparse_lu}) {
    SCOPED_TRACE(factoriser_name(kind));
    SparseFactor lu(kind);
    // The same pattern with the values of a Newton run: a pivot that is
    // comfortable, then one of 1e-14, then comfortable again.
    for (double corner : {1.0, 1e-14, 2.0}) {
      const Eigen::SparseMatrix<double> m = matrix(corner);
      ASSERT_TRUE(lu.factorise(m));
      Eigen::VectorXd x;
      lu.solve(b, x);
      EXPECT_LT((m * x - b).lpNorm<Eigen::Infinity>(), 1e-12) << "corner " << corner;
    }
  }
}

TEST_F(ColumnTest, KluAndSparseLuGiveTheSameSolutions) {
  if (!klu_available()) GTEST_SKIP() << "this build has no KLU";
  NewtonSolver klu = solver(Factoriser::klu), sparse_lu = solver(Factoriser::sparse_lu);
  Eigen::VectorXd a = initial_guess(*model), b = a;
  const SolveReport ra = solve_rigorous(*model, *rigorous, klu, a);
  const SolveReport rb = solve_rigorous(*model, *rigorous, sparse_lu, b);
  ASSERT_TRUE(ra.ok) << ra.error;
  ASSERT_TRUE(rb.ok) << rb.error;
  Difference d = difference(layout(), a, b);
  EXPECT_LT(d.t, 1e-7);
  EXPECT_LT(d.x, 1e-9);

  // Local mode, steady and a few dynamic steps with the same refits.
  Eigen::VectorXd la = initial_guess(*model), lb = la;
  klu.forget_jacobian();
  sparse_lu.forget_jacobian();
  LocalProperties& sets_a = fresh_local();
  ASSERT_TRUE(solve_local(*model, sets_a, klu, la, true).ok);
  std::optional<LocalProperties> sets_b;
  sets_b.emplace(flowsheet.stream, design.stages(), design.components());
  ASSERT_TRUE(solve_local(*model, *sets_b, sparse_lu, lb, true).ok);
  d = difference(layout(), la, lb);
  EXPECT_LT(d.t, 1e-7);
  EXPECT_LT(d.x, 1e-9);

  std::vector<double> z = stepped_feed(design, 0.05);
  model->set_feed(z, rigorous_liquid_enthalpy(flowsheet.components, design.feed_t,
                                              design.pressure(design.feed_tray), z));
  DynamicOptions options;
  options.steps = 10;
  const DynamicReport da = run_dynamic(*model, sets_a, &sets_a, klu, la, options);
  const DynamicReport db = run_dynamic(*model, *sets_b, &*sets_b, sparse_lu, lb, options);
  ASSERT_TRUE(da.ok) << da.error;
  ASSERT_TRUE(db.ok) << db.error;
  d = trajectory_difference(layout(), da.states, db.states);
  // Each step is solved to 1e-8 on the scaled residuals.
  EXPECT_LT(d.t, 1e-5);
  EXPECT_LT(d.x, 1e-7);
  // The default policy learnt a composition radius where it refitted.
  bool learnt = false;
  for (int j = 0; j < design.stages(); ++j) learnt = learnt || sets_a.sensitivity(j) > 0;
  EXPECT_TRUE(learnt);
}

// The default policy against the yardstick it is defined by: at every step
// tried, the local trajectory's deviation from the rigorous one at that step
// is at most a quarter of the rigorous run's own error against the reference.
TEST(WorkPrecision, DefaultPolicyKeepsTheLocalModelsWithinAQuarterOfTheIntegrationError) {
  standin::reset();
  standin::set_report_quiet(true);
  set_messages_quiet(true);
  WorkPrecisionOptions o;
  o.components = 4;
  o.trays = 5;
  o.duration = 0.4;
  o.steps = {0.02, 0.01, 0.005};
  o.policies = {RefitPolicy::standard()};
  const WorkPrecision w = run_work_precision(o);
  standin::reset();
  ASSERT_TRUE(w.ok) << w.error;
  ASSERT_EQ(w.runs.size(), 6u);
  for (const WorkPrecisionRun& r : w.runs) {
    EXPECT_GT(r.error.t, 0);
    if (r.policy < 0) continue;
    EXPECT_GT(r.report.counters.fits, 0) << r.dt;
    EXPECT_LE(r.ratio_t, 0.25) << "step " << r.dt;
    EXPECT_LE(r.ratio_x, 0.25) << "step " << r.dt;
  }
  // The integration error falls with the step, as a first-order method's does.
  const WorkPrecisionRun *coarse = w.find(-1, 0.02), *fine = w.find(-1, 0.005);
  ASSERT_TRUE(coarse && fine);
  EXPECT_GT(coarse->error.t, 2 * fine->error.t);
  // A local run at the host's step reaches the rigorous run's error within
  // the steps tried, so an equal-error speed-up exists.
  EXPECT_GT(w.speed_up(0).both(), 0);
}

// The refinery-size column: the naphtha stabiliser on the 50-component feed
// (few trays, to stay quick under the sanitizers) lands on the same steady
// state in both modes.
TEST(Stabiliser, FiftyComponentsSteadyLocalSolutionIsTheRigorousOne) {
  standin::reset();
  standin::set_report_quiet(true);
  set_messages_quiet(true);
  const Design d = column_design(50, 4);
  ASSERT_EQ(d.components(), 50);
  const Flowsheet f = set_up_flowsheet(d);
  ColumnModel model(d);
  model.set_feed(d.z,
                 rigorous_liquid_enthalpy(f.components, d.feed_t, d.pressure(d.feed_tray), d.z));
  RigorousProperties rigorous(f.components);
  NewtonSolver newton;
  Eigen::VectorXd vr = initial_guess(model), vl = vr;
  const SolveReport r = solve_rigorous(model, rigorous, newton, vr);
  ASSERT_TRUE(r.ok) << r.error;
  SolveReport l;
  {
    LocalProperties sets(f.stream, d.stages(), d.components());
    newton.forget_jacobian();
    l = solve_local(model, sets, newton, vl, true);
  }
  standin::reset();
  ASSERT_TRUE(l.ok) << l.error;
  const Difference diff = difference(model.layout(), vr, vl);
  EXPECT_LT(diff.t, 1e-6);
  EXPECT_LT(diff.x, 1e-8);
  // Overhead: the light ends; the heaviest cut stays at the bottom.
  const Layout& a = model.layout();
  EXPECT_LT(vr[a.x(0, 49)], 1e-6);
  EXPECT_GT(vr[a.t(a.stages - 1)], vr[a.t(0)] + 50);
}

}  // namespace
}  // namespace column::testing
