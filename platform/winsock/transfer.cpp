// Sending and receiving on a connected socket.
#include <cerrno>

#include "winsock/call.h"
#include "winsock/host_socket.h"
#include "winsock/socket_wait.h"

namespace zefwin {
namespace {

// A time-out of 0 means no limit. It cannot go through Deadline::After, because a limit of 0 ms
// counts as passed at the first look at the clock.
Deadline LimitOf(DWORD timeoutMs) { return timeoutMs == 0 ? Deadline::None() : Deadline::After(timeoutMs); }

int FailSend(const SocketRecord& record, int error) {
  // EPIPE becomes WSAESHUTDOWN only when this side has shut down sending; otherwise it takes the
  // general errno mapping.
  if (error == EPIPE && record.SendShutDown()) return FailCall(WSAESHUTDOWN);
  return FailCall(WsaErrorOfErrno(error));
}

}  // namespace
}  // namespace zefwin

using namespace zefwin;

int WINAPI send(SOCKET socket, const char* buffer, int length, int flags) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  if (flags != 0) return FailCall(WSAEOPNOTSUPP);
  if (length < 0 || (!buffer && length > 0)) return FailCall(WSAEFAULT);
  // Made once, before the loop, so the limit covers the whole call: with 5000 ms, a first wait of
  // 3000 leaves 2000 for all later ones.
  const Deadline deadline = LimitOf(record->SendTimeout());
  int sent = 0;
  while (sent < length) {
    const long result = host::Send(record->Fd(), buffer + sent, static_cast<size_t>(length - sent));
    if (result >= 0) {
      sent += static_cast<int>(result);
      continue;
    }
    if (result != -EAGAIN) return FailSend(*record, static_cast<int>(-result));
    // Bytes the host already took must be reported: 600 of 1000 and then EAGAIN answers 600.
    if (record->NonBlocking()) return sent > 0 ? sent : FailCall(WSAEWOULDBLOCK);
    // Failure and hang-up end the wait as Ready too, so that the next Send can fetch the actual
    // error.
    const WaitResult waited = WaitForSocket(*record, host::kWritable | host::kFailed | host::kHungUp, deadline);
    if (waited.end != WaitEnd::Ready) return FailWait(waited);
  }
  return sent;
}

int WINAPI recv(SOCKET socket, char* buffer, int length, int flags) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  if (flags != 0) return FailCall(WSAEOPNOTSUPP);
  if (length < 0 || (!buffer && length > 0)) return FailCall(WSAEFAULT);
  const Deadline deadline = LimitOf(record->ReceiveTimeout());
  for (;;) {
    const long result = host::Receive(record->Fd(), buffer, static_cast<size_t>(length));
    if (result >= 0) return static_cast<int>(result);
    if (result != -EAGAIN) return FailHost(result);
    if (record->NonBlocking()) return FailCall(WSAEWOULDBLOCK);
    // Ready only leads back to Receive, whose answer decides; another EAGAIN waits again on the
    // same deadline.
    const WaitResult waited = WaitForSocket(*record, host::kReadable, deadline);
    if (waited.end != WaitEnd::Ready) return FailWait(waited);
  }
}
