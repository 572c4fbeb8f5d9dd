#include "win32/error.h"

namespace {
// Each thread has its own last error, as on Windows.
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

DWORD WINAPI GetLastError(void) { return last_error; }

void WINAPI SetLastError(DWORD error) { last_error = error; }
