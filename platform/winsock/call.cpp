/*
 * Turns failures into the Windows form: a code kept as the last error and a fixed return value.
 * Errors from the host pass through one errno mapping, whether they come from a direct call or
 * from a wait. The handle lookup reports through the same path, so its callers only have to return
 * their own failure value.
 */
#include "winsock/call.h"

#include <cerrno>

namespace zefwin {

int WsaErrorOfErrno(int error) {
  switch (error) {
    case EINTR:
      return WSAEINTR;
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
    // EWOULDBLOCK has the same value on Linux, so a case of its own would be a duplicate label and
    // not compile.
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEINPROGRESS;
    case EALREADY:
      return WSAEALREADY;
    case EBADF:
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case ENOPROTOOPT:
      return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
      return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    // Writing after the peer reset the connection.
    case EPIPE:
    case ECONNRESET:
      return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    // A host fault with no closer name still fails the call.
    default:
      return WSAEINVAL;
  }
}

int FailCall(int wsaError) {
  WSASetLastError(wsaError);
  return SOCKET_ERROR;
}

// Undoes the sign first: -ECONNREFUSED becomes ECONNREFUSED and is stored as WSAECONNREFUSED.
int FailHost(long hostResult) { return FailCall(WsaErrorOfErrno(static_cast<int>(-hostResult))); }

// Must not be given a Ready wait, since the default branch would report that as a failure too.
int FailWait(const WaitResult& waited) {
  switch (waited.end) {
    case WaitEnd::TimedOut:
      return FailCall(WSAETIMEDOUT);
    case WaitEnd::Closed:
      return FailCall(WSAEINTR);
    default:
      return FailCall(WsaErrorOfErrno(waited.error));
  }
}

std::shared_ptr<SocketRecord> SocketOfCall(SOCKET socket) {
  if (!WinsockStarted()) {
    FailCall(WSANOTINITIALISED);
    return nullptr;
  }
  // Holding the returned pointer keeps the descriptor open for the whole call, even if another
  // thread closes the handle meanwhile.
  std::shared_ptr<SocketRecord> record = LookupSocket(socket);
  if (!record) FailCall(WSAENOTSOCK);
  return record;
}

}  // namespace zefwin
