// The one message printer of the library: formats up to five values passed by
// reference, collects 256-character lines with word wrapping and hands each
// line to the host's print handler, or to standard output without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lp {

// Unit -1 marks an error message, 0 ordinary output.
int SuPrintByRef(const int32_t* unit, const char* text, const void* v1, const void* v2,
                 const void* v3, const void* v4, const void* v5, std::size_t text_len);

int SuPrint(int32_t unit, const char* format, ...);

// Convenience for messages without values: prints `text` on `unit` through
// SuPrintByRef with all five value arguments pointing at one integer 0.
void print_message(int32_t unit, std::string_view text);

}  // namespace lp
