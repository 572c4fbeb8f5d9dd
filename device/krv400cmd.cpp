// The scanner command exchange: every command the driver sends and every
// reply it reads, and the scanner held for each command session. Runs on
// the thread that calls it: the host thread for identification,
// capabilities, counters and the paper check, the scan thread (holding the
// device lock for the whole scan) for the scan.
#include <algorithm>
#include <array>

#include "device/krv400.h"
#include "include/sdk.h"
#include "win32/clock.h"

namespace {

// The pause before a busy command is sent again.
constexpr DWORD kBusyRetryMs = 200;

std::span<uint8_t> BytesOf(std::string& text) {
  return std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size());
}

}  // namespace

void KRV400DriverC::Exchange(char letter, std::string_view command, std::string& reply,
                             const std::vector<uint8_t>& data) {
  const bool finish = command == KRV_CMD_FIN;
  HoldForSession();
  // A failed command gives the session's hold up: a session that is never
  // ended must not keep the scanner from everyone else.
  struct DropOnFailure {
    KRV400IoC& io;
    bool done = false;
    ~DropOnFailure() {
      if (!done) io.DropSessionHold();
    }
  } hold{*this};
  if (!finish && IsSessionOpenDue()) {
    SetExpectedReplyLength(1);
    SendSessionOpen(letter);
    ReadAck();
    SetSessionOpenDue(false);
  }
  Transact(command, reply, data);
  const long length = ReplyDataLength(reply);
  if (length != 0) {
    SetExpectedReplyLength(static_cast<uint32_t>(length));
    if (IsNetworkLinkInUse()) Write({});
    reply.assign(static_cast<size_t>(length), '\0');
    Read(BytesOf(reply));
  }
  hold.done = true;
  if (finish) {
    SetSessionOpenDue(true);
    ReleaseSessionHold();
  }
}

void KRV400IoC::HoldForSession() {
  if (sessionHeld_.load()) return;
  const DWORD start = GetTickCount();
  for (;;) {
    try {
      TakeScanner();
      break;
    } catch (const SDKErrorC& error) {
      if (error.code != SDK_ERR_DEVICE_LOCKED || GetTickCount() - start >= KRV_SESSION_WAIT_MS) throw;
    }
    Sleep(kBusyRetryMs);
  }
  // Another thread of this instance took it meanwhile: one hold is enough.
  if (sessionHeld_.exchange(true)) ReleaseHeldScanner();
}

void KRV400IoC::TakeScanner() {
  LockedCall();
  try {
    LockRemote(true);
  } catch (...) {
    try {
      Unlock();
    } catch (const SDKErrorC&) {
      // The refusal is the error that passes.
    }
    throw;
  }
}

void KRV400IoC::ReleaseHeldScanner() {
  long remote = 0;
  try {
    LockRemote(false);
  } catch (const SDKErrorC& error) {
    remote = error.code;
  }
  // The device lock is given back also when the serving computer refused.
  Unlock();
  if (remote != 0) SDKThrow(remote);
}

void KRV400IoC::ReleaseSessionHold() {
  if (sessionHeld_.exchange(false)) ReleaseHeldScanner();
}

void KRV400IoC::DropSessionHold() noexcept {
  try {
    ReleaseSessionHold();
  } catch (const SDKErrorC&) {
    // Given back all the same: the device lock's count came down first.
  }
}

void KRV400DriverC::Command(char letter, std::string_view command, std::string& reply) {
  Exchange(letter, command, reply, {});
}

void KRV400DriverC::Transact(std::string_view command, std::string& reply, const std::vector<uint8_t>& data) {
  for (;;) {
    try {
      SendAndCheckReply(command, reply, data);
      return;
    } catch (const SDKErrorC& error) {
      if (error.code != SDK_ERR_DEVICE_BUSY) throw;
    }
    WaitBeforeRetry();
  }
}

long KRV400DriverC::RequestImageBlock(std::string& reply) {
  for (;;) {
    try {
      return SendAndCheckReply(KRV_CMD_IMG, reply, {});
    } catch (const SDKErrorC& error) {
      if (error.code != SDK_ERR_DEVICE_BUSY) return error.code;
    }
    try {
      WaitBeforeRetry();
    } catch (const SDKErrorC& error) {
      return error.code;
    }
  }
}

long KRV400DriverC::SendAndCheckReply(std::string_view command, std::string& reply, const std::vector<uint8_t>& data) {
  const DeviceCommandHeader header = BuildCommandHeader(command, data.size());
  SetExpectedReplyLength(data.empty() ? KRV_REPLY_HEADER_SIZE : 0);
  Write(header);
  if (!data.empty()) {
    // Over the network link the header of a command with data is answered
    // by an empty message.
    if (IsNetworkLinkInUse()) Read({});
    SetExpectedReplyLength(KRV_REPLY_HEADER_SIZE);
    Write(data);
  }
  reply.assign(KRV_REPLY_HEADER_SIZE, '\0');
  const long count = ReadSigned(BytesOf(reply));
  CheckReplyCode(reply);
  CheckStatusTokens(ReplyTokenText(reply));
  return count;
}

long KRV400DriverC::ReadSigned(std::span<uint8_t> bytes) { return static_cast<int32_t>(Read(bytes)); }

void KRV400DriverC::WaitBeforeRetry() {
  Sleep(kBusyRetryMs);
  if (IsScanning() && IsCancelOrStopRequested()) SDKThrow(SDK_ERR_CANCELLED);
}

void KRV400DriverC::SendSessionOpen(char letter) {
  const std::array<uint8_t, 2> opening = {KRV_SESSION_FS, static_cast<uint8_t>(letter)};
  Write(opening);
}

void KRV400DriverC::ReadAck() {
  uint8_t answer = KRV_ACK_UNREAD;
  Read(std::span<uint8_t>(&answer, 1));
  if (GetStateFlag()) return;
  if (answer == KRV_ACK_ACCEPT) return;
  SDKThrow(answer == KRV_ACK_REFUSE ? KRV_ERR_SESSION_REFUSED : SDK_ERR_OUT_OF_ORDER);
}

void KRV400DriverC::SendFinish() {
  std::string reply;
  Command(KRV_SESSION_SCAN, KRV_CMD_FIN, reply);
}

void KRV400DriverC::OnEndDriver() {
  // A session left without its "FIN " holds the device no longer.
  DropSessionHold();
  ReleaseNetworkLink();
  SDKDriverBaseC::OnEndDriver();
}

void KRV400DriverC::OnCancelRequested(long) { cancelRequested_ = true; }

void KRV400DriverC::OnStopRequested(long) { stopRequested_ = true; }
