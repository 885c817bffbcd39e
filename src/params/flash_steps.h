// The steps every flash procedure takes in the same way: the initialisation
// mark, checks of the stream's component list, compositions to the
// procedure side, input print-outs, the bubble point of an all-liquid stream
// and the shim that keeps exceptions inside the library.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "params/flash_model.h"
#include "params/procedure_frame.h"
#include "params/salpar.h"

namespace lp {

inline constexpr double kInitialisationMark = 999.0;
// The host's value of P meaning "pressure not given: take the bubble pressure".
inline constexpr double kPressureNotGiven = 0.001234;
// A phase whose fraction is at most this is absent.
inline constexpr double kPhaseAbsent = 1e-5;

// W(1) of a flash procedure's call site: ICALL = 1 marks it with 999 so that
// the next call initialises, and that call clears it. ICALL = 2 clears it when
// the latest call was initialising, which only the procedure remembers.
class InitialisationMark {
 public:
  // Whether this call initialises (W(1) rounds to 999; a mark that is not a
  // number marks nothing). Remembered for ICALL = 2.
  bool test(std::span<const double> w);
  // Marks the next call after ICALL = 1.
  static void set(std::span<double> w, int64_t icall);
  // ICALL = 2: releases every set and clears the mark as the latest call says
  // (when the host passed a W: the release itself needs none).
  void release(std::span<double> w) const;

 private:
  bool latest_ = false;
};

// A host option through AH_RQST: its integer and its real answer.
struct OptionAnswer {
  int64_t integer = 0;
  double real = 0.0;
};
OptionAnswer request_option(int64_t number);

// The sampler and the set take NX components: at least one, and no more than
// the flowsheet has, since the host's work slices and the stream's component
// list hold one word per flowsheet component. Otherwise prints why and sets
// STATUS 4.
bool component_count_ok(std::string_view model, int64_t nx, int64_t* status);

// The phases whose fractions are above 1e-5 (0 for a phase the procedure
// does not have).
PhaseSet phases_present(double liquid1, double liquid2, double water, double vapour);

// One call of a flash procedure after the shim: an update needs the set the
// call site was given and touches nothing when W names none (`set_at` is the
// index of the set number in W); `fit(initialising, set)` does the work; an
// initialising call clears the mark W(1) at the end, whatever happened.
template <class Fit>
void run_flash_call(std::string_view tag, const FlashLayout& layout, InitialisationMark& mark,
                    std::span<double> w, std::size_t set_at, int64_t icall, std::size_t n,
                    int64_t& status, Fit fit) {
  LocalParameterSet* set = nullptr;
  if (icall != 1) {
    const auto shapes = flash_component_shapes(layout, static_cast<int64_t>(n));
    set = find_set_to_refit(tag, shapes, w[set_at], status);
    if (set == nullptr) return;
  }
  const bool initialising = mark.test(w);
  fit(initialising, set);
  if (initialising) w[0] = 0.0;
}

// SAISST of the call's stream; a stream the host cannot describe fails the
// call with "<model>-F-..." (the host itself says nothing).
bool flash_stream_described(std::string_view model, const void* stream, StreamIndices& idx,
                            int64_t& status);

// Host slice <- normalised z (SAIF2X), then the procedure's order (SAISAO).
bool to_procedure_side(std::span<const double> z, double* host_slice,
                       std::vector<double>& procedure_side, int64_t& status);

// SAIF2X of z in place; false when the host refused it (STATUS 4).
bool normalise_in_place(std::vector<double>& z, int64_t& status);

// SAIPIP of one phase's inputs under "<model><suffix>".
void print_phase_inputs(std::string_view model, std::string_view suffix, int64_t phase_code,
                        double t, double p, const StreamIndices& idx, std::span<const double> z);

// The incipient vapour of a rigorous bubble-point flash at T_K of the liquid
// x (procedure side). What varies between the procedures: whether the
// liquid is first reduced to the components the flash takes (and the vapour
// spread back), the phase count the flash is told, and whether the flash's
// work slices are the stream's or arrays of the procedure's own.
struct BubblePointRequest {
  bool map_electrolytes = true;
  int64_t phase_count = 2;
  bool own_work_arrays = false;
};
struct BubblePoint {
  std::vector<double> y;        // host order, as the flash gave it
  double flash_pressure = 0.0;  // Pa
};
bool bubble_point(const StreamIndices& idx, double t_k, std::span<const double> x_procedure,
                  const BubblePointRequest& request, BubblePoint& bubble, int64_t& status);

// Where the host marked its pressure as not given, the bubble pressure in host
// units replaces it; `p` and `p_pa` become the working pressure after the floor.
std::optional<double> take_bubble_pressure(const BubblePoint& bubble, double& p, double& p_pa,
                                           double floor);

// SALPAR for the phases `flags` at (t_k, p_pa) on procedure-side compositions,
// its results in the host's component order and units. A phase the procedure
// does not have gets one of the stream's work slices.
//
// With `through_workspace` the sampler's per-component results pass through
// the GPLAWS block of the host's work array (located again after the sampler,
// which allocates its own work space there and may move the block), and a
// block that cannot be had fails the call (STATUS 4, `allocation_text`).
// `scale` converts to host units (default: the fixed constants and SAIJ2G).
struct FlashSample {
  PhaseFlags flags{};
  std::span<const double> x1, x2, y;
  const HostScale* scale = nullptr;
  bool through_workspace = false;
  std::string_view allocation_text = {};
};
//
// A coefficient that is not a number fails the call ("<model>-F-...", STATUS
// 4) before anything is stored.
bool sample_flash_model(std::string_view model_name, const StreamIndices& idx, double t_k,
                        double p_pa, const FlashSample& sample, FlashModel& model, int64_t& status);

// The end of every flash call that got this far: ICALL = 1 creates the call
// site's set (its number into W and SETNO); a refit sets SETNO = |W|, feeds
// the change measure with the procedure's groups of the phases present
// (relaxing K coefficients when `relaxation` holds a factor) and negates
// SETNO when the model moved. Either way the model is stored. Returns false
// when the set could not be created (message printed, STATUS 4).
struct FlashCommit {
  std::string_view tag;
  const FlashLayout& layout;
  std::span<const MeasuredGroup> measured;
  PhaseSet present = 0;
  std::optional<double> relaxation;
  // The procedure's own text for a failed allocation (a format with %d for
  // the code); empty: the common "Allocation  failure: <tag>..." text.
  std::string_view allocation_text = {};
  // How many components the `limited` groups compare.
  std::size_t measured_limit = SIZE_MAX;
};
bool store_flash_call(const FlashCommit& commit, int64_t icall, LocalParameterSet* set,
                      FlashModel& model, double& w_setno, double& setno, int64_t& status);

// Prints "<model>-F-<what>" as an error and sets STATUS 4, from fixed storage:
// the path that reports running out of memory must not need memory.
void report_flash_failure(std::string_view model, int64_t* status, std::string_view what,
                          std::string_view detail = {});

// No C++ exception may reach the host: the parameter procedures' one guard.
template <class Body>
void guarded_flash_call(std::string_view model, int64_t* status, Body body) {
  guarded_parameter_call(model, status, body);
}

}  // namespace lp
