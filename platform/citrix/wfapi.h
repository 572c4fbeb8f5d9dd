// The session side of an ICA connection, as the built-in "WFAPI.DLL" serves
// it: the session's information and the virtual channels to the client
// machine. A test makes the client machine with zefwin::IcaConnection
// (ica_connection.h); without one the process runs at the console, not in
// an ICA session. SetBuiltinLibraryInstalled("WFAPI.DLL", false) plays a
// machine without the library.
//
// A virtual channel carries packets: each write of one side arrives as one
// packet on the other. A read takes the bytes of the packet at the head,
// at most the length asked for; what is left of the packet stays for the
// next read.
#pragma once

#include "win32/types.h"

// The server and session that the calling process runs in.
#define WF_CURRENT_SERVER ((HANDLE)0)
#define WF_CURRENT_SESSION ((DWORD)-1)

// Session information: the client machine's name, empty at the console.
#define WF_INFO_CLIENT_NAME 4ul
// Channel information: the client driver's 50-byte information record.
#define WF_CHANNEL_CLIENT_DATA 0ul

// The answer (a NUL-terminated text) is allocated by the library and given
// back with WFFreeMemory. FALSE with ERROR_INVALID_PARAMETER for another
// server, session or class.
ZEFWIN_API BOOL WINAPI WFQuerySessionInformationA(HANDLE server, DWORD sessionId, DWORD infoClass, LPSTR* buffer,
                                                  DWORD* bytesReturned);
// Gives back an answer of the library; null is ignored.
ZEFWIN_API void WINAPI WFFreeMemory(PVOID memory);

// The channel of that name (at most 7 characters) that the client machine's
// driver opened; null with ERROR_FILE_NOT_FOUND when it has none, or
// outside an ICA session.
ZEFWIN_API HANDLE WINAPI WFVirtualChannelOpen(HANDLE server, DWORD sessionId, LPSTR channelName);
// The answer is allocated as for WFQuerySessionInformationA.
ZEFWIN_API BOOL WINAPI WFVirtualChannelQuery(HANDLE channel, DWORD infoClass, PVOID* buffer, DWORD* bytesReturned);
// Waits up to `timeoutMs` (INFINITE: without limit) for a packet. FALSE with
// ERROR_SEM_TIMEOUT when none came, ERROR_BROKEN_PIPE when the client
// machine closed the channel, ERROR_INVALID_HANDLE once the channel is
// closed here (also for a read that was waiting).
ZEFWIN_API BOOL WINAPI WFVirtualChannelRead(HANDLE channel, ULONG timeoutMs, LPSTR buffer, ULONG length,
                                            ULONG* bytesRead);
// One packet to the client machine. FALSE with ERROR_INVALID_PARAMETER for
// no bytes or more than the client's WinStation driver takes in one write,
// ERROR_BROKEN_PIPE when the client machine closed the channel.
ZEFWIN_API BOOL WINAPI WFVirtualChannelWrite(HANDLE channel, LPSTR buffer, ULONG length, ULONG* bytesWritten);
ZEFWIN_API BOOL WINAPI WFVirtualChannelClose(HANDLE channel);
