#include "frame/format_specifier.h"

#include <cstring>

namespace lp {
namespace {

// A width or a precision above this is refused: each sizes the printed
// text, and the printer's buffers and lines are sized for these bounds.
constexpr int kMaxWidth = 512;
constexpr int kMaxPrecision = 512;
constexpr int kDefaultWidth = 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_integer_type(char t) { return std::strchr("diouxX", t) != nullptr; }

// The host's runtime has a 32-bit long and reads "I64" as a 64-bit integer;
// here long is 64-bit and "I" is a glibc flag, so the modifier is restated in
// terms of what the printer actually passes to snprintf.
const char* platform_modifier(char modifier, char type) {
  if (is_integer_type(type)) {
    if (modifier == 'h') return "h";   // int16 widened to int, narrowed back
    if (modifier == 'I') return "ll";  // passed as long long
    return "";                         // l, L: the value is a 32-bit int
  }
  if ((type == 'c' || type == 's') && (modifier == 'l' || modifier == 'L')) {
    return "l";  // 16-bit characters, widened to wchar_t
  }
  return "";  // reals are always double; p and & take no modifier
}

// Reads a run of digits; false when its value passes `limit` (the whole run
// is consumed either way).
bool read_number(const char*& p, int limit, int& value) {
  value = 0;
  bool within = true;
  for (; is_digit(*p); ++p) {
    if (within) value = value * 10 + (*p - '0');
    if (value > limit) within = false;
  }
  return within;
}

// Appends to the fixed spec text; the bounds above keep it within its size.
class SpecText {
 public:
  explicit SpecText(std::array<char, 24>& out) : out_(out) { put('%'); }
  void put(char c) {
    if (n_ + 1 < out_.size()) out_[n_++] = c;
    out_[n_] = '\0';
  }
  void put(const char* s) {
    for (; *s != '\0'; ++s) put(*s);
  }
  void put(int number) {
    char digits[8];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0 && k < 8);
    while (k > 0) put(digits[--k]);
  }

 private:
  std::array<char, 24>& out_;
  std::size_t n_ = 0;
};

}  // namespace

FormatSpec parse_format_spec(const char* const after_percent) {
  const char* p = after_percent;
  FormatSpec spec;
  SpecText head(spec.printf_spec);

  char flags[6] = {};
  std::size_t nflags = 0;
  for (; *p != '\0' && std::strchr("-+0 #", *p) != nullptr; ++p) {
    if (std::strchr(flags, *p) == nullptr) flags[nflags++] = *p;
  }
  head.put(flags);

  if (*p == '*') {
    spec.fault = SpecFault::width_digits_expected;
    return spec;
  }
  if (is_digit(*p)) {
    if (!read_number(p, kMaxWidth, spec.width)) {
      spec.fault = SpecFault::width_too_large;
      return spec;
    }
    head.put(spec.width);
  } else {
    spec.width = kDefaultWidth;
  }

  if (*p == '.') {
    ++p;
    if (!is_digit(*p)) {
      spec.fault = SpecFault::precision_digits_expected;
      return spec;
    }
    if (!read_number(p, kMaxPrecision, spec.precision)) {
      spec.fault = SpecFault::precision_too_large;
      return spec;
    }
    head.put('.');
    head.put(spec.precision);
  }

  if (*p == 'h' || *p == 'l' || *p == 'L') {
    spec.modifier = *p++;
  } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    spec.modifier = 'I';
    p += 3;
  }

  if (*p == '\0' || std::strchr("cdiouxXfeEgGps&", *p) == nullptr) {
    spec.fault = SpecFault::unrecognized_type;
    return spec;
  }
  spec.type = *p++;
  spec.length = static_cast<std::size_t>(p - after_percent);
  head.put(platform_modifier(spec.modifier, spec.type));
  head.put(spec.type);
  return spec;
}

const char* spec_fault_text(SpecFault fault) {
  switch (fault) {
    case SpecFault::none:
      return "";
    case SpecFault::width_too_large:
      return "BAD FORMATTING (width exceeds 512 characters)>>>";
    case SpecFault::width_digits_expected:
      return "BAD FORMATTING (width digits expected)>>>";
    case SpecFault::precision_too_large:
      return "BAD FORMATTING (precision exceeds 512 digits)>>>";
    case SpecFault::precision_digits_expected:
      return "BAD FORMATTING (precision digits expected)>>>";
    case SpecFault::unrecognized_type:
      return "BAD FORMATTING (unrecognized type specifier)>>>";
  }
  return "";
}

}  // namespace lp
