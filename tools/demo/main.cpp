// lpdemo: loads liblocalprops into the stand-in host and walks through what a
// host does with it, printing what happened at each stage.
#include <cstdio>

#include "sections.h"

int main() {
  int failures = 0;
  failures += demo::run_startup() != 0;
  failures += demo::run_single_phase() != 0;
  failures += demo::run_typical_road() != 0;
  if (failures != 0) {
    std::printf("lpdemo: %d stage(s) failed\n", failures);
    return 1;
  }
  return 0;
}
