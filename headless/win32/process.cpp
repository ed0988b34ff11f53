#include <windows.h>

#include <chrono>
#include <thread>

HMODULE GetModuleHandleW(const WCHAR* name) {
  // The executable is the only module, and its handle is only ever compared.
  return name ? nullptr : reinterpret_cast<HMODULE>(0x400000);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
