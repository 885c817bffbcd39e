// Set-up and inspection API of the stand-in host's support library and data
// manager. Tests, benchmarks and the demo use it to build the flowsheet that
// the library then sees only through its imports (include/localprops/host_*.h).
//
// Host unit set (metric): temperature in degrees Celsius, pressure in bar,
// enthalpy in GJ/kmol, entropy in kJ/kmol/K.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

// ---- components -------------------------------------------------------------

struct ComponentInfo {
  std::string id;           // up to 8 characters, what SAIGCI returns
  double molar_weight = 0;  // kg/kmol, DMS_PLEX at DMS_IPOFF1 word 306 + number
  double datum = 0;         // per-component datum at DMS_IPOFF1 word 14 + number
};

// Replaces the flowsheet's component list; components are numbered from 1 in
// the order given. Sets DMS_NCOMP[0]. Resets streams.
void set_components(const std::vector<ComponentInfo>& components);
// Component number of the free-water component (DMS_NCOMP word 12), 0 for none.
void set_water_component(int64_t number);
int64_t component_count();
const ComponentInfo& component(int64_t number);

// ---- streams ----------------------------------------------------------------

// The property-method record: integer words 1..8 as the library reads them.
struct MethodRecord {
  int64_t method = 0;       // word 1: property method id (the property system's)
  int64_t word2 = 0;
  int64_t chemistry = 0;    // word 3: chemistry identifier, 0 = none
  int64_t chem_h_flag = 1;  // word 4
  int64_t water_method = 0; // word 5: method id used for free water
  int64_t phase_mode = 0;   // word 6
  int64_t word7 = 0, word8 = 0;
};

struct StreamSpec {
  // Host component numbers in the procedure's order (a permutation or subset
  // of 1..component_count()). Empty means all components in host order.
  std::vector<int64_t> components;
  MethodRecord record;
  int64_t s1 = 0;      // base flag handed to the monitors
  double s2 = 0.0;     // handed to the flash
  int64_t s3 = 8;      // flash tolerance 10^-s3
};

// Registers a stream and returns its descriptor, the value a host passes as
// the STREAM argument of a parameter procedure (pass its address).
int64_t define_stream(const StreamSpec& spec);
// Makes SAISST answer status 4 for this stream (nullptr-safe ids).
void set_stream_failure(int64_t stream, bool fail);

// DMS_PLEX index of the property-method record of a stream (word 1).
int64_t stream_record_index(int64_t stream);

// ---- options and print level -----------------------------------------------

// AH_RQST answers. Defaults allow local properties: 30 = 1, 38 = 1, 37 = 1,
// 18 = 0, 35 = 0, 31 = 0.0, 33 = 1e-4 (relative), 34 = 1e-8 (absolute),
// 42 = 1e-4, 36 = 1e-8. Unknown options answer 0.
void set_option(int64_t number, int64_t int_value, double real_value = 0.0);
void reset_options();
// Option numbers requested through AH_RQST since the last clear, in order.
const std::vector<int64_t>& option_requests();
void clear_option_requests();

// GPIOUT is the print level; set it directly (extern int64_t GPIOUT).

// ---- report routines ---------------------------------------------------------

// Every line SAIPIP, SAIPOP, SAIPOZ and SAIFEH print, also echoed to stdout
// unless quiet.
const std::vector<std::string>& report_lines();
void clear_report_lines();
void set_report_quiet(bool quiet);

// ---- data manager --------------------------------------------------------------

// Blocks currently allocated through DMS_ALLOCR / DMS_ALLOCI.
int64_t dms_blocks_in_use();
// Moves every allocated block to a new place in DMS_PLEX (contents kept), as
// the host may do between calls; the old places are overwritten with NaN.
void dms_move_all_blocks();
// Makes the n-th allocation from now fail (index 0); n = 0 disarms.
void dms_fail_allocation(int64_t n);

// Resets everything above to the state at load (components, streams,
// options, reports, data manager) except GPIOUT.
void reset();

}  // namespace standin
