/*
 * Answers true only when the looked-up function exists, its call succeeds and it reports WOW64;
 * otherwise false.
 */
#include "transport/sdkwow64.h"

#include "win32/win32.h"

bool IsRunningUnderWow64() {
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, BOOL*);
  const HMODULE kernel = GetModuleHandleA("kernel32");
  if (!kernel) return false;
  const auto isWow64 = zefwin::ProcAs<IsWow64Fn>(GetProcAddress(kernel, "IsWow64Process"));
  BOOL answer = FALSE;
  return isWow64 && isWow64(GetCurrentProcess(), &answer) && answer;
}
