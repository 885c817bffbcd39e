/*
 * Provides the sparse LU behind Newton and the Newton loop itself. SparseFactor uses KLU when the
 * build has it and Eigen's SparseLU otherwise. It analyses the pattern again only when the matrix
 * size changes, and solve uses the latest factorisation, so it must follow a successful factorise.
 * NewtonSolver::solve evaluates properties, forms residuals, and rebuilds the Jacobian through
 * refactorise only when the kept one is missing or too slow. It then damps the step with
 * step_fraction and clamps the mole fractions, with factorised_ carrying the factorisation across
 * calls.
 */
#include "newton.h"

#include <algorithm>
#include <cmath>

#ifdef LP_COLUMN_KLU
#include <klu.h>
#endif

namespace column {

const char* factoriser_name(Factoriser f) { return f == Factoriser::klu ? "KLU" : "SparseLU"; }

#ifdef LP_COLUMN_KLU
// KLU called directly: Eigen's wrapper factorises from scratch every time.
class SparseFactor::Klu {
 public:
  Klu() {
    klu_defaults(&common_);
    // Without the block triangular form, which here only adds fill and
    // slows every solve.
    common_.btf = 0;
  }
  ~Klu() {
    if (numeric_ != nullptr) klu_free_numeric(&numeric_, &common_);
    if (symbolic_ != nullptr) klu_free_symbolic(&symbolic_, &common_);
  }
  Klu(const Klu&) = delete;
  Klu& operator=(const Klu&) = delete;

  // A new symbolic analysis is made when asked for or when none exists yet. The old numeric
  // factors are freed before it, because they belong to the old analysis.
  bool factorise(const Eigen::SparseMatrix<double>& m, bool analyse) {
    // KLU takes non-const arrays and only reads them.
    int* const ap = const_cast<int*>(m.outerIndexPtr());
    int* const ai = const_cast<int*>(m.innerIndexPtr());
    double* const ax = const_cast<double*>(m.valuePtr());
    if (analyse || symbolic_ == nullptr) {
      release_numeric();
      if (symbolic_ != nullptr) klu_free_symbolic(&symbolic_, &common_);
      symbolic_ = klu_analyze(static_cast<int>(m.rows()), ap, ai, &common_);
      if (symbolic_ == nullptr) return false;
    }
    // The kept pivots serve while they grow the factors no more than a
    // fresh choice would allow; otherwise pivot afresh.
    if (numeric_ != nullptr && klu_refactor(ap, ai, ax, symbolic_, numeric_, &common_) &&
        klu_rgrowth(ap, ai, ax, symbolic_, numeric_, &common_) && common_.rgrowth > kLeastGrowth) {
      return true;
    }
    // Reached when there is no numeric factor yet, refactorisation or the growth estimate failed,
    // or rgrowth is at or below kLeastGrowth.
    release_numeric();
    numeric_ = klu_factor(ap, ai, ax, symbolic_, &common_);
    return numeric_ != nullptr && common_.status == KLU_OK;
  }

  // klu_solve overwrites its right-hand side with the solution, so b is copied into x first.
  void solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) {
    x = b;
    klu_solve(symbolic_, numeric_, static_cast<int>(x.size()), 1, x.data(), &common_);
  }

 private:
  // Reciprocal pivot growth below which the kept pivots are dropped.
  static constexpr double kLeastGrowth = 1e-8;

  void release_numeric() {
    if (numeric_ != nullptr) klu_free_numeric(&numeric_, &common_);
  }

  klu_common common_;
  klu_symbolic* symbolic_ = nullptr;
  klu_numeric* numeric_ = nullptr;
};

void SparseFactor::KluDeleter::operator()(Klu* klu) const { delete klu; }
#else
class SparseFactor::Klu {};
void SparseFactor::KluDeleter::operator()(Klu*) const {}
#endif

// Without KLU in the build, the requested kind falls back to sparse_lu, so kind() reports the
// factoriser actually used.
SparseFactor::SparseFactor(Factoriser kind)
    : kind_(klu_available() ? kind : Factoriser::sparse_lu) {}

bool SparseFactor::factorise(const Eigen::SparseMatrix<double>& jacobian) {
  // The first call sees analysed_size_ at -1 and analyses; forget_pattern restores -1 to force
  // this again.
  const bool analyse = analysed_size_ != jacobian.rows();
  analysed_size_ = jacobian.rows();
#ifdef LP_COLUMN_KLU
  if (kind_ == Factoriser::klu) {
    // The KLU state is created on the first KLU factorisation; solve depends on it existing.
    if (!klu_) klu_.reset(new Klu);
    return klu_->factorise(jacobian, analyse);
  }
#endif
  if (analyse) sparse_lu_.analyzePattern(jacobian);
  sparse_lu_.factorize(jacobian);
  return sparse_lu_.info() == Eigen::Success;
}

void SparseFactor::solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) {
#ifdef LP_COLUMN_KLU
  if (kind_ == Factoriser::klu) {
    klu_->solve(b, x);
    return;
  }
#endif
  x = sparse_lu_.solve(b);
}

// Returns the largest fraction, at most 1, of dv that keeps every stage's temperature change
// within max_temperature_step and every L and V at least half its current value. For example, with
// a 10 K limit, dT = 25 gives 0.4. A flow of 2 with a change of -3 would reach -1, so it gives
// 0.5*2/3 = 1/3 and the flow ends at 1. The smallest fraction over all stages wins.
double NewtonSolver::step_fraction(const Layout& a, const Eigen::VectorXd& v,
                                   const Eigen::VectorXd& dv) const {
  double lambda = 1.0;
  for (int j = 0; j < a.stages; ++j) {
    const double dt = std::abs(dv[a.t(j)]);
    if (dt > options_.max_temperature_step) {
      lambda = std::min(lambda, options_.max_temperature_step / dt);
    }
    // A flow may at most halve in one step.
    for (int k : {a.l(j), a.v(j)}) {
      if (v[k] + dv[k] < 0.5 * v[k]) lambda = std::min(lambda, 0.5 * v[k] / -dv[k]);
    }
  }
  return lambda;
}

// Assembles the Jacobian from triplets (setFromTriplets sums duplicate entries) and counts the
// factorisation even when it fails. factorised_ records the outcome, so a singular matrix forces a
// new attempt next time.
bool NewtonSolver::refactorise(ColumnModel& model, const Eigen::VectorXd& v, NewtonResult& result) {
  const int size = model.layout().size();
  model.jacobian(v, entries_);
  jacobian_.resize(size, size);
  jacobian_.setFromTriplets(entries_.begin(), entries_.end());
  ++result.factorisations;
  factorised_ = lu_.factorise(jacobian_);
  if (!factorised_) result.error = "the column's Jacobian is singular";
  return factorised_;
}

NewtonResult NewtonSolver::solve(ColumnModel& model, PropertySource& source, Eigen::VectorXd& v) {
  const Layout& a = model.layout();
  NewtonResult result;
  // A kept factorisation is dropped when keeping is off or the system size changed, since its
  // pattern no longer fits.
  if (!options_.keep_jacobian || jacobian_.rows() != a.size()) factorised_ = false;
  double previous = 0;
  for (;;) {
    // Derivatives only where a factorisation will follow: the kept
    // Jacobian needs none, and the local models' values cost less alone.
    bool derivatives = !factorised_ || !options_.keep_jacobian;
    if (!model.evaluate(source, v, derivatives)) {
      result.error = source.error();
      return result;
    }
    model.residual(v, r_);
    result.residual = r_.lpNorm<Eigen::Infinity>();
    // Non-finite residuals are checked first: a NaN would fail the tolerance test silently and
    // waste iterations.
    if (!std::isfinite(result.residual)) {
      result.error = "the column's residuals are not finite";
      return result;
    }
    // Convergence is tested before the iteration limit, so reaching the tolerance on the last
    // allowed iteration still counts.
    if (result.residual < options_.tolerance) {
      result.converged = true;
      return result;
    }
    if (result.iterations == options_.max_iterations) {
      result.error = "Newton did not converge in " + std::to_string(options_.max_iterations) +
                     " iterations (largest residual " + std::to_string(result.residual) + ")";
      return result;
    }
    // With refresh_ratio 0.25 and a previous residual of 1e-3, a residual above 2.5e-4 counts as
    // slow. At iteration refresh_after, a solve that has not yet factorised anything refreshes
    // once.
    const bool slow =
        (result.iterations > 0 && result.residual > options_.refresh_ratio * previous) ||
        (options_.refresh_after > 0 && result.iterations == options_.refresh_after &&
         result.factorisations == 0);
    if (!factorised_ || slow || !options_.keep_jacobian) {
      // Properties evaluated without derivatives must be evaluated again with them before the
      // Jacobian is assembled.
      if (!derivatives && !model.evaluate(source, v, true)) {
        result.error = source.error();
        return result;
      }
      if (!refactorise(model, v, result)) return result;
    }
    previous = result.residual;
    // The step solves J dv = -r, so r_ is negated in place before the solve.
    r_ = -r_;
    lu_.solve(r_, dv_);
    ++result.iterations;
    if (!dv_.allFinite()) {
      result.error = "the Newton step is not finite";
      return result;
    }
    // dv_ is finite here, and step_fraction only scales it down, so v stays finite.
    v += step_fraction(a, v, dv_) * dv_;
    // Mole fractions stay in [0, 1]; the summations pull them back together.
    // A stage's x and y lie side by side.
    for (int j = 0; j < a.stages; ++j) {
      double* const xy = v.data() + a.x(j, 0);
      for (int i = 0; i < 2 * a.n; ++i) xy[i] = std::min(std::max(xy[i], 0.0), 1.0);
    }
  }
}

}  // namespace column
