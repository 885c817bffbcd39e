// One conversion specifier of a message format, as the host's callers write
// it (the host's C runtime dialect, including "I64" and "&"), and the
// equivalent that this platform's snprintf understands.
#pragma once

#include <cstddef>
#include <string>

namespace lp {

enum class SpecFault {
  none,
  width_too_large,
  width_digits_expected,
  precision_digits_expected,
  unrecognized_type,
};

struct FormatSpec {
  // "%" + flags + width + precision + modifier + type, with the modifier
  // rewritten for this platform (see parse_format_spec).
  std::string printf_spec;
  // Sizes the work buffer only; 40 when the specifier gives no width.
  int width = 40;
  char modifier = ' ';  // 'h', 'l', 'L', 'I' (for "I64") or blank
  char type = '\0';
  // Characters of the specifier after the '%' (valid without a fault).
  std::size_t length = 0;
  SpecFault fault = SpecFault::none;
};

// Parses the text after a '%'. Never reads past the terminating NUL.
FormatSpec parse_format_spec(const char* after_percent);

// The printer's in-line diagnostic for a parse fault ("" for none).
const char* spec_fault_text(SpecFault fault);

}  // namespace lp
