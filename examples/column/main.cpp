// column_host: the reference equation-oriented host. Solves the depropaniser
// steady and dynamic, with the library's local models and with the rigorous
// system, and prints what each cost and how far apart they are.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comparison.h"
#include "messages.h"

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--components 2..50] [--trays N] [--steps K] [--steady-only]\n"
               "          [--sparse-lu]      (Eigen's SparseLU instead of KLU)\n"
               "          [--repeat R]       (each dynamic run's CPU time the least of R runs)\n"
               "          [--plots PREFIX]   (writes PREFIX_profile.svg, PREFIX_response.svg,\n"
               "                              PREFIX_work_precision_T.svg and _x.svg)\n",
               program);
  return 2;
}

bool integer_argument(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  column::ComparisonOptions options;
  std::string plots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--steady-only") {
      options.run_dynamic = false;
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
  column::set_messages_quiet(false);
  const column::Comparison c = column::run_comparison(options);
  column::print_comparison(c, options);
  if (!c.ok) return 1;
  if (options.run_dynamic) {
    std::printf("\n");
    column::print_headline(c.work_precision);
  }
  if (!plots.empty()) {
    // The response is drawn for the coarsest threshold: the least faithful.
    if (!column::write_plots(c, options, plots + "_profile.svg", plots + "_response.svg",
                             options.policies.size() - 1)) {
      std::printf("  could not write the pictures %s_*.svg\n", plots.c_str());
      return 1;
    }
    if (options.run_dynamic && !column::write_work_precision_plots(c.work_precision, plots)) {
      std::printf("  could not write the pictures %s_work_precision_*.svg\n", plots.c_str());
      return 1;
    }
    std::printf("\n  pictures: %s_profile.svg, %s_response.svg, %s_work_precision_{T,x}.svg\n",
                plots.c_str(), plots.c_str(), plots.c_str());
  }
  return 0;
}
