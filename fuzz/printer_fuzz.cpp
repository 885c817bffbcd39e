// libFuzzer target for the message printer: a fuzzed format with five values
// that are laid out the way the format asks for them (a string or character
// value followed by its length slot), at fuzzed alignments, through
// SuPrintByRef; and the same text through print_literal. Any crash, sanitizer
// report, or a line longer than 256 characters is a finding.
//
// Input: the format, then optionally a NUL and the values' description: byte
// 0 their alignment and the unit, bytes 1..5 the string lengths, bytes
// 6..85 the value bytes (16 per slot). What the input leaves out is taken
// from a default description, so that a plain text file is a seed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/format_specifier.h"
#include "frame/message.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"

namespace {

constexpr std::size_t kSlots = 5;
constexpr std::size_t kValueBytes = 16;
constexpr std::size_t kHeader = 1 + kSlots + kSlots * kValueBytes;
// Room for the longest string a slot can name: 64 narrow or wide characters.
constexpr std::size_t kSlotRoom = 2 * 64 + 8;

class CheckingHandler final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override {
    if (std::strlen(line) > 256) __builtin_trap();
  }
  int32_t endMessage(int32_t) override { return 0; }
};

CheckingHandler handler;

// How the printer will consume the value slots for `format`: which slots
// are lengths. Mirrors its walk only as far as it matters for safety: after
// a format fault the printer reads no more values.
std::array<bool, kSlots> length_slots(std::string_view format) {
  std::array<bool, kSlots> is_length{};
  std::size_t slot = 0;
  for (std::size_t i = 0; i < format.size() && slot < kSlots; ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    const lp::FormatSpec spec = lp::parse_format_spec(format.data() + i + 1);
    if (spec.fault != lp::SpecFault::none) break;
    i += spec.length;
    if (spec.type == '&') continue;
    ++slot;
    if ((spec.type == 's' || spec.type == 'c') && slot < kSlots) is_length[slot++] = true;
  }
  return is_length;
}

// Lengths of 5; each slot's bytes read as the real 300.5, then "ab  cd".
std::array<uint8_t, kHeader> default_header() {
  std::array<uint8_t, kHeader> header{};
  for (std::size_t s = 0; s < kSlots; ++s) {
    header[1 + s] = 5;
    uint8_t* bytes = header.data() + 1 + kSlots + s * kValueBytes;
    const double real = 300.5;
    std::memcpy(bytes, &real, sizeof real);
    std::memcpy(bytes + 8, "ab  cd", 6);
  }
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    LPInitializationBlock block{1, &handler, nullptr, 0};
    return QDInitialize(&block) == 1;
  }();
  if (!installed) return 0;

  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t format_size = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
  std::array<uint8_t, kHeader> header = default_header();
  if (nul != nullptr) {
    const std::size_t rest = size - format_size - 1;
    std::memcpy(header.data(), nul + 1, rest < kHeader ? rest : kHeader);
  }
  // The format as a NUL-terminated copy (the printer reads the text of
  // SuPrintByRef up to its length, and its walk up to a NUL).
  static std::array<char, 4096> format;
  const std::size_t text_len = std::min(format_size, format.size() - 1);
  if (text_len > 0) std::memcpy(format.data(), data, text_len);
  format[text_len] = '\0';

  const std::array<bool, kSlots> is_length =
      length_slots({format.data(), std::strlen(format.data())});
  alignas(16) static std::array<std::array<uint8_t, kSlotRoom + 8>, kSlots> room;
  std::array<const void*, kSlots> values{};
  for (std::size_t s = 0; s < kSlots; ++s) {
    if (is_length[s]) {
      values[s] = lp::length_arg(header[1 + s] % 65);
      continue;
    }
    uint8_t* at = room[s].data() + ((header[0] >> s) & 1u) * 1 + (header[0] & 0x80 ? 4 : 0);
    std::memset(at, ' ', kSlotRoom);
    std::memcpy(at, header.data() + 1 + kSlots + s * kValueBytes, kValueBytes);
    values[s] = at;
  }
  const int32_t unit = (header[0] & 0x40) != 0 ? -1 : 0;
  lp::SuPrintByRef(&unit, format.data(), values[0], values[1], values[2], values[3], values[4],
                   text_len);
  lp::print_literal(unit, {format.data(), text_len});
  return 0;
}
