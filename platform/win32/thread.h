// Threads: CreateThread, exit codes, thread and process ids, the pseudo
// handles, and priorities.
//
// A thread's handle is waitable and signalled once the thread has ended; it
// stays valid after the end until CloseHandle, and closing it does not end
// the thread. Threads are never joined: one that still runs when the process
// exits simply ends with it. Priorities are asked of the host system as
// nice values and a refusal is ignored; GetThreadPriority answers the value
// last set.
#pragma once

#include "win32/types.h"

#define CREATE_SUSPENDED 0x00000004ul
#define STILL_ACTIVE 259ul

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Null with ERROR_INVALID_PARAMETER without a start routine, or with
// ERROR_NOT_ENOUGH_MEMORY when no thread can be made. A stack size smaller
// than the host's default gets the default.
ZEFWIN_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                      LPVOID parameter, DWORD flags, LPDWORD threadId);
// The suspend count before the call (0: it was running); (DWORD)-1 with
// ERROR_INVALID_HANDLE for a handle that is not a thread.
ZEFWIN_API DWORD WINAPI ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs, then what its start routine returned.
ZEFWIN_API BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Ids are never 0 (nor 0xFFFFFFFF), and differ between live threads.
ZEFWIN_API DWORD WINAPI GetCurrentThreadId(void);
ZEFWIN_API DWORD WINAPI GetCurrentProcessId(void);
// Pseudo handles naming the calling thread and process; CloseHandle ignores them.
ZEFWIN_API HANDLE WINAPI GetCurrentThread(void);
ZEFWIN_API HANDLE WINAPI GetCurrentProcess(void);

// FALSE with ERROR_INVALID_PARAMETER for a value other than the
// THREAD_PRIORITY_ ones, ERROR_INVALID_HANDLE for a handle that is not a thread.
ZEFWIN_API BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);
ZEFWIN_API int WINAPI GetThreadPriority(HANDLE thread);

namespace zefwin {

// Threads made by CreateThread whose start routine has not yet returned. A
// thread is no longer counted by the time a wait on its handle returns.
ZEFWIN_EXPORT long LiveThreadCount();

}  // namespace zefwin
