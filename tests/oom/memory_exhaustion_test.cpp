// Every export that allocates, called while memory stays exhausted from the
// k-th allocation on, for every k until the call needs no more: no exception
// may escape, and a failed call answers STATUS 4 with its message. The
// global operator new of this program fails on request; its failure path is
// what the exports' own failure paths must never need.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/params.h"
#include "localprops/units.h"
#include "params/test_procedure_frame_support.h"

namespace {

// Allocations counted while armed; from the k-th on, every one fails.
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
long fail_from = 0;

void* allocate(std::size_t size, std::size_t alignment = 0) {
  if (armed.load(std::memory_order_relaxed) && allocations.fetch_add(1) >= fail_from) {
    return nullptr;
  }
  if (size == 0) size = 1;
  if (alignment > alignof(std::max_align_t)) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  return std::malloc(size);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment = 0) {
  void* p = allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Out of line: where GCC inlines a delete below into code that used the
// operator new above (GoogleTest's test factory, at -Os), it sees free() on
// memory from operator new and, not knowing both are replaced, reports a
// mismatch (-Wmismatched-new-delete).
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

// A host print handler that needs no memory either: it counts failure lines.
class CountingHandler final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override {
    if (std::strstr(line, "-F-") != nullptr || std::strstr(line, "failure") != nullptr) {
      ++failure_lines;
    }
  }
  int32_t endMessage(int32_t) override { return 0; }
  int failure_lines = 0;
};

// One export called as the host calls it, with everything prepared first.
struct Road {
  std::string name;
  std::function<void()> prepare;  // runs with memory available
  std::function<int64_t()> call;  // returns STATUS (or 0 for exports without one)
  bool has_status = true;
};

class MemoryExhaustion : public lptest::ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    LPInitializationBlock block{1, &handler_, nullptr, 0};
    ASSERT_EQ(QDInitialize(&block), 1);
    stream_ = standin::props::make_stream({"WATER", "METHANE", "PROPANE"});
  }

  // Runs the road with memory exhausted from every allocation point on.
  void exhaust(const Road& road) {
    SCOPED_TRACE(road.name);
    long refused = 0;
    for (long k = 0;; ++k) {
      ASSERT_LT(k, 100000) << "the call never stops allocating";
      lp::ReleaseParameterSets();
      road.prepare();
      handler_.failure_lines = 0;
      allocations = 0;
      fail_from = k;
      int64_t status = 0;
      bool escaped = false;
      armed = true;
      try {
        status = road.call();
      } catch (...) {
        escaped = true;
      }
      armed = false;
      const bool failed_an_allocation = allocations > k;
      EXPECT_FALSE(escaped) << "exception escaped at allocation " << k;
      if (!failed_an_allocation) {
        EXPECT_NE(status, 4) << "with memory enough, the call succeeds";
        break;
      }
      if (status == 4) {
        ++refused;
        EXPECT_GT(handler_.failure_lines, 0) << "STATUS 4 without a message at allocation " << k;
      }
      if (road.has_status) {
        EXPECT_TRUE(status == 4 || status == 0 || status == 1 || status == 2) << k;
      }
    }
    RecordProperty(road.name + "_refused", static_cast<int>(refused));
  }

  CountingHandler handler_;
  int64_t stream_ = 0;
};

using lptest::CallSite;

TEST_F(MemoryExhaustion, SinglePhaseParameterProceduresAnswerStatus4) {
  const std::vector<double> z = {1.0, 2.0, 3.0};
  for (const auto& p : lptest::kSinglePhaseExports) {
    for (const int64_t icall : {int64_t{1}, int64_t{0}}) {
      CallSite site;
      const auto run = [&, p](int64_t mode) {
        lptest::call(p, site, stream_, 40.0, 30.0, z, mode);
        return site.status;
      };
      exhaust({std::string(p.name) + (icall == 1 ? " create" : " refit"),
               [&] {
                 site = CallSite{};
                 // A refit needs the set of an earlier creation.
                 if (icall != 1) run(1);
                 site.status = 0;
               },
               [&] { return run(icall); }});
    }
  }
}

TEST_F(MemoryExhaustion, VapourLiquidFlashAnswersStatus4) {
  for (const int64_t icall : {int64_t{1}, int64_t{0}}) {
    double t = 40.0, p = 30.0, lf = 0.5, setno = 0.0;
    std::vector<double> x, y, k;
    double h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0, mw_liquid = 0, mw_vapour = 0;
    const int64_t n = 3, relaxation = 0;
    int64_t status = 0;
    std::array<double, 5> w{};
    const auto run = [&](int64_t mode) {
      GPL2PF(&t, &p, x.data(), &n, y.data(), &n, &lf, k.data(), &n, &h_liquid, &h_vapour,
             &rho_liquid, &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status,
             &stream_, w.data(), nullptr, &mode);
      return status;
    };
    exhaust({icall == 1 ? "GPL2PF create" : "GPL2PF refit",
             [&] {
               x = {0.2, 0.3, 0.5};
               y = {0.6, 0.3, 0.1};
               k = {0, 0, 0};
               p = 30.0;
               w = {};
               // A refit needs the set of an earlier creation and its
               // initialising call.
               if (icall != 1) {
                 run(1);
                 run(0);
               }
               status = 0;
             },
             [&] { return run(icall); }});
  }
}

TEST_F(MemoryExhaustion, ElectrolyteHelperSurvives) {
  int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream_));
  const int64_t n = 3, components[3] = {1, 2, 3};
  const double x[3] = {0.2, 0.3, 0.5};
  int64_t m = 0, componentsr[3] = {}, pos[3] = {};
  double xr[3] = {};
  int32_t mapped = 0;
  exhaust({"SACHMBPX", [] {},
           [&] {
             SACHMBPX(&n, x, components, record, &m, xr, componentsr, pos, &mapped);
             return int64_t{0};
           },
           false});
}

TEST_F(MemoryExhaustion, EvaluationProceduresAnswerStatus4) {
  const double t = 40.0, p = 30.0;
  const int64_t liquid = 1, n = 3, nderiv = 3, derivatives_only = 3;
  double set = 0.0, k[3] = {}, deriv[32] = {};
  int64_t status = 0;
  exhaust({"GPP0KX",
           [&] {
             int64_t code = 0;
             lp::CreateParameterSet(set, code);
             lp::allocate_component(*lp::find_parameter_set(set), lp::Component::AKVL, 1, 3, 3);
             status = 0;
           },
           [&] {
             GPP0KX(&t, &p, &set, &liquid, k, &n, &status, nullptr, deriv, &nderiv, nullptr,
                    &derivatives_only);
             return status;
           }});
}

// With no memory at all from the start, every failure message still prints:
// the messages are composed in fixed storage and the printer needs none.
TEST_F(MemoryExhaustion, FailureMessagesNeedNoMemory) {
  const double t = 40.0, p = 30.0, no_set = 99.0, nan = std::nan("");
  const int64_t liquid = 1, n = 3, nderiv = 3, icall = 4, bad_components[3] = {1, 2, 99};
  double k[3] = {}, deriv[16] = {}, xr[3] = {}, setno = 0;
  int64_t status = 0, m = 0, componentsr[3] = {}, pos[3] = {};
  int32_t mapped = 0, iuom = 7, idrct = 1;
  const double x[3] = {0.2, 0.3, 0.5};
  std::array<double, 20> w{};
  int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream_));
  GPIOUT = 2;  // the unit conversions report bad flags above print level 1
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"GPP0KX without its set",
       [&] {
         GPP0KX(&t, &p, &no_set, &liquid, k, &n, &status, nullptr, deriv, &nderiv, nullptr, &icall);
       }},
      {"GPLLPR at T = NaN",
       [&] {
         const int64_t create = 1;
         GPLLPR(&nan, &p, x, &n, &setno, &status, &stream_, w.data(), nullptr, &create);
       }},
      {"SACHMBPX with a component outside the flowsheet",
       [&] { SACHMBPX(&n, x, bad_components, record, &m, xr, componentsr, pos, &mapped); }},
      {"GPCERR", [&] { GPCERR("GPTEST", &iuom, &idrct, 6); }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    handler_.failure_lines = 0;
    allocations = 0;
    fail_from = 0;
    armed = true;
    call();
    armed = false;
    EXPECT_GT(handler_.failure_lines, 0);
  }
  GPIOUT = 0;
}

}  // namespace
