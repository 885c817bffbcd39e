// The host's print handler for the library's messages: it echoes every line
// (unless told to keep quiet) and keeps the latest message, so that a failed
// call can be reported with the library's own words.
#pragma once

#include <string>

namespace column {

// Hands the library this host's print handler (QDInitialize). Idempotent.
void install_print_handler();
// Echo the library's lines to standard output (default) or not.
void set_messages_quiet(bool quiet);
// The latest complete message (its lines joined by blanks); empty when none
// arrived since the last clear.
std::string last_library_message();
void clear_library_message();

}  // namespace column
