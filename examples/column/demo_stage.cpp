// The demo's last stage, the library doing its job: a short run of the
// reference column host (examples/column): the same depropaniser solved
// steady and through a feed step, with the local models and with the
// rigorous system, and how far apart the answers are.
#include <cstdio>

#include "comparison.h"
#include "localprops/host_services.h"
#include "messages.h"
#include "sections.h"
#include "standin/support.h"

namespace demo {

int run_column() {
  std::printf(
      "\n== Stage 6: the column, an equation-oriented host: local models against the rigorous "
      "system ==\n");
  standin::reset();
  GPIOUT = 0;
  column::set_messages_quiet(false);
  column::ComparisonOptions options;
  options.components = 10;
  options.trays = 20;
  options.dynamic.steps = 60;
  options.print_profiles = false;  // the full run prints them
  // The host's default policy; a fine and a coarse fixed threshold.
  options.policies = {
      column::RefitPolicy::standard(), {false, 0.01, 1e-4, 2}, {false, 1.0, 1e-2, 2}};
  const column::Comparison c = column::run_comparison(options);
  column::print_comparison(c, options);
  std::printf("\n");
  column::print_headline(c.work_precision);
  // The program's path as this build made it, so the line works from any folder.
  std::printf(
      "\n  The full run (200 steps, more thresholds, pictures column_*.svg here):\n    %s --plots "
      "column\n",
      LP_COLUMN_HOST);
  return c.ok ? 0 : 1;
}

}  // namespace demo
