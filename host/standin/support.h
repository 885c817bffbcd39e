// Set-up and inspection API of the stand-in host's support library and data
// manager. Tests, benchmarks and the demo use it to build the flowsheet that
// the library then sees only through its imports (include/localprops/host_*.h).
//
// Host unit set (metric): temperature in degrees Celsius, pressure in bar,
// enthalpy in GJ/kmol, entropy in kJ/kmol/K. SAIT2K adds 273.15, SAIP2N
// multiplies by 1e5, SAIJ2G by 1e-9, SAIJ2S by 1e-3. SAIF2X divides by the sum
// and fails (status 4, message) when the sum is not positive or not finite.
//
// Failures of the host services set status 4 where the service has a status,
// and always leave a message "<service>-F-..." in report_lines() (echoed on
// stderr unless quiet). Misuse of this set-up API throws.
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
// the order given. Sets DMS_NCOMP[0] and the DMS_IPOFF1 offsets (the data stay
// in place when blocks move). Resets streams; keeps the water component when
// it is still a valid number, else sets it to 0.
void set_components(const std::vector<ComponentInfo>& components);
// Component number of the free-water component (DMS_NCOMP word 12), 0 for none.
void set_water_component(int64_t number);
int64_t component_count();
const ComponentInfo& component(int64_t number);

// ---- streams ----------------------------------------------------------------

// The property-method record: integer words 1..8 as the library reads them.
struct MethodRecord {
  int64_t method = 0;  // word 1: property method id (the property system's)
  int64_t word2 = 0;
  int64_t chemistry = 0;     // word 3: chemistry identifier, 0 = none
  int64_t chem_h_flag = 1;   // word 4
  int64_t water_method = 0;  // word 5: method id used for free water
  int64_t phase_mode = 0;    // word 6
  int64_t word7 = 0, word8 = 0;
};

struct StreamSpec {
  // Host component numbers in the procedure's order (a permutation or subset
  // of 1..component_count()). Empty means all components in host order.
  std::vector<int64_t> components;
  MethodRecord record;
  int64_t s1 = 0;   // base flag handed to the monitors
  double s2 = 0.0;  // handed to the flash
  int64_t s3 = 8;   // flash tolerance 10^-s3
};

// Registers a stream and returns its descriptor, the value a host passes as
// the STREAM argument of a parameter procedure (pass its address).
// Descriptors are never reused, so a stale one is reported as unknown.
// SAISAO/SAIASO map between the stream's order and host order, which for a
// subset stream is its components in ascending host number; both expect
// exactly the stream's component count. Every real slice SAISST hands out
// (scratch, SAIJSO) has max(stream components, DMS_NCOMP[0]) words; SAIWSO[0]
// is the order list (host numbers in stream order), SAIWSO[1] its length.
int64_t define_stream(const StreamSpec& spec);
// Makes SAISST answer status 4 for this stream.
void set_stream_failure(int64_t stream, bool fail);

// DMS_PLEX index of the property-method record of a stream (word 1).
int64_t stream_record_index(int64_t stream);

// ---- options and print level -----------------------------------------------

// AH_RQST answers. Defaults allow local properties: 30 = 1, 38 = 1, 37 = 1,
// 18 = 0, 35 = 0, 31 = 0.0, 33 = 1e-4 (relative), 34 = 1e-8 (absolute),
// 42 = 1e-4, 36 = 1e-8. Unknown options answer 0 and a blank text. The flag
// result is 1 for an option in the table, 0 otherwise.
void set_option(int64_t number, int64_t int_value, double real_value = 0.0);
// Text result of an option (blank-padded or cut to the caller's length).
void set_option_text(int64_t number, const std::string& text);
void reset_options();
// Option numbers requested through AH_RQST since the last clear, in order:
// the first 4096 of them (a fixed log, so that a long run does not grow the
// host's memory).
std::vector<int64_t> option_requests();
void clear_option_requests();

// GPIOUT is the print level; set it directly (extern int64_t GPIOUT).

// ---- report routines ---------------------------------------------------------

// Every line SAIPIP, SAIPOP, SAIPOZ and SAIFEH print and every failure message
// of the host services, echoed to stdout (failures to stderr) unless quiet.
// Formats: "<tag> inputs: phase <code>  T = <t> C  P = <p> bar  n = <n>",
// "<tag> <label> = <value>", and vectors in lines of five values
// "<tag> <label>(1..5) = v1 v2 ..." (SAIPIP's composition under label "z").
const std::vector<std::string>& report_lines();
void clear_report_lines();
void set_report_quiet(bool quiet);
// Whether the echo is off; the property system's failure messages follow it.
bool report_quiet();

// ---- data manager --------------------------------------------------------------

// Handles: handle[0] = slot * 2 + 1 while allocated, handle[1] a serial number
// that tells a live handle from a stale copy; both 0 after DMS_ATFREE. Fresh
// and released blocks are NaN-filled. Word 1 of DMS_PLEX is never handed out.

// Blocks currently allocated through DMS_ALLOCR / DMS_ALLOCI.
int64_t dms_blocks_in_use();
// Moves every allocated block to a new place in DMS_PLEX (contents kept), as
// the host may do between calls; the old places are overwritten with NaN.
void dms_move_all_blocks();
// On: every DMS_ALLOCR / DMS_ALLOCI first moves the blocks they handed out
// (not the streams' data), as a host that compacts its work array on
// allocation does; a caller that keeps an index across its own allocations
// then reads NaN. Off after reset().
void dms_move_blocks_on_allocation(bool on);
// Makes the n-th allocation from now fail (index 0); n = 0 disarms.
void dms_fail_allocation(int64_t n);
// Every block, and every part of a stream's data, is followed by a guard word.
// DMS_LOCATR, DMS_ATFREE, dms_move_all_blocks and SAISST check it; an
// overwritten guard is reported ("...-F-... was written past its end"; SAISST
// answers status 4) and counted here until reset().
int64_t dms_overruns();
// Reserves `words` words for set-up data of the stand-in host (e.g. tables the
// property system reads); never moved, not counted by dms_blocks_in_use,
// released by reset(). Returns the 1-based index of the first word.
int64_t dms_reserve(int64_t words);

// Resets everything above to the state at load (components, streams,
// options and their requests, reports, data manager, DMS_GLOBAL, DMS_NCOMP,
// DMS_IPOFF1) except GPIOUT and the quiet switch.
void reset();

}  // namespace standin
