// The demo runs one section per stage of the library's road: start-up and
// option check, single-phase fits, the vapour-liquid typical road and free water.
#pragma once

#include <string>

namespace demo {

// Each returns 0 on success and prints what happened.
int run_startup();
int run_single_phase();
// Writes its picture of K-values against temperature to svg_path.
int run_typical_road(const std::string& svg_path);
// Free water beside the organic liquid: GPL2PW and GPLLWE.
int run_free_water();

}  // namespace demo
