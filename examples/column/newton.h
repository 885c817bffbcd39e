// Newton's method on the column's equations: analytic Jacobian from the
// property derivatives, sparse LU factorisation (Eigen) whose pattern is
// analysed once, a step limited in temperature and kept inside the physical
// range of flows and mole fractions.
//
// As equation-oriented hosts do, the factorised Jacobian is kept across
// iterations, solves and time steps, and refreshed only when an iteration
// fails to cut the residual by `refresh_ratio`: the factorisation costs far
// more than a residual with local models.
#pragma once

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <string>
#include <vector>

#include "model.h"

namespace column {

struct NewtonOptions {
  double tolerance = 1e-10;  // on the largest scaled residual
  int max_iterations = 60;
  double max_temperature_step = 10.0;  // K per iteration
  bool keep_jacobian = true;
  double refresh_ratio = 0.25;
};

struct NewtonResult {
  bool converged = false;
  int iterations = 0;      // Newton steps (linear solves)
  int factorisations = 0;  // Jacobians assembled and factorised
  double residual = 0;
  std::string error;
};

class NewtonSolver {
 public:
  explicit NewtonSolver(NewtonOptions options = {}) : options_(options) {}
  const NewtonOptions& options() const { return options_; }
  NewtonOptions& options() { return options_; }

  // Solves the model's equations from v, in place. On failure v holds the
  // last iterate (always finite) and the result says why.
  NewtonResult solve(ColumnModel& model, PropertySource& source, Eigen::VectorXd& v);
  // Forgets the kept factorisation (another column, or a new run).
  void forget_jacobian() { factorised_ = false; }

 private:
  bool refactorise(ColumnModel& model, const Eigen::VectorXd& v, NewtonResult& result);
  double step_fraction(const Layout& a, const Eigen::VectorXd& v, const Eigen::VectorXd& dv) const;

  NewtonOptions options_;
  Eigen::VectorXd r_, dv_;
  std::vector<Eigen::Triplet<double>> entries_;
  Eigen::SparseMatrix<double> jacobian_;
  Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> lu_;
  int analysed_size_ = -1;
  bool factorised_ = false;
};

}  // namespace column
