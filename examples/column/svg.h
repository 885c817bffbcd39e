// A small line chart in SVG, enough for the column's two pictures.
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

// False when the file cannot be written.
bool write_svg(const std::string& path, const Chart& chart);

}  // namespace column
