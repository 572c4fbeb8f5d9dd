// The sharing endpoint over a TCP stream of Windows Sockets.
#include <cstdint>

#include "include/sdk.h"
#include "include/sdksocket.h"
#include "win32/clock.h"

namespace {

// While bytes are awaited with a time-out: short looks in the first second,
// then one a second.
constexpr DWORD kFirstLooksMs = 1000;
constexpr DWORD kShortLookMs = 20;
constexpr DWORD kLongLookMs = 1000;
constexpr int kListenBacklog = 5;

sockaddr_in AddressOf(uint32_t address, uint32_t port) {
  sockaddr_in name{};
  name.sin_family = AF_INET;
  // As configured, not in network order: every peer does the same.
  name.sin_port = static_cast<u_short>(port);
  // Stored as given, so the caller supplies the address already in network order.
  name.sin_addr.s_addr = address;
  return name;
}

const sockaddr* AsName(const sockaddr_in& address) { return reinterpret_cast<const sockaddr*>(&address); }

SOCKET NewSocket() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) SDKThrow(SDK_ERR_NET_SOCKET);
  return s;
}

// Whether the connection has ended (closed or failed): it then reads as
// readable with no bytes waiting.
bool HasEnded(SOCKET s) {
  // This tells an ended connection only right after a look that found no bytes waiting. Bytes that
  // arrive in between also give true, which does no harm: the caller then goes on to recv and
  // reads them.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  const timeval now{0, 0};
  return select(0, &readable, nullptr, nullptr, &now) > 0;
}

}  // namespace

CSDKWindowsSocket::~CSDKWindowsSocket() { Close(); }

// Resetting the handle lets this be called again, as the destructor does after an earlier Close.
void CSDKWindowsSocket::Close() {
  if (handle_ != INVALID_SOCKET) closesocket(handle_);
  handle_ = INVALID_SOCKET;
}

// Needs handle_ set. The two limits bound a blocking recv or send, which is what ends a receive
// that was given no time-out of its own.
void CSDKWindowsSocket::PrepareConnection() {
  const BOOL noDelay = TRUE;
  setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  const DWORD limitMs = SDK_NET_REPLY_TIMEOUT * 1000;
  setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
  setsockopt(handle_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
}

// The old connection is closed first and handle_ is set only on success, so a failed attempt
// leaves the endpoint closed.
void CSDKWindowsSocket::Connect(uint32_t address, uint32_t port) {
  Close();
  const SOCKET s = NewSocket();
  const sockaddr_in name = AddressOf(address, port);
  if (connect(s, AsName(name), sizeof name) == SOCKET_ERROR) {
    closesocket(s);
    SDKThrow(SDK_ERR_NET_CONNECT);
  }
  handle_ = s;
  PrepareConnection();
}

// The endpoint owns the socket from here on and closes it in Close.
void CSDKWindowsSocket::SetHandle(SOCKET handle) {
  handle_ = handle;
  if (handle_ != INVALID_SOCKET) PrepareConnection();
}

void CSDKWindowsSocket::Listen(uint32_t port) {
  Close();
  const SOCKET s = NewSocket();
  const sockaddr_in name = AddressOf(INADDR_ANY, port);
  if (bind(s, AsName(name), sizeof name) == SOCKET_ERROR) {
    closesocket(s);
    SDKThrow(SDK_ERR_NET_BIND);
  }
  // The socket is not in handle_ yet, so each failure has to close it before raising.
  if (listen(s, kListenBacklog) == SOCKET_ERROR) {
    closesocket(s);
    SDKThrow(SDK_ERR_NET_LISTEN);
  }
  handle_ = s;
}

// Blocks until a peer connects. The caller owns the returned socket, which has the connection
// options set once SetHandle takes it.
SOCKET CSDKWindowsSocket::Accept() {
  const SOCKET accepted = accept(handle_, nullptr, nullptr);
  if (accepted == INVALID_SOCKET) SDKThrow(SDK_ERR_NET_ACCEPT);
  return accepted;
}

void CSDKWindowsSocket::SendBytes(std::span<const uint8_t> bytes) {
  if (handle_ == INVALID_SOCKET) SDKThrow(SDK_ERR_NET_NO_SOCKET);
  const int length = static_cast<int>(bytes.size());
  if (send(handle_, reinterpret_cast<const char*>(bytes.data()), length, 0) != length) SDKThrow(SDK_ERR_NET_SEND);
}

void CSDKWindowsSocket::AwaitBytes(uint32_t timeoutSeconds) {
  const DWORD start = GetTickCount();
  // Widened to 64 bits, as a time-out above 4294967 seconds would overflow 32 bits in
  // milliseconds.
  const uint64_t limitMs = uint64_t{timeoutSeconds} * 1000;
  for (;;) {
    u_long waiting = 0;
    // A failed query also ends the wait, leaving the recv that follows to report the error.
    if (ioctlsocket(handle_, FIONREAD, &waiting) != 0 || waiting != 0 || HasEnded(handle_)) return;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed > limitMs) SDKThrow(SDK_ERR_NET_TIMEOUT);
    Sleep(elapsed < kFirstLooksMs ? kShortLookMs : kLongLookMs);
  }
}

uint32_t CSDKWindowsSocket::ReceiveBytes(std::span<uint8_t> buffer, uint32_t timeoutSeconds) {
  if (handle_ == INVALID_SOCKET) SDKThrow(SDK_ERR_NET_NO_SOCKET);
  if (timeoutSeconds != 0) AwaitBytes(timeoutSeconds);
  const int got = recv(handle_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
  if (got == 0) SDKThrow(SDK_ERR_NET_CLOSED);
  // WSAETIMEDOUT comes from the receive limit set in PrepareConnection, so it is reported with the
  // same code as a time-out in AwaitBytes.
  if (got == SOCKET_ERROR) SDKThrow(WSAGetLastError() == WSAETIMEDOUT ? SDK_ERR_NET_TIMEOUT : SDK_ERR_NET_RECEIVE);
  return static_cast<uint32_t>(got);
}
