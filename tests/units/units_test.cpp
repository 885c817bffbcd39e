// The unit-conversion family: every member's factors in both directions and
// both unit sets, the temperature offsets, the constants, and the flag-error
// message at print level above 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/capture.h"
#include "localprops/host_services.h"
#include "localprops/units.h"
#include "units/units.h"

namespace {

using Conversion = double (*)(const double*, const int32_t*, const int32_t*);

// A conversion entry holds the factor for unit set 1 (metric) and for unit set 2 (English).
struct Member {
  const char* name;
  Conversion convert;
  double metric;
  double english;
};

// The table is built once, on first use, as a function-local static.
const std::vector<Member>& members() {
  static const std::vector<Member> all = {
      {"GPAREA", GPAREA, 1, 10.763910416709722},
      {"GPCP", GPCP, 0.001, 0.00023884589662749594},
      {"GPHFLO", GPHFLO, 3.6000000000000003e-06, 3.4121414798969424e-06},
      {"GPHTC", GPHTC, 0.001, 0.00017610904672173009},
      {"GPLEN", GPLEN, 1, 3.280839895013123},
      {"GPMASS", GPMASS, 1, 2.2046226},
      {"GPMFLO", GPMFLO, 3600.0, 7936.64136},
      {"GPMHOL", GPMHOL, 1, 2.2046226},
      {"GPMRHO", GPMRHO, 1, 0.062427962033560894},
      {"GPPRES", GPPRES, 1e-05, 0.00014503773758649924},
      {"GPQHOL", GPQHOL, 1e-09, 9.478170777491507e-10},
      {"GPRHO", GPRHO, 1, 0.062427962033560894},
      {"GPSPH", GPSPH, 1e-09, 4.299226139294927e-10},
      {"GPSPS", GPSPS, 0.001, 0.00023884589662749594},
      {"GPCON", GPCON, 1, 0.5778008898133703},
      {"GPVOL", GPVOL, 1, 35.314666721488585},
      {"GPVISC", GPVISC, 1000.0, 1000.0},
  };
  return all;
}

class Units : public lptest::FrameTest {
 protected:
  // Every printed line goes to the capture, and the global print level GPIOUT is saved here and
  // restored in TearDown, since the tests change it.
  void SetUp() override {
    FrameTest::SetUp();
    install(&printed);
    saved_level_ = GPIOUT;
  }
  void TearDown() override {
    GPIOUT = saved_level_;
    FrameTest::TearDown();
  }
  lptest::CapturingPrintHandler printed;
  int64_t saved_level_ = 0;
};

// Every argument is passed by pointer, the calling convention the conversion functions use.
double call(Conversion f, double value, int32_t direction, int32_t unit_set) {
  return f(&value, &direction, &unit_set);
}

// Direction 1 divides by the factor and direction 2 multiplies by it. For example, GPVISC turns
// 1.0 into 1 / 1000 = 0.001 in either unit set.
TEST_F(Units, EveryMemberDividesToSiAndMultipliesFromSi) {
  const double v = 123.456;
  for (const auto& m : members()) {
    // A factor of 1 passes the value through untouched.
    EXPECT_EQ(call(m.convert, v, 1, 1), m.metric == 1 ? v : v / m.metric) << m.name;
    EXPECT_EQ(call(m.convert, v, 1, 2), m.english == 1 ? v : v / m.english) << m.name;
    EXPECT_EQ(call(m.convert, v, 2, 1), m.metric == 1 ? v : v * m.metric) << m.name;
    EXPECT_EQ(call(m.convert, v, 2, 2), m.english == 1 ? v : v * m.english) << m.name;
  }
  EXPECT_EQ(call(GPVISC, 1.0, 1, 1), 0.001);
  EXPECT_EQ(call(GPVISC, 1.0, 1, 2), 0.001);
  // Valid flags never print anything.
  EXPECT_TRUE(printed.lines.empty());
}

TEST_F(Units, PressureFloorOfTheModels) {
  // Direction 2 in metric multiplies 1e-5 by 1e-5, which gives exactly the 1e-10 pressure floor.
  EXPECT_EQ(call(GPPRES, 1e-5, 2, 1), lp::units::kMetricPressureFloor);
  EXPECT_DOUBLE_EQ(lp::units::kMetricPressureFloor, 1e-10);
}

TEST_F(Units, TemperatureOffsetsAndConstants) {
  struct Case {
    double value;
    int32_t direction, unit_set;
    double expected;
  };
  // Metric adds 273.15, so 25 gives 298.15. English computes (F - 32) / 1.8 + 273.15, so 212 gives
  // 373.15. Direction 2 undoes each of these.
  for (const Case& c : std::vector<Case>{{25.0, 1, 1, 298.15},
                                         {212.0, 1, 2, 373.15},
                                         {298.15, 2, 1, 25.0},
                                         {373.15, 2, 2, 212.0},
                                         {0.0, 1, 2, (0.0 - 32.0) / 1.8 + 273.15}}) {
    const double got = call(GPTEMP, c.value, c.direction, c.unit_set);
    EXPECT_NEAR(got, c.expected, 1e-12) << c.value;
  }
  const int32_t u1 = 1, u2 = 2, u3 = 3;
  EXPECT_EQ(GPGASR(&u1), 8.31433);
  EXPECT_EQ(GPGASR(&u2), 1.98584);
  EXPECT_EQ(GPTOFF(&u1), 273.15);
  EXPECT_EQ(GPTOFF(&u2), 459.67);
  // At print level 0 the invalid unit set 3 returns 0.0 without a message.
  GPIOUT = 0;
  EXPECT_EQ(GPGASR(&u3), 0.0);
  EXPECT_EQ(GPTOFF(&u3), 0.0);
  EXPECT_TRUE(printed.lines.empty());
}

TEST_F(Units, BadFlagsGiveZeroAndAMessageAbovePrintLevelOne) {
  struct Case {
    int32_t direction, unit_set;
  };
  for (const Case& c : std::vector<Case>{
           {1, 3}, {0, 1}, {3, 1}, {2, 0}, {-1, 7}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 1}}) {
    for (int64_t level : {1, 2}) {
      GPIOUT = level;
      printed.lines.clear();
      printed.ended_units.clear();
      for (const auto& m : members()) {
        EXPECT_EQ(call(m.convert, 5.0, c.direction, c.unit_set), 0.0) << m.name;
        if (level > 1) {
          ASSERT_EQ(printed.lines.size(), 1u) << m.name;
          // The message is the name, a fixed text, the unit-set flag and then the direction flag,
          // with a trailing space. The message also ends unit -1 once.
          EXPECT_EQ(printed.lines[0],
                    std::string(m.name) +
                        "-F-invalid UOM conversion flag or direction flag.         IUOM flag= " +
                        std::to_string(c.unit_set) +
                        ", IDRCT flag= " + std::to_string(c.direction) + " ")
              << m.name;
          EXPECT_EQ(printed.ended_units, std::vector<int32_t>{-1});
          printed.lines.clear();
          printed.ended_units.clear();
        }
      }
      // GPTEMP is checked separately because it is not in the factor table, but it follows the
      // same rule.
      EXPECT_EQ(call(GPTEMP, 5.0, c.direction, c.unit_set), 0.0);
      EXPECT_EQ(printed.lines.size(), level > 1 ? 1u : 0u);
    }
  }
}

TEST_F(Units, ConstantsAndCallerReportsName) {
  GPIOUT = 2;
  const int32_t bad = 3, direction = 1;
  EXPECT_EQ(GPTOFF(&bad), 0.0);
  ASSERT_EQ(printed.lines.size(), 1u);
  // GPTOFF takes no direction, so its message reports IDRCT flag= 0.
  EXPECT_EQ(printed.lines[0],
            "GPTOFF-F-invalid UOM conversion flag or direction flag.         IUOM flag= 3, "
            "IDRCT flag= 0 ");
  // The caller's name is printed as it is: never read as a format, and a C
  // caller's NUL padding ends the name only.
  const struct {
    std::string name;
    std::string printed;
  } callers[] = {
      {"MYPROC", "MYPROC"},
      {"%I64d%s%%", "%I64d%s%%"},
      {std::string("AB\0\0", 4), "AB"},
  };
  for (const auto& c : callers) {
    SCOPED_TRACE(c.printed);
    printed.lines.clear();
    // The name's length is passed explicitly as the last argument, so the name does not need a
    // terminating NUL.
    GPCERR(c.name.data(), &bad, &direction, c.name.size());
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0], c.printed +
                                    "-F-invalid UOM conversion flag or direction flag.         "
                                    "IUOM flag= 3, IDRCT flag= 1 ");
  }
  // A name of "%" signs too long for the 255-character text is cut between
  // pairs, so no lone "%" is left to be read as a specifier.
  const std::string percents(300, '%');
  printed.lines.clear();
  GPCERR(percents.data(), &bad, &direction, percents.size());
  ASSERT_EQ(printed.lines.size(), 1u);
  // Each "%" in the name is doubled, which makes 600 characters. The 255-character text is cut
  // after 254 of them, an even count, and the "-" fills the last place. Printing turns each "%%"
  // back into one "%", which leaves 127.
  EXPECT_EQ(printed.lines[0], std::string(127, '%') + "-");
  printed.lines.clear();
  GPIOUT = 1;
  // At print level 1 GPCERR prints nothing.
  GPCERR("MYPROC", &bad, &direction, 6);
  EXPECT_TRUE(printed.lines.empty());
}

}  // namespace
