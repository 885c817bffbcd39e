// One conversion specifier of a message format, as the host's callers write
// it (the host's C runtime dialect, including "I64" and "&"), and the
// equivalent that this platform's snprintf understands.
#pragma once

#include <array>
#include <cstddef>

namespace lp {

enum class SpecFault {
  none,
  width_too_large,
  width_digits_expected,
  precision_too_large,
  precision_digits_expected,
  unrecognized_type,
};

struct FormatSpec {
  // "%" + flags + width + precision + modifier + type, terminated, with the
  // modifier rewritten for this platform (see parse_format_spec). Repeated
  // flags are kept once and the numbers are restated without leading zeros,
  // so the bounds on width and precision bound its length: fixed storage,
  // because the failure paths print through the parser too.
  std::array<char, 24> printf_spec{};
  // Sizes the work buffer only; 40 when the specifier gives no width.
  int width = 40;
  int precision = -1;   // none given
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
