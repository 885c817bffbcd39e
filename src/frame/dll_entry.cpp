// The DLL's entry point. The library starts no thread and keeps nothing per
// thread, so it asks not to be called for every thread the host starts and
// ends; it does nothing else of its own on load or unload. A shared object on
// Linux gets no such notifications and has no such entry.
#ifdef _WIN32
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
  return TRUE;
}
#endif
