// Making, naming, connecting, accepting, shutting down and closing sockets.
#include <cerrno>
#include <new>

#include "winsock/call.h"
#include "winsock/host_socket.h"
#include "winsock/socket_wait.h"

namespace zefwin {
namespace {

constexpr int kAddressLength = static_cast<int>(sizeof(sockaddr_in));

// A Windows IPv4 address from a caller; 0 or the Windows code of its fault.
int ReadAddress(const sockaddr* name, int length, host::Address* address) {
  // A longer length is accepted and only the first sockaddr_in is read. The length is checked
  // before the family, so a short record is never read.
  if (!name || length < kAddressLength) return WSAEFAULT;
  const auto* in = reinterpret_cast<const sockaddr_in*>(name);
  if (in->sin_family != AF_INET) return WSAEAFNOSUPPORT;
  // Address and port are copied without swapping, because both sides hold them in network byte
  // order.
  address->ip = static_cast<uint32_t>(in->sin_addr.s_addr);
  address->port = in->sin_port;
  return 0;
}

// Room for an address the caller asked for: none asked, or enough of it.
bool RoomForAddress(const sockaddr* name, const int* length) {
  // A null name passes whatever the length pointer is, so a caller that must have a name checks
  // for it separately.
  return !name || (length && *length >= kAddressLength);
}

// Relies on RoomForAddress having passed: with a name given, the length pointer is written
// unchecked.
void WriteAddress(host::Address address, sockaddr* name, int* length) {
  if (!name) return;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = address.port;
  in.sin_addr.s_addr = address.ip;
  *reinterpret_cast<sockaddr_in*>(name) = in;
  *length = kAddressLength;
}

// The failure of a call that answers a socket.
SOCKET FailSocket(int wsaError) {
  // Needed beside FailCall because calls that answer a handle signal failure with INVALID_SOCKET,
  // not SOCKET_ERROR.
  FailCall(wsaError);
  return INVALID_SOCKET;
}

// Gives a fresh host socket a handle; closes it when that fails.
SOCKET Adopt(int fd, bool nonBlocking) {
  std::shared_ptr<SocketRecord> record;
  try {
    record = std::make_shared<SocketRecord>(fd);
  } catch (const std::bad_alloc&) {
    // No record owns the descriptor yet, so it has to be closed by hand here. Once the record
    // exists its destructor does this, and a second close could hit a descriptor number already
    // reused.
    host::Close(fd);
    return FailSocket(WSAENOBUFS);
  }
  // The mode is set before the handle is published, so no other thread can find the socket in the
  // wrong mode.
  record->SetNonBlocking(nonBlocking);
  try {
    return InsertSocket(std::move(record));
  } catch (const std::bad_alloc&) {
    // The record, and with it the host socket, is gone already.
    return FailSocket(WSAENOBUFS);
  }
}

// Finishes a connect that the host left in progress, for a socket the caller sees as blocking. It
// waits for both outcomes, because the poll reports a refused connect as failed and not as
// writable. Readiness only says that the attempt is over; the pending error fetched afterwards
// decides between success and failure.
int AwaitConnection(const SocketRecord& record) {
  const WaitResult waited = WaitForSocket(record, host::kWritable | host::kFailed, Deadline::None());
  if (waited.end != WaitEnd::Ready) return FailWait(waited);
  const int error = host::ConnectResult(record.Fd());
  return error == 0 ? 0 : FailCall(WsaErrorOfErrno(error));
}

}  // namespace
}  // namespace zefwin

using namespace zefwin;

// Only IPv4 TCP streams are offered, and protocol 0 selects TCP as well. The checks run in the
// order family, type, protocol, so a request wrong in several ways gets the code of the first.
SOCKET WINAPI socket(int family, int type, int protocol) {
  if (!WinsockStarted()) return FailSocket(WSANOTINITIALISED);
  if (family != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
  if (type != SOCK_STREAM) return FailSocket(WSAESOCKTNOSUPPORT);
  if (protocol != 0 && protocol != IPPROTO_TCP) return FailSocket(WSAEPROTONOSUPPORT);
  const int fd = host::OpenStream();
  if (fd < 0) return FailSocket(WsaErrorOfErrno(-fd));
  // The caller starts with a blocking socket although the host socket is non-blocking; the
  // difference exists only in the record.
  return Adopt(fd, false);
}

int WINAPI bind(SOCKET socket, const sockaddr* name, int nameLength) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  host::Address address;
  // ReadAddress answers 0 for a good address, so the body runs only on a fault and passes its code
  // on.
  if (const int fault = ReadAddress(name, nameLength, &address)) return FailCall(fault);
  const int result = host::Bind(record->Fd(), address);
  return result < 0 ? FailHost(result) : 0;
}

int WINAPI connect(SOCKET socket, const sockaddr* name, int nameLength) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  host::Address address;
  if (const int fault = ReadAddress(name, nameLength, &address)) return FailCall(fault);
  const int result = host::Connect(record->Fd(), address);
  if (result == 0) return 0;
  // In progress is the one negative result that is not yet a failure, so it must be told apart
  // before the error mapping.
  if (result != -EINPROGRESS) return FailHost(result);
  // A non-blocking connect goes on; select tells how it ends.
  if (record->NonBlocking()) return FailCall(WSAEWOULDBLOCK);
  return AwaitConnection(*record);
}

int WINAPI listen(SOCKET socket, int backlog) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  // A negative backlog is raised to 0; for example -1 is passed on as 0.
  const int result = host::Listen(record->Fd(), backlog < 0 ? 0 : backlog);
  return result < 0 ? FailHost(result) : 0;
}

SOCKET WINAPI accept(SOCKET socket, sockaddr* address, int* addressLength) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return INVALID_SOCKET;
  // Checked before a connection is taken from the queue; checking later would lose an accepted
  // peer to a bad buffer.
  if (!RoomForAddress(address, addressLength)) return FailSocket(WSAEFAULT);
  // Tries first and waits only when nothing is queued. Being ready is no promise: another thread
  // may take the connection between the wait and the next try, which then finds EAGAIN and waits
  // again.
  for (;;) {
    host::Address peer;
    const int fd = host::Accept(record->Fd(), &peer);
    if (fd >= 0) {
      // The new socket takes over the listener's blocking mode. If it gets no handle, the caller's
      // address buffer stays untouched.
      const SOCKET accepted = Adopt(fd, record->NonBlocking());
      if (accepted != INVALID_SOCKET) WriteAddress(peer, address, addressLength);
      return accepted;
    }
    if (fd != -EAGAIN) return FailSocket(WsaErrorOfErrno(-fd));
    if (record->NonBlocking()) return FailSocket(WSAEWOULDBLOCK);
    const WaitResult waited = WaitForSocket(*record, host::kReadable, Deadline::None());
    if (waited.end != WaitEnd::Ready) {
      FailWait(waited);
      return INVALID_SOCKET;
    }
  }
}

int WINAPI getsockname(SOCKET socket, sockaddr* name, int* nameLength) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  // The name is required here, so null is refused before RoomForAddress, which would let it pass.
  if (!name || !RoomForAddress(name, nameLength)) return FailCall(WSAEFAULT);
  host::Address address;
  const int result = host::LocalAddress(record->Fd(), &address);
  if (result < 0) return FailHost(result);
  WriteAddress(address, name, nameLength);
  return 0;
}

int WINAPI shutdown(SOCKET socket, int how) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  host::Direction direction;
  switch (how) {
    case SD_RECEIVE:
      direction = host::Direction::Receive;
      break;
    case SD_SEND:
      direction = host::Direction::Send;
      break;
    case SD_BOTH:
      direction = host::Direction::Both;
      break;
    default:
      return FailCall(WSAEINVAL);
  }
  const int result = host::Shutdown(record->Fd(), direction);
  if (result < 0) return FailHost(result);
  // Recorded only after the host has agreed, so a failed shutdown leaves the record as it was.
  // Both SD_SEND and SD_BOTH end sending.
  if (how != SD_RECEIVE) record->SetSendShutDown();
  return 0;
}

int WINAPI closesocket(SOCKET socket) {
  if (!WinsockStarted()) return FailCall(WSANOTINITIALISED);
  // The host socket closes once no other call is using it.
  return RemoveSocket(socket) ? 0 : FailCall(WSAENOTSOCK);
}
