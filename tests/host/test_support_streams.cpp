// Streams of the stand-in host: what SAISST describes, the permutation
// between host and stream order, and the failures a procedure must see.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"

namespace {

// Reads a DMS_PLEX word as the integer whose bits it holds. The index counts from 1, as the
// indices from SAISST and SAIWSO do, so integer_word(k + 1) reads DMS_PLEX[k].
int64_t integer_word(int64_t index) { return std::bit_cast<int64_t>(DMS_PLEX[index - 1]); }

// Every test starts from a reset host with the same five components, numbered 1 to 5 in the order
// given below. TearDown resets again so that no stream, descriptor or report line reaches the next
// test.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    // The tests depend on this numbering. Component 3 is METHANE, and 6 is one past the end, so
    // define_stream, set_water_component and SAIGCI all refuse it.
    standin::set_components({{"N2", 28.014},
                             {"CO2", 44.01},
                             {"METHANE", 16.043},
                             {"ETHANE", 30.07},
                             {"PROPANE", 44.097}});
  }
  void TearDown() override { standin::reset(); }

  // The index vector is filled with -1 first so that any slot SAISST leaves unset shows up. STATUS
  // starts at 1 so the check can tell that success leaves it alone. The vector is returned even
  // when that check fails.
  static std::vector<int64_t> describe(int64_t stream) {
    std::vector<int64_t> idx(LP_SAISST_NIDX, -1);
    int64_t status = 1;
    SAISST(&stream, idx.data(), &status);
    EXPECT_EQ(status, 1) << "SAISST changed the status on success";
    return idx;
  }
};

TEST_F(Streams, DescribesEveryPartOfAPermutedStream) {
  standin::StreamSpec spec;
  spec.components = {3, 5, 1};
  spec.record.method = 7;
  spec.record.chemistry = 12;
  spec.record.water_method = 9;
  spec.s1 = 2;
  spec.s2 = 0.25;
  spec.s3 = 6;
  const int64_t stream = standin::define_stream(spec);
  const std::vector<int64_t> idx = describe(stream);

  // k counts from 1. s1 is the integer at word k + 1, s2 is the real at word k + 2 (DMS_PLEX[k +
  // 1] in 0-based terms), and s3 is the integer at word k + 3.
  const int64_t k = idx[0];
  EXPECT_EQ(integer_word(k + 1), 2);
  EXPECT_EQ(DMS_PLEX[k + 1], 0.25);
  EXPECT_EQ(integer_word(k + 3), 6);
  // The record sits where stream_record_index says. Its word 1 holds the method, word 3 the
  // chemistry, word 4 a flag that defaults to 1, and word 5 the water method.
  EXPECT_EQ(idx[1], standin::stream_record_index(stream));
  EXPECT_EQ(integer_word(idx[1]), 7);
  EXPECT_EQ(integer_word(idx[1] + 2), 12);
  EXPECT_EQ(integer_word(idx[1] + 3), 1);  // chem_h_flag default
  EXPECT_EQ(integer_word(idx[1] + 4), 9);
  // The component list appears twice in stream order, at idx[2] and at SAIWSO[0], and its length 3
  // is in SAIWSO[1].
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(integer_word(idx[2] + j), spec.components[j]);
    EXPECT_EQ(integer_word(SAIWSO[0] + j), spec.components[j]);
  }
  EXPECT_EQ(SAIWSO[1], 3);
  EXPECT_EQ(idx[6], 0);
  EXPECT_EQ(idx[7], 0);

  // Every slice holds DMS_NCOMP reals without touching another slice or the
  // stream's own data.
  std::vector<int64_t> slices = {idx[3], idx[4], idx[5]};
  // Slice s gets 100 * s + i in its word i. Nothing is read back until every slice is written, so
  // any overlap shows up as a later slice's value; slice 1, for example, must still read 101 at i
  // = 1.
  slices.insert(slices.end(), std::begin(SAIJSO), std::end(SAIJSO));
  const int64_t ncomp = DMS_NCOMP[0];
  for (std::size_t s = 0; s < slices.size(); ++s)
    for (int64_t i = 0; i < ncomp; ++i) DMS_PLEX[slices[s] - 1 + i] = 100.0 * s + i;
  for (std::size_t s = 0; s < slices.size(); ++s)
    for (int64_t i = 0; i < ncomp; ++i) ASSERT_EQ(DMS_PLEX[slices[s] - 1 + i], 100.0 * s + i);
  // The record and both copies of the component list keep their first words, so no slice ran into
  // them.
  EXPECT_EQ(integer_word(idx[1]), 7);
  EXPECT_EQ(integer_word(idx[2]), 3);
  EXPECT_EQ(integer_word(SAIWSO[0]), 3);
}

// Moving every block makes the indices taken before stale. A new SAISST call must return a
// different data index, with the stream's values and a caller's record edit carried over.
TEST_F(Streams, FreshIndicesAfterTheHostMovedItsBlocks) {
  standin::StreamSpec spec;
  spec.record.method = 4;
  spec.s3 = 9;
  const int64_t stream = standin::define_stream(spec);
  const std::vector<int64_t> before = describe(stream);
  // A caller's edit of the record (word 6) travels with the block.
  DMS_PLEX[before[1] + 5 - 1] = std::bit_cast<double>(int64_t{3});
  standin::dms_move_all_blocks();
  const std::vector<int64_t> after = describe(stream);
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(integer_word(after[0] + 3), 9);
  EXPECT_EQ(integer_word(after[1]), 4);
  EXPECT_EQ(integer_word(after[1] + 5), 3);
  // With no component list the stream holds all five components in host order, so its fifth entry
  // is 5.
  EXPECT_EQ(integer_word(after[2] + 4), 5);
  EXPECT_EQ(standin::stream_record_index(stream), after[1]);
  EXPECT_EQ(standin::dms_blocks_in_use(), 0) << "stream data count as caller blocks";
}

// SAISAO maps host order to stream order: stream position j gets the host value of component
// components[j]. SAIASO is its inverse, so applying both must give back the input.
TEST_F(Streams, PermutationRoundTrip) {
  struct Case {
    const char* name;
    std::vector<int64_t> components;
    std::vector<double> host;       // host order
    std::vector<double> procedure;  // expected stream order
  };
  // Tracing the permutation case: the stream's first component is 3, so procedure[0] is host[2] =
  // 30; then component 1 gives 10 and component 5 gives 50.
  const Case cases[] = {
      {"all in host order", {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"permutation", {3, 1, 5, 2, 4}, {10, 20, 30, 40, 50}, {30, 10, 50, 20, 40}},
      // A subset's host order is its components in ascending number: 2, 4, 5.
      {"subset", {5, 2, 4}, {20, 40, 50}, {50, 20, 40}},
      {"even count", {4, 2, 1, 3}, {10, 20, 30, 40}, {40, 20, 10, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::StreamSpec spec;
    spec.components = c.components;
    const int64_t stream = standin::define_stream(spec);
    // This call is made only for its side effect, because the permutation follows the stream last
    // passed to SAISST.
    describe(stream);
    const auto n = static_cast<int64_t>(c.host.size());
    // The outputs start at -1 so that any position left unwritten fails the comparison.
    std::vector<double> procedure(c.host.size(), -1.0), back(c.host.size(), -1.0);
    SAISAO(&n, c.host.data(), procedure.data());
    EXPECT_EQ(procedure, c.procedure);
    SAIASO(&n, procedure.data(), back.data());
    EXPECT_EQ(back, c.host);
    // One vector passed as both: permuted as if it had been copied first.
    std::vector<double> in_place = c.host;
    SAISAO(&n, in_place.data(), in_place.data());
    EXPECT_EQ(in_place, c.procedure);
    SAIASO(&n, in_place.data(), in_place.data());
    EXPECT_EQ(in_place, c.host);
  }
  // No case may report anything, not even a count mismatch.
  EXPECT_TRUE(standin::report_lines().empty());
}

// Defining a stream does not make it current; only SAISST does. Stream a reverses the five
// components, so host value 5 comes first. Stream b keeps host order, so 1 comes first.
TEST_F(Streams, PermutationFollowsTheLastDescribedStream) {
  standin::StreamSpec reversed;
  reversed.components = {5, 4, 3, 2, 1};
  const int64_t a = standin::define_stream(reversed);
  const int64_t b = standin::define_stream({});
  describe(a);
  standin::define_stream({});  // defining another stream does not change the current one
  const int64_t n = 5;
  const double host[5] = {1, 2, 3, 4, 5};
  double out[5];
  SAISAO(&n, host, out);
  EXPECT_EQ(out[0], 5.0);
  describe(b);
  SAISAO(&n, host, out);
  EXPECT_EQ(out[0], 1.0);
}

// After the reset no stream has been described. SAISAO reports this and copies the n = 3 values as
// they are, which out[2] = 3 shows.
TEST_F(Streams, WrongCountOrNoStreamCopiesUnpermutedAndSaysSo) {
  const double host[5] = {1, 2, 3, 4, 5};
  double out[5] = {0, 0, 0, 0, 0};
  const int64_t n = 3;
  SAISAO(&n, host, out);
  EXPECT_NE(standin::report_lines().back().find("SAISAO-F-No stream"), std::string::npos);
  EXPECT_EQ(out[2], 3.0);

  standin::StreamSpec reversed;
  reversed.components = {5, 4, 3, 2, 1};
  describe(standin::define_stream(reversed));
  // Now a five-component stream is current but n is 3. The values are still copied unpermuted, so
  // out[0] stays 1, and nothing is written beyond index 2.
  SAIASO(&n, host, out);
  EXPECT_NE(standin::report_lines().back().find("SAIASO-F-3 values for a stream of 5"),
            std::string::npos);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[3], 0.0) << "wrote past n";
}

TEST_F(Streams, InPlacePermutationIsSafe) {
  standin::StreamSpec spec;
  spec.components = {2, 3, 1};
  describe(standin::define_stream(spec));
  // Host order of 1, 2, 3 -> stream order 2, 3, 1.
  double v[3] = {10, 20, 30};
  const int64_t n = 3;
  // Input and output are the same array here. Copying position by position without a temporary
  // would give 20, 30, 20, because v[0] is overwritten before stream position 2 reads it.
  SAISAO(&n, v, v);
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{20, 30, 10}));
  SAIASO(&n, v, v);
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{10, 20, 30}));
}

// Every SAISST failure sets STATUS to 4 and writes a message containing the text given in its
// case. Descriptor 0 is refused like any other unknown one.
TEST_F(Streams, DescriptionFailuresSetStatusFourWithAMessage) {
  const int64_t good = standin::define_stream({});
  const int64_t failing = standin::define_stream({});
  standin::set_stream_failure(failing, true);
  struct Case {
    const char* name;
    int64_t descriptor;
    const char* message;
  };
  const Case cases[] = {
      {"unknown descriptor", 987654, "SAISST-F-Unknown stream descriptor 987654"},
      {"zero descriptor", 0, "SAISST-F-Unknown stream descriptor 0"},
      {"failure requested", failing, "cannot be described"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t idx[LP_SAISST_NIDX] = {};
    int64_t status = 1;
    SAISST(&c.descriptor, idx, &status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(standin::report_lines().back().find(c.message), std::string::npos);
  }
  int64_t status = 1;
  int64_t idx[LP_SAISST_NIDX] = {};
  // A missing descriptor address is refused in the same way.
  SAISST(nullptr, idx, &status);
  EXPECT_EQ(status, 4);

  // A new component list retires every stream.
  standin::set_components({{"WATER", 18.01528}});
  status = 1;
  SAISST(&good, idx, &status);
  EXPECT_EQ(status, 4);
  // Descriptors are not reused, so the old one stays unknown.
  const int64_t fresh = standin::define_stream({});
  EXPECT_NE(fresh, good);
  EXPECT_NE(fresh, failing);
}

// first_word_past is the 1-based word just after a part's last component word, hence the - 1
// below. The next SAISST call finds the damage, fails once and names the part. The call after that
// succeeds, so each overrun is reported once and three are counted in all.
TEST_F(Streams, WritingPastASliceFailsTheNextDescription) {
  const int64_t stream = standin::define_stream({});
  const std::vector<int64_t> idx = describe(stream);
  const int64_t ncomp = DMS_NCOMP[0];
  struct Case {
    const char* part;
    int64_t first_word_past;
  };
  const Case cases[] = {
      {"scratch slice 2", idx[4] + ncomp},
      {"SAIJSO entry 20", SAIJSO[19] + ncomp},
      {"component list", idx[2] + ncomp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    DMS_PLEX[c.first_word_past - 1] = 0.0;
    int64_t fresh[LP_SAISST_NIDX] = {};
    int64_t status = 1;
    SAISST(&stream, fresh, &status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(standin::report_lines().back().find(std::string(c.part) + " was written past"),
              std::string::npos)
        << standin::report_lines().back();
    status = 1;
    SAISST(&stream, fresh, &status);
    EXPECT_EQ(status, 1) << "reported more than once";
  }
  EXPECT_EQ(standin::dms_overruns(), 3);
}

// Set-up errors throw instead of setting a status. The throwing cases are a repeated component,
// numbers 0 and 6 outside the five components, an unknown descriptor, an 11-character name, and
// any stream while the component list is empty.
TEST_F(Streams, SetUpMisuseThrows) {
  standin::StreamSpec bad;
  bad.components = {1, 1};
  EXPECT_THROW(standin::define_stream(bad), std::invalid_argument);
  bad.components = {6};
  EXPECT_THROW(standin::define_stream(bad), std::invalid_argument);
  bad.components = {0};
  EXPECT_THROW(standin::define_stream(bad), std::invalid_argument);
  EXPECT_THROW(standin::stream_record_index(424242), std::out_of_range);
  EXPECT_THROW(standin::set_components({{"TOOLONGNAME", 1.0}}), std::invalid_argument);
  EXPECT_THROW(standin::set_water_component(6), std::out_of_range);
  standin::set_components({});
  EXPECT_THROW(standin::define_stream({}), std::invalid_argument);
}

// SAIGCI fills an 8-character buffer with the identifier padded with blanks, taking the length as
// a separate argument after the buffer. A number with no component leaves eight blanks and reports
// a failure.
TEST_F(Streams, ComponentIdentifiersAreBlankPadded) {
  char id[8];
  const int64_t three = 3;
  SAIGCI(&three, id, sizeof id);
  EXPECT_EQ(std::string(id, 8), "METHANE ");
  const int64_t one = 1;
  SAIGCI(&one, id, sizeof id);
  EXPECT_EQ(std::string(id, 8), "N2      ");
  const int64_t six = 6;
  SAIGCI(&six, id, sizeof id);
  EXPECT_EQ(std::string(id, 8), "        ");
  EXPECT_NE(standin::report_lines().back().find("SAIGCI-F-No component 6"), std::string::npos);
}

}  // namespace
