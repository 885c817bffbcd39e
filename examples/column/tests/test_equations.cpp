// The column's residuals and its assembled Jacobian against central
// differences of those residuals, in both modes, steady and with holdups.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <string>

#include "column_fixture.h"

namespace column::testing {
namespace {

Eigen::MatrixXd assembled(const ColumnModel& model, const Eigen::VectorXd& v) {
  std::vector<Eigen::Triplet<double>> entries;
  model.jacobian(v, entries);
  Eigen::SparseMatrix<double> j(v.size(), v.size());
  j.setFromTriplets(entries.begin(), entries.end());
  return Eigen::MatrixXd(j);
}

Eigen::VectorXd residual_at(ColumnModel& model, PropertySource& source, const Eigen::VectorXd& v) {
  EXPECT_TRUE(model.evaluate(source, v, true)) << source.error();
  Eigen::VectorXd r;
  model.residual(v, r);
  return r;
}

// Where the analytic Jacobian leaves a term out on purpose: the rigorous
// system gives no composition derivative of K, so the equilibrium rows of the
// rigorous mode lack d(K x)/dx beyond K itself.
bool omitted(const Layout& a, bool rigorous, int row, int col) {
  if (!rigorous) return false;
  const int block = a.block(), stage = row / block, in_block = row % block;
  const bool equilibrium = in_block >= a.n && in_block < 2 * a.n;
  const bool same_stage_composition = col / block == stage && col % block < 2 * a.n;
  return equilibrium && same_stage_composition;
}

struct Case {
  const char* name;
  bool rigorous;
  bool holdups;
};

class Equations : public ColumnTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Equations, JacobianMatchesCentralDifferences) {
  const Case c = GetParam();
  Eigen::VectorXd v = initial_guess(*model);
  PropertySource* source = &*rigorous;
  if (!c.rigorous) {
    LocalProperties& l = fresh_local();
    for (int j = 0; j < design.stages(); ++j) ASSERT_TRUE(l.create(j, model->stage_state(v, j)));
    source = &l;
  }
  // Off the fit point, so that the local models' slopes matter.
  for (int j = 0; j < layout().stages; ++j) {
    v[layout().t(j)] += 1.5;
    v[layout().x(j, 0)] *= 1.05;
    v[layout().y(j, 1)] *= 0.97;
  }
  Accumulation acc;
  if (c.holdups) {
    acc.dt = 0.01;
    ASSERT_TRUE(model->evaluate(*source, v, false));
    for (int j = 0; j < layout().stages; ++j) {
      for (int i = 0; i < layout().n; ++i) acc.x_old.push_back(v[layout().x(j, i)] * 0.99);
      acc.h_old.push_back(model->properties(j).h_liquid * 1.001);
    }
    model->set_accumulation(&acc);
  }
  residual_at(*model, *source, v);
  const Eigen::MatrixXd analytic = assembled(*model, v);
  int compared = 0;
  for (int col = 0; col < v.size(); ++col) {
    const double h = 1e-6 * std::max(1.0, std::abs(v[col]));
    Eigen::VectorXd up = v, down = v;
    up[col] += h;
    down[col] -= h;
    const Eigen::VectorXd fd =
        (residual_at(*model, *source, up) - residual_at(*model, *source, down)) / (2 * h);
    for (int row = 0; row < v.size(); ++row) {
      if (omitted(layout(), c.rigorous, row, col)) continue;
      ++compared;
      EXPECT_NEAR(analytic(row, col), fd[row], 2e-6 * (1 + std::abs(fd[row])))
          << c.name << ": row " << row << ", column " << col;
    }
  }
  EXPECT_GT(compared, v.size() * v.size() / 2);
  model->set_accumulation(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Equations,
    ::testing::Values(Case{"local, steady", false, false}, Case{"local, holdups", false, true},
                      Case{"rigorous, steady", true, false}, Case{"rigorous, holdups", true, true}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return name;
    });

// At the solution the balances close: what enters as feed leaves as
// distillate and bottoms, component by component.
TEST_F(ColumnTest, SolutionClosesTheOverallBalances) {
  Eigen::VectorXd v = initial_guess(*model);
  const SolveReport r = solve_rigorous(*model, *rigorous, newton, v);
  ASSERT_TRUE(r.ok) << r.error;
  const Layout& a = layout();
  const int last = a.stages - 1;
  EXPECT_NEAR(v[a.v(0)], design.distillate, 1e-9);
  EXPECT_NEAR(v[a.l(0)], design.reflux_ratio * design.distillate, 1e-9);
  for (int i = 0; i < a.n; ++i) {
    const double out = v[a.v(0)] * v[a.x(0, i)] + v[a.l(last)] * v[a.x(last, i)];
    EXPECT_NEAR(out, design.feed_rate * design.z[i], 1e-7) << design.ids[i];
  }
  // The condenser's liquid is at its bubble point and the top tray's vapour
  // is what it condenses.
  for (int i = 0; i < a.n; ++i) EXPECT_NEAR(v[a.y(1, i)], v[a.x(0, i)], 1e-9);
  for (int j = 1; j < last; ++j) EXPECT_GT(v[a.t(j + 1)], v[a.t(j)]) << "stage " << j;
}

}  // namespace
}  // namespace column::testing
