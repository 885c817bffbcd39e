// A GPL2PF refit of an existing set touches no heap: neither the library nor
// the host services it calls allocate, and neither do the stand-in's phase
// monitors. The program's global operator new counts while a refit runs; the
// two monitors, which stand for the host's rigorous property system (a real
// host's are its own business), are interposed so that their allocations
// are counted apart. Also the refit at 50 components against the rigorous
// K-values of the stand-in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "localprops/flash.h"
#include "localprops/host_properties.h"
#include "standin/petroleum.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

bool g_counting = false;
int64_t g_allocations = 0;          // outside the monitors
int64_t g_monitor_allocations = 0;  // inside them

// Out of line, so that a debugger can stop at each counted allocation.
[[gnu::noinline]] void note_allocation() { ++g_allocations; }

void* counted(std::size_t size, std::size_t alignment) {
  if (g_counting) note_allocation();
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* counted_or_throw(std::size_t size, std::size_t alignment) {
  void* p = counted(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Counts the allocations a monitor makes apart from the refit's own.
template <class F, class... Args>
void forward_uncounted(F f, Args... args) {
  const bool was = g_counting;
  const int64_t before = g_allocations;
  f(args...);
  if (was) {
    g_monitor_allocations += g_allocations - before;
    g_allocations = before;
  }
}

template <class F>
F next_definition(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void* operator new(std::size_t n) { return counted_or_throw(n, 0); }
void* operator new[](std::size_t n) { return counted_or_throw(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return counted_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return counted_or_throw(n, static_cast<std::size_t>(a));
}
#include "common/replaced_operator_delete.h"

extern "C" {

void XRMON_VMTHRM(const double* t, const double* p, const double* y, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags, double* phi, double* h, double* s,
                  double* slot4, double* v, double* dphi, double* dh, double* ds, double* dslot4,
                  double* dv, int64_t* rc) {
  static const auto next = next_definition<decltype(&XRMON_VMTHRM)>("XRMON_VMTHRM");
  forward_uncounted(next, t, p, y, n, components, record, diag, base, flags, phi, h, s, slot4, v,
                    dphi, dh, ds, dslot4, dv, rc);
}

void XRMON_LMTHMY(const double* t, const double* p, const double* x, const double* y,
                  const int64_t* n, const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags, double* phi, double* h, double* s,
                  double* slot4, double* v, double* dphi, double* dh, double* ds, double* dslot4,
                  double* dv, int64_t* rc) {
  static const auto next = next_definition<decltype(&XRMON_LMTHMY)>("XRMON_LMTHMY");
  forward_uncounted(next, t, p, x, y, n, components, record, diag, base, flags, phi, h, s, slot4, v,
                    dphi, dh, ds, dslot4, dv, rc);
}

}  // extern "C"

namespace {

namespace props = standin::props;

// One call site of the column host: a stage's liquid and vapour at their
// bubble point at 120 degC, over count components of the naphtha feed.
struct Site {
  int64_t n = 0, stream = 0, status = 0;
  double t = 120.0, p = 0.0, lf = 0.5, setno = 0.0;
  std::vector<double> x, y, k;
  double w[5] = {};
  double h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0, mw_liquid = 0, mw_vapour = 0;

  explicit Site(int count) : n(count) {
    const props::Feed feed = props::spread_over(props::naphtha_stabiliser_feed(), count);
    stream = props::make_stream(feed.ids, props::Method::PengRobinson);
    std::vector<int64_t> numbers;
    for (int64_t i = 1; i <= n; ++i) numbers.push_back(i);
    x = feed.z;
    const auto bubble = props::bubble_pressure(props::Method::PengRobinson, t + 273.15, numbers, x);
    EXPECT_EQ(bubble.rc, 0);
    p = bubble.p / 1e5;
    y = bubble.y;
    k.assign(x.size(), 0.0);
  }

  void call(int64_t icall) {
    const int64_t relaxation = 0;
    GPL2PF(&t, &p, x.data(), &n, y.data(), &n, &lf, k.data(), &n, &h_liquid, &h_vapour, &rho_liquid,
           &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream, w, nullptr,
           &icall);
  }
};

class RefitAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    lp::ReleaseParameterSets();
  }
  void TearDown() override {
    g_counting = false;
    lp::ReleaseParameterSets();
  }
};

TEST_F(RefitAllocations, RefitsOfExistingSetsTouchNoHeap) {
  // Each site's stream is made in turn (make_stream replaces the flowsheet's
  // components), and its set is created and initialised at once; the refits
  // then run at states that move, at every component count in turn and
  // after a larger one.
  for (const int count : {50, 5, 20}) {
    Site site(count);
    site.call(1);
    site.call(0);  // the initialising call
    ASSERT_NE(site.status, 4) << count;

    g_allocations = 0;
    g_monitor_allocations = 0;
    g_counting = true;
    for (int step = 0; step < 4; ++step) {
      site.t += step % 2 == 0 ? 0.7 : -0.3;
      site.call(0);
    }
    g_counting = false;
    EXPECT_NE(site.status, 4) << count;
    EXPECT_EQ(g_allocations, 0) << count << " components";
    EXPECT_EQ(g_monitor_allocations, 0) << count << " components, in the stand-in's monitors";
    std::printf("  %2d components: %lld allocations outside the monitors, %lld inside them\n",
                count, static_cast<long long>(g_allocations),
                static_cast<long long>(g_monitor_allocations));
  }
}

TEST_F(RefitAllocations, FiftyComponentRefitGivesTheRigorousKValues) {
  // At the state it was sampled at, the refitted model returns the stand-in's
  // own Peng-Robinson K-values for all 50 components.
  Site site(50);
  site.call(1);
  site.call(0);
  site.t += 1.5;
  site.call(0);
  ASSERT_NE(site.status, 4);
  std::vector<int64_t> numbers;
  for (int64_t i = 1; i <= site.n; ++i) numbers.push_back(i);
  const auto rigorous = props::rigorous_k_values(props::Method::PengRobinson, site.t + 273.15,
                                                 site.p * 1e5, numbers, site.x, site.y);
  for (std::size_t i = 0; i < site.k.size(); ++i) {
    EXPECT_NEAR(site.k[i], rigorous.k[i], 1e-9 * rigorous.k[i]) << i;
  }
}

}  // namespace
