/*
 * Tests how components of an electrolyte stream are classified and how compositions move between
 * the full component list and a reduced one. ClassifyComponents reads the stream record and gives
 * each component a code, plus groups a, b and s that hold component numbers and 1-based positions.
 * SACHMBPX gathers the composition of the components it keeps into reduced arrays and records
 * their positions. Bit 0 of its mapped flag tells whether anything was left out. SACHMVRY and
 * MapComponentVector use those positions to move values between the two lists. The refusal tests
 * check that a message is logged and nothing is written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "params/electrolyte.h"
#include "test_procedure_frame_support.h"

namespace {

using lp::ClassifyComponents;
using lptest::ParamsTest;
namespace props = standin::props;

class ElectrolyteTest : public ParamsTest {};

// Component numbers are 1-based, so a flowsheet of three components gives {1, 2, 3}.
std::vector<int64_t> all_components() {
  std::vector<int64_t> numbers(static_cast<std::size_t>(standin::component_count()));
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int64_t>(i) + 1;
  return numbers;
}

TEST_F(ElectrolyteTest, WithoutChemistryOrSolidsEveryComponentIsMolecular) {
  const int64_t stream = props::make_stream({"WATER", "METHANE", "PROPANE"});
  const int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream));
  const std::vector<int64_t> components = all_components();
  const lp::ComponentClasses classes = ClassifyComponents(components, record);
  EXPECT_EQ(classes.codes, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(classes.a.numbers, components);
  EXPECT_EQ(classes.b.numbers, components);
  EXPECT_EQ(classes.b.positions, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(classes.s.count(), 0u);

  const int64_t n = 3;
  const double x[3] = {0.2, 0.3, 0.5};
  // pos is pre-filled with 7 so the test can tell whether SACHMBPX wrote it.
  int64_t m = 0, componentsr[3] = {}, pos[3] = {7, 7, 7};
  double xr[3] = {};
  // The flag starts at 5, with bit 0 set, so the test can see that bit cleared when no component
  // is dropped.
  int32_t mapped = 5;
  SACHMBPX(&n, x, components.data(), const_cast<int64_t*>(record), &m, xr, componentsr, pos,
           &mapped);
  EXPECT_EQ(mapped & 1, 0);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(std::vector<double>(xr, xr + 3), std::vector<double>(x, x + 3));
  EXPECT_EQ(std::vector<int64_t>(componentsr, componentsr + 3), components);
  EXPECT_EQ(pos[0], 7) << "positions are not written when nothing is left out";
}

// Codes from the host datum, the two species lists and the solids, and the
// precedence between them.
TEST_F(ElectrolyteTest, ChemistryClassifiesEveryKind) {
  const std::vector<int64_t> n =
      props::register_components({"WATER", "NA+", "CO2", "H2S", "NACL", "CACO3", "METHANE"});
  props::Chemistry chemistry;
  chemistry.species1 = {n[2]};        // CO2: first species list
  chemistry.species2 = {n[3], n[1]};  // H2S second list; NA+ also marked by its charge
  std::vector<double> reaction(n.size(), 0.0);
  reaction[4] = -1.0;  // NACL takes part; CACO3 does not
  reaction[1] = 1.0;
  chemistry.reactions = {reaction};
  props::StreamOptions options;
  options.chemistry = props::define_chemistry(chemistry);
  const int64_t stream = props::add_stream(props::Method::PengRobinson, options);
  const int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream));

  const lp::ComponentClasses classes = ClassifyComponents(n, record);
  // The codes read WATER 0, NA+ 1, CO2 2, H2S 4, NACL 3, CACO3 5, METHANE 0. NA+ is on the second
  // species list, yet it gets 1 rather than 4, so the charge takes precedence over the list.
  EXPECT_EQ(classes.codes, (std::vector<int64_t>{0, 1, 2, 4, 3, 5, 0}));
  // Group a holds only the code-0 components.
  EXPECT_EQ(classes.a.positions, (std::vector<int64_t>{1, 7}));
  // Group b holds every component except those coded 1 or 2.
  EXPECT_EQ(classes.b.positions, (std::vector<int64_t>{1, 4, 5, 6, 7}));
  EXPECT_EQ(classes.s.positions, (std::vector<int64_t>{5, 6}));
  EXPECT_EQ(classes.s.numbers, (std::vector<int64_t>{n[4], n[5]}));

  const int64_t count = 7;
  const double x[7] = {0.1, 0.2, 0.3, 0.05, 0.15, 0.12, 0.08};
  int64_t m = 0, componentsr[7] = {}, pos[7] = {};
  double xr[7] = {};
  int32_t mapped = 0;
  // SACHMBPX keeps exactly the group b positions. The flag's bit 0 is set because NA+ and CO2 are
  // dropped.
  SACHMBPX(&count, x, n.data(), const_cast<int64_t*>(record), &m, xr, componentsr, pos, &mapped);
  EXPECT_EQ(mapped & 1, 1);
  ASSERT_EQ(m, 5);
  const int64_t expected_pos[5] = {1, 4, 5, 6, 7};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(pos[j], expected_pos[j]);
    EXPECT_EQ(componentsr[j], n[static_cast<std::size_t>(expected_pos[j] - 1)]);
    // The kept fractions sum to 0.5 and are copied unchanged.
    EXPECT_EQ(xr[j], x[expected_pos[j] - 1]) << "the reduced composition is not renormalised";
  }
}

// Mode 1 gathers full[pos-1] into reduced. Mode 2 zeroes full and then scatters reduced into it.
// Any other mode leaves both vectors as they were.
TEST(MapComponentVector, GathersScattersAndIgnoresOtherModes) {
  std::vector<double> full = {1, 2, 3, 4};
  std::vector<double> reduced = {0, 0};
  const std::vector<int64_t> pos = {4, 2};
  // With positions {4, 2}, the gather gives full[3] = 4 and full[1] = 2.
  lp::MapComponentVector(1, full, pos, reduced);
  EXPECT_EQ(reduced, (std::vector<double>{4, 2}));
  lp::MapComponentVector(2, full, pos, reduced);
  EXPECT_EQ(full, (std::vector<double>{0, 2, 0, 4}));
  std::vector<double> before = full;
  lp::MapComponentVector(3, full, pos, reduced);
  EXPECT_EQ(full, before);
  // Positions outside the full list are not trusted.
  const std::vector<int64_t> bad = {0, 9};
  // Positions 0 and 9 fall outside the four entries, so nothing is scattered. The zeroing still
  // happens and leaves full all zero.
  lp::MapComponentVector(2, full, bad, reduced);
  EXPECT_EQ(full, (std::vector<double>{0, 0, 0, 0}));
}

TEST(Sachmvry, ScattersWhenMappedAndCopiesOtherwise) {
  const int64_t n = 4, m = 2, pos[2] = {1, 3};
  const double reduced[4] = {0.2, 0.8, 0.5, 0.6};
  double full[4] = {9, 9, 9, 9};
  const int32_t mapped = 1;
  SACHMVRY(&mapped, &n, &m, pos, reduced, full);
  // With bit 0 set, the first m values go to positions 1 and 3 and every other entry is zeroed.
  // The values 0.5 and 0.6, beyond m, are ignored.
  EXPECT_EQ(std::vector<double>(full, full + 4), (std::vector<double>{0.2, 0, 0.8, 0}));
  // Only bit 0 of the first byte counts.
  const int32_t not_mapped = 2;
  // When bit 0 is clear, all n values are copied straight across, whatever m is.
  SACHMVRY(&not_mapped, &n, &m, pos, reduced, full);
  EXPECT_EQ(std::vector<double>(full, full + 4), (std::vector<double>{0.2, 0.8, 0.5, 0.6}));
}

// SACHMBPX indexes the host's tables with the component numbers it is given:
// numbers outside the flowsheet read neighbouring words or crash, and a
// negative count came back as the mapped count. Refused with a message,
// nothing written.
TEST_F(ElectrolyteTest, SachmbpxRefusesComponentsOutsideTheFlowsheetAndNegativeCounts) {
  const int64_t stream = props::make_stream({"WATER", "METHANE", "PROPANE"});
  int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream));
  const int64_t nc = standin::component_count();
  // The list covers zero, negative numbers, one past the last component, and both int64 extremes.
  // The extremes check that the number is range-checked and then printed in full in the message.
  const int64_t bad_numbers[] = {0,
                                 -1,
                                 nc + 1,
                                 100000000,
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max()};
  for (const int64_t bad : bad_numbers) {
    log.clear();
    const int64_t n = 2;
    const int64_t components[2] = {1, bad};
    const double x[2] = {0.5, 0.5};
    // Each output is pre-filled with a sentinel so the test can show that a refused call wrote
    // nothing.
    int64_t m = 77, componentsr[2] = {7, 7}, pos[2] = {7, 7};
    double xr[2] = {7, 7};
    int32_t mapped = 5;
    SACHMBPX(&n, x, components, record, &m, xr, componentsr, pos, &mapped);
    EXPECT_TRUE(log.contains("SACHMBPX-F-Component number " + std::to_string(bad) +
                             " is not a component of the flowsheet"))
        << bad;
    EXPECT_EQ(m, 77);
    EXPECT_EQ(mapped, 5);
    EXPECT_EQ(xr[0], 7.0);
    EXPECT_EQ(componentsr[0], 7);
  }
  log.clear();
  const int64_t negative = -3;
  int64_t m = 77;
  int32_t mapped = 5;
  // The arrays are null here, yet the expected message is the negative-count one rather than a
  // missing-argument one.
  SACHMBPX(&negative, nullptr, nullptr, record, &m, nullptr, nullptr, nullptr, &mapped);
  EXPECT_TRUE(log.contains("SACHMBPX-F-Negative number of components: N = -3"));
  EXPECT_EQ(m, 77);
  EXPECT_EQ(mapped, 5);
}

TEST_F(ElectrolyteTest, HelpersRefuseMissingArguments) {
  const int64_t n = 2, m = 1, pos[1] = {1};
  const int64_t components[2] = {1, 2};
  const double x[2] = {0.5, 0.5};
  double full[2] = {7, 7}, xr[2] = {7, 7};
  int64_t mr = 77, componentsr[2] = {}, posr[2] = {};
  int32_t mapped = 1;
  const int32_t copy = 0;
  // Each lambda leaves out one argument. The record is null in every SACHMBPX call, and none of
  // them expects a complaint about it. The two calls with copy = 0 show that the copy path also
  // requires both vectors.
  const std::vector<std::function<void()>> calls = {
      [&] { SACHMVRY(nullptr, &n, &m, pos, x, full); },
      [&] { SACHMVRY(&mapped, nullptr, &m, pos, x, full); },
      [&] { SACHMVRY(&mapped, &n, nullptr, pos, x, full); },
      [&] { SACHMVRY(&mapped, &n, &m, nullptr, x, full); },
      [&] { SACHMVRY(&mapped, &n, &m, pos, nullptr, full); },
      [&] { SACHMVRY(&mapped, &n, &m, pos, x, nullptr); },
      [&] { SACHMVRY(&copy, &n, &m, pos, nullptr, full); },
      [&] { SACHMVRY(&copy, &n, &m, pos, x, nullptr); },
      [&] { SACHMBPX(nullptr, x, components, nullptr, &mr, xr, componentsr, posr, &mapped); },
      [&] { SACHMBPX(&n, nullptr, components, nullptr, &mr, xr, componentsr, posr, &mapped); },
      [&] { SACHMBPX(&n, x, nullptr, nullptr, &mr, xr, componentsr, posr, &mapped); },
      [&] { SACHMBPX(&n, x, components, nullptr, nullptr, xr, componentsr, posr, &mapped); },
      [&] { SACHMBPX(&n, x, components, nullptr, &mr, nullptr, componentsr, posr, &mapped); },
      [&] { SACHMBPX(&n, x, components, nullptr, &mr, xr, nullptr, posr, &mapped); },
      [&] { SACHMBPX(&n, x, components, nullptr, &mr, xr, componentsr, nullptr, &mapped); },
      [&] { SACHMBPX(&n, x, components, nullptr, &mr, xr, componentsr, posr, nullptr); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    log.clear();
    calls[i]();
    // Every refusal shares the "-F-Required argument missing" suffix. The outputs keep their
    // sentinels.
    EXPECT_TRUE(log.contains("-F-Required argument missing")) << "call " << i;
    EXPECT_EQ(full[0], 7.0) << "call " << i;
    EXPECT_EQ(xr[0], 7.0) << "call " << i;
    EXPECT_EQ(mr, 77) << "call " << i;
  }
  // Negative counts in SACHMVRY are refused too.
  const int64_t negative = -1;
  log.clear();
  // m is -1 while n is valid, so the check on the mapped count is separate from the check on n.
  SACHMVRY(&mapped, &n, &negative, pos, x, full);
  EXPECT_TRUE(log.contains("SACHMVRY-F-Negative number of mapped components: M = -1"));
  EXPECT_EQ(full[0], 7.0);
}

// A flowsheet with chemistry can hold more than a hundred components.
TEST_F(ElectrolyteTest, ListsLongerThanAHundredComponents) {
  const int64_t stream = props::make_stream({"WATER", "NA+", "METHANE"});
  int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(stream));
  const int64_t n = 150;
  std::vector<int64_t> components(n);
  std::vector<double> x(n);
  for (int64_t j = 0; j < n; ++j) {
    // Components cycle 1, 2, 3, which are WATER, NA+ and METHANE. Position j therefore holds NA+
    // whenever j % 3 == 1, which happens 50 times out of 150.
    components[static_cast<std::size_t>(j)] = 1 + j % 3;
    x[static_cast<std::size_t>(j)] = static_cast<double>(j);
  }
  int64_t m = 0;
  std::vector<int64_t> componentsr(n), pos(n);
  std::vector<double> xr(n);
  int32_t mapped = 0;
  SACHMBPX(&n, x.data(), components.data(), record, &m, xr.data(), componentsr.data(), pos.data(),
           &mapped);
  // 150 - 50 = 100 components are kept, so a reduced list can hold more than a hundred entries.
  ASSERT_EQ(m, 100);  // every NA+ (charged) is left out
  EXPECT_EQ(mapped & 1, 1);
  // The last kept entry is j = 149. It is component 1 + 149 % 3 = 3, so its position is 150 and
  // its fraction is 149.
  EXPECT_EQ(pos[99], 150);
  EXPECT_EQ(xr[99], 149.0);
  // Reduced entry 1 is the original j = 2, which is METHANE, number 3, because j = 1 was NA+ and
  // was dropped.
  EXPECT_EQ(componentsr[1], 3);
}

}  // namespace
