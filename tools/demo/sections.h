// The demo runs one section per stage of the library's road: start-up and
// option check, single-phase fits, and the vapour-liquid typical road.
#pragma once

#include <string>

namespace demo {

// Each returns 0 on success and prints what happened.
int run_startup();
int run_single_phase();
// Writes its picture of K-values against temperature to svg_path.
int run_typical_road(const std::string& svg_path);

}  // namespace demo
