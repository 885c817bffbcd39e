// The host's derivative array: column by column with the leading dimension it
// passes, rows and columns numbered from 1. The one place that maps
// (row, column) to a flat index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lp {

class DerivView {
 public:
  DerivView(double* data, int64_t leading_dimension) : data_(data), ld_(leading_dimension) {}

  double& operator()(int64_t row, int64_t column) const { return data_[index(row, column)]; }

  // Rows first..first+count-1 of one column, contiguous.
  std::span<double> column(int64_t column, int64_t first_row, int64_t count) const {
    return {data_ + index(first_row, column), static_cast<std::size_t>(count)};
  }

  int64_t leading_dimension() const { return ld_; }

  // Row `row` of columns first..first+count-1 set to 0.
  void zero_row(int64_t row, int64_t first_column, int64_t count) const {
    for (int64_t j = 0; j < count; ++j) (*this)(row, first_column + j) = 0.0;
  }

 private:
  std::size_t index(int64_t row, int64_t column) const {
    return static_cast<std::size_t>((row - 1) + ld_ * (column - 1));
  }

  double* data_;
  int64_t ld_;
};

}  // namespace lp
