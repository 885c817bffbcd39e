#include "frame/format_specifier.h"

#include <cstring>

namespace lp {
namespace {

constexpr int kMaxWidth = 512;
constexpr int kDefaultWidth = 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_integer_type(char t) { return std::strchr("diouxX", t) != nullptr; }

// The host's runtime has a 32-bit long and reads "I64" as a 64-bit integer;
// here long is 64-bit and "I" is a glibc flag, so the modifier is restated in
// terms of what the printer actually passes to snprintf.
std::string platform_modifier(char modifier, char type) {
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

}  // namespace

FormatSpec parse_format_spec(const char* const after_percent) {
  const char* p = after_percent;
  FormatSpec spec;
  std::string head = "%";

  while (*p != '\0' && std::strchr("-+0 #", *p) != nullptr) head += *p++;

  if (*p == '*') {
    spec.fault = SpecFault::width_digits_expected;
    return spec;
  }
  if (is_digit(*p)) {
    int width = 0;
    while (is_digit(*p)) {
      if (width <= kMaxWidth) width = width * 10 + (*p - '0');
      head += *p++;
    }
    if (width > kMaxWidth) {
      spec.fault = SpecFault::width_too_large;
      return spec;
    }
    spec.width = width;
  } else {
    spec.width = kDefaultWidth;
  }

  if (*p == '.') {
    head += *p++;
    if (!is_digit(*p)) {
      spec.fault = SpecFault::precision_digits_expected;
      return spec;
    }
    while (is_digit(*p)) head += *p++;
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
  spec.printf_spec = head + platform_modifier(spec.modifier, spec.type) + spec.type;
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
    case SpecFault::precision_digits_expected:
      return "BAD FORMATTING (precision digits expected)>>>";
    case SpecFault::unrecognized_type:
      return "BAD FORMATTING (unrecognized type specifier)>>>";
  }
  return "";
}

}  // namespace lp
