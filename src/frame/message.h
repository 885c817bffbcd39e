// The one message printer of the library: formats up to five values passed by
// reference, collects 256-character lines with word wrapping and hands each
// line to the host's print handler, or to standard output without one.
//
// Formats follow the host's C runtime: flags "-+0 #", a width (at most 512),
// a precision, the modifiers h, l, L and I64, and the types cdiouxX feEgG p s,
// plus "&", which keeps the message's last line open for the next message.
// The two characters backslash and n break the line. Format faults never stop
// the printer; they are shown in the output ("BAD FORMATTING (...)>>>"
// followed by the rest of the format, printed literally).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lp {

// Unit -1 marks an error message, 0 ordinary output.
//
// Every value is passed by address: reals as double*, integers as int32_t*
// (int16_t* with "h", int64_t* with "I64"), characters as char*. A "%s" or
// "%c" value takes two of the five slots: the address of the characters, then
// their length (see length_arg). The text is trimmed of trailing blanks; a
// text longer than 1023 characters after trimming is cut there.
int SuPrintByRef(const int32_t* unit, const char* text, const void* v1, const void* v2,
                 const void* v3, const void* v4, const void* v5, std::size_t text_len);

// The formatter behind SuPrintByRef. Values are passed by address here too;
// outside SuPrintByRef there is no five-value limit, "%s" takes a
// NUL-terminated string and no length slot. Returns the print handler's
// endMessage result, or 0 without a handler.
int SuPrint(int32_t unit, const char* format, ...);

// Convenience for messages without values: prints `text` on `unit` through
// SuPrintByRef with all five value arguments pointing at one integer 0.
void print_message(int32_t unit, std::string_view text);

// The same for a text that must print as it stands: every "%" in it (from a
// component name or an exception's text, say) prints as itself instead of
// starting a specifier. The "\n" pairs still break the line.
void print_literal(int32_t unit, std::string_view text);

// A message composed in fixed storage, for failure paths that must not
// allocate: appends what fits in 1023 characters and drops the rest.
class MessageText {
 public:
  MessageText() { text_[0] = '\0'; }
  explicit MessageText(std::string_view text) : MessageText() { append(text); }
  MessageText& append(std::string_view text);
  MessageText& append(int64_t value);
  // A real to twelve significant digits ("%.12g": "nan", "inf", "-273.15").
  MessageText& append_real(double value);
  std::string_view view() const { return {text_.data(), length_}; }

 private:
  std::array<char, 1024> text_;
  std::size_t length_ = 0;
};

// Prints "Allocation  failure: <tag>. System Error Code = <code>." as an error,
// the house text of every failed allocation. The tag is the caller's constant.
void report_allocation_failure(std::string_view tag, int64_t code);

// The length slot that follows a "%s" or "%c" value in SuPrintByRef: the
// length itself, carried in the pointer-sized slot as the host passes it.
inline const void* length_arg(std::size_t length) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(length));
}

namespace printer_testing {
// Drops a pending line and the work buffer: the printer as at load.
void reset();
// Makes the next conversion fail as if memory had run out.
void fail_next_conversion();
}  // namespace printer_testing

}  // namespace lp
