// The two-liquid procedures and their key-component variants against what a
// host may do that the stand-in does not: routines that write their STATUS
// on success, streams whose components are not the flowsheet's in order, a
// data manager that no longer knows a block, key names the entry must not
// read, and the first call of a call site whose liquids are one.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/workspace.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "store/parameter_set.h"
#include "test_procedure_frame_support.h"

// ---- a host double: status words written on success, a block forgotten ------
namespace {

struct HostDouble {
  // When set, SAISST, SAIF2X and SAIFEH write this into STATUS when they
  // succeed, as a host whose routines always set their status does.
  std::optional<int64_t> success_status;
  // DMS_LOCATR answers 0, as for a block the host no longer knows, on its
  // `lose_at`-th call counted from 1 (0: never); `locates` counts the calls.
  int64_t lose_at = 0;
  int64_t locates = 0;
};
HostDouble host_double;

template <class F>
F next_of(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void written_on_success(int64_t* status) {
  if (host_double.success_status && status != nullptr && *status != 4) {
    *status = *host_double.success_status;
  }
}

}  // namespace

extern "C" void SAISST(const int64_t* stream, int64_t* idx, int64_t* status) {
  static const auto next = next_of<decltype(&SAISST)>("SAISST");
  next(stream, idx, status);
  written_on_success(status);
}

extern "C" void SAIF2X(const int64_t* n, const double* z, double* x, int64_t* status) {
  static const auto next = next_of<decltype(&SAIF2X)>("SAIF2X");
  next(n, z, x, status);
  written_on_success(status);
}

extern "C" void SAIFEH(const int64_t* rc, const char* text, int64_t* status, size_t text_len) {
  static const auto next = next_of<decltype(&SAIFEH)>("SAIFEH");
  next(rc, text, status, text_len);
  written_on_success(status);
}

// Only the library's own requests are counted (it is linked into this
// program); the stand-in's property system locates its blocks too.
extern "C" int64_t DMS_LOCATR(const int64_t* handle) {
  static const auto next = next_of<decltype(&DMS_LOCATR)>("DMS_LOCATR");
  const int64_t first = next(handle);
  Dl_info caller{}, self{};
  if (dladdr(__builtin_return_address(0), &caller) == 0 ||
      dladdr(reinterpret_cast<void*>(&written_on_success), &self) == 0 ||
      caller.dli_fbase != self.dli_fbase) {
    return first;
  }
  return ++host_double.locates == host_double.lose_at ? 0 : first;
}

namespace {

namespace props = standin::props;
using props::Method;

const std::vector<std::string> kNames = {"WATER", "METHANE", "TOLUENE"};
const std::vector<double> kLiquid = {0.5, 0.002, 0.498};

std::string key_names(const std::vector<std::string>& ids) {
  std::string keys;
  for (const std::string& id : ids) keys += id + std::string(40 - id.size(), ' ');
  return keys;
}

// One call site of GPL3PF or, with `variant`, of GPL3PFKC.
struct ThreePhase {
  double t = 60.0, p = 1.5;
  std::vector<double> x1, x2, y = {0.2, 0.7, 0.1};
  int64_t n = 3;
  double beta1 = 0.4, beta2 = 0.4;
  std::vector<double> k1 = std::vector<double>(3, -7), k2 = std::vector<double>(3, -7);
  double h1 = -7, h2 = -7, hv = -7, rho1 = -7, rho2 = -7, rhom1 = -7, rhom2 = -7, rhomv = -7;
  double mw1 = -7, mw2 = -7, mwv = -7, setno = -5, absent1 = -7, absent2 = -7;
  int64_t relaxation = 0, status = 0, stream = 0;
  std::array<double, 20> w{};
  bool variant = false;
  std::string method = "Density";
  std::string keys;
  int64_t nkeys = 0;

  void call(int64_t icall) {
    if (!variant) {
      GPL3PF(&t, &p, x1.data(), &n, x2.data(), &n, y.data(), &n, &beta1, &beta2, k1.data(), &n,
             k2.data(), &n, &h1, &h2, &hv, &rho1, &rho2, &rhom1, &rhom2, &rhomv, &mw1, &mw2, &mwv,
             &relaxation, &setno, &absent1, &absent2, &status, &stream, w.data(), nullptr, &icall);
      return;
    }
    GPL3PFKC(&t, &p, x1.data(), &n, x2.data(), &n, y.data(), &n, &beta1, &beta2, k1.data(), &n,
             k2.data(), &n, &h1, &h2, &hv, &rho1, &rho2, &rhom1, &rhom2, &rhomv, &mw1, &mw2, &mwv,
             &relaxation, method.data(), keys.data(), &nkeys, &setno, &absent1, &absent2, &status,
             &stream, w.data(), nullptr, &icall, method.size(), 40);
  }
};

// One call site of GPLLLE or, with `variant`, of GPLLLEKC.
struct LiquidLiquid {
  double t = 40.0, p = 5.0;
  std::vector<double> x1, x2;
  int64_t n = 3, nk = 3;
  double beta1 = 0.5, beta2 = 0.5;
  std::vector<double> kll = std::vector<double>(3, -7);
  double h1 = -7, h2 = -7, rho1 = -7, rho2 = -7, rhom1 = -7, rhom2 = -7, mw1 = -7, mw2 = -7;
  double setno = -5, absent1 = -7, absent2 = -7;
  int64_t status = 0, stream = 0;
  std::array<double, 17> w{};
  bool variant = false;
  std::string method = "Density";
  std::string keys;
  int64_t nkeys = 0;
  std::size_t key_width = 40;

  void call(int64_t icall) {
    if (!variant) {
      GPLLLE(&t, &p, x1.data(), &n, x2.data(), &n, &beta1, &beta2, kll.data(), &nk, &h1, &h2, &rho1,
             &rho2, &rhom1, &rhom2, &mw1, &mw2, &setno, nullptr, nullptr, &status, &stream,
             w.data(), nullptr, &icall);
      return;
    }
    GPLLLEKC(&t, &p, x1.data(), &n, x2.data(), &n, &beta1, &beta2, kll.data(), nullptr, &h1, &h2,
             &rho1, &rho2, &rhom1, &rhom2, &mw1, &mw2, method.data(), keys.data(), &nkeys, &setno,
             &absent1, &absent2, &status, &stream, w.data(), nullptr, &icall, method.size(),
             key_width);
  }
};

class LiquidPairHost : public lptest::ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    host_double = {};
    lp::workspace_testing::forget();
  }
  void TearDown() override {
    host_double = {};
    lp::workspace_testing::forget();
    ParamsTest::TearDown();
  }

  // The two liquids of water, methane and toluene at t, toluene-rich first.
  props::LiquidSplit split(double t, double p) const {
    static const std::vector<int64_t> components = {1, 2, 3};
    return props::liquid_split(Method::PengRobinson, t + 273.15, p * 1e5, components, kLiquid);
  }
  ThreePhase three_phase(int64_t stream, double t, bool variant) const {
    ThreePhase s;
    s.stream = stream;
    s.t = t;
    const props::LiquidSplit l = split(t, s.p);
    s.x1 = l.x1;
    s.x2 = l.x2;
    s.variant = variant;
    return s;
  }
  LiquidLiquid liquid_liquid(int64_t stream, double t, bool variant) const {
    LiquidLiquid s;
    s.stream = stream;
    s.t = t;
    const props::LiquidSplit l = split(t, s.p);
    s.x1 = l.x1;
    s.x2 = l.x2;
    s.beta1 = l.beta;
    s.beta2 = 1 - l.beta;
    s.variant = variant;
    return s;
  }
};

// ---- STATUS as a running maximum -------------------------------------------------

// A host whose routines write 0 or 1 into STATUS on success changes no status
// a call returns: the flash-type procedures' 1 for a call begun, and a warning
// raised before a later host call (the sampler's low-pressure warning before
// the completion of a missing liquid, the variant's failed split check).
TEST_F(LiquidPairHost, HostStatusOnSuccessErasesNothing) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  const int64_t water_stream =
      props::add_stream(Method::PengRobinson, props::free_water_by(Method::Water));
  // A lone toluene-rich liquid stays one liquid: the missing one is completed
  // after the sampler, by SAIF2X.
  const std::vector<double> toluene = {0.001, 0.001, 0.998};
  const struct Case {
    const char* name;
    std::function<int64_t()> statuses;  // of an ICALL = 1 and an update call
  } cases[] = {
      {"GPL3PF, two liquids",
       [&] {
         ThreePhase s = three_phase(stream, 60.0, false);
         s.call(1);
         s.call(0);
         return s.status;
       }},
      {"GPL3PFKC, a lone liquid below 10 Pa",
       [&] {
         ThreePhase s = three_phase(stream, 60.0, true);
         s.x1 = s.x2 = toluene;
         s.beta2 = 0.0;
         s.p = 1e-7;
         s.call(1);
         s.call(0);
         return s.status;
       }},
      {"GPLLLE, a lone liquid below 10 Pa",
       [&] {
         LiquidLiquid s = liquid_liquid(stream, 40.0, false);
         s.x1 = s.x2 = toluene;
         s.beta2 = 0.0;
         s.p = 5e-5;
         s.call(1);
         s.call(0);
         return s.status;
       }},
      {"GPLLLEKC, a lone liquid below 10 Pa",
       [&] {
         LiquidLiquid s = liquid_liquid(stream, 40.0, true);
         s.x1 = s.x2 = toluene;
         s.beta2 = 0.0;
         s.p = 5e-5;
         s.call(1);
         s.call(0);
         return s.status;
       }},
      {"GPL2PF",
       [&] {
         double t = 60.0, p = 3.0, lf = 0.5, h = 0, hv = 0, rho = 0, rhov = 0, mw = 0, mwv = 0;
         double setno = 0;
         std::vector<double> x = {0.2, 0.1, 0.7}, y = {0.3, 0.6, 0.1}, k(3);
         int64_t n = 3, relaxation = 0, status = 0;
         std::array<double, 5> w{};
         for (int64_t icall : {1, 0}) {
           GPL2PF(&t, &p, x.data(), &n, y.data(), &n, &lf, k.data(), &n, &h, &hv, &rho, &rhov, &mw,
                  &mwv, &relaxation, &setno, &status, &stream, w.data(), nullptr, &icall);
         }
         return status;
       }},
      {"GPL2PW",
       [&] {
         double t = 40.0, p = 3.0, lf1 = 0.4, fw = 0.2, h = 0, hw = 0, hv = 0, rho = 0, rhow = 0;
         double rhom = 0, rhomw = 0, rhomv = 0, mw = 0, mwv = 0, setno = 0;
         std::vector<double> x = {0.01, 0.01, 0.98}, y = {0.1, 0.8, 0.1}, k1(3), kw(3);
         int64_t n = 3, status = 0;
         std::array<double, 2> w{};
         for (int64_t icall : {1, 0}) {
           GPL2PW(&t, &p, x.data(), &n, y.data(), &n, &lf1, &fw, k1.data(), nullptr, kw.data(), &h,
                  &hw, &hv, &rho, &rhow, &rhom, &rhomw, &rhomv, &mw, &mwv, &setno, &status,
                  &water_stream, w.data(), nullptr, &icall);
         }
         return status;
       }},
      {"GPLLWE",
       [&] {
         double t = 40.0, p = 3.0, lf1 = 0.7, fw = 0.3, h = 0, hw = 0, rho = 0, rhow = 0;
         double rhom = 0, rhomw = 0, mw = 0, setno = 0;
         std::vector<double> x = {0.01, 0.01, 0.98}, klw(3);
         int64_t n = 3, status = 0;
         std::array<double, 2> w{};
         for (int64_t icall : {1, 0}) {
           GPLLWE(&t, &p, x.data(), &n, &lf1, &fw, klw.data(), &h, &hw, &rho, &rhow, &rhom, &rhomw,
                  &mw, &setno, &status, &water_stream, w.data(), nullptr, &icall);
         }
         return status;
       }},
  };
  GPIOUT = 2;  // the sampler warns of a low pressure only then
  bool warned = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::ReleaseParameterSets();
    host_double.success_status.reset();
    const int64_t silent = c.statuses();
    // The sampler's warning below 10 Pa comes before the completion; at this
    // print level the sampler also warns where it clamps a K-value's
    // temperature slope (methane and toluene over the water-rich liquid).
    if (std::string(c.name).ends_with("below 10 Pa")) {
      ASSERT_EQ(silent, 2);
    }
    ASSERT_TRUE(silent == 1 || silent == 2) << silent;
    warned = warned || silent == 2;
    for (const int64_t written : {0, 1}) {
      lp::ReleaseParameterSets();
      host_double.success_status = written;
      EXPECT_EQ(c.statuses(), silent) << "the host writes " << written << " on success";
    }
  }
  EXPECT_TRUE(warned) << "some case raises a warning before a later host call";
}

// ---- the key-component map ------------------------------------------------------

// Key components are found by their host component numbers, in streams that
// hold some of the flowsheet's components in any order: liquid 2 is the
// liquid richer in the keys, wherever the host's order puts them.
TEST_F(LiquidPairHost, KeyComponentsOfSubsetAndReorderedStreams) {
  const std::vector<std::string> flowsheet = {"WATER", "METHANE", "TOLUENE", "PROPANE"};
  props::register_components(flowsheet);
  // Fractions by name: a toluene-rich liquid and a water-rich one that holds
  // more propane, so that the component after toluene tells them apart the
  // other way round.
  const std::map<std::string, double> toluene_rich = {
      {"WATER", 0.1}, {"METHANE", 0.05}, {"TOLUENE", 0.8}, {"PROPANE", 0.05}};
  const std::map<std::string, double> water_rich = {
      {"WATER", 0.6}, {"METHANE", 0.05}, {"TOLUENE", 0.05}, {"PROPANE", 0.3}};
  const struct Case {
    std::vector<int64_t> components;  // host numbers in the stream's order
    std::string key;
    bool key_rich_first;  // liquid 1 is the one richer in the key
  } cases[] = {
      {{1, 3, 4}, "TOLUENE", true},  {{4, 3, 1}, "TOLUENE", true},  {{3, 1, 4, 2}, "TOLUENE", true},
      {{1, 2, 4}, "PROPANE", false}, {{1, 3, 4}, "TOLUENE", false}, {{2, 4, 3}, "PROPANE", true},
  };
  for (const Case& c : cases) {
    // The host's order of a stream is its components by ascending number.
    std::vector<int64_t> host_order = c.components;
    std::sort(host_order.begin(), host_order.end());
    const auto fractions = [&](const std::map<std::string, double>& by_name) {
      std::vector<double> x;
      double sum = 0.0;
      for (const int64_t number : host_order) sum += by_name.at(flowsheet[number - 1]);
      for (const int64_t number : host_order) x.push_back(by_name.at(flowsheet[number - 1]) / sum);
      return x;
    };
    const auto key_at = static_cast<std::size_t>(
        std::find_if(host_order.begin(), host_order.end(),
                     [&](int64_t number) { return flowsheet[number - 1] == c.key; }) -
        host_order.begin());
    const int64_t stream = props::add_stream(Method::PengRobinson, {}, c.components);
    const auto first = c.key_rich_first ? toluene_rich : water_rich;
    const auto second = c.key_rich_first ? water_rich : toluene_rich;
    const bool key_rich_is_toluene_rich = (c.key == "TOLUENE") == c.key_rich_first;
    const std::vector<double> x1 =
        key_rich_is_toluene_rich == c.key_rich_first ? fractions(first) : fractions(second);
    const std::vector<double> x2 =
        key_rich_is_toluene_rich == c.key_rich_first ? fractions(second) : fractions(first);
    ASSERT_EQ(x1[key_at] > x2[key_at], c.key_rich_first);
    for (const bool three_phase_flash : {false, true}) {
      SCOPED_TRACE(std::string(three_phase_flash ? "GPL3PFKC" : "GPLLLEKC") + ", key " + c.key +
                   ", stream of " + std::to_string(c.components.size()) + " components from " +
                   std::to_string(c.components.front()));
      lp::ReleaseParameterSets();
      int64_t status = 0;
      std::vector<double> r1, r2;
      const std::string keys = key_names({c.key});
      if (three_phase_flash) {
        ThreePhase s;
        s.variant = true;
        s.method = "Keys";
        s.keys = keys;
        s.nkeys = 1;
        s.stream = stream;
        s.n = static_cast<int64_t>(x1.size());
        s.x1 = x1;
        s.x2 = x2;
        s.y = std::vector<double>(x1.size(), 1.0 / static_cast<double>(x1.size()));
        s.k1 = s.k2 = std::vector<double>(x1.size());
        s.t = 40.0;
        s.call(1);
        status = s.status;
        r1 = s.x1;
        r2 = s.x2;
      } else {
        LiquidLiquid s;
        s.variant = true;
        s.method = "Keys";
        s.keys = keys;
        s.nkeys = 1;
        s.stream = stream;
        s.n = static_cast<int64_t>(x1.size());
        s.x1 = x1;
        s.x2 = x2;
        s.kll = std::vector<double>(x1.size());
        s.call(1);
        status = s.status;
        r1 = s.x1;
        r2 = s.x2;
      }
      EXPECT_EQ(status, c.key_rich_first ? 2 : 1) << "a flip, and only then";
      EXPECT_GT(r2[key_at], r1[key_at]) << "liquid 2 is the liquid richer in " << c.key;
    }
  }
}

// ---- GPLLLEKC's identification by density --------------------------------------

// Two liquids of one composition and equal fractions on an initialising call
// that split: the variant, as the three-phase flash, takes them as symmetric
// from the compositions handed in, so liquid 2 becomes the denser; GPLLLE
// looks at them after the split, where they are no longer alike, and keeps
// the liquids as the split check named them.
TEST_F(LiquidPairHost, SymmetricLiquidsOfTheVariantByDensity) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  std::array<LiquidLiquid, 2> sites;
  for (const bool variant : {false, true}) {
    LiquidLiquid& s = sites[variant];
    s = liquid_liquid(stream, 40.0, variant);
    s.x1 = s.x2 = kLiquid;
    s.beta1 = s.beta2 = 0.45;
    s.w[0] = 999.0;  // the ICALL = 1 call is itself initialising
    GPIOUT = 2;
    log.clear();
    s.call(1);
    GPIOUT = 0;
    ASSERT_TRUE(s.status == 1 || s.status == 2) << s.status;
    EXPECT_TRUE(log.contains(variant ? "Liquid phases have flipped" : "Liquid phase split"));
  }
  const LiquidLiquid& base = sites[0];
  const LiquidLiquid& kc = sites[1];
  EXPECT_EQ(kc.status, 2);
  EXPECT_GT(kc.rho2, kc.rho1) << "liquid 2 is the denser";
  EXPECT_LT(base.rho2, base.rho1) << "GPLLLE keeps the split check's names";
  EXPECT_EQ(base.status, 1);
}

// ---- GPLLLE's change measure ------------------------------------------------------

// The distribution coefficients are compared over the NK values the call
// returns: a stored coefficient of component 3 far from the fresh one moves
// the model for NK = 3, not for NK = 1.
TEST_F(LiquidPairHost, LiquidLiquidMeasureComparesTheValuesReturned) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  for (const int64_t nk : {1, 2, 3}) {
    SCOPED_TRACE("NK = " + std::to_string(nk));
    lp::ReleaseParameterSets();
    LiquidLiquid s = liquid_liquid(stream, 40.0, false);
    s.nk = nk;
    s.call(1);
    s.call(0);
    s.call(0);
    ASSERT_EQ(s.setno, 1.0) << "the same state again moves nothing";
    lp::LocalParameterSet* set = lp::find_parameter_set(1.0);
    ASSERT_NE(set, nullptr);
    auto& akll = *(*set)[lp::Component::AKLL];
    akll(1, 3, 1) = 10.0 * akll(1, 3, 1) + 1.0;
    s.call(0);
    ASSERT_EQ(s.status, 1);
    EXPECT_EQ(s.setno, nk == 3 ? -1.0 : 1.0);
  }
}

// ---- a block the host no longer knows --------------------------------------------

// The host's data manager may answer 0 for any block it is asked to locate:
// every such answer during a variant's call (its GPLAWS block, the split
// check's block, the sampler's) is taken for what it is; a failure is one
// error with STATUS 4, and nothing is written outside the host's blocks.
TEST_F(LiquidPairHost, ForgottenBlocksDuringTheSplitCheck) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  const auto site = [&] {
    ThreePhase s = three_phase(stream, 60.0, true);
    s.x2 = s.x1;
    s.beta2 = 0.0;  // one liquid: the split check runs
    return s;
  };
  ThreePhase dry = site();
  dry.call(1);
  ASSERT_NE(dry.status, 4);
  lp::ReleaseParameterSets();
  host_double.locates = 0;
  dry = site();
  dry.call(1);
  const int64_t locates = host_double.locates;
  ASSERT_GE(locates, 3);
  bool split_check_block = false;
  for (int64_t k = 1; k <= locates; ++k) {
    SCOPED_TRACE("locate " + std::to_string(k) + " of " + std::to_string(locates));
    lp::ReleaseParameterSets();
    host_double.locates = 0;
    host_double.lose_at = k;
    ThreePhase s = site();
    log.clear();
    s.call(1);
    host_double.lose_at = 0;
    std::vector<std::string> failures;
    for (const std::string& e : log.errors())
      if (e.find("-W-") == std::string::npos) failures.push_back(e);
    if (s.status == 4) {
      ASSERT_EQ(failures.size(), 1u);
      split_check_block = split_check_block || failures[0].find("split check") != std::string::npos;
      EXPECT_EQ(s.k1[0], -7.0);
    } else {
      EXPECT_TRUE(failures.empty()) << failures.front();
    }
    EXPECT_EQ(standin::dms_overruns(), 0);
  }
  EXPECT_TRUE(split_check_block);
}

// ---- one failure, one error ------------------------------------------------------

// A GPLAWS block the host refuses fails a variant's call with the variant's
// own message alone.
TEST_F(LiquidPairHost, RefusedWorkspaceBlockIsOneError) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  for (const bool three_phase_flash : {true, false}) {
    SCOPED_TRACE(three_phase_flash ? "GPL3PFKC" : "GPLLLEKC");
    lp::workspace_testing::forget();
    log.clear();
    standin::dms_fail_allocation(1);
    int64_t status = 0;
    if (three_phase_flash) {
      ThreePhase s = three_phase(stream, 60.0, true);
      s.call(1);
      status = s.status;
    } else {
      LiquidLiquid s = liquid_liquid(stream, 40.0, true);
      s.call(1);
      status = s.status;
    }
    standin::dms_fail_allocation(0);
    EXPECT_EQ(status, 4);
    const std::string text = three_phase_flash ? "gpl3pfkc" : "gplllekc";
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Allocation failure in " + text +
                                                     ", system error code = 12\n"});
  }
}

// ---- arguments the entry refuses -------------------------------------------------

// A missing METHOD, KEYS or STATUS is refused as every missing argument is,
// and key names that would reach past memory are not read.
TEST_F(LiquidPairHost, MissingAndUnreadableIdentificationArguments) {
  const int64_t stream = props::make_stream(kNames, Method::PengRobinson);
  const auto refused = [&](const std::string& model, const std::string& what,
                           const std::function<void(LiquidLiquid&)>& spoil,
                           const std::function<void(LiquidLiquid&)>& call) {
    SCOPED_TRACE(what);
    LiquidLiquid s = liquid_liquid(stream, 40.0, true);
    s.keys = key_names({"TOLUENE"});
    s.nkeys = 1;
    spoil(s);
    log.clear();
    call(s);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind(model + "-F-" + what, 0), 0u) << log.errors()[0];
    EXPECT_EQ(s.kll[0], -7.0);
    EXPECT_EQ(lp::parameter_set_count(), 0);
  };
  const auto variant_call = [](LiquidLiquid& s) {
    const int64_t icall = 1;
    GPLLLEKC(&s.t, &s.p, s.x1.data(), &s.n, s.x2.data(), &s.n, &s.beta1, &s.beta2, s.kll.data(),
             nullptr, &s.h1, &s.h2, &s.rho1, &s.rho2, &s.rhom1, &s.rhom2, &s.mw1, &s.mw2,
             s.method.empty() ? nullptr : s.method.data(), s.keys.empty() ? nullptr : s.keys.data(),
             &s.nkeys, &s.setno, &s.absent1, &s.absent2, &s.status, &s.stream, s.w.data(), nullptr,
             &icall, s.method.size(), s.key_width);
  };
  refused(
      "pLLE_par/GPLLLE", "Required argument missing", [](LiquidLiquid& s) { s.method = ""; },
      variant_call);
  refused(
      "pLLE_par/GPLLLE", "Required argument missing", [](LiquidLiquid& s) { s.keys = ""; },
      variant_call);
  refused(
      "pLLE_par/GPLLLE", "Key component names of length",
      [](LiquidLiquid& s) {
        s.nkeys = 3;
        s.key_width = std::numeric_limits<std::size_t>::max() / 2;
      },
      variant_call);
  refused(
      "pLLE_par/GPLLLE", "Number of key components 1001", [](LiquidLiquid& s) { s.nkeys = 1001; },
      variant_call);
  // No STATUS: the message alone tells the host.
  for (const bool variant : {false, true}) {
    refused(
        "pLLE_par/GPLLLE", "Required argument missing", [](LiquidLiquid&) {},
        [variant](LiquidLiquid& s) {
          const int64_t icall = 1;
          if (variant) {
            GPLLLEKC(&s.t, &s.p, s.x1.data(), &s.n, s.x2.data(), &s.n, &s.beta1, &s.beta2,
                     s.kll.data(), nullptr, &s.h1, &s.h2, &s.rho1, &s.rho2, &s.rhom1, &s.rhom2,
                     &s.mw1, &s.mw2, s.method.data(), s.keys.data(), &s.nkeys, &s.setno, &s.absent1,
                     &s.absent2, nullptr, &s.stream, s.w.data(), nullptr, &icall, s.method.size(),
                     40);
          } else {
            GPLLLE(&s.t, &s.p, s.x1.data(), &s.n, s.x2.data(), &s.n, &s.beta1, &s.beta2,
                   s.kll.data(), &s.nk, &s.h1, &s.h2, &s.rho1, &s.rho2, &s.rhom1, &s.rhom2, &s.mw1,
                   &s.mw2, &s.setno, nullptr, nullptr, nullptr, &s.stream, s.w.data(), nullptr,
                   &icall);
          }
        });
  }
}

}  // namespace
