// What every socket call shares: the start-up check, the handle lookup, and
// the way a failure is reported.
#pragma once

#include <memory>

#include "winsock/socket_table.h"
#include "winsock/socket_wait.h"
#include "winsock/winsock.h"

namespace zefwin {

// WSAStartup has been called more often than WSACleanup.
bool WinsockStarted();

// The Windows Sockets code of a host errno value.
int WsaErrorOfErrno(int error);

// Sets the thread's last error; answers SOCKET_ERROR.
int FailCall(int wsaError);
// The same with the Windows code of a failed host call's result (-errno).
int FailHost(long hostResult);

// Fails the call for a wait that did not become ready: WSAETIMEDOUT,
// WSAEINTR when the socket was closed, or the host's fault.
int FailWait(const WaitResult& waited);

// The socket a call names, once start-up is checked; null with the last
// error set to WSANOTINITIALISED or WSAENOTSOCK.
std::shared_ptr<SocketRecord> SocketOfCall(SOCKET socket);

}  // namespace zefwin
