#include "frame/message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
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

struct PrinterState {
  std::string line;  // at most kLineWidth characters, never a NUL
  int32_t line_pending = 0;
  int32_t by_reference = 0;
  std::vector<char> work;  // only grows, kept between messages
  std::string trim;
  bool fail_next_conversion = false;
};

PrinterState& state() {
  static PrinterState s;
  return s;
}

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Trailing blanks off a fixed-length text, then up to the first NUL.
template <typename Char>
std::basic_string<Char> trimmed(const Char* text, std::size_t length, std::size_t limit) {
  if (text == nullptr) return {};
  while (length > 0 && text[length - 1] == Char(' ')) --length;
  std::size_t n = 0;
  while (n < length && n < limit && text[n] != Char(0)) ++n;
  return std::basic_string<Char>(text, n);
}

template <typename T>
T load(const void* slot) {
  T value;
  std::memcpy(&value, slot, sizeof value);
  return value;
}

std::wstring widened(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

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
          for (std::size_t i = 0; i < converted_; ++i) put(st_.work[i]);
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
    if (handler != nullptr) result = handler->endMessage(unit);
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
    if (st_.line.size() >= kLineWidth) wrap();
    st_.line.push_back(c);
    st_.line_pending = 1;
  }

  void put(const char* text) {
    for (; *text != '\0'; ++text) put(*text);
  }

  void end_line() {
    if (handler_ != nullptr) {
      handler_->printLine(st_.line.c_str());
    } else {
      std::fputs(st_.line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    st_.line.clear();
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
    std::string rest = st_.line.substr(at);
    st_.line.resize(at);
    end_line();
    st_.line = std::move(rest);
    st_.line_pending = static_cast<int32_t>(st_.line.size());
  }

  const void* next_value() { return va_arg(*values_, const void*); }

  void ensure_work(std::size_t size) {
    if (st_.work.size() < size) st_.work.resize(size);
  }

  // snprintf into the work buffer; a result that does not fit is formatted
  // again into a buffer of the size it needs, never cut.
  template <typename T>
  int format(const FormatSpec& spec, T value) {
    const char* const how = spec.printf_spec.c_str();
    int n = std::snprintf(st_.work.data(), st_.work.size(), how, value);
    if (n >= 0 && static_cast<std::size_t>(n) >= st_.work.size()) {
      ensure_work(static_cast<std::size_t>(n) + 1);
      n = std::snprintf(st_.work.data(), st_.work.size(), how, value);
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
    std::string narrow_text;
    std::u16string wide_text;
    if (by_reference_) {
      const auto length_slot = reinterpret_cast<std::uintptr_t>(next_value());
      --remaining_;
      const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(length_slot));
      const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
      if (slot == nullptr && n > 0) return -1;
      if (wide) {
        wide_text = trimmed(static_cast<const char16_t*>(slot), n, n);
      } else {
        st_.trim = trimmed(static_cast<const char*>(slot), n, n);
        narrow_text = st_.trim;
      }
    } else {
      if (slot == nullptr) return -1;
      if (wide) {
        wide_text = static_cast<const char16_t*>(slot);
      } else {
        narrow_text = static_cast<const char*>(slot);
      }
    }

    int n = 0;
    bool empty = false;
    if (wide) {
      ensure_work(2 * wide_text.size() + 1);
      empty = wide_text.empty();
      n = format(spec, widened(wide_text).c_str());
    } else {
      ensure_work(narrow_text.size() + 1);
      empty = narrow_text.empty();
      n = format(spec, narrow_text.c_str());
    }
    // An empty string is a string formatted, not a failed conversion.
    if (n == 0 && empty) return 0;
    return at_least_one(n);
  }

  PrinterState& st_;
  const bool by_reference_;
  std::va_list* const values_;
  QLXPrintHandler* handler_ = nullptr;
  int remaining_ = 0;
  std::size_t converted_ = 0;
};

}  // namespace

int SuPrint(int32_t unit, const char* format, ...) {
  PrinterState& st = state();
  // Taken at entry, so that a message printed from inside a print handler is
  // not read by reference.
  const bool by_reference = st.by_reference != 0;
  st.by_reference = 0;
  std::va_list values;
  va_start(values, format);
  int result = 0;
  try {
    MessageWriter writer(st, by_reference, &values);
    result = writer.run(unit, format);
  } catch (...) {
    va_end(values);
    throw;
  }
  va_end(values);
  return result;
}

int SuPrintByRef(const int32_t* unit, const char* text, const void* v1, const void* v2,
                 const void* v3, const void* v4, const void* v5, std::size_t text_len) {
  PrinterState& st = state();
  // Longer texts are cut rather than overrun the fixed buffers the host's
  // callers were written against.
  st.trim = trimmed(text, text_len, kMaxText);
  const std::string buffer = st.trim;
  st.by_reference = 1;
  const int result = SuPrint(unit != nullptr ? *unit : -1, buffer.c_str(), v1, v2, v3, v4, v5);
  st.by_reference = 0;
  return result;
}

void print_message(int32_t unit, std::string_view text) {
  static constexpr int32_t zero = 0;
  SuPrintByRef(&unit, text.data(), &zero, &zero, &zero, &zero, &zero, text.size());
}

void print_literal(int32_t unit, std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 8);
  for (const char c : text) {
    literal += c;
    if (c == '%') literal += '%';
  }
  print_message(unit, literal);
}

void report_allocation_failure(std::string_view tag, int64_t code) {
  const std::string text = "Allocation  failure: " + std::string(tag) + ". System Error Code = %d.";
  const int32_t unit = -1;
  const int32_t value = static_cast<int32_t>(code);
  SuPrintByRef(&unit, text.c_str(), &value, &value, &value, &value, &value, text.size());
}

namespace printer_testing {

void reset() {
  PrinterState& st = state();
  st.line.clear();
  st.line_pending = 0;
  st.by_reference = 0;
  st.work = {};
  st.trim.clear();
  st.fail_next_conversion = false;
}

void fail_next_conversion() { state().fail_next_conversion = true; }

}  // namespace printer_testing
}  // namespace lp
