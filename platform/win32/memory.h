// Global and local memory blocks (GlobalAlloc, LocalAlloc and their
// siblings) with a failure switch for tests.
//
// A fixed block's handle is its address. A moveable block's handle is not
// an address: GlobalLock gives the address and counts the locks, GlobalUnlock
// counts them down. Global and local blocks are one kind, as on 32-bit
// Windows; "shared" asks for nothing more inside one process. A request above
// 2 GiB, more than a 32-bit process can hold, fails.
#pragma once

#include "win32/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Null and ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
ZEFWIN_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; null and ERROR_INVALID_HANDLE for an unknown handle.
ZEFWIN_API LPVOID WINAPI GlobalLock(HGLOBAL block);
// Non-zero while locks remain; FALSE with ERROR_SUCCESS once unlocked,
// FALSE with ERROR_NOT_LOCKED for a block that was not locked.
ZEFWIN_API BOOL WINAPI GlobalUnlock(HGLOBAL block);
// Null when freed (also for a null handle); the handle itself and
// ERROR_INVALID_HANDLE when it is unknown.
ZEFWIN_API HGLOBAL WINAPI GlobalFree(HGLOBAL block);
// The size asked for; 0 and ERROR_INVALID_HANDLE for an unknown handle.
ZEFWIN_API SIZE_T WINAPI GlobalSize(HGLOBAL block);

ZEFWIN_API HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
ZEFWIN_API HLOCAL WINAPI LocalFree(HLOCAL block);

namespace zefwin {

constexpr int kEveryLaterAllocation = -1;

// Test switch: the next `successes` allocations succeed, then `failures`
// of them fail (kEveryLaterAllocation: all that follow) as if memory were
// exhausted, until StopFailingAllocations.
ZEFWIN_EXPORT void FailAllocationsAfter(int successes, int failures = kEveryLaterAllocation);
ZEFWIN_EXPORT void StopFailingAllocations();
// Counts one allocation against the switch; true when it must fail. For
// every stand-in that allocates on a caller's request.
ZEFWIN_EXPORT bool AllocationMustFail();

}  // namespace zefwin
