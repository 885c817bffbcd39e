#include "frame/message.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "frame/format_specifier.h"
#include "frame/startup.h"

namespace lp {
namespace {

constexpr std::size_t kLineWidth = 256;
// The trimmed text of SuPrintByRef stays below 1024 characters.
constexpr std::size_t kMaxText = 1023;
constexpr int kByReferenceValues = 5;
constexpr int kDirectValues = 9999;
// Room a conversion gets beyond its width before it has to grow the buffer.
constexpr std::size_t kWorkMargin = 20;

constexpr const char* kTooManySpecifiers = "BAD FORMATTING (too many format specifiers)>>>";
constexpr const char* kCheckFormat = "BAD FORMATTING (check format string)>>>";
constexpr const char* kException = "Exception in SuPrint()";
// The host's support staff know these two diagnostics by these numbers.
constexpr int kTooManyDiagnostic = 657;
constexpr int kExceptionDiagnostic = 646;

// Room for every numeric conversion the specifier limits allow (a width and
// a precision of at most 512 each around the 309 digits of the largest real)
// and for any string of the host's fixed-length texts; only a longer string
// needs the heap. The failure paths print through here, so a message that
// needs no long string never allocates.
constexpr std::size_t kFixedWork = 2048;

struct PrinterState {
  std::array<char, kLineWidth + 1> line{};  // never holds a NUL within length
  std::size_t length = 0;
  int32_t line_pending = 0;
  int32_t by_reference = 0;
  std::array<char, kFixedWork> fixed_work{};
  std::vector<char> long_work;  // only grows, kept between messages
  std::array<char, kMaxText + 1> trim{};
  bool fail_next_conversion = false;
  // One message at a time: the line, the work buffers and the by-reference
  // flag are shared, and a line must never mix the text of two callers. A
  // print handler that prints from inside printLine re-enters on its own
  // thread, hence recursive.
  std::recursive_mutex busy;
};

PrinterState& state() {
  static PrinterState s;
  return s;
}

// Holds the printer for one message. Taking an uncontended lock cannot
// fail in practice; if it ever did, printing unlocked beats not printing.
class PrinterLock {
 public:
  explicit PrinterLock(PrinterState& st) : st_(st) {
    try {
      st_.busy.lock();
      locked_ = true;
    } catch (...) {
    }
  }
  ~PrinterLock() {
    if (locked_) st_.busy.unlock();
  }
  PrinterLock(const PrinterLock&) = delete;
  PrinterLock& operator=(const PrinterLock&) = delete;

 private:
  PrinterState& st_;
  bool locked_ = false;
};

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Trailing blanks off a fixed-length text, then up to the first NUL; at most
// `limit` characters. Returns the count of characters kept at `text`.
std::size_t trimmed_length(const char* text, std::size_t length, std::size_t limit) {
  if (text == nullptr) return 0;
  while (length > 0 && text[length - 1] == ' ') --length;
  std::size_t n = 0;
  while (n < length && n < limit && text[n] != '\0') ++n;
  return n;
}

// The same for 16-bit characters, which the host may hand over at any
// address: every character is copied out, never read in place.
std::u16string trimmed_wide(const void* text, std::size_t length) {
  if (text == nullptr) return {};
  std::u16string copy(length, u'\0');
  std::memcpy(copy.data(), text, length * sizeof(char16_t));
  while (!copy.empty() && copy.back() == u' ') copy.pop_back();
  const std::size_t nul = copy.find(u'\0');
  if (nul != std::u16string::npos) copy.resize(nul);
  return copy;
}

// A terminated 16-bit string at any address.
std::u16string terminated_wide(const void* text) {
  std::u16string copy;
  const auto* bytes = static_cast<const unsigned char*>(text);
  for (;; bytes += sizeof(char16_t)) {
    char16_t c;
    std::memcpy(&c, bytes, sizeof c);
    if (c == u'\0') break;
    copy.push_back(c);
  }
  return copy;
}

template <typename T>
T load(const void* slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}

// The diagnostics that go to standard output whether or not a handler listens.
void report_diagnostic(const char* what, int number) {
  std::printf("SuPrint() %s at line %d\n", what, number);
  std::fflush(stdout);
}

// One message: the walk over its format, the values it consumes, and the
// line it writes into.
class MessageWriter {
 public:
  MessageWriter(PrinterState& st, bool by_reference, std::va_list* values)
      : st_(st), by_reference_(by_reference), values_(values) {}

  int run(int32_t unit, const char* format) {
    QLXPrintHandler* const handler = current_print_handler();
    handler_ = handler;  // one handler for the whole message
    if (handler == nullptr && unit < 0) std::fputs("Error: ", stdout);

    remaining_ = by_reference_ ? kByReferenceValues : kDirectValues;
    st_.line_pending = 1;
    bool formatting = true;
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
      if (p[0] == '\\' && p[1] == 'n') {
        end_line();
        p += 2;
      } else if (formatting && p[0] == '%' && p[1] == '%') {
        put('%');
        p += 2;
      } else if (formatting && p[0] == '%') {
        const FormatSpec spec = parse_format_spec(p + 1);
        const char* fault =
            spec.fault == SpecFault::none ? convert(spec) : spec_fault_text(spec.fault);
        if (fault == nullptr) {
          for (std::size_t i = 0; i < converted_; ++i) put(work_[i]);
          p += 1 + spec.length;
        } else {
          // The rest of the format, the bad specifier included, is shown as is.
          put(fault);
          formatting = false;
        }
      } else {
        put(*p++);
      }
    }

    if (st_.line_pending != 0) end_line();
    int result = 0;
    if (handler != nullptr) {
      // The host's handler is C++ and may throw; nothing may pass through
      // the printer, which runs on the library's failure paths.
      try {
        result = handler->endMessage(unit);
      } catch (...) {
      }
    }
    st_.by_reference = 0;
    return result;
  }

 private:
  void put(char c) {
    // A NUL (from "%c") would end the line early for printLine and hide the
    // rest of it; it is dropped instead.
    if (c == '\0') return;
    if (c == '\n') {
      end_line();
      return;
    }
    if (st_.length >= kLineWidth) wrap();
    st_.line[st_.length++] = c;
    st_.line_pending = 1;
  }

  void put(const char* text) {
    for (; *text != '\0'; ++text) put(*text);
  }

  void end_line() {
    st_.line[st_.length] = '\0';
    if (handler_ != nullptr) {
      try {
        handler_->printLine(st_.line.data());
      } catch (...) {
      }
    } else {
      std::fputs(st_.line.data(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    st_.length = 0;
    st_.line_pending = 0;
  }

  // Breaks a full line at its last blank outside double quotes, else at its
  // last other non-alphanumeric character outside quotes, else after 256
  // characters; what follows the break starts the next line. Quote characters
  // themselves are never break points.
  void wrap() {
    std::size_t last_blank = 0;
    std::size_t last_candidate = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < kLineWidth; ++i) {
      const char c = st_.line[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && !is_alnum(c)) {
        last_candidate = i;
        if (c == ' ') last_blank = i;
      }
    }
    const std::size_t at = last_blank > 0       ? last_blank
                           : last_candidate > 0 ? last_candidate
                                                : kLineWidth;
    std::array<char, kLineWidth> rest;
    const std::size_t moved = kLineWidth - at;
    std::memcpy(rest.data(), st_.line.data() + at, moved);
    st_.length = at;
    end_line();
    std::memcpy(st_.line.data(), rest.data(), moved);
    st_.length = moved;
    st_.line_pending = static_cast<int32_t>(moved);
  }

  const void* next_value() { return va_arg(*values_, const void*); }

  // The fixed buffer unless a conversion needs more; the long one only grows.
  void ensure_work(std::size_t size) {
    if (size <= work_size_) return;
    if (st_.long_work.size() < size) st_.long_work.resize(size);
    work_ = st_.long_work.data();
    work_size_ = st_.long_work.size();
  }

  // snprintf into the work buffer; a result that does not fit is formatted
  // again into a buffer of the size it needs, never cut.
  template <typename T>
  int format(const FormatSpec& spec, T value) {
    const char* const how = spec.printf_spec.data();
    int n = std::snprintf(work_, work_size_, how, value);
    if (n >= 0 && static_cast<std::size_t>(n) >= work_size_) {
      ensure_work(static_cast<std::size_t>(n) + 1);
      n = std::snprintf(work_, work_size_, how, value);
    }
    return n;
  }

  // Formats one specifier into the work buffer (converted_ characters);
  // returns the fault text, or null.
  const char* convert(const FormatSpec& spec) {
    converted_ = 0;
    try {
      if (st_.fail_next_conversion) {
        st_.fail_next_conversion = false;
        throw std::bad_alloc();
      }
      ensure_work(static_cast<std::size_t>(spec.width) + kWorkMargin);
      if (spec.type == '&') {
        st_.line_pending = 0;
        return nullptr;
      }
      // By reference a string needs two of the five slots: its address and
      // its length. Without the second slot its length would be read from
      // beyond the values passed.
      const bool needs_length = by_reference_ && spec.type == 's';
      if (remaining_ == 0 || (needs_length && remaining_ < 2)) {
        report_diagnostic("Bad format", kTooManyDiagnostic);
        return kTooManySpecifiers;
      }
      --remaining_;
      const int n = convert_value(spec);
      if (n < 0) return kCheckFormat;
      converted_ = static_cast<std::size_t>(n);
      return nullptr;
    } catch (...) {
      report_diagnostic("Exception caught", kExceptionDiagnostic);
      return kException;
    }
  }

  // The count of characters formatted into the work buffer, or -1 when the
  // conversion failed (or produced nothing, which is a failure too).
  int convert_value(const FormatSpec& spec) {
    const void* const slot = next_value();
    switch (spec.type) {
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        if (slot == nullptr) return -1;
        return at_least_one(format(spec, load<double>(slot)));
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (slot == nullptr) return -1;
        if (spec.modifier == 'h') return at_least_one(format(spec, int{load<int16_t>(slot)}));
        if (spec.modifier == 'I') {
          return at_least_one(format(spec, static_cast<long long>(load<int64_t>(slot))));
        }
        return at_least_one(format(spec, int{load<int32_t>(slot)}));
      case 'c':
        return convert_character(spec, slot);
      case 's':
        return convert_string(spec, slot);
      case 'p':
        return at_least_one(format(spec, slot));
      default:
        return -1;
    }
  }

  static int at_least_one(int n) { return n < 1 ? -1 : n; }

  int convert_character(const FormatSpec& spec, const void* slot) {
    if (by_reference_ && remaining_ > 0) {
      next_value();  // the character's length: always 1, never read
      --remaining_;
    }
    if (slot == nullptr) return -1;
    if (spec.modifier == 'l' || spec.modifier == 'L') {
      return at_least_one(format(spec, static_cast<std::wint_t>(load<char16_t>(slot))));
    }
    return at_least_one(format(spec, int{load<unsigned char>(slot)}));
  }

  int convert_string(const FormatSpec& spec, const void* slot) {
    const bool wide = spec.modifier == 'l' || spec.modifier == 'L';
    if (by_reference_) {
      const auto length_slot = reinterpret_cast<std::uintptr_t>(next_value());
      --remaining_;
      const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(length_slot));
      const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
      if (slot == nullptr && n > 0) return -1;
      if (wide) return convert_wide(spec, trimmed_wide(slot, n));
      const auto* text = static_cast<const char*>(slot);
      const std::size_t kept = trimmed_length(text, n, n);
      // Texts that fit the trim buffer are formatted from there; longer ones
      // from a copy of their own.
      if (kept < st_.trim.size()) {
        if (kept > 0) std::memcpy(st_.trim.data(), text, kept);
        st_.trim[kept] = '\0';
        return convert_narrow(spec, st_.trim.data(), kept);
      }
      const std::string copy(text, kept);
      return convert_narrow(spec, copy.c_str(), kept);
    }
    if (slot == nullptr) return -1;
    if (wide) return convert_wide(spec, terminated_wide(slot));
    const auto* text = static_cast<const char*>(slot);
    return convert_narrow(spec, text, std::strlen(text));
  }

  int convert_narrow(const FormatSpec& spec, const char* text, std::size_t length) {
    ensure_work(length + 1);
    const int n = format(spec, text);
    // An empty string is a string formatted, not a failed conversion.
    if (n == 0 && length == 0) return 0;
    return at_least_one(n);
  }

  int convert_wide(const FormatSpec& spec, const std::u16string& text) {
    ensure_work(2 * text.size() + 1);
    const std::wstring widened(text.begin(), text.end());
    const int n = format(spec, widened.c_str());
    if (n == 0 && text.empty()) return 0;
    return at_least_one(n);
  }

  PrinterState& st_;
  const bool by_reference_;
  std::va_list* const values_;
  QLXPrintHandler* handler_ = nullptr;
  int remaining_ = 0;
  std::size_t converted_ = 0;
  char* work_ = st_.fixed_work.data();
  std::size_t work_size_ = st_.fixed_work.size();
};

}  // namespace

int SuPrint(int32_t unit, const char* format, ...) {
  PrinterState& st = state();
  const PrinterLock lock(st);
  // Taken at entry, so that a message printed from inside a print handler is
  // not read by reference.
  const bool by_reference = st.by_reference != 0;
  st.by_reference = 0;
  std::va_list values;
  va_start(values, format);
  MessageWriter writer(st, by_reference, &values);
  const int result = writer.run(unit, format);
  va_end(values);
  return result;
}

int SuPrintByRef(const int32_t* unit, const char* text, const void* v1, const void* v2,
                 const void* v3, const void* v4, const void* v5, std::size_t text_len) {
  PrinterState& st = state();
  // Held across the flag and the call it is meant for, so that no other
  // caller's message is read by reference.
  const PrinterLock lock(st);
  // Longer texts are cut rather than overrun the fixed buffers the host's
  // callers were written against.
  std::array<char, kMaxText + 1> buffer;
  const std::size_t kept = trimmed_length(text, text_len, kMaxText);
  if (kept > 0) std::memcpy(buffer.data(), text, kept);
  buffer[kept] = '\0';
  st.by_reference = 1;
  const int result = SuPrint(unit != nullptr ? *unit : -1, buffer.data(), v1, v2, v3, v4, v5);
  st.by_reference = 0;
  return result;
}

void print_message(int32_t unit, std::string_view text) {
  static constexpr int32_t zero = 0;
  SuPrintByRef(&unit, text.data(), &zero, &zero, &zero, &zero, &zero, text.size());
}

void print_literal(int32_t unit, std::string_view text) {
  // Fixed storage: failure paths print through here when memory is gone.
  std::array<char, kMaxText> literal;
  std::size_t n = 0;
  for (const char c : text) {
    const std::size_t needed = c == '%' ? 2 : 1;
    if (n + needed > literal.size()) break;
    literal[n++] = c;
    if (c == '%') literal[n++] = '%';
  }
  print_message(unit, {literal.data(), n});
}

MessageText& MessageText::append(std::string_view text) {
  const std::size_t room = text_.size() - 1 - length_;
  const std::size_t n = std::min(room, text.size());
  if (n > 0) std::memcpy(text_.data() + length_, text.data(), n);
  length_ += n;
  text_[length_] = '\0';
  return *this;
}

MessageText& MessageText::append(int64_t value) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  return append(std::string_view(digits, n > 0 ? static_cast<std::size_t>(n) : 0));
}

MessageText& MessageText::append_real(double value) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%.12g", value);
  return append(std::string_view(digits, n > 0 ? static_cast<std::size_t>(n) : 0));
}

void report_allocation_failure(std::string_view tag, int64_t code) {
  // Fixed storage: the report of a failed allocation must not need memory.
  MessageText text("Allocation  failure: ");
  text.append(tag).append(". System Error Code = %d.");
  const int32_t unit = -1;
  const int32_t value = static_cast<int32_t>(code);
  SuPrintByRef(&unit, text.view().data(), &value, &value, &value, &value, &value,
               text.view().size());
}

namespace printer_testing {

void reset() {
  PrinterState& st = state();
  st.length = 0;
  st.line_pending = 0;
  st.by_reference = 0;
  st.long_work = {};
  st.fail_next_conversion = false;
}

void fail_next_conversion() { state().fail_next_conversion = true; }

}  // namespace printer_testing
}  // namespace lp
