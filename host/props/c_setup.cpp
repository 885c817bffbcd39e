// The C set-up entry: a stream from component names and a method, for hosts
// that cannot reach the C++ set-up API.
#include <string>
#include <vector>

#include "standin/props.h"
#include "standin/setup.h"
#include "support/internal.h"

// names is a packed block of ncomp fixed-width fields, each name_len characters, blank- or
// NUL-padded.
extern "C" void STANDIN_MAKE_STREAM(const char* names, const int64_t* ncomp, const int64_t* method,
                                    int64_t* stream, int64_t* status, size_t name_len) {
  using standin::detail::fail;
  using standin::props::Method;
  try {
    if (ncomp == nullptr || *ncomp < 1 || names == nullptr || name_len == 0) {
      fail(status, "STANDIN_MAKE_STREAM-F-No component names given");
      return;
    }
    // Only these two method codes are accepted; any other code, or a missing one, is refused
    // before any name is read.
    if (method == nullptr || (*method != static_cast<int64_t>(Method::PengRobinson) &&
                              *method != static_cast<int64_t>(Method::Ideal))) {
      fail(status, "STANDIN_MAKE_STREAM-F-Unknown property method " +
                       (method == nullptr ? std::string("(none)") : std::to_string(*method)) +
                       " (1 Peng-Robinson, 2 ideal)");
      return;
    }
    std::vector<std::string> list;
    for (int64_t i = 0; i < *ncomp; ++i) {
      // Field i starts at i times name_len. For example, with name_len 8 the third name begins at
      // offset 16.
      std::string_view field(names + static_cast<size_t>(i) * name_len, name_len);
      // Cuts at the first NUL, then drops trailing blanks. An all-blank field becomes empty.
      field = field.substr(0, field.find('\0'));
      const auto end = field.find_last_not_of(' ');
      field = end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
      if (standin::props::find_component(field) == nullptr) {
        fail(status, "STANDIN_MAKE_STREAM-F-Unknown component '" + std::string(field) + "'");
        return;
      }
      list.emplace_back(field);
    }
    const int64_t descriptor = standin::props::make_stream(list, static_cast<Method>(*method));
    // The stream output is optional; the stream is made even when no place is given for its
    // descriptor.
    if (stream != nullptr) *stream = descriptor;
  } catch (...) {
    // The status first: the report itself may fail when memory ran out.
    if (status != nullptr) *status = 4;
    // The inner try keeps any exception from leaving this extern "C" function.
    try {
      fail(status, "STANDIN_MAKE_STREAM-F-Stream set-up failed");
    } catch (...) {
    }
  }
}
