// A small column for the tests: few components and trays keep the sanitizer
// build quick; the equations are the same as the reference column's.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "flowsheet.h"
#include "local_properties.h"
#include "messages.h"
#include "model.h"
#include "newton.h"
#include "rigorous_properties.h"
#include "standin/support.h"
#include "steady.h"

namespace column::testing {

class ColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    set_messages_quiet(true);
    design = depropaniser(4, 5);
    flowsheet = set_up_flowsheet(design);
    model.emplace(design);
    h_feed = rigorous_liquid_enthalpy(flowsheet.components, design.feed_t,
                                      design.pressure(design.feed_tray), design.z);
    model->set_feed(design.z, h_feed);
    rigorous.emplace(flowsheet.components);
  }
  void TearDown() override {
    local.reset();
    standin::reset();
  }
  LocalProperties& fresh_local() {
    local.reset();
    local.emplace(flowsheet.stream, design.stages(), design.components());
    return *local;
  }
  const Layout& layout() const { return model->layout(); }

  Design design;
  Flowsheet flowsheet;
  double h_feed = 0;
  std::optional<ColumnModel> model;
  std::optional<RigorousProperties> rigorous;
  std::optional<LocalProperties> local;
  NewtonSolver newton;
};

}  // namespace column::testing
