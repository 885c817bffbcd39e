// Marks a function as part of the library's exported C interface. Everything
// else is hidden; src/exports/*.list names every symbol that may be exported.
#pragma once

#define LP_EXPORT extern "C" __attribute__((visibility("default")))
