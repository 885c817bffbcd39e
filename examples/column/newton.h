// Newton's method on the column's equations: analytic Jacobian from the
// property derivatives, a sparse LU factorisation whose pattern is analysed
// once (KLU from SuiteSparse where the build found it, Eigen's SparseLU
// otherwise or on request), a step limited in temperature and kept inside the
// physical range of flows and mole fractions.
//
// As equation-oriented hosts do, the factorised Jacobian is kept across
// iterations, solves and time steps, and refreshed only when an iteration
// fails to cut the residual by `refresh_ratio`, or when a solve still runs
// after `refresh_after` iterations on a Jacobian older than itself: the
// factorisation costs far more than a residual with local models, but a
// Jacobian aged enough to cost every step two extra iterations is dearer.
#pragma once

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <memory>
#include <string>
#include <vector>

#include "model.h"

namespace column {

// The sparse LU behind Newton. KLU (AMD ordering, then a left-looking LU;
// without its block triangular form) suits the column's banded blocks; a
// later factorisation of the same pattern keeps the first one's pivots
// (KLU's refactorisation) unless their growth says they no longer suit.
// SparseLU is Eigen's own supernodal LU with COLAMD ordering.
enum class Factoriser { klu, sparse_lu };

// True when this build carries KLU; without it every solver uses SparseLU.
constexpr bool klu_available() {
#ifdef LP_COLUMN_KLU
  return true;
#else
  return false;
#endif
}
constexpr Factoriser default_factoriser() {
  return klu_available() ? Factoriser::klu : Factoriser::sparse_lu;
}
const char* factoriser_name(Factoriser f);

// One sparse LU of either kind: the pattern analysed once per size, each
// factorisation kept until the next.
class SparseFactor {
 public:
  explicit SparseFactor(Factoriser kind = default_factoriser());
  Factoriser kind() const { return kind_; }
  // False when the matrix is singular.
  bool factorise(const Eigen::SparseMatrix<double>& jacobian);
  void solve(const Eigen::VectorXd& b, Eigen::VectorXd& x);
  // The next factorisation analyses the pattern again.
  void forget_pattern() { analysed_size_ = -1; }

 private:
  Factoriser kind_;
  Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> sparse_lu_;
  class Klu;
  struct KluDeleter {
    void operator()(Klu* klu) const;
  };
  std::unique_ptr<Klu, KluDeleter> klu_;
  Eigen::Index analysed_size_ = -1;
};

struct NewtonOptions {
  double tolerance = 1e-10;  // on the largest scaled residual
  int max_iterations = 60;
  double max_temperature_step = 10.0;  // K per iteration
  bool keep_jacobian = true;
  double refresh_ratio = 0.25;
  // Each iteration may cut the residual by just under `refresh_ratio` and
  // never trigger it; a solve that has not converged after this many
  // iterations on a Jacobian it inherited refactorises once. 0: never.
  int refresh_after = 4;
  Factoriser factoriser = default_factoriser();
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
  explicit NewtonSolver(NewtonOptions options = {}) : options_(options), lu_(options.factoriser) {}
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
  SparseFactor lu_;
  bool factorised_ = false;
};

}  // namespace column
