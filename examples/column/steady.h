// Steady state in both modes: the same Newton on the same equations, with the
// properties from the local models (refitted in an outer loop) or from the
// rigorous system at every iteration.
#pragma once

#include <Eigen/Core>
#include <chrono>
#include <ctime>
#include <deque>
#include <string>

#include "local_properties.h"
#include "model.h"
#include "newton.h"
#include "rigorous_properties.h"

namespace column {

struct SolveReport {
  bool ok = false;
  std::string error;
  int iterations = 0;  // Newton iterations, all outer iterations together
  int factorisations = 0;
  int outer = 0;  // local mode: inner solves, each followed by the refits it calls for
  Counters counters;
  double seconds = 0;      // wall time
  double cpu_seconds = 0;  // processor time: what the speed-ups are taken from,
                           // since a shared machine stretches wall time
};

// What a run costs: wall time and the source's counters from construction
// to finish().
class RunMeter {
 public:
  explicit RunMeter(const PropertySource& source);
  void finish(SolveReport& report) const;

 private:
  const PropertySource& source_;
  Counters before_;
  std::chrono::steady_clock::time_point start_;
  std::clock_t cpu_start_;
};

// A start a host would make: Wilson K-values, a linear temperature profile
// between the bubble points of a sharp split, constant molar overflow.
Eigen::VectorXd initial_guess(const ColumnModel& model);

SolveReport solve_rigorous(ColumnModel& model, RigorousProperties& source, NewtonSolver& newton,
                           Eigen::VectorXd& v);

// Creates every stage's set at v when `create` is set, then alternates the
// inner Newton with refits at its solution until no set moved (every
// returned set number positive). Only the stages whose state moved since
// their last fit by more than the Newton tolerance are refitted, and the inner
// solve stops at a share of the last move while the models are far off.
SolveReport solve_local(ColumnModel& model, LocalProperties& source, NewtonSolver& newton,
                        Eigen::VectorXd& v, bool create, int max_outer = 40, int mixing_depth = 4);

// Anderson mixing of the outer loop's fixed point: the next fitting state
// from the last inner solutions and the states they started from.
class OuterMixer {
 public:
  OuterMixer(const Layout& layout, int depth);
  // x: the state the models were fitted at; g: the inner solution from
  // them, replaced by the mixed state. False when there was nothing to mix.
  bool mix(const Eigen::VectorXd& x, Eigen::VectorXd& g);

 private:
  void reset();  // forgets the history
  Layout layout_;
  int depth_;
  Eigen::VectorXd weight_, last_f_, last_g_;
  bool have_last_ = false;
  std::deque<Eigen::VectorXd> df_, dg_;
};

// Largest differences between two solutions of the same column.
struct Difference {
  double t = 0;  // K
  double x = 0;  // mole fraction, liquid or vapour
};
Difference difference(const Layout& layout, const Eigen::VectorXd& a, const Eigen::VectorXd& b);

}  // namespace column
