// The column's MESH equations: per stage, component balances, equilibrium,
// the two summations and the enthalpy balance (the condenser and reboiler
// carry the reflux-ratio and bottoms-rate set points in its place), with
// their analytic Jacobian built from the property derivatives.
//
// Unknowns per stage j, in this order: x (n), y (n), T, L, V; the condenser's
// V slot is the distillate rate (its vapour is only incipient). Equation rows
// follow the same order: component balances, equilibrium y - K x, sum y - sum
// x, sum x - 1, and the enthalpy balance or the set point that replaces it.
#pragma once

#include <Eigen/SparseCore>
#include <vector>

#include "design.h"
#include "properties.h"

namespace column {

struct Layout {
  int n = 0, stages = 0;
  int block() const { return 2 * n + 3; }
  int size() const { return block() * stages; }
  int x(int j, int i) const { return j * block() + i; }
  int y(int j, int i) const { return j * block() + n + i; }
  int t(int j) const { return j * block() + 2 * n; }
  int l(int j) const { return j * block() + 2 * n + 1; }
  int v(int j) const { return j * block() + 2 * n + 2; }
};

// Implicit-Euler accumulation: constant molar liquid holdups, the liquid's
// composition and enthalpy as the states.
struct Accumulation {
  double dt = 0;              // h
  std::vector<double> x_old;  // stages x n, stage by stage
  std::vector<double> h_old;  // liquid enthalpy per stage, GJ/kmol
};

class ColumnModel {
 public:
  explicit ColumnModel(const Design& design);

  const Layout& layout() const { return layout_; }
  const Design& design() const { return design_; }
  const std::vector<double>& feed() const { return z_; }
  void set_feed(std::vector<double> z, double enthalpy);
  // nullptr: the steady equations.
  void set_accumulation(const Accumulation* accumulation) { accumulation_ = accumulation; }

  StageState stage_state(const Eigen::VectorXd& v, int stage) const;
  // Properties at every stage at v; false with the source's message on failure.
  bool evaluate(PropertySource& source, const Eigen::VectorXd& v, bool derivatives);
  const StageProperties& properties(int stage) const { return props_[stage]; }

  // Scaled residuals (flows over the feed rate; enthalpy balances also over a
  // reference latent heat) and the matching Jacobian, from the properties of
  // the latest evaluate(). The Jacobian's pattern never changes.
  void residual(const Eigen::VectorXd& v, Eigen::VectorXd& r) const;
  void jacobian(const Eigen::VectorXd& v, std::vector<Eigen::Triplet<double>>& entries) const;

 private:
  double holdup_rate(int stage) const;  // M / dt, 0 when steady
  void balances(const Eigen::VectorXd& v, int stage, Eigen::VectorXd& r) const;
  void balance_entries(const Eigen::VectorXd& v, int stage,
                       std::vector<Eigen::Triplet<double>>& e) const;

  Design design_;
  Layout layout_;
  std::vector<double> z_;
  double h_feed_ = 0;
  const Accumulation* accumulation_ = nullptr;
  std::vector<StageProperties> props_;
};

}  // namespace column
