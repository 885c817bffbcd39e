// One row per export: the kinds of its arguments and how to call it.
#include <utility>

#include "hostile_table.h"
#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/frame.h"
#include "localprops/params.h"
#include "localprops/units.h"

namespace lptest::hostile {
namespace {

using K = Kind;
using D = double;
using I = int64_t;
using F = int32_t;

std::vector<Export> evaluation_rows() {
  return {
      {"GPP0KX",
       {K::real, K::real, K::set_number, K::liquid, K::output, K::count, K::status, K::reserved,
        K::deriv, K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPP0KX takes the liquid slot (3) and the count (5) as integers; its other leading
         // arguments are reals.
         GPP0KX(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5), a.at<I>(6),
                a.at<void>(7), a.at<D>(8), a.at<I>(9), a.at<void>(10), a.at<I>(11));
       }},
      {"GPP0KW",
       {K::real, K::real, K::set_number, K::output, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPP0KW is GPP0KX without the liquid and count slots, so its STATUS moves from slot 6 to
         // slot 4.
         GPP0KW(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<D>(3), a.at<I>(4), a.at<void>(5),
                a.at<D>(6), a.at<I>(7), a.at<void>(8), a.at<I>(9));
       }},
      {"GPPKLL",
       {K::real, K::set_number, K::output, K::count, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPPKLL takes one real before the set number and a count after its output.
         GPPKLL(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<I>(4), a.at<void>(5),
                a.at<D>(6), a.at<I>(7), a.at<void>(8), a.at<I>(9));
       }},
      {"GPPLEX",
       {K::real, K::fractions, K::count, K::set_number, K::liquid, K::output, K::status,
        K::reserved, K::deriv, K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPPLEX puts the fractions and their count before the set number and the liquid slot
         // after it, twelve slots in all.
         GPPLEX(a.at<D>(0), a.at<D>(1), a.at<I>(2), a.at<D>(3), a.at<I>(4), a.at<D>(5), a.at<I>(6),
                a.at<void>(7), a.at<D>(8), a.at<I>(9), a.at<void>(10), a.at<I>(11));
       }},
      {"GPPVEX",
       {K::real, K::real, K::fractions, K::count, K::set_number, K::output, K::status, K::reserved,
        K::deriv, K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPPVEX and GPPVSX have the same twelve slots: two reals, the fractions and their count,
         // then the set number.
         GPPVEX(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<D>(5), a.at<I>(6),
                a.at<void>(7), a.at<D>(8), a.at<I>(9), a.at<void>(10), a.at<I>(11));
       }},
      {"GPPLSX",
       {K::real, K::fractions, K::count, K::set_number, K::output, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPPLSX is GPPLEX without the liquid slot, so it has eleven slots and STATUS at 5.
         GPPLSX(a.at<D>(0), a.at<D>(1), a.at<I>(2), a.at<D>(3), a.at<D>(4), a.at<I>(5),
                a.at<void>(6), a.at<D>(7), a.at<I>(8), a.at<void>(9), a.at<I>(10));
       }},
      {"GPPVSX",
       {K::real, K::real, K::fractions, K::count, K::set_number, K::output, K::status, K::reserved,
        K::deriv, K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         GPPVSX(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<D>(5), a.at<I>(6),
                a.at<void>(7), a.at<D>(8), a.at<I>(9), a.at<void>(10), a.at<I>(11));
       }},
      {"GPPLDX",
       {K::real, K::set_number, K::liquid, K::output, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPPLDX takes one real, the set number and the liquid slot before its output.
         GPPLDX(a.at<D>(0), a.at<D>(1), a.at<I>(2), a.at<D>(3), a.at<I>(4), a.at<void>(5),
                a.at<D>(6), a.at<I>(7), a.at<void>(8), a.at<I>(9));
       }},
      {"GPPVMX",
       {K::real, K::real, K::set_number, K::output, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         GPPVMX(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<D>(3), a.at<I>(4), a.at<void>(5),
                a.at<D>(6), a.at<I>(7), a.at<void>(8), a.at<I>(9));
       }},
      {"GPP0WX",
       {K::fractions, K::count, K::set_number, K::output, K::status, K::reserved, K::deriv,
        K::leading_dim, K::reserved, K::eval_icall},
       [](const Args& a) {
         // GPP0WX starts with the fractions and their count, with no real before them.
         GPP0WX(a.at<D>(0), a.at<I>(1), a.at<D>(2), a.at<D>(3), a.at<I>(4), a.at<void>(5),
                a.at<D>(6), a.at<I>(7), a.at<void>(8), a.at<I>(9));
       }},
  };
}

// The scalar procedures of temperature and set alone share one shape.
using TemperatureProcedure = void (*)(const D*, const D*, D*, I*, void*, D*, const I*, void*,
                                      const I*);

// The four procedures share one signature, so one kind list serves all of them: real, set number,
// output, then the common tail. Each pointer is copied into a local that the lambda captures by
// value, so the row keeps its procedure after the local array is gone.
std::vector<Export> temperature_rows() {
  const std::pair<const char*, TemperatureProcedure> procedures[] = {
      {"GPPKLW", GPPKLW}, {"GPPWEX", GPPWEX}, {"GPPWDX", GPPWDX}, {"GPPWSX", GPPWSX}};
  std::vector<Export> rows;
  for (const auto& [name, entry] : procedures) {
    const TemperatureProcedure procedure = entry;
    rows.push_back({name,
                    {K::real, K::set_number, K::output, K::status, K::reserved, K::deriv,
                     K::leading_dim, K::reserved, K::eval_icall},
                    [procedure](const Args& a) {
                      procedure(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<void>(4),
                                a.at<D>(5), a.at<I>(6), a.at<void>(7), a.at<I>(8));
                    }});
  }
  return rows;
}

// Logicals are passed as F, a 32-bit integer, while extents and integer outputs are 64-bit.
std::vector<Export> electrolyte_rows() {
  return {
      {"SACHMVRY",
       {K::logical, K::extent, K::extent, K::positions, K::fractions, K::output},
       [](const Args& a) {
         // SACHMVRY takes a logical, two extents, the positions, the fractions and one real
         // output.
         SACHMVRY(a.at<F>(0), a.at<I>(1), a.at<I>(2), a.at<I>(3), a.at<D>(4), a.at<D>(5));
       }},
      {"SACHMBPX",
       {K::extent, K::fractions, K::components, K::record, K::int_out, K::output, K::int_out,
        K::int_out, K::logical_out},
       [](const Args& a) {
         // SACHMBPX writes integers to slots 4, 6 and 7 and a logical to slot 8, besides the real
         // output at slot 5.
         SACHMBPX(a.at<I>(0), a.at<D>(1), a.at<I>(2), a.at<I>(3), a.at<I>(4), a.at<D>(5),
                  a.at<I>(6), a.at<I>(7), a.at<F>(8));
       }},
  };
}

using Conversion = double (*)(const D*, const F*, const F*);

// The 18 conversions share the shape value, direction, unit set. Each returns a double that the
// row discards, so only the handling of the arguments is tested.
std::vector<Export> unit_rows() {
  const std::pair<const char*, Conversion> conversions[] = {
      {"GPAREA", GPAREA}, {"GPCP", GPCP},     {"GPHFLO", GPHFLO}, {"GPHTC", GPHTC},
      {"GPLEN", GPLEN},   {"GPMASS", GPMASS}, {"GPMFLO", GPMFLO}, {"GPMHOL", GPMHOL},
      {"GPMRHO", GPMRHO}, {"GPPRES", GPPRES}, {"GPQHOL", GPQHOL}, {"GPRHO", GPRHO},
      {"GPSPH", GPSPH},   {"GPSPS", GPSPS},   {"GPCON", GPCON},   {"GPVOL", GPVOL},
      {"GPVISC", GPVISC}, {"GPTEMP", GPTEMP}};
  std::vector<Export> rows;
  for (const auto& [name, entry] : conversions) {
    const Conversion conversion = entry;
    // Each conversion pointer is captured by value, as in temperature_rows.
    rows.push_back({name, {K::value, K::direction, K::unit_set}, [conversion](const Args& a) {
                      conversion(a.at<D>(0), a.at<F>(1), a.at<F>(2));
                    }});
  }
  rows.push_back({"GPGASR", {K::unit_set}, [](const Args& a) { GPGASR(a.at<F>(0)); }});
  rows.push_back({"GPTOFF", {K::unit_set}, [](const Args& a) { GPTOFF(a.at<F>(0)); }});
  // GPCERR takes a name, a unit set and a direction. The fixed 6 after them is not a slot, so no
  // hostile value ever replaces it.
  rows.push_back({"GPCERR", {K::name, K::unit_set, K::direction}, [](const Args& a) {
                    GPCERR(a.at<char>(0), a.at<F>(1), a.at<F>(2), 6);
                  }});
  return rows;
}

using StreamProcedure = void (*)(const D*, const D*, const D*, const I*, D*, I*, const I*, D*,
                                 const void*, const I*);
using WaterProcedure = void (*)(const D*, const D*, D*, I*, const I*, D*, const void*, const I*);

// The four stream procedures take ten slots and the two water procedures take eight, lacking
// composition and stream count. Both shapes end with setno_out, status, stream, history, reserved
// and param_icall.
std::vector<Export> parameter_rows() {
  const std::pair<const char*, StreamProcedure> stream_procedures[] = {
      {"GPLLPR", GPLLPR}, {"GPLVPR", GPLVPR}, {"GPLLSP", GPLLSP}, {"GPLVSP", GPLVSP}};
  const std::pair<const char*, WaterProcedure> water_procedures[] = {{"GPLWPR", GPLWPR},
                                                                     {"GPLWSP", GPLWSP}};
  std::vector<Export> rows;
  for (const auto& [name, entry] : stream_procedures) {
    const StreamProcedure procedure = entry;
    rows.push_back({name,
                    {K::temperature, K::pressure, K::composition, K::stream_count, K::setno_out,
                     K::status, K::stream, K::history, K::reserved, K::param_icall},
                    [procedure](const Args& a) {
                      procedure(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4),
                                a.at<I>(5), a.at<I>(6), a.at<D>(7), a.at<void>(8), a.at<I>(9));
                    }});
  }
  for (const auto& [name, entry] : water_procedures) {
    const WaterProcedure procedure = entry;
    rows.push_back({name,
                    {K::temperature, K::pressure, K::setno_out, K::status, K::stream, K::history,
                     K::reserved, K::param_icall},
                    [procedure](const Args& a) {
                      procedure(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<I>(4),
                                a.at<D>(5), a.at<void>(6), a.at<I>(7));
                    }});
  }
  // GPL2PF has 22 slots. Integers sit at 3, 5 and 8, and the relaxation integer is at 15, so
  // STATUS is slot 17 and the stream slot 18.
  rows.push_back(
      {"GPL2PF",
       {K::temperature, K::pressure, K::composition, K::stream_count, K::composition, K::count,
        K::real,        K::output,   K::shown_count, K::output,       K::output,      K::output,
        K::output,      K::output,   K::output,      K::relaxation,   K::setno_out,   K::status,
        K::stream,      K::history,  K::reserved,    K::param_icall},
       [](const Args& a) {
         GPL2PF(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5), a.at<D>(6),
                a.at<D>(7), a.at<I>(8), a.at<D>(9), a.at<D>(10), a.at<D>(11), a.at<D>(12),
                a.at<D>(13), a.at<D>(14), a.at<I>(15), a.at<D>(16), a.at<I>(17), a.at<I>(18),
                a.at<D>(19), a.at<void>(20), a.at<I>(21));
       }});
  // GPL2PW has 27 slots. Slot 9 is reserved and passed as void, and STATUS and stream sit at 22
  // and 23.
  rows.push_back(
      {"GPL2PW",
       {K::temperature,  K::pressure,       K::composition,    K::stream_count, K::composition,
        K::vapour_count, K::phase_fraction, K::phase_fraction, K::output,       K::reserved,
        K::output,       K::output,         K::output,         K::output,       K::output,
        K::output,       K::output,         K::output,         K::output,       K::output,
        K::output,       K::setno_out,      K::status,         K::stream,       K::history,
        K::reserved,     K::param_icall},
       [](const Args& a) {
         GPL2PW(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5), a.at<D>(6),
                a.at<D>(7), a.at<D>(8), a.at<void>(9), a.at<D>(10), a.at<D>(11), a.at<D>(12),
                a.at<D>(13), a.at<D>(14), a.at<D>(15), a.at<D>(16), a.at<D>(17), a.at<D>(18),
                a.at<D>(19), a.at<D>(20), a.at<D>(21), a.at<I>(22), a.at<I>(23), a.at<D>(24),
                a.at<void>(25), a.at<I>(26));
       }});
  // GPLLWE has 20 slots, with eight outputs (6 to 13) between the phase fractions and setno_out,
  // so STATUS is slot 15.
  rows.push_back(
      {"GPLLWE",
       {K::temperature,    K::pressure, K::composition, K::stream_count, K::phase_fraction,
        K::phase_fraction, K::output,   K::output,      K::output,       K::output,
        K::output,         K::output,   K::output,      K::output,       K::setno_out,
        K::status,         K::stream,   K::history,     K::reserved,     K::param_icall},
       [](const Args& a) {
         GPLLWE(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<D>(5), a.at<D>(6),
                a.at<D>(7), a.at<D>(8), a.at<D>(9), a.at<D>(10), a.at<D>(11), a.at<D>(12),
                a.at<D>(13), a.at<D>(14), a.at<I>(15), a.at<I>(16), a.at<D>(17), a.at<void>(18),
                a.at<I>(19));
       }});
  return rows;
}

// The two-liquid procedures and their key-component variants; the variants'
// identifier arguments are 8 characters (method) and 40 per key name.
std::vector<Export> key_component_rows() {
  // These eleven consecutive outputs follow the first fourteen slots in both GPL3PF and GPL3PFKC.
  const std::vector<K> outputs(11, K::output);
  // GPL3PF's arguments up to MWV; the variant inserts its identification
  // arguments after RELAXATION.
  std::vector<K> three_phase = {K::temperature, K::pressure, K::fractions, K::stream_count,
                                K::fractions,   K::count,    K::fractions, K::count,
                                K::real,        K::real,     K::output,    K::reserved,
                                K::output,      K::reserved};
  // Slots 0 to 24 are now common to both three-phase rows.
  three_phase.insert(three_phase.end(), outputs.begin(), outputs.end());
  // The copy is taken before the variant's tail is appended. GPL3PF then adds nine slots for 34 in
  // all, GPL3PFKC adds twelve for 37, and relaxation is slot 25 in both.
  std::vector<K> base_three_phase = three_phase;
  three_phase.insert(
      three_phase.end(),
      {K::relaxation, K::required_text, K::required_text, K::key_count, K::setno_out, K::output,
       K::output, K::status, K::stream, K::history, K::reserved, K::param_icall});
  base_three_phase.insert(base_three_phase.end(),
                          {K::relaxation, K::setno_out, K::output, K::output, K::status, K::stream,
                           K::history, K::reserved, K::param_icall});
  return {
      {"GPL3PF", base_three_phase,
       [](const Args& a) {
         // Relaxation at slot 25 is passed as an integer. STATUS is slot 29 and ICALL slot 33.
         GPL3PF(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5), a.at<D>(6),
                a.at<I>(7), a.at<D>(8), a.at<D>(9), a.at<D>(10), a.at<I>(11), a.at<D>(12),
                a.at<I>(13), a.at<D>(14), a.at<D>(15), a.at<D>(16), a.at<D>(17), a.at<D>(18),
                a.at<D>(19), a.at<D>(20), a.at<D>(21), a.at<D>(22), a.at<D>(23), a.at<D>(24),
                a.at<I>(25), a.at<D>(26), a.at<D>(27), a.at<D>(28), a.at<I>(29), a.at<I>(30),
                a.at<D>(31), a.at<void>(32), a.at<I>(33));
       }},
      {"GPLLLE",
       {K::temperature, K::pressure,   K::fractions, K::stream_count, K::fractions, K::count,
        K::real,        K::real,       K::output,    K::shown_count,  K::output,    K::output,
        K::output,      K::output,     K::output,    K::output,       K::output,    K::output,
        K::setno_out,   K::reserved,   K::reserved,  K::status,       K::stream,    K::history,
        K::reserved,    K::param_icall},
       [](const Args& a) {
         // GPLLLE has 26 slots; slots 19 and 20 are reserved and passed as void, and STATUS is
         // slot 21.
         GPLLLE(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5), a.at<D>(6),
                a.at<D>(7), a.at<D>(8), a.at<I>(9), a.at<D>(10), a.at<D>(11), a.at<D>(12),
                a.at<D>(13), a.at<D>(14), a.at<D>(15), a.at<D>(16), a.at<D>(17), a.at<D>(18),
                a.at<void>(19), a.at<void>(20), a.at<I>(21), a.at<I>(22), a.at<D>(23),
                a.at<void>(24), a.at<I>(25));
       }},
      {"GPL3PFKC", three_phase,
       [](const Args& a) {
         // GPL3PFKC inserts the two required texts (26, 27) and the key count (28) after
         // relaxation, which shifts STATUS to 32 and ICALL to 36. The trailing 8 and 40 are fixed
         // and are not slots.
         GPL3PFKC(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5),
                  a.at<D>(6), a.at<I>(7), a.at<D>(8), a.at<D>(9), a.at<D>(10), a.at<I>(11),
                  a.at<D>(12), a.at<I>(13), a.at<D>(14), a.at<D>(15), a.at<D>(16), a.at<D>(17),
                  a.at<D>(18), a.at<D>(19), a.at<D>(20), a.at<D>(21), a.at<D>(22), a.at<D>(23),
                  a.at<D>(24), a.at<I>(25), a.at<char>(26), a.at<char>(27), a.at<I>(28),
                  a.at<D>(29), a.at<D>(30), a.at<D>(31), a.at<I>(32), a.at<I>(33), a.at<D>(34),
                  a.at<void>(35), a.at<I>(36), 8, 40);
       }},
      {"GPLLLEKC",
       {K::temperature,   K::pressure,      K::fractions, K::stream_count, K::fractions,  K::count,
        K::real,          K::real,          K::output,    K::reserved,     K::output,     K::output,
        K::output,        K::output,        K::output,    K::output,       K::output,     K::output,
        K::required_text, K::required_text, K::key_count, K::setno_out,    K::output,     K::output,
        K::status,        K::stream,        K::history,   K::reserved,     K::param_icall},
       [](const Args& a) {
         // GPLLLEKC has 29 slots. Slot 9 is reserved rather than a shown count, and GPLLLE's
         // reserved pair is gone. The texts and key count now come before setno_out, so STATUS is
         // slot 24.
         GPLLLEKC(a.at<D>(0), a.at<D>(1), a.at<D>(2), a.at<I>(3), a.at<D>(4), a.at<I>(5),
                  a.at<D>(6), a.at<D>(7), a.at<D>(8), a.at<I>(9), a.at<D>(10), a.at<D>(11),
                  a.at<D>(12), a.at<D>(13), a.at<D>(14), a.at<D>(15), a.at<D>(16), a.at<D>(17),
                  a.at<char>(18), a.at<char>(19), a.at<I>(20), a.at<D>(21), a.at<D>(22),
                  a.at<D>(23), a.at<I>(24), a.at<I>(25), a.at<D>(26), a.at<void>(27), a.at<I>(28),
                  8, 40);
       }},
  };
}

// GetDLLInitializationData has no slots, so it gets only the valid call and never a hostile one.
std::vector<Export> startup_rows() {
  return {
      {"QDInitialize", {K::init_block}, [](const Args& a) { QDInitialize(a.at<void>(0)); }},
      {"GetDLLInitializationData", {}, [](const Args&) { GetDLLInitializationData(); }},
      {"RegisterDummyOptionsHandler",
       {K::reserved},
       [](const Args& a) { RegisterDummyOptionsHandler(a.at<void>(0)); }},
  };
}

// GPLAWS takes 25 integers: an extent first, a selector last, and 23 integer outputs between them.
std::vector<Export> workspace_rows() {
  std::vector<Kind> kinds(25, K::int_out);
  kinds.front() = K::extent;
  kinds.back() = K::selector;
  return {{"GPLAWS", kinds, [](const Args& a) {
             GPLAWS(a.at<I>(0), a.at<I>(1), a.at<I>(2), a.at<I>(3), a.at<I>(4), a.at<I>(5),
                    a.at<I>(6), a.at<I>(7), a.at<I>(8), a.at<I>(9), a.at<I>(10), a.at<I>(11),
                    a.at<I>(12), a.at<I>(13), a.at<I>(14), a.at<I>(15), a.at<I>(16), a.at<I>(17),
                    a.at<I>(18), a.at<I>(19), a.at<I>(20), a.at<I>(21), a.at<I>(22), a.at<I>(23),
                    a.at<I>(24));
           }}};
}

}  // namespace

// The table is built once, on first use, as a function-local static; the language runs that
// initialization only once, even with several threads. Parts are appended in a fixed order, giving
// 54 rows: 10 evaluation, 4 temperature, 9 parameter, 2 electrolyte, 21 unit, 4 key-component, 3
// start-up and 1 workspace.
const std::vector<Export>& exports() {
  static const std::vector<Export> all = [] {
    std::vector<Export> rows;
    for (auto part : {evaluation_rows, temperature_rows, parameter_rows, electrolyte_rows,
                      unit_rows, key_component_rows, startup_rows, workspace_rows}) {
      // part() returns a temporary vector, so its rows can be moved out rather than copied.
      for (Export& e : part()) rows.push_back(std::move(e));
    }
    return rows;
  }();
  return all;
}

}  // namespace lptest::hostile
