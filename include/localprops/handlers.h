// The host's handler objects, as a host written in C++ implements them.
//
// The host hands the library pointers to objects of these classes in its
// initialisation block (see frame.h). The library calls them through their
// virtual tables only, so the order of the virtual operations below is part
// of the interface and must not change. The library never destroys a handler:
// the host owns them, hence the protected, non-virtual destructors, which keep
// a destructor out of the virtual table.
#ifndef LOCALPROPS_HANDLERS_H
#define LOCALPROPS_HANDLERS_H

#ifndef __cplusplus
#error "localprops/handlers.h declares C++ classes; C hosts see the handlers as void* in frame.h"
#endif

#include <cstdint>

// Receives the library's messages, one finished line at a time.
class QLXPrintHandler {
 public:
  // One line of at most 256 characters, without a line terminator.
  virtual void printLine(const char* line) = 0;
  // The message that the preceding lines belong to has ended. `unit` is the
  // caller's unit (-1 for errors, 0 for ordinary output). The result is handed
  // back to whoever printed the message; its meaning belongs to the host.
  virtual int32_t endMessage(int32_t unit) = 0;

 protected:
  QLXPrintHandler() = default;
  QLXPrintHandler(const QLXPrintHandler&) = default;
  QLXPrintHandler& operator=(const QLXPrintHandler&) = default;
  ~QLXPrintHandler() = default;
};

// Answers the host's option requests. The code and the three arguments are
// the host's; the library passes them through unchanged.
class QLXOptionsHandler {
 public:
  // The result -1 (all bits set) means the request was not handled.
  virtual int32_t handleOption(int32_t code, void* a, void* b, void* c) = 0;

 protected:
  QLXOptionsHandler() = default;
  QLXOptionsHandler(const QLXOptionsHandler&) = default;
  QLXOptionsHandler& operator=(const QLXOptionsHandler&) = default;
  ~QLXOptionsHandler() = default;
};

#endif
