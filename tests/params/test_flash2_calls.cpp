// GPL2PF's call protocol: the bubble-point wrapper's argument order, the
// initialisation mark, release, print-outs and every failure path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/flash.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "params/procedure_frame.h"
#include "params/saibpx.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

// ---- a test double of the host's flash ------------------------------------------
// Records what it was given and forwards to the stand-in's flash, unless a test
// asks it to fail.
namespace {

struct FlashRecord {
  int calls = 0;
  int64_t kind = 0, n = 0, phase_count = 0, global8 = 0, s1 = 0;
  double t = 0, vfrac = -1, s2 = 0, tol = 0;
  const void* global8_address = nullptr;
  std::array<const void*, 13> addresses{};  // record, g6, g11, x, y, slices 4 1 2 5 6 17 18, p
  int64_t forced_rc = 0;                    // nonzero: fail with it, write garbage
};
FlashRecord flash_record;

using FlashFunction = decltype(&FLSH_PFLASH);

}  // namespace

extern "C" void FLSH_PFLASH(const int64_t* kind, const double* t, const double* vfrac,
                            const double* x, const int64_t* n, const int64_t* components,
                            const int64_t* two, const int64_t* global8, const double* s2,
                            const double* tol, int64_t* record, int64_t* global6, int64_t* global11,
                            const int64_t* s1, double* scratch1, double* p, double* scratch2,
                            double* scratch3, double* scratch4, double* slice4, double* slice1,
                            double* slice2, double* y, double* slice5, double* slice6,
                            double* scratch5, double* slice17, double* slice18, int64_t* rc) {
  FlashRecord& r = flash_record;
  ++r.calls;
  r.kind = *kind;
  r.t = *t;
  r.vfrac = *vfrac;
  r.n = *n;
  r.phase_count = *two;
  r.global8 = *global8;
  r.global8_address = global8;
  r.s2 = *s2;
  r.tol = *tol;
  r.s1 = *s1;
  r.addresses = {record, global6, global11, x,       y,       slice4, slice1,
                 slice2, slice5,  slice6,   slice17, slice18, p};
  if (r.forced_rc != 0) {
    for (int64_t i = 0; i < *n; ++i) y[i] = 0.5;
    *p = 123.0;
    *rc = r.forced_rc;
    return;
  }
  static const auto next = reinterpret_cast<FlashFunction>(dlsym(RTLD_NEXT, "FLSH_PFLASH"));
  ASSERT_NE(next, nullptr);
  next(kind, t, vfrac, x, n, components, two, global8, s2, tol, record, global6, global11, s1,
       scratch1, p, scratch2, scratch3, scratch4, slice4, slice1, slice2, y, slice5, slice6,
       scratch5, slice17, slice18, rc);
}

namespace {

namespace props = standin::props;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Capture final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override { text += line; }
  int32_t endMessage(int32_t unit) override {
    messages.push_back({unit, text});
    text.clear();
    return 0;
  }
  struct Message {
    int32_t unit;
    std::string text;
  };
  std::vector<Message> messages;
  std::string text;
};

struct Site {
  double t = 60.0, p = 3.0;
  std::vector<double> x = {0.2, 0.3, 0.5}, y = {0.6, 0.3, 0.1};
  double lf = 0.5;
  std::vector<double> k = {-7, -7, -7};
  int64_t nx = 3, ny = 3, nk = 3;
  double h_liquid = -7, h_vapour = -7, rho_liquid = -7, rho_vapour = -7;
  double mw_liquid = -7, mw_vapour = -7;
  int64_t relaxation = 0;
  double setno = -5;
  int64_t status = 0;
  int64_t stream = 0;
  std::array<double, 5> w{};

  void call(int64_t icall) {
    GPL2PF(&t, &p, x.data(), &nx, y.data(), &ny, &lf, k.data(), &nk, &h_liquid, &h_vapour,
           &rho_liquid, &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream,
           w.data(), nullptr, &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
};

// Everything GPL2PF may write, to tell that a failed call wrote nothing.
struct Outputs {
  double p;
  std::vector<double> x, y, k;
  double h_liquid, h_vapour, rho_liquid, rho_vapour, mw_liquid, mw_vapour, setno;
  std::array<double, 5> w;
  bool operator==(const Outputs&) const = default;
};
Outputs outputs(const Site& s) {
  return {s.p,          s.x,          s.y,         s.k,         s.h_liquid, s.h_vapour,
          s.rho_liquid, s.rho_vapour, s.mw_liquid, s.mw_vapour, s.setno,    s.w};
}

class Flash2Calls : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    GPIOUT = 0;
    lp::ReleaseParameterSets();
    flash_record = {};
    LPInitializationBlock block{1, static_cast<QLXPrintHandler*>(&capture_), nullptr, 0};
    ASSERT_EQ(QDInitialize(&block), 1);
    site_.stream =
        props::make_stream({"PROPANE", "N-PENTAN", "TOLUENE"}, props::Method::PengRobinson);
  }
  void TearDown() override {
    LPInitializationBlock block{1, nullptr, nullptr, 0};
    QDInitialize(&block);
    lp::testing::fail_allocation(0);
    lp::ReleaseParameterSets();
    standin::reset();
    GPIOUT = 0;
  }

  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const auto& m : capture_.messages) {
      if (m.unit == -1) texts.push_back(m.text);
    }
    return texts;
  }

  Capture capture_;
  Site site_;
};

// SAIBPX hands the flash its arguments in the host's order: kind 5, no
// vapour, the phase count, a copy of global word 8, the tolerance, the
// addresses of global words 6 and 11 and the SAIJSO slices 4, 1, 2, 5, 6, 17, 18.
TEST_F(Flash2Calls, BubblePointWrapperForwardsTheHostsArguments) {
  int64_t idx[LP_SAISST_NIDX] = {};
  int64_t status = 1;
  SAISST(&site_.stream, idx, &status);
  ASSERT_NE(status, 4);
  DMS_GLOBAL[7] = 42;
  const int64_t n = 3, s1 = 3, phases = 2;
  const int64_t components[] = {1, 2, 3};
  const double x[] = {0.3, 0.3, 0.4};
  std::vector<double> y(3, kNaN);
  double p = kNaN;
  int64_t* record = lp::plex::integer_ptr(idx[1]);
  double* work1 = lp::plex::real_ptr(SAIJSO[0]);
  double* work2 = lp::plex::real_ptr(SAIJSO[1]);
  lp::SAIBPX(330.0, n, components, record, s1, 0.25, 1e-9, phases, x, p, y.data(), work1, work2,
             status);
  EXPECT_EQ(status, 1);
  const FlashRecord& r = flash_record;
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.kind, 5);
  EXPECT_EQ(r.t, 330.0);
  EXPECT_EQ(r.vfrac, 0.0);
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.phase_count, 2);
  EXPECT_EQ(r.global8, 42);
  EXPECT_NE(r.global8_address, static_cast<const void*>(&DMS_GLOBAL[7]));
  EXPECT_EQ(r.s2, 0.25);
  EXPECT_EQ(r.tol, 1e-9);
  EXPECT_EQ(r.s1, 3);
  auto slice = [](int entry) -> const void* { return lp::plex::real_ptr(SAIJSO[entry - 1]); };
  const std::array<const void*, 13> expected = {
      record, &DMS_GLOBAL[5], &DMS_GLOBAL[10], x,         y.data(),  slice(4), work1,
      work2,  slice(5),       slice(6),        slice(17), slice(18), &p};
  EXPECT_EQ(r.addresses, expected);
  EXPECT_GT(p, 1e5);
  EXPECT_NEAR(y[0] + y[1] + y[2], 1.0, 1e-9);

  // A failed flash goes to SAIFEH, which reports it and sets the status.
  flash_record.forced_rc = 3;
  standin::clear_report_lines();
  lp::SAIBPX(330.0, n, components, record, s1, 0.25, 1e-9, phases, x, p, y.data(), work1, work2,
             status);
  EXPECT_EQ(status, 4);
  ASSERT_FALSE(standin::report_lines().empty());
  EXPECT_NE(standin::report_lines().back().find("SAIBPX/FLSH_PFLASH"), std::string::npos);
}

// The initialising call of an all-liquid stream runs the flash with the
// stream's tolerance; a failed flash clears the mark and changes nothing else.
TEST_F(Flash2Calls, FailedBubblePointLeavesTheArgumentsAlone) {
  site_.lf = 1.0;
  site_.p = 0.001234;
  site_.call(1);
  ASSERT_TRUE(site_.ok());
  EXPECT_EQ(flash_record.calls, 0) << "ICALL = 1 is not the initialising call";

  flash_record.forced_rc = 9;
  const Outputs before = outputs(site_);
  site_.call(0);
  EXPECT_EQ(site_.status, 4);
  EXPECT_EQ(flash_record.calls, 1);
  EXPECT_EQ(flash_record.tol, 1e-8) << "10^-s3 with the stand-in's default s3 = 8";
  EXPECT_EQ(flash_record.t, 333.15);
  Outputs after = outputs(site_);
  EXPECT_EQ(after.w[0], 0.0);
  after.w[0] = before.w[0];
  EXPECT_EQ(after, before);

  // The mark is gone: the next call neither initialises nor flashes.
  flash_record.forced_rc = 0;
  site_.call(0);
  EXPECT_TRUE(site_.ok());
  EXPECT_EQ(flash_record.calls, 1);
}

// Failures before the work: an update without a set, counts that do not
// match each other or the flowsheet. Nothing is written.
TEST_F(Flash2Calls, RefusedCallsTouchNothing) {
  struct Case {
    const char* name;
    void (*arrange)(Site&);
    const char* message;
    int64_t icall = 0;
  };
  const Case cases[] = {
      {"update before any ICALL = 1", [](Site& s) { s.w[1] = 3.0; },
       "pFlash2_par-F-No parameter set to refit"},
      {"W(2) rounding to 0", [](Site& s) { s.w[1] = -0.4; }, "pFlash2_par-F-No parameter set"},
      {"NY differs from NX", [](Site& s) { s.ny = 2; }, "pFlash2_par-F-Liquid and vapour need"},
      {"no components", [](Site& s) { s.nx = s.ny = 0; }, "pFlash2_par-F-Liquid and vapour need"},
      // The host's work slices hold one word per flowsheet component.
      {"more components than the flowsheet",
       [](Site& s) {
         for (auto* v : {&s.x, &s.y, &s.k}) v->push_back(0.1);
         s.nx = s.ny = s.nk = 4;
       },
       "pFlash2_par-F-More components than the flowsheet has", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site s = site_;
    c.arrange(s);
    s.w[0] = 999;
    const Outputs before = outputs(s);
    capture_.messages.clear();
    s.call(c.icall);
    EXPECT_EQ(s.status, 4);
    EXPECT_TRUE(outputs(s) == before);
    EXPECT_EQ(lp::parameter_set_count(), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind(c.message, 0), 0u) << errors()[0];
  }
}

TEST_F(Flash2Calls, HostFailuresEndTheCallWithStatus4) {
  // A stream of components 1 and 3 handed three fractions: the host would
  // refuse to reorder them, and the third number is not a component.
  Site subset = site_;
  subset.stream = props::add_stream(props::Method::PengRobinson, {}, {1, 3});
  Outputs unchanged = outputs(subset);
  subset.call(1);
  EXPECT_EQ(subset.status, 4);
  unchanged.w[0] = 999.0;
  EXPECT_TRUE(outputs(subset) == unchanged);
  EXPECT_EQ(lp::parameter_set_count(), 0);
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors().back(), "pFlash2_par-F-The stream holds 2 components; the call passes 3");

  site_.call(1);
  ASSERT_TRUE(site_.ok());

  // The stream is unknown to the host: the initialising call still clears its mark.
  standin::set_stream_failure(site_.stream, true);
  Outputs before = outputs(site_);
  site_.call(0);
  EXPECT_EQ(site_.status, 4);
  EXPECT_EQ(site_.w[0], 0.0);
  before.w[0] = 0.0;
  EXPECT_TRUE(outputs(site_) == before);
  standin::set_stream_failure(site_.stream, false);

  // A vapour that cannot be normalised.
  site_.y = {0.0, 0.0, 0.0};
  before = outputs(site_);
  site_.call(0);
  EXPECT_EQ(site_.status, 4);
  EXPECT_TRUE(outputs(site_) == before);
}

// A failure at each allocation of ICALL = 1 (the set, then AKVL, AHL, AVL,
// AMW, AHV, AVV) prints the allocation message and fails the call.
TEST_F(Flash2Calls, AllocationFailures) {
  for (int64_t point = 1; point <= 7; ++point) {
    SCOPED_TRACE("allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    Site s = site_;
    capture_.messages.clear();
    s.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(s.status, 4);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "Allocation  failure: pFlash2_par. System Error Code = 12.");
    EXPECT_EQ(s.k[0], -7.0) << "no result of a failed call is written";

    // A later update of that call site is refused, not run on a partial set.
    capture_.messages.clear();
    s.call(0);
    EXPECT_EQ(s.status, 4);
  }
}

// ICALL = 2 releases every set; it clears the mark only when the call before
// it was initialising.
TEST_F(Flash2Calls, ReleaseAndTheInitialisationMark) {
  site_.call(1);
  Site other = site_;
  other.w = {};
  other.call(1);
  ASSERT_EQ(lp::parameter_set_count(), 2);
  EXPECT_EQ(other.setno, 2.0);

  site_.call(2);
  EXPECT_EQ(lp::parameter_set_count(), 0);
  EXPECT_EQ(site_.w[0], 999.0) << "the call before was ICALL = 1, not initialising";

  site_.call(1);  // finds the mark: this ICALL = 1 is itself initialising
  EXPECT_EQ(site_.setno, 1.0);
  EXPECT_EQ(site_.w[0], 0.0);

  site_.w[0] = 999;
  site_.call(0);
  site_.w[0] = 999;  // as a host that set it again would hand it over
  site_.call(2);
  EXPECT_EQ(site_.w[0], 0.0);
}

// At print level 2 the inputs, the coefficients and the results go to the
// host's report routines under the model's tags.
TEST_F(Flash2Calls, PrintOuts) {
  GPIOUT = 2;
  standin::clear_report_lines();
  site_.nk = 2;
  site_.call(1);
  ASSERT_TRUE(site_.ok());
  std::string all;
  for (const std::string& line : standin::report_lines()) all += line + "\n";
  for (const char* expected :
       {"pFlash2_par/Liq inputs: phase 1", "pFlash2_par/Vap inputs: phase 8", "pFlash2_par AHL(,1)",
        "pFlash2_par AHV(,3)", "pFlash2_par AVL(1) =", "pFlash2_par AVV(3) =",
        "pFlash2_par AKVL(,2)", "pFlash2_par Molar weights", "pFlash2_par/gpl2pf K Values(1..2)",
        "pFlash2_par/gpl2pf Liquid Fraction =", "pFlash2_par/gpl2pf Liquid Enthalpy =",
        "pFlash2_par/gpl2pf Vapour Enthalpy ="}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\nin\n" << all;
  }
  GPIOUT = 1;
  standin::clear_report_lines();
  site_.call(0);
  EXPECT_TRUE(standin::report_lines().empty());
}

// A diverging host's NaN, infinities or temperatures at or below absolute
// zero are refused before anything is sampled or stored; the set is kept.
TEST_F(Flash2Calls, UnusableTemperatureOrPressureIsRefusedAndTheSetKept) {
  site_.call(1);
  ASSERT_TRUE(site_.ok());
  site_.call(0);
  ASSERT_TRUE(site_.ok());
  const lp::LocalParameterSet good = *lp::find_parameter_set(1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double t, p;
    const char* named;
  } states[] = {{kNaN, 3.0, "T = nan"},
                {inf, 3.0, "T = inf"},
                {-inf, 3.0, "T = -inf"},
                {-273.15, 3.0, "T = -273.15"},
                {-300.0, 3.0, "T = -300"},
                {60.0, kNaN, "P = nan"},
                {60.0, inf, "P = inf"},
                {60.0, -inf, "P = -inf"},
                // Finite, but the host's properties there are not.
                {-273.14, 3.0, "not finite at T = 0.00999"},
                {1e300, 3.0, "not finite at T = 1e+300 K"},
                {60.0, 1e300, "P = 1e+305 Pa"}};
  for (const auto& state : states) {
    for (const int64_t icall : {int64_t{0}, int64_t{1}}) {
      SCOPED_TRACE(std::string(state.named) + " ICALL " + std::to_string(icall));
      Site bad = site_;
      bad.t = state.t;
      bad.p = state.p;
      bad.status = 0;
      capture_.messages.clear();
      Outputs before = outputs(bad);
      // A creation that gets as far as the sampler has marked W(1) for the
      // initialising call, as every failure after the mark leaves it.
      if (icall == 1 && std::isfinite(state.t) && state.t > -273.15 && std::isfinite(state.p))
        before.w[0] = 999.0;
      bad.call(icall);
      // P may be NaN, which equals nothing: compared by its bits.
      EXPECT_EQ(std::bit_cast<uint64_t>(bad.p), std::bit_cast<uint64_t>(before.p));
      before.p = bad.p = 0.0;
      EXPECT_EQ(bad.status, 4);
      ASSERT_EQ(errors().size(), 1u);
      EXPECT_NE(errors()[0].find(state.named), std::string::npos) << errors()[0];
      EXPECT_TRUE(outputs(bad) == before) << "outputs untouched";
      bad.p = state.p;
      EXPECT_EQ(lp::parameter_set_count(), 1);
      const lp::LocalParameterSet& kept = *lp::find_parameter_set(1.0);
      for (int c = 0; c < lp::kComponentCount; ++c) {
        ASSERT_EQ(kept.components[c].has_value(), good.components[c].has_value());
        if (!good.components[c]) continue;
        const lp::CoefficientArray& a = *kept.components[c];
        const lp::CoefficientArray& b = *good.components[c];
        for (int64_t L = 1; L <= b.phases(); ++L)
          for (int64_t k = 1; k <= b.coefficients(); ++k)
            for (int64_t i = 1; i <= b.components(); ++i) EXPECT_EQ(a(L, i, k), b(L, i, k));
      }
    }
  }
}

// Missing arguments are refused as the evaluation procedures refuse them.
TEST_F(Flash2Calls, MissingArgumentsAreRefused) {
  for (int missing = 0; missing < 22; ++missing) {
    if (missing == 20) continue;  // the argument that is not read
    SCOPED_TRACE("argument " + std::to_string(missing + 1));
    Site s = site_;
    capture_.messages.clear();
    const int64_t icall = 1;
    std::array<void*, 22> a = {&s.t,          &s.p,
                               s.x.data(),    &s.nx,
                               s.y.data(),    &s.ny,
                               &s.lf,         s.k.data(),
                               &s.nk,         &s.h_liquid,
                               &s.h_vapour,   &s.rho_liquid,
                               &s.rho_vapour, &s.mw_liquid,
                               &s.mw_vapour,  &s.relaxation,
                               &s.setno,      &s.status,
                               &s.stream,     s.w.data(),
                               nullptr,       const_cast<int64_t*>(&icall)};
    a[static_cast<std::size_t>(missing)] = nullptr;
    const auto d = [&](int i) { return static_cast<double*>(a[static_cast<std::size_t>(i)]); };
    const auto n = [&](int i) { return static_cast<int64_t*>(a[static_cast<std::size_t>(i)]); };
    GPL2PF(d(0), d(1), d(2), n(3), d(4), n(5), d(6), d(7), n(8), d(9), d(10), d(11), d(12), d(13),
           d(14), n(15), d(16), n(17), n(18), d(19), nullptr, n(21));
    if (missing != 17) {
      EXPECT_EQ(s.status, 4);
    }
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "pFlash2_par-F-Required argument missing");
    EXPECT_EQ(lp::parameter_set_count(), 0);
  }
}

}  // namespace

namespace {

// W(5), the relaxation factor, corrupted between calls: the update is not
// relaxed and the history restarts at this call's temperature.
TEST_F(Flash2Calls, CorruptedRelaxationFactorRestartsTheHistory) {
  site_.relaxation = 1;
  site_.call(1);
  site_.call(0);
  ASSERT_TRUE(site_.ok());
  Site intact = site_;
  intact.t = 61.0;
  intact.call(0);
  ASSERT_TRUE(intact.ok());
  const std::vector<double> k = intact.k;
  for (const double factor : {kNaN, std::numeric_limits<double>::infinity(), 1e300, -0.5}) {
    SCOPED_TRACE(factor);
    Site s = site_;
    s.w[4] = factor;
    s.t = 61.0;
    s.call(0);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.w[4], 0.0);
    EXPECT_EQ(s.w[2], 61.0);
    EXPECT_EQ(s.w[3], 61.0);
    EXPECT_EQ(s.k, k);
    const lp::LocalParameterSet& set = *lp::find_parameter_set(1.0);
    const lp::CoefficientArray& akvl = *set[lp::Component::AKVL];
    for (int64_t i = 1; i <= 3; ++i)
      for (int64_t c = 1; c <= 3; ++c) EXPECT_TRUE(std::isfinite(akvl(1, i, c)));
  }
}

}  // namespace
