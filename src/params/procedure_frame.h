// What every parameter procedure shares: stream description, unit rebasing,
// the change measure against the stored coefficients, and the
// allocation-failure message.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lp {

// DMS_PLEX indices of a stream, as SAISST describes it.
struct StreamIndices {
  int64_t block = 0;       // s1, s2, s3 at block+1 .. block+3
  int64_t record = 0;      // word 1 of the property-method record
  int64_t components = 0;  // host component numbers in the procedure's order
  int64_t scratch[3] = {0, 0, 0};

  int64_t s1() const;
  double s2() const;
  int64_t s3() const;
  int64_t* record_ptr() const;
  std::span<const int64_t> component_numbers(int64_t nc) const;
};

// Calls SAISST; returns false (status already 4) when the host gives up.
bool describe_stream(const void* stream, StreamIndices& indices, int64_t& status);

// Largest |fresh - stored| / max(|stored| r + a, 1e-10) over the compared
// coefficients. r and a come from host options 31, 42, 36, 33, 34 and are
// requested anew at every comparison. A NaN ratio leaves the measure as it was.
class ChangeMeasure {
 public:
  void reset() { value_ = 0.0; }
  void compare(double stored, double fresh);
  double value() const { return value_; }
  // Strictly greater: a measure of exactly 1.0 does not count as moved.
  bool moved() const { return value_ > 1.0; }

 private:
  double value_ = 0.0;
};

// Prints "Allocation  failure: <tag>. System Error Code = <code>." as an error.
void report_allocation_failure(std::string_view tag, int64_t code);

// The host's ICALL = 1 creation failed or the call site's W names no set:
// prints "<model>-F-<what>" as an error.
void report_error(std::string_view model, std::string_view what);

}  // namespace lp
