// Events, mutexes, semaphores, critical sections, waits on handles, closing
// handles, and interlocked operations on 32-bit values.
//
// Waits follow the clock in force (win32/clock.h), so a test's virtual clock
// ends their time-outs. A wait on several objects wakes for the lowest index
// among the signalled ones and takes only that one; a wait for all takes all
// of them at one moment or none. A mutex is owned by a thread, recursively;
// a thread that ends while owning one leaves it abandoned: the next wait that
// takes it answers WAIT_ABANDONED_0 + its index.
//
// Named events, mutexes and semaphores are one object per name in the
// process; creating a name that exists gives a new handle to that object
// (when it is of the same kind, else null and ERROR_INVALID_HANDLE) and
// sets ERROR_ALREADY_EXISTS, a fresh one sets ERROR_SUCCESS. A name is also
// seen by other processes of the same root, as existing only: waiting and
// ownership stay within each process.
#pragma once

#include "win32/error.h"
#include "win32/types.h"

#define WAIT_OBJECT_0 0x00000000ul
#define WAIT_ABANDONED_0 0x00000080ul
#define WAIT_ABANDONED WAIT_ABANDONED_0
#define WAIT_FAILED 0xFFFFFFFFul
#define MAXIMUM_WAIT_OBJECTS 64

// Room for one recursive lock, owned by the caller; it must stay in place
// from InitializeCriticalSection to DeleteCriticalSection.
typedef struct _CRITICAL_SECTION {
  ULONG_PTR Storage[6];
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

// Drops a handle of any kind; the object lives on while other handles (or
// a running thread) hold it. TRUE for the pseudo handles, FALSE with
// ERROR_INVALID_HANDLE for an unknown handle.
ZEFWIN_API BOOL WINAPI CloseHandle(HANDLE handle);

ZEFWIN_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                                      LPCSTR name);
ZEFWIN_API BOOL WINAPI SetEvent(HANDLE event);
ZEFWIN_API BOOL WINAPI ResetEvent(HANDLE event);

ZEFWIN_API HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
ZEFWIN_API BOOL WINAPI ReleaseMutex(HANDLE mutex);

// Null with ERROR_INVALID_PARAMETER unless 0 <= initial <= maximum, maximum > 0.
ZEFWIN_API HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount,
                                          LPCSTR name);
// FALSE with ERROR_TOO_MANY_POSTS, count unchanged, when the release would
// pass the maximum.
ZEFWIN_API BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// WAIT_OBJECT_0 (+ index), WAIT_ABANDONED_0 (+ index), WAIT_TIMEOUT, or
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not waitable and
// ERROR_INVALID_PARAMETER for a bad count or, waiting for all, an object
// named twice.
ZEFWIN_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
ZEFWIN_API DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

ZEFWIN_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
ZEFWIN_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
ZEFWIN_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
ZEFWIN_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Increment and Decrement answer the new value; the others the old one.
ZEFWIN_API LONG WINAPI InterlockedIncrement(LONG volatile* target);
ZEFWIN_API LONG WINAPI InterlockedDecrement(LONG volatile* target);
ZEFWIN_API LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value);
ZEFWIN_API LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
ZEFWIN_API LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value);

namespace zefwin {

// Leaves every mutex the calling thread still owns abandoned and wakes the
// waiters. The thread stand-in calls it when a thread's start routine has
// returned; a thread that ends otherwise does it at its exit.
void AbandonMutexesOfThisThread();

}  // namespace zefwin
