// What the stand-in's support-library and data-manager sources share among
// themselves; nothing outside host/support includes this.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "localprops/host_services.h"

namespace standin::detail {

// ---- data manager ------------------------------------------------------------

// Blocks the stand-in keeps for itself: movable ones (stream data, which the
// host may relocate like any other block) and pinned ones (component data
// addressed through fixed offsets in DMS_IPOFF1).
enum class BlockKind { user, movable, pinned };

// A block of the work array; returns its slot, or -1 when the array is
// exhausted. The block is NaN-filled.
int64_t allocate_block(int64_t words, BlockKind kind);
void release_block(int64_t slot);
// False (with a message, counted by dms_overruns) when something wrote past
// the block's end since the last check.
bool guard_intact(int64_t slot, const char* who);
// The guard pattern, for guards inside a block (a NaN read as a real), and
// the count of overwritten ones.
int64_t guard_pattern();
void count_overrun();
// 1-based host index of a live block's first word, 0 for a dead slot.
int64_t block_index(int64_t slot);
int64_t block_size(int64_t slot);
void reset_data_manager();

// Integer words of the work array go through their bit pattern. Inline: the
// stream description checks its guard words on every call.
inline int64_t plex_integer(int64_t index) { return std::bit_cast<int64_t>(DMS_PLEX[index - 1]); }
inline void set_plex_integer(int64_t index, int64_t value) {
  DMS_PLEX[index - 1] = std::bit_cast<double>(value);
}

// ---- reports and failure messages ---------------------------------------------

// Appends a line to the report (and echoes it unless quiet).
void report(std::string line);
// Reports a failure message of the support library or data manager and sets
// *status to 4 when a status was given.
void fail(int64_t* status, std::string message);
void reset_reports();

// A character argument as the host passes it: trailing blanks and NULs dropped,
// a null pointer read as empty.
std::string_view host_text(const char* text, std::size_t length);
// Writes `value` into a host character argument, blank-padded or truncated.
void put_host_text(std::string_view value, char* text, std::size_t length);

// ---- components, streams, options ------------------------------------------------

void reset_components();  // also resets the streams
void reset_streams();
void reset_options();

}  // namespace standin::detail
