#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svg.h"

namespace {

// A title is wrapped at blanks, never cut: its words come back in order, and
// no line passes the width unless it is one word longer than the width.
TEST(Svg, TitlesAreWrappedNotCut) {
  struct Case {
    std::string text;
    std::size_t width;
    std::size_t lines;
  };
  const std::vector<Case> cases = {
      {"Response to the feed step, local models refitted at 1 K / 0.01, re-solved, against "
       "Peng-Robinson",
       60, 2},
      {"short", 60, 1},
      {"", 60, 0},
      {"  blanks   between  words  ", 8, 3},
      {"averyveryverylongword and more", 10, 2},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = column::wrap_text(c.text, c.width);
    EXPECT_EQ(lines.size(), c.lines) << c.text;
    std::string words, joined;
    for (char ch : c.text) {
      if (ch != ' ' || (!words.empty() && words.back() != ' ')) words += ch;
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    for (const std::string& line : lines) {
      EXPECT_TRUE(line.size() <= c.width || line.find(' ') == std::string::npos) << line;
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    EXPECT_EQ(joined, words);
  }
}

}  // namespace
