// column_host: the reference equation-oriented host. Solves the depropaniser
// steady and dynamic, with the library's local models and with the rigorous
// system, and prints what each cost and how far apart they are.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comparison.h"
#include "messages.h"

namespace {

// Writes the option summary to the given stream: usage sends it to standard error, help to
// standard output.
void print_usage(std::FILE* out, const char* program) {
  std::fprintf(out,
               "usage: %s [--components 2..50] [--trays N] [--steps K] [--steady-only]\n"
               "          [--sparse-lu]      (Eigen's SparseLU instead of KLU)\n"
               "          [--repeat R]       (each dynamic run's CPU time the least of R runs)\n"
               "          [--no-profiles]    (no stage-by-stage profile in the report)\n"
               "          [--plots PREFIX]   (writes PREFIX_profile.svg, PREFIX_response.svg,\n"
               "                              PREFIX_work_precision_T.svg and _x.svg)\n"
               "          [--help]\n",
               program);
}

// Exit status 2 marks a bad command line, apart from 1 for a failed comparison or unwritten
// pictures and 0 for success.
int usage(const char* program) {
  print_usage(stderr, program);
  return 2;
}

// Prints the summary, then the longer explanation and the report's table help, and returns 0 so
// that --help ends the program successfully.
int help(const char* program) {
  print_usage(stdout, program);
  std::printf(
      "\nSolves a depropaniser's MESH equations by Newton, steady and after a feed step,\n"
      "with the library's local property models and with the rigorous system, and\n"
      "compares the two.\n\n"
      "  --components N   feed components, 2 to 50 (default 10)\n"
      "  --trays N        equilibrium trays between condenser and reboiler (default 20)\n"
      "  --steps K        implicit-Euler steps of 0.01 h after the feed step (default 200)\n"
      "  --steady-only    no dynamic run\n"
      "  --sparse-lu      Eigen's SparseLU for the Newton steps instead of KLU\n"
      "  --no-profiles    no stage-by-stage table\n"
      "  --plots PREFIX   pictures PREFIX_profile.svg (temperature and composition\n"
      "                   profiles), PREFIX_response.svg (a feed step's response and\n"
      "                   its deviation from the rigorous one) and\n"
      "                   PREFIX_work_precision_T.svg and _x.svg, in the current folder\n"
      "                   unless PREFIX names another\n\n"
      "The products: purity is propane and lighter in the distillate, isobutane and\n"
      "heavier in the bottoms; a recovery is the share of the feed's key component\n"
      "that leaves in its product; duties in MW.\n\n");
  column::print_table_help();
  std::printf(
      "\nThe trajectory table: max |dT| K and max |dx|, the largest differences of the\n"
      "local run's temperatures (K) and mole fractions from the rigorous run's, over\n"
      "every stage and step; \"of err T\" and \"of err x\", those differences as a share\n"
      "of the rigorous run's own integration error at the same step (its difference\n"
      "from a reference run at a much finer step); re-solved, the steps solved again\n"
      "because a model moved; the speed-up as above.\n"
      "\nThe work-precision table: each mode at several implicit-Euler steps (step h);\n"
      "Newton, LUs, rigorous, evals, refits and CPU ms as in the solver tables;\n"
      "err T K and err x, the largest difference from the reference run; dev T K and\n"
      "dev x, local against rigorous at the same step; ratio T and x, that deviation\n"
      "over the rigorous run's error at the step. The speed-up table below it reads\n"
      "the local mode's CPU time at the error the rigorous mode reaches with the\n"
      "host's step.\n");
  return 0;
}

// Parses a base-10 integer and writes `value` only on success, so a rejected option keeps its
// default. Empty text (end == text) fails, as do trailing characters ("12x" leaves end at 'x') and
// values outside 1..100000, which also keeps the cast to int in range. For example, "20" gives 20,
// while "0" and "-5" fail.
bool integer_argument(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// Arguments are read left to right. A valued option takes the next argv entry through ++i, and
// anything unrecognised returns usage's status 2 before any work is done.
int main(int argc, char** argv) {
  column::ComparisonOptions options;
  std::string plots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Without a following entry, a valued option such as a final "--trays" misses its branch and
    // falls to the closing else, which reports usage.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      return help(argv[0]);
    } else if (arg == "--steady-only") {
      options.run_dynamic = false;
    } else if (arg == "--no-profiles") {
      options.print_profiles = false;
    } else if (arg == "--sparse-lu") {
      options.factoriser = column::Factoriser::sparse_lu;
    } else if (arg == "--components" && has_value) {
      if (!integer_argument(argv[++i], options.components)) return usage(argv[0]);
    } else if (arg == "--trays" && has_value) {
      if (!integer_argument(argv[++i], options.trays)) return usage(argv[0]);
    } else if (arg == "--steps" && has_value) {
      if (!integer_argument(argv[++i], options.dynamic.steps)) return usage(argv[0]);
    } else if (arg == "--repeat" && has_value) {
      if (!integer_argument(argv[++i], options.repeats)) return usage(argv[0]);
    } else if (arg == "--plots" && has_value) {
      plots = argv[++i];
    } else {
      return usage(argv[0]);
    }
  }
  // Library messages are echoed during the run, so its own lines appear next to the host's report.
  column::set_messages_quiet(false);
  const column::Comparison c = column::run_comparison(options);
  column::print_comparison(c, options);
  // The report is printed even for a failed comparison; only then does the program exit with 1,
  // skipping the headline and the pictures.
  if (!c.ok) return 1;
  // The headline reads the work-precision results, which only dynamic runs produce.
  if (options.run_dynamic) {
    std::printf("\n");
    column::print_headline(c.work_precision);
  }
  if (!plots.empty()) {
    // The response is drawn for the coarsest threshold: the least faithful.
    if (!column::write_plots(c, options, plots + "_profile.svg", plots + "_response.svg",
                             options.policies.size() - 1)) {
      // Any picture that cannot be written makes the whole program exit with 1, even though the
      // tables were already printed.
      std::printf("  could not write the pictures %s_*.svg\n", plots.c_str());
      return 1;
    }
    // The work-precision pictures need the dynamic runs, so --steady-only writes only the profile
    // and response pictures.
    if (options.run_dynamic && !column::write_work_precision_plots(c.work_precision, plots)) {
      std::printf("  could not write the pictures %s_work_precision_*.svg\n", plots.c_str());
      return 1;
    }
    std::printf("\n  pictures: %s_profile.svg, %s_response.svg, %s_work_precision_{T,x}.svg\n",
                plots.c_str(), plots.c_str(), plots.c_str());
  }
  return 0;
}
