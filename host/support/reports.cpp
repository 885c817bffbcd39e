// The host's report routines and the stand-in's own failure messages. Every
// line is kept for the tests and echoed unless quiet.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

// Enough for any test; a long benchmark at a high print level must not grow
// without bound.
constexpr std::size_t kMaxKeptLines = std::size_t{1} << 20;

std::vector<std::string> g_lines;
bool g_quiet = false;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Values in lines of five, each line headed by `head` and the 1-based range.
void report_vector(const std::string& head, const double* values, int64_t n) {
  constexpr int64_t kPerLine = 5;
  if (n <= 0 || values == nullptr) {
    standin::detail::report(head + " (no values)");
    return;
  }
  for (int64_t first = 0; first < n; first += kPerLine) {
    const int64_t last = std::min(n, first + kPerLine);
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on
    // the temporary strings of a chain of operator+.
    std::string line = head;
    line += '(';
    line += std::to_string(first + 1);
    line += "..";
    line += std::to_string(last);
    line += ") =";
    for (int64_t i = first; i < last; ++i) {
      line += ' ';
      line += number(values[i]);
    }
    standin::detail::report(std::move(line));
  }
}

}  // namespace

namespace standin {

namespace detail {

void report(std::string line) {
  if (!g_quiet) std::printf("%s\n", line.c_str());
  if (g_lines.size() < kMaxKeptLines) g_lines.push_back(std::move(line));
}

void fail(int64_t* status, std::string message) {
  if (status != nullptr) *status = 4;
  if (!g_quiet) std::fprintf(stderr, "%s\n", message.c_str());
  if (g_lines.size() < kMaxKeptLines) g_lines.push_back(std::move(message));
}

void reset_reports() { g_lines.clear(); }

std::string_view host_text(const char* text, std::size_t length) {
  if (text == nullptr) return {};
  std::string_view s(text, length);
  const auto end = s.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

void put_host_text(std::string_view value, char* text, std::size_t length) {
  if (text == nullptr) return;
  for (std::size_t i = 0; i < length; ++i) text[i] = i < value.size() ? value[i] : ' ';
}

}  // namespace detail

const std::vector<std::string>& report_lines() { return g_lines; }
void clear_report_lines() { g_lines.clear(); }
void set_report_quiet(bool quiet) { g_quiet = quiet; }
bool report_quiet() { return g_quiet; }

}  // namespace standin

using standin::detail::host_text;
using standin::detail::report;

extern "C" {

void SAIPIP(const char* tag, const int64_t* phase_code, const double* t, const double* p,
            const int64_t* idx, const double* z, const int64_t* n, size_t tag_len) {
  (void)idx;  // the stream's indices add nothing a reader of the report needs
  const std::string head(host_text(tag, tag_len));
  const int64_t count = n != nullptr ? *n : 0;
  report(head + " inputs: phase " + (phase_code ? std::to_string(*phase_code) : "?") +
         "  T = " + (t ? number(*t) : "?") + " C  P = " + (p ? number(*p) : "?") +
         " bar  n = " + std::to_string(count));
  report_vector(head + " z", z, count);
}

void SAIPOP(const char* tag, const char* label, const double* value, size_t tag_len,
            size_t label_len) {
  report(std::string(host_text(tag, tag_len)) + " " + std::string(host_text(label, label_len)) +
         " = " + (value ? number(*value) : "?"));
}

void SAIPOZ(const char* tag, const char* label, const double* values, const int64_t* n,
            size_t tag_len, size_t label_len) {
  report_vector(
      std::string(host_text(tag, tag_len)) + " " + std::string(host_text(label, label_len)), values,
      n != nullptr ? *n : 0);
}

void SAIFEH(const int64_t* rc, const char* text, int64_t* status, size_t text_len) {
  if (rc == nullptr) {
    standin::detail::fail(status, "SAIFEH-F-Null return code");
    return;
  }
  if (*rc == 0) return;
  standin::detail::fail(status, "SAIFEH-F-" + std::string(host_text(text, text_len)) +
                                    " failed with return code " + std::to_string(*rc));
}

}  // extern "C"
