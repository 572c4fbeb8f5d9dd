// Socket options and ioctlsocket.
#include <cstring>

#include "winsock/call.h"
#include "winsock/host_socket.h"

namespace zefwin {
namespace {

// Decides where a value lives: the time-outs in the socket's record, a host flag in the host
// socket itself.
enum class OptionKind { ReceiveTimeout, SendTimeout, HostFlag };

// One row of the table below. Level and name are matched as a pair, since the same name value may
// mean different options at different levels.
struct Option {
  int level;
  int name;
  OptionKind kind;
  host::Flag flag{};  // for HostFlag
};

// The options served. The time-outs stay with the stand-in, which does the
// waiting; the flags go to the host socket.
constexpr Option kOptions[] = {
    {SOL_SOCKET, SO_RCVTIMEO, OptionKind::ReceiveTimeout},
    {SOL_SOCKET, SO_SNDTIMEO, OptionKind::SendTimeout},
    {SOL_SOCKET, SO_REUSEADDR, OptionKind::HostFlag, host::Flag::ReuseAddress},
    {SOL_SOCKET, SO_KEEPALIVE, OptionKind::HostFlag, host::Flag::KeepAlive},
    {IPPROTO_TCP, TCP_NODELAY, OptionKind::HostFlag, host::Flag::NoDelay},
};

// The option, or null with the last error set.
const Option* FindOption(int level, int name) {
  // An unknown level and an unknown name under a known level are told apart: the first gives
  // WSAEINVAL, the second WSAENOPROTOOPT.
  if (level != SOL_SOCKET && level != IPPROTO_TCP) {
    FailCall(WSAEINVAL);
    return nullptr;
  }
  for (const Option& option : kOptions) {
    // The pointer refers to the constant table, so it stays valid and is not freed.
    if (option.level == level && option.name == name) return &option;
  }
  FailCall(WSAENOPROTOOPT);
  return nullptr;
}

}  // namespace
}  // namespace zefwin

using namespace zefwin;

int WINAPI setsockopt(SOCKET socket, int level, int name, const char* value, int length) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  const Option* option = FindOption(level, name);
  if (!option) return SOCKET_ERROR;
  // Flags need a full DWORD too, so a one-byte value is refused. A longer buffer is accepted, but
  // only its first DWORD counts.
  if (!value || length < static_cast<int>(sizeof(DWORD))) return FailCall(WSAEFAULT);
  DWORD number;
  // Copied because the caller's char pointer need not be aligned for a DWORD.
  std::memcpy(&number, value, sizeof number);
  switch (option->kind) {
    case OptionKind::ReceiveTimeout:
      // Taken as plain milliseconds, the Windows form, and not as the timeval the host's option of
      // that name uses. The host never hears of it.
      record->SetReceiveTimeout(number);
      return 0;
    case OptionKind::SendTimeout:
      record->SetSendTimeout(number);
      return 0;
    case OptionKind::HostFlag:
      break;
  }
  // Any non-zero number switches the flag on, so 2 has the same effect as 1.
  const int result = host::SetFlag(record->Fd(), option->flag, number != 0);
  return result < 0 ? FailHost(result) : 0;
}

int WINAPI getsockopt(SOCKET socket, int level, int name, char* value, int* length) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  const Option* option = FindOption(level, name);
  if (!option) return SOCKET_ERROR;
  // Checked after the option lookup, so an unknown option is reported as such even when the buffer
  // is bad as well.
  if (!value || !length || *length < static_cast<int>(sizeof(DWORD))) return FailCall(WSAEFAULT);
  DWORD number = 0;
  switch (option->kind) {
    case OptionKind::ReceiveTimeout:
      number = record->ReceiveTimeout();
      break;
    case OptionKind::SendTimeout:
      number = record->SendTimeout();
      break;
    case OptionKind::HostFlag: {
      bool on = false;
      const int result = host::GetFlag(record->Fd(), option->flag, &on);
      if (result < 0) return FailHost(result);
      // Flags read back as exactly TRUE or FALSE, whatever number was set or the host answers.
      number = on ? TRUE : FALSE;
      break;
    }
  }
  // Reached only on success; the failures above leave the caller's value and length as they were.
  // The length is then narrowed to what was written, for example from 8 to 4.
  std::memcpy(value, &number, sizeof number);
  *length = static_cast<int>(sizeof number);
  return 0;
}

int WINAPI ioctlsocket(SOCKET socket, long command, u_long* argument) {
  std::shared_ptr<SocketRecord> record = SocketOfCall(socket);
  if (!record) return SOCKET_ERROR;
  if (!argument) return FailCall(WSAEFAULT);
  if (command == FIONBIO) {
    // Changes only the record. The host socket is non-blocking in either mode, and calls consult
    // the record to choose between waiting and WSAEWOULDBLOCK.
    record->SetNonBlocking(*argument != 0);
    return 0;
  }
  if (command != FIONREAD) return FailCall(WSAEINVAL);
  // The host's count goes through a local, so a failed query leaves the argument alone.
  uint32_t waiting = 0;
  const int result = host::BytesWaiting(record->Fd(), &waiting);
  if (result < 0) return FailHost(result);
  *argument = waiting;
  return 0;
}
