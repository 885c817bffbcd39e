// The message printer: conversions, the five-value limit, format faults shown
// in the output, line breaks, wrapping, and the two ways out (a host print
// handler, or standard output).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "frame/message.h"

namespace lptest {
namespace {

using Values = std::array<const void*, 5>;

// Filler for unused value slots; z() hands out its address, so every slot holds a readable
// pointer.
const int32_t kZero = 0;
const double kTemperature = 300.5;
// Printed with "%.1f" this is 301 integer digits plus ".0", 303 characters, more than one
// 256-character line.
const double kHuge = 1e300;
// Six integers, so a format can ask for one more value than the five slots can hold.
const int32_t kInts[] = {1, 2, 3, 4, 5, 6};
const int32_t kMinusOne = -1;
const int16_t kShortMinusFive = -5;
const int16_t kShortMinusOne = -1;
const int64_t kTrillion = 1000000000000;
const char kLetter = 'x';
const char kNul = '\0';
const char16_t kWideLetter = u'A';
const char kPadded[] = "abc                 ";  // 3 letters, 17 blanks
// Four units with two trailing blanks; passed with length_arg(4) it prints as "ab".
const char16_t kWidePadded[] = u"ab  ";
// The newline inside a value's text ends the printed line there, as the "\n" pair does in the
// format.
const char kWithNewline[] = "ab\ncd";
const char kEmpty[] = "";

const void* z() { return &kZero; }

// One printer scenario: the format text, the five value slots, the lines the handler must receive,
// and what must appear on standard output.
struct Case {
  const char* name;
  std::string text;
  Values values;
  std::vector<std::string> lines;
  const char* on_stdout = "";  // diagnostics written beside the handler
};

// A %s, %c, %lc or %ls value fills two slots, the pointer then length_arg(n) with its length; a
// fault copies the rest of the format, from the failing specifier on, after ">>>".
std::vector<Case> cases() {
  using lp::length_arg;
  return {
      {"one real and text", "T = %g K", {&kTemperature, z(), z(), z(), z()}, {"T = 300.5 K"}},
      {"width, precision, flags",
       "[%8.2f][%-6d][%+d][%05d][%#x]",
       {&kTemperature, &kInts[0], &kInts[1], &kInts[2], &kInts[5]},
       {"[  300.50][1     ][+2][00003][0x6]"}},
      {"exponent forms and pointer-sized reals",
       "%e %.3E %G %lg %Lf",
       {&kTemperature, &kTemperature, &kTemperature, &kTemperature, &kTemperature},
       {"3.005000e+02 3.005E+02 300.5 300.5 300.500000"}},
      {"six specifiers: five print, the sixth and the rest literally",
       "%d %d %d %d %d %d end %g",
       {&kInts[0], &kInts[1], &kInts[2], &kInts[3], &kInts[4]},
       {"1 2 3 4 5 BAD FORMATTING (too many format specifiers)>>>%d end %g"},
       "SuPrint() Bad format at line 657\n"},
      {"star width",
       "a %*d b %d",
       {&kInts[0], z(), z(), z(), z()},
       {"a BAD FORMATTING (width digits expected)>>>%*d b %d"}},
      {"width above 512",
       "%513d",
       {&kInts[0], z(), z(), z(), z()},
       {"BAD FORMATTING (width exceeds 512 characters)>>>%513d"}},
      {"precision above 512, bounded as the width is",
       "%.513f|%.500000000f",
       {&kTemperature, z(), z(), z(), z()},
       {"BAD FORMATTING (precision exceeds 512 digits)>>>%.513f|%.500000000f"}},
      {"repeated flags and leading zeros in the precision",
       "[%--+8.002f]",
       {&kTemperature, z(), z(), z(), z()},
       {"[+300.50 ]"}},
      {"precision without digits",
       "%.f",
       {&kTemperature, z(), z(), z(), z()},
       {"BAD FORMATTING (precision digits expected)>>>%.f"}},
      {"unknown type",
       "%y and %% stay",
       {z(), z(), z(), z(), z()},
       {"BAD FORMATTING (unrecognized type specifier)>>>%y and %% stay"}},
      {"lone percent at the end",
       "100%",
       {z(), z(), z(), z(), z()},
       {"100BAD FORMATTING (unrecognized type specifier)>>>%"}},
      {"double percent", "100%% of %d", {&kInts[0], z(), z(), z(), z()}, {"100% of 1"}},
      {"nothing formatted is a failed conversion",
       "[%.0d]",
       {&kZero, z(), z(), z(), z()},
       {"[BAD FORMATTING (check format string)>>>%.0d]"}},
      {"null value address",
       "v=%g",
       {nullptr, z(), z(), z(), z()},
       {"v=BAD FORMATTING (check format string)>>>%g"}},
      {"backslash-n pairs break lines",
       "one\\ntwo\\n\\nthree",
       {z(), z(), z(), z(), z()},
       {"one", "two", "", "three"}},
      {"a final break ends the message", "one\\n", {z(), z(), z(), z(), z()}, {"one"}},
      {"a newline in a value breaks the line",
       "[%s]",
       {kWithNewline, length_arg(5), z(), z(), z()},
       {"[ab", "cd]"}},
      {"string by reference is trimmed",
       "[%s]",
       {kPadded, length_arg(20), z(), z(), z()},
       {"[abc]"}},
      {"string padded to a width", "[%6s]", {kPadded, length_arg(20), z(), z(), z()}, {"[   abc]"}},
      {"empty string",
       "[%s][%3s]",
       {kEmpty, length_arg(0), kEmpty, length_arg(0), z()},
       {"[][   ]"}},
      {"string takes two slots",
       "%s %d %d %d",
       {kPadded, length_arg(3), &kInts[0], &kInts[1], &kInts[2]},
       {"abc 1 2 3"}},
      {"a string without room for its length",
       "%d %d %d %d %s",
       {&kInts[0], &kInts[1], &kInts[2], &kInts[3], kPadded},
       {"1 2 3 4 BAD FORMATTING (too many format specifiers)>>>%s"},
       "SuPrint() Bad format at line 657\n"},
      {"character consumes its length slot",
       "%c%d%d%d",
       {&kLetter, length_arg(1), &kInts[0], &kInts[1], &kInts[2]},
       {"x123"}},
      {"a fifth-slot character has no length slot to spare",
       "%d%d%d%d%c%d",
       {&kInts[0], &kInts[1], &kInts[2], &kInts[3], &kLetter},
       {"1234xBAD FORMATTING (too many format specifiers)>>>%d"},
       "SuPrint() Bad format at line 657\n"},
      {"NUL character adds nothing and hides nothing",
       "[%c]after",
       {&kNul, length_arg(1), z(), z(), z()},
       {"[]after"}},
      {"wide character and string",
       "%lc|%ls|",
       {&kWideLetter, length_arg(1), kWidePadded, length_arg(4), z()},
       {"A|ab|"}},
      {"integer modifiers",
       "%hd %hx %ld %lx %I64d",
       {&kShortMinusFive, &kShortMinusOne, &kMinusOne, &kMinusOne, &kTrillion},
       {"-5 ffff -1 ffffffff 1000000000000"}},
      {"ampersand uses no value", "%&%d", {&kInts[0], z(), z(), z(), z()}, {"1"}},
  };
}

class PrinterTest : public FrameTest {
 protected:
  // A fresh handler and captured stdout each time, so handler lines and diagnostics written beside
  // them are compared separately.
  std::vector<std::string> print(const Case& c) {
    CapturingPrintHandler handler;
    install(&handler);
    const int32_t unit = 0;
    testing::internal::CaptureStdout();
    // The format is read by the length passed last, c.text.size(), not up to a terminator.
    lp::SuPrintByRef(&unit, c.text.data(), c.values[0], c.values[1], c.values[2], c.values[3],
                     c.values[4], c.text.size());
    stdout_text = testing::internal::GetCapturedStdout();
    return handler.lines;
  }
  std::string stdout_text;
};

TEST_F(PrinterTest, FormatsByReference) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The reset clears printer state, such as a line kept open by "%&", that a case could leave
    // for the next one.
    reset();
    EXPECT_EQ(print(c), c.lines);
    EXPECT_EQ(stdout_text, c.on_stdout);
  }
}

// Joins without separators, so a test can measure the whole text however it was wrapped.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line;
  return all;
}

// A one-character prefix joined by append: GCC 12 at -O3 reports a false
// -Wrestrict overlap inside operator+(const char*, std::string&&).
std::string after(char first, const std::string& rest) {
  std::string out(1, first);
  out += rest;
  return out;
}

struct WrapCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Lines over 256 characters are broken before the last blank outside quotes, else before other
// punctuation, else after character 256; e.g. 50 times "abcd " plus 12 letters is 262 characters,
// and the last blank, at index 249, starts the second line.
TEST_F(PrinterTest, WrapsFullLines) {
  const std::string words = [] {
    std::string w;
    for (int i = 0; i < 50; ++i) w += "abcd ";
    return w;
  }();
  const std::string quoted_tail =
      after('"', std::string(50, 'b') + " " + std::string(150, 'b') + "\"");
  const std::vector<WrapCase> wraps = {
      {"no break candidate: cut after 256",
       std::string(300, 'a'),
       {std::string(256, 'a'), std::string(44, 'a')}},
      {"last blank, which starts the next line",
       words + "efghijklmnop",
       {words.substr(0, 249), " efghijklmnop"}},
      {"blank inside quotes is no break point",
       std::string(100, 'a') + " " + quoted_tail,
       {std::string(100, 'a'), after(' ', quoted_tail)}},
      {"other punctuation when there is no blank",
       std::string(200, 'a') + "," + std::string(100, 'a'),
       {std::string(200, 'a'), after(',', std::string(100, 'a'))}},
      {"a blank at position 0 is no break point",
       after(' ', std::string(300, 'a')),
       {after(' ', std::string(255, 'a')), std::string(45, 'a')}},
      {"exactly 256 characters need no wrap", std::string(256, 'a'), {std::string(256, 'a')}},
  };
  for (const WrapCase& w : wraps) {
    SCOPED_TRACE(w.name);
    reset();
    // No value slots are used, so the text is printed after line breaking only.
    const Case c{w.name, w.text, {z(), z(), z(), z(), z()}, {}};
    EXPECT_EQ(print(c), w.lines);
  }
}

// A value is not cut to fit: the 303 characters of 1e300 fill one 256-character line and 47 more
// on the next.
TEST_F(PrinterTest, LongValueIsPrintedWhole) {
  const Case c{"", "%.1f", {&kHuge, z(), z(), z(), z()}, {}};
  const std::vector<std::string> lines = print(c);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 256u);
  EXPECT_EQ(joined(lines).size(), 303u);
  EXPECT_EQ(joined(lines).substr(0, 10), "1000000000");
  EXPECT_EQ(joined(lines).substr(301), ".0");
}

TEST_F(PrinterTest, PrecisionOf512IsPrintedWhole) {
  // 512 is the largest precision taken: 301 integer digits, the point and 512 decimals make 814
  // characters.
  const Case c{"", "%.512f", {&kHuge, z(), z(), z(), z()}, {}};
  EXPECT_EQ(joined(print(c)).size(), 301u + 1 + 512);
}

TEST_F(PrinterTest, WideTextAtAnOddAddressIsCopiedNotReadInPlace) {
  // The host may pass a 16-bit text at any address; reading it in place is
  // a misaligned load (the sanitizer build stops on it).
  alignas(8) unsigned char storage[16] = {};
  // One byte into an 8-aligned buffer puts the char16_t text at an odd address.
  std::memcpy(storage + 1, kWidePadded, sizeof kWidePadded);
  const Case c{"", "[%ls]", {storage + 1, lp::length_arg(4), z(), z(), z()}, {"[ab]"}};
  EXPECT_EQ(print(c), std::vector<std::string>{"[ab]"});
  CapturingPrintHandler handler;
  install(&handler);
  // A direct call passes no length slot, so the wide text is read up to its terminator and its
  // trailing blanks are printed.
  lp::SuPrint(0, "[%ls]", storage + 1);
  EXPECT_EQ(handler.lines, std::vector<std::string>{"[ab  ]"});
}

// Length caps the text, a NUL inside the length ends it early, and more than 1023 characters are
// cut to 1023.
TEST_F(PrinterTest, TextIsTrimmedAndCutSafely) {
  const struct {
    const char* name;
    std::string text;
    std::size_t length;
    std::string printed;
  } texts[] = {
      {"trailing blanks", "hello   ", 8, "hello"},
      {"length shorter than the text", "abcdef", 3, "abc"},
      {"NUL inside the length", std::string("ab\0cd", 5), 5, "ab"},
      {"longer than 1023 characters", std::string(1500, 'a'), 1500, std::string(1023, 'a')},
      {"null text", "", 0, ""},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    reset();
    CapturingPrintHandler handler;
    install(&handler);
    const int32_t unit = 0;
    // A length of 0 stands for a null text here, and nothing is printed for it.
    const char* text = t.length == 0 ? nullptr : t.text.data();
    lp::SuPrintByRef(&unit, text, z(), z(), z(), z(), z(), t.length);
    EXPECT_EQ(joined(handler.lines), t.printed);
  }
}

// "%&" prints nothing and keeps the line open until a message without it; each call still ends its
// message with its unit, hence three ended units.
TEST_F(PrinterTest, AmpersandKeepsTheLineOpenForTheNextMessage) {
  CapturingPrintHandler handler;
  install(&handler);
  lp::print_message(0, "first part, %&");
  EXPECT_TRUE(handler.lines.empty());
  lp::print_message(0, "second part");
  lp::print_message(0, "a%&b");
  EXPECT_EQ(handler.lines, (std::vector<std::string>{"first part, second part", "ab"}));
  EXPECT_EQ(handler.ended_units, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(PrinterTest, LiteralTextPrintsItsPercentSignsAsThemselves) {
  CapturingPrintHandler handler;
  install(&handler);
  // A component name or an exception's text may hold "%": read as a
  // specifier it would take values that were never passed.
  lp::print_literal(-1, "pX-F-100% of %s and %I64d%\\nnext %&");
  // Specifiers and "%&" are printed as they stand, while the "\n" pair still breaks the line.
  EXPECT_EQ(handler.lines, (std::vector<std::string>{"pX-F-100% of %s and %I64d%", "next %&"}));
  EXPECT_EQ(handler.ended_units, std::vector<int32_t>{-1});
}

// The value endMessage returns, 7 here, is what SuPrintByRef returns.
TEST_F(PrinterTest, HandlerEndsEachMessageWithItsUnit) {
  CapturingPrintHandler handler;
  handler.end_result = 7;
  install(&handler);
  const int32_t unit = -1;
  testing::internal::CaptureStdout();
  const int result = lp::SuPrintByRef(&unit, "boom", z(), z(), z(), z(), z(), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no "Error: " with a handler
  EXPECT_EQ(result, 7);
  EXPECT_EQ(handler.lines, std::vector<std::string>{"boom"});
  EXPECT_EQ(handler.ended_units, std::vector<int32_t>{-1});
}

// Without a handler every line ends with "\n", unit -1 prefixes "Error: " to the first line only,
// and the call returns 0.
TEST_F(PrinterTest, WithoutHandlerLinesGoToStandardOutput) {
  const struct {
    int32_t unit;
    const char* text;
    const char* out;
  } outputs[] = {
      {-1, "T = %d K\\nnext", "Error: T = 0 K\nnext\n"},
      {0, "T = %d K", "T = 0 K\n"},
      {3, "x", "x\n"},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.text);
    reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(lp::SuPrintByRef(&o.unit, o.text, z(), z(), z(), z(), z(), std::strlen(o.text)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), o.out);
  }
}

TEST_F(PrinterTest, ExceptionWhileFormattingIsShownAndReported) {
  CapturingPrintHandler handler;
  install(&handler);
  // The next conversion throws: a diagnostic goes to stdout and the line gets "Exception in
  // SuPrint()" followed by the unformatted rest of the format.
  lp::printer_testing::fail_next_conversion();
  testing::internal::CaptureStdout();
  lp::print_message(0, "v=%d end %d");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SuPrint() Exception caught at line 646\n");
  EXPECT_EQ(handler.lines, std::vector<std::string>{"v=Exception in SuPrint()%d end %d"});
  // The next message formats again.
  lp::print_message(0, "%d");
  // The fault is armed for one conversion only; the next message formats normally.
  EXPECT_EQ(handler.lines.back(), "0");
}

TEST_F(PrinterTest, DirectCallsHaveNoFiveValueLimit) {
  CapturingPrintHandler handler;
  install(&handler);
  // Values here are passed directly: six ints, a NUL-terminated string and a character, none with
  // a length slot and no five-value limit.
  lp::SuPrint(0, "%d %d %d %d %d %d %s %c", &kInts[0], &kInts[1], &kInts[2], &kInts[3], &kInts[4],
              &kInts[5], "terminated", &kLetter);
  EXPECT_EQ(handler.lines, std::vector<std::string>{"1 2 3 4 5 6 terminated x"});
}

}  // namespace
}  // namespace lptest
