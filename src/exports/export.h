// Marks a function as part of the library's exported C interface. Everything
// else is hidden; src/exports/*.list names every symbol that may be exported
// (on Windows the module-definition file made from the lists is the DLL's
// only export list).
#pragma once

#ifdef _WIN32
#define LP_EXPORT extern "C"
#else
#define LP_EXPORT extern "C" __attribute__((visibility("default")))
#endif
