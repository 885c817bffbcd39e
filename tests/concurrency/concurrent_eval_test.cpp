// Evaluation procedures called from several threads at once, as a host that
// assembles its Jacobian in parallel calls them, while no parameter procedure
// runs. Every call must give what it gives alone, no good call may be refused,
// and every message line must be one caller's whole line. Built and run under
// ThreadSanitizer by CI (the tsan preset), which also reports any data race.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/message.h"
#include "frame/startup.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"
#include "localprops/host_services.h"
#include "procedures.h"
#include "store/parameter_set.h"

// The host's option request, read-only and safe on any thread: options that
// allow local properties and exercise the whole check (30 = 1, 38 = 1,
// 37 = 5, 18 = 3). Defined here, it takes the place of the stand-in host's,
// whose request log is not meant for concurrent callers.
extern "C" void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result,
                        int64_t* flag, char* text, size_t text_len) {
  int64_t value = 0;
  switch (*option) {
    case 30:
    case 38:
      value = 1;
      break;
    case 37:
      value = 5;
      break;
    case 18:
      value = 3;
      break;
    default:
      break;
  }
  *int_result = value;
  *real_result = 0.0;
  *flag = 1;
  if (text != nullptr) std::memset(text, ' ', text_len);
}

namespace {

// Keeps every line; lines arrive one whole line at a time.
class LineLog final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override {
    const std::lock_guard<std::mutex> hold(mutex_);
    lines_.emplace_back(line);
  }
  int32_t endMessage(int32_t) override { return 0; }
  std::vector<std::string> lines() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

constexpr int kThreads = 4;
constexpr int kRounds = 300;
constexpr int64_t kComponents = 4;
constexpr int64_t kLd = 8;

struct Outcome {
  int64_t status = 7;
  std::array<double, kComponents> out{};
  std::array<double, kLd*(kComponents + 4)> deriv{};
  bool operator==(const Outcome&) const = default;
};

double full_set() {
  double id = 0.0;
  int64_t code = 0;
  lp::CreateParameterSet(id, code);
  lp::LocalParameterSet* set = lp::find_parameter_set(id);
  for (const auto& p : lptest::all_procedures()) {
    if (set->has(p.component)) continue;
    lp::allocate_component(*set, p.component, p.phases, p.per_component ? kComponents : 1,
                           p.coefficients);
    auto& a = *(*set)[p.component];
    for (int64_t k = 1; k <= a.coefficients(); ++k)
      for (int64_t i = 1; i <= a.components(); ++i)
        for (int64_t L = 1; L <= a.phases(); ++L) a(L, i, k) = k == 1 ? 1e-3 * L + i : 1e-6;
  }
  return id;
}

Outcome evaluate(const lptest::ProcedureCase& p, const lptest::State& s, double id, int64_t icall) {
  Outcome o;
  p.call(s, id, icall, o.out.data(), o.deriv.data(), kLd, &o.status);
  return o;
}

TEST(ConcurrentEvaluation, CallsOnSeveralThreadsActAsIfAlone) {
  LineLog log;
  LPInitializationBlock block{1, &log, nullptr, 0};
  ASSERT_EQ(QDInitialize(&block), 1);
  const double id = full_set();
  const auto& procedures = lptest::all_procedures();
  lptest::State state;
  state.x = {0.1, 0.2, 0.3, 0.4};

  // What each call gives alone: ICALL 3 (values only as a step to the
  // derivatives, through per-thread scratch) and ICALL 4.
  std::vector<std::array<Outcome, 2>> alone;
  for (const auto& p : procedures)
    alone.push_back({evaluate(p, state, id, 3), evaluate(p, state, id, 4)});

  // Refused calls print at the same time: a set number outside the table.
  std::set<std::string> expected_lines;
  for (const auto& p : procedures) {
    const Outcome o = evaluate(p, state, 99.0, 4);
    ASSERT_EQ(o.status, 4);
    expected_lines.insert(p.missing.substr(0, p.missing.find("-F-")) +
                          "-F-Parameter set number not defined");
  }

  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < procedures.size(); ++i) {
          const auto& p = procedures[i];
          if (!(evaluate(p, state, id, 3) == alone[i][0])) ++mismatches[t];
          if (!(evaluate(p, state, id, 4) == alone[i][1])) ++mismatches[t];
          if (round % 10 == t) evaluate(p, state, 99.0, 0);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(expected_lines.count(line), 1u) << "interleaved or foreign line: " << line;
  }
  lp::ReleaseParameterSets();
  lp::reset_startup_state();
}

}  // namespace
