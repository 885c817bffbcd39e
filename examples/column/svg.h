// A small line chart in SVG, enough for the column's pictures: one chart, or
// a figure of several panels under one title.
#pragma once

#include <string>
#include <vector>

namespace column {

struct Series {
  std::string label;  // none: no legend entry
  std::string colour;
  std::vector<double> x, y;
  bool points = false;  // circles instead of a line
};

struct Chart {
  std::string title, x_label, y_label;
  std::vector<Series> series;
  bool y_downwards = false;           // larger y lower on the page (stage numbers)
  bool log_x = false, log_y = false;  // decades; values that are not positive are left out
};

// Panels laid out row by row, `columns` to a row; titles too long for the
// width are wrapped, never cut.
struct Figure {
  std::string title;
  std::vector<Chart> panels;
  int columns = 1;
};

// False when the file cannot be written.
bool write_svg(const std::string& path, const Figure& figure);
bool write_svg(const std::string& path, const Chart& chart);

// `text` broken at blanks into lines of at most `width` characters (a longer
// word stands alone).
std::vector<std::string> wrap_text(const std::string& text, std::size_t width);

}  // namespace column
