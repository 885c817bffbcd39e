// Every export called as a hostile host would: each argument in turn given
// NaN, ±inf, zero, negative and huge counts and leading dimensions, bad set
// numbers, out-of-range ICALL and unit flags, or no address at all, while the
// others stay valid. Each call must answer STATUS 4 and a message (or the
// documented answer) and must not crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "frame/workspace.h"
#include "hostile_table.h"
#include "hostile_values.h"
#include "localprops/host_services.h"
#include "params/test_procedure_frame_support.h"
#include "store/parameter_set.h"

namespace lptest::hostile {
namespace {

// Builds one valid calling context that every row shares: an initialization block, a
// three-component stream with its record, and an evaluation set. check then spoils one argument of
// an otherwise valid call made against this context.
class HostileCalls : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    block_ = {1, &log, nullptr, 0};
    context_.block = &block_;
    context_.stream = standin::props::make_stream({"WATER", "METHANE", "PROPANE"});
    // The record pointer comes from the stream just made, so this line must follow make_stream.
    context_.record = lp::plex::integer_ptr(standin::stream_record_index(context_.stream));
    context_.set = make_evaluation_set();
    GPIOUT = 2;  // the unit conversions report bad flags only above 1
  }

  // Makes one slot per argument kind, each filled by set_valid from context_.
  Args valid_args(const Export& e) const {
    Args args;
    args.slots.resize(e.kinds.size());
    for (std::size_t i = 0; i < e.kinds.size(); ++i) set_valid(e.kinds[i], args.slots[i], context_);
    return args;
  }

  // Returns the first STATUS slot that still has an address. It returns nullopt when the export
  // has no STATUS or the hostile value removed it, and callers then skip every STATUS check.
  std::optional<int64_t> status_of(const Export& e, const Args& args) const {
    for (std::size_t i = 0; i < e.kinds.size(); ++i) {
      if (e.kinds[i] == Kind::status && args.slots[i].address != nullptr) {
        return *args.at<int64_t>(i);
      }
    }
    return std::nullopt;
  }

  // Compares every output-kind slot byte for byte with a snapshot. Because before is taken after
  // the hostile value is applied, this checks that the call wrote nothing, not that the outputs
  // hold valid values.
  bool outputs_untouched(const Export& e, const Args& args, const Args& before) const {
    for (std::size_t i = 0; i < e.kinds.size(); ++i) {
      if (!is_output(e.kinds[i])) continue;
      if (std::memcmp(args.slots[i].bytes.data(), before.slots[i].bytes.data(),
                      args.slots[i].bytes.size()) != 0) {
        return false;
      }
    }
    return true;
  }

  // Failure messages carry -F- after the procedure name, as in SAISST-F-Unknown stream descriptor.
  bool failure_printed() const { return log.contains("-F-"); }

  // Only output and setno_out slots are read as reals. Slots without an address are skipped, and
  // every double in the rest must be finite.
  static bool real_outputs_finite(const Export& e, const Args& args) {
    for (std::size_t i = 0; i < e.kinds.size(); ++i) {
      const Kind k = e.kinds[i];
      if (k != Kind::output && k != Kind::setno_out) continue;
      if (args.slots[i].address == nullptr) continue;
      const double* v = args.at<double>(i);
      for (std::size_t j = 0; j < args.slots[i].bytes.size() / sizeof(double); ++j) {
        if (!std::isfinite(v[j])) return false;
      }
    }
    return true;
  }

  static bool stored_coefficients_finite() {
    const std::vector<double> all = stored_coefficients();
    return std::all_of(all.begin(), all.end(), [](double v) { return std::isfinite(v); });
  }

  // A hostile value without apply stands for a missing argument, so its slot's address is cleared.
  // Expect then picks the rule. Refused needs STATUS 4, a -F- message and untouched outputs.
  // host_refused is the same without the message. unchanged needs STATUS still at kStatusBefore
  // and no message at all. survives only requires that a 4 comes with a message. finite accepts a
  // clean refusal or finite outputs, and stored coefficients must stay finite either way.
  void check(const Export& e, std::size_t arg, const Hostile& h) {
    SCOPED_TRACE(e.name + " argument " + std::to_string(arg + 1) + " = " + h.label);
    Args args = valid_args(e);
    if (h.apply) {
      h.apply(args.slots[arg]);
    } else {
      args.slots[arg].address = nullptr;
    }
    const Args before = args;
    log.clear();
    e.call(args);
    const std::optional<int64_t> status = status_of(e, args);
    switch (h.expect) {
      case Expect::refused:
        if (status) {
          EXPECT_EQ(*status, 4);
        }
        EXPECT_TRUE(failure_printed());
        EXPECT_TRUE(outputs_untouched(e, args, before));
        break;
      case Expect::host_refused:
        if (status) {
          EXPECT_EQ(*status, 4);
        }
        EXPECT_TRUE(outputs_untouched(e, args, before));
        break;
      case Expect::unchanged:
        if (status) {
          EXPECT_EQ(*status, kStatusBefore);
        }
        EXPECT_TRUE(log.messages.empty());
        EXPECT_TRUE(outputs_untouched(e, args, before));
        break;
      case Expect::survives:
        if (status && *status == 4) {
          EXPECT_TRUE(failure_printed());
        }
        break;
      case Expect::finite:
        if (status && *status == 4) {
          EXPECT_TRUE(failure_printed());
          EXPECT_TRUE(outputs_untouched(e, args, before));
        } else {
          EXPECT_TRUE(real_outputs_finite(e, args));
        }
        EXPECT_TRUE(stored_coefficients_finite());
        break;
    }
  }

  LPInitializationBlock block_{};
  Context context_;
};

// First, each export's valid call must not answer 4; if it does, its first message is shown. Then
// each argument is spoiled in turn with every hostile value for its kind, and the number of these
// calls is recorded as a test property.
TEST_F(HostileCalls, EveryExportAnswersEveryHostileArgument) {
  ASSERT_GE(exports().size(), 47u);
  std::size_t calls = 0;
  for (const Export& e : exports()) {
    // The valid call itself succeeds.
    {
      SCOPED_TRACE(e.name + " valid");
      Args args = valid_args(e);
      log.clear();
      e.call(args);
      const std::optional<int64_t> status = status_of(e, args);
      if (status) {
        EXPECT_NE(*status, 4) << (log.messages.empty() ? "" : log.messages[0]);
      }
    }
    for (std::size_t arg = 0; arg < e.kinds.size(); ++arg) {
      for (const Hostile& h : hostile_values(e.kinds[arg])) {
        check(e, arg, h);
        ++calls;
      }
    }
  }
  RecordProperty("hostile_calls", static_cast<int>(calls));
}

// ICALL = 2 releases whatever else is passed: every set, the variants' GPLAWS
// block (never taking one), STATUS untouched and nothing printed, with every
// other argument missing, STATUS given or not.
TEST_F(HostileCalls, ReleaseNeedsOnlyIcall) {
  std::size_t procedures = 0;
  for (const Export& e : exports()) {
    const auto icall_at = std::find(e.kinds.begin(), e.kinds.end(), Kind::param_icall);
    if (icall_at == e.kinds.end()) continue;
    ++procedures;
    for (const bool with_status : {true, false}) {
      for (const bool block_before : {false, true}) {
        SCOPED_TRACE(e.name + (with_status ? " with STATUS" : " without STATUS") +
                     (block_before ? ", a GPLAWS block taken" : ", no GPLAWS block"));
        // forget clears the workspace state so each pass starts without a block. When block_before
        // is set, a block is taken first and at[0] must be non-zero.
        lp::workspace_testing::forget();
        if (block_before) {
          lp::WorkspaceIndices at{};
          lp::workspace_vectors(kComponents, 1, at);
          ASSERT_NE(at[0], 0);
        }
        // A set is made again when an earlier release freed them all, so every release has one to
        // free.
        if (lp::parameter_set_count() == 0) make_evaluation_set();
        Args args;
        args.slots.resize(e.kinds.size());
        set_valid(Kind::param_icall, args.slots[icall_at - e.kinds.begin()], context_);
        *args.at<int64_t>(icall_at - e.kinds.begin()) = 2;
        for (std::size_t i = 0; i < e.kinds.size(); ++i)
          if (e.kinds[i] == Kind::status && with_status)
            set_valid(Kind::status, args.slots[i], context_);
        log.clear();
        e.call(args);
        EXPECT_EQ(lp::parameter_set_count(), 0);
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
        if (with_status) {
          EXPECT_EQ(status_of(e, args), kStatusBefore);
        }
        // Rows ending in KC must release a block taken beforehand, and the other rows must leave
        // it allocated. No row may take a block when none was taken.
        const bool variant = e.name.ends_with("KC");
        EXPECT_EQ(lp::workspace_testing::state().allocated, block_before && !variant);
      }
    }
  }
  // The 13 rows with ICALL are the nine in parameter_rows and the four in key_component_rows.
  EXPECT_EQ(procedures, 13u);
  lp::workspace_testing::forget();
}

}  // namespace
}  // namespace lptest::hostile
