// lpdemo: loads liblocalprops into the stand-in host and walks through what a
// host does with it, printing what happened at each stage.
#include <cstdio>
#include <string>

#include "sections.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
    std::fprintf(stderr, "usage: %s [picture.svg]   (default: k_values.svg)\n", argv[0]);
    return 2;
  }
  const std::string svg_path = argc == 2 ? argv[1] : "k_values.svg";

  int failures = 0;
  failures += demo::run_startup() != 0;
  failures += demo::run_single_phase() != 0;
  failures += demo::run_typical_road(svg_path) != 0;
  failures += demo::run_free_water() != 0;
  if (failures != 0) {
    std::printf("lpdemo: %d stage(s) failed\n", failures);
    return 1;
  }
  return 0;
}
