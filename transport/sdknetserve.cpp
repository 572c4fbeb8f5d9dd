// The network device's serving side: a driver instance on the computer that
// owns the scanner adopts a client's conversation and answers its commands,
// status requests and locks with the local device.
#include <exception>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdkcmd.h"
#include "include/sdknetdev.h"

namespace {

// What the client may send with each request: a body, or none.
bool TakesBody(SocketPacketType type) { return type == SocketPacketType::Exec || type == SocketPacketType::LockControl; }

}  // namespace

long SDKNetworkDevC::KeepStatusData(const SDKCmdC& block) {
  statusData_.SetBytes(block.GetBytes());
  statusKept_ = true;
  return 0;
}

long SDKNetworkDevC::ServeAttach() {
  serving_ = true;
  const std::string device = TextSetting("NetworkConnectionInfo");
  if (device == SDK_CITRIX_NAME) {
    // The conversation comes over the Citrix channel; the device served is
    // the one this instance is configured for.
    mode_ = Mode::kCitrix;
    if (SDKDriverBaseC* owner = GetOwner()) owner->OpenDevice();
    return 0;
  }
  mode_ = Mode::kTcp;
  tcp_.SetHandle(static_cast<SOCKET>(LongSetting("NetworkSocketHandle")));
  if (SDKDriverBaseC* owner = GetOwner()) owner->EnsureTransportOpen();
  Select(device.c_str());
  return 0;
}

long SDKNetworkDevC::ServeClient() {
  const auto yield = reinterpret_cast<SDKNetworkYieldProc>(LongSetting("NetworkYieldProc"));
  const long yieldParameter = LongSetting("NetworkYieldProcParam");
  const long timeout = LongSetting("NetworkSocketTimeout");
  const uint32_t wait = timeout > 0 ? static_cast<uint32_t>(timeout) : SDK_NET_IDLE_TIMEOUT;
  // The locks this client took and has not given back are released when
  // serving ends, however it ends: a client that vanished leaves none.
  long holds = 0;
  struct ReleaseHolds {
    SDKNetworkDevC& dev;
    long& holds;
    ~ReleaseHolds() {
      for (; holds > 0; --holds) {
        try {
          dev.Unlock();
        } catch (const SDKErrorC&) {
          // Serving has ended; the lock count is back where the client found it.
        }
      }
    }
  } release{*this, holds};
  for (;;) {
    CSocketPacketHeader header;
    GetSocket().ReceivePacket(header, SDK_PACKET_PLAIN, wait);
    if (!header.HoldsNumbers()) SDKThrow(SDK_ERR_NET_UNEXPECTED);
    if (yield) {
      const long answer = yield(yieldParameter);
      if (answer != 0) SDKThrow(answer);
    }
    const auto type = static_cast<SocketPacketType>(header.GetType());
    // A body that is not taken would be read as the next request.
    if (!TakesBody(type) && header.GetBodySize() != 0) SDKThrow(SDK_ERR_NET_UNEXPECTED);
    switch (type) {
      case SocketPacketType::Reply:
      case SocketPacketType::Connection:
        SDKThrow(SDK_ERR_NET_UNEXPECTED);
      case SocketPacketType::Exec:
        ServeExec(header);
        break;
      case SocketPacketType::Status:
        GetSocket().SendTyped(&statusData_, SocketPacketType::Reply, SDK_PACKET_PLAIN);
        statusKept_ = false;
        break;
      case SocketPacketType::LockControl:
        ServeLock(header, holds);
        break;
      case SocketPacketType::Close: {
        CSocketPacketResponse answer(0);
        GetSocket().SendTyped(&answer, SocketPacketType::Reply, SDK_PACKET_PLAIN);
        return 0;
      }
      default:
        break;
    }
  }
}

void SDKNetworkDevC::ServeExec(const CSocketPacketHeader& header) {
  CSocketPacketExec exec;
  const uint32_t received = GetSocket().ReceivePacket(exec, header.GetFlags());
  if (received != header.GetBodySize() || !exec.IsWellFormed()) SDKThrow(SDK_ERR_NET_UNEXPECTED);
  const uint8_t direction = exec.GetDirection();
  const uint32_t length = exec.GetDataLength();
  if (length > SDK_PACKET_MAX_ITEM) SDKThrow(SDK_ERR_NET_UNEXPECTED);
  std::vector<uint8_t> data(length, 0);
  if (direction != SDK_EXEC_DATA_IN) data.assign(exec.GetData().begin(), exec.GetData().end());
  const std::vector<uint8_t> command(exec.GetCommand().begin(), exec.GetCommand().end());
  uint32_t result = SDK_EXEC_DONE;
  try {
    ExecSti(command, static_cast<uint32_t>(command.size()), data, direction);
  } catch (const SDKErrorC&) {
    result = SDK_EXEC_FAILED;
  } catch (const std::exception&) {
    result = SDK_EXEC_FAILED;
  }
  // The client reads its data also after a failure: zeros where nothing came.
  if (direction == SDK_EXEC_DATA_IN) GetSocket().SendBuffer(data, SocketPacketType::Reply, SDK_PACKET_PLAIN);
  CSocketPacketExecResult answer(result);
  GetSocket().SendTyped(&answer, SocketPacketType::Reply, SDK_PACKET_PLAIN);
}

void SDKNetworkDevC::ServeLock(const CSocketPacketHeader& header, long& holds) {
  CSocketPacketLockControl request;
  const uint32_t received = GetSocket().ReceivePacket(request, header.GetFlags());
  if (received != header.GetBodySize() || !request.HoldsNumbers()) SDKThrow(SDK_ERR_NET_UNEXPECTED);
  long code = 0;
  try {
    if (request.IsLock()) {
      LockedCall();
      ++holds;
    } else if (holds == 0) {
      // Only a lock this client took is given back.
      code = SDK_ERR_LOCK_COUNT;
    } else {
      --holds;
      Unlock();
    }
  } catch (const SDKErrorC& e) {
    code = e.code;
  }
  CSocketPacketResponse answer(static_cast<int32_t>(code));
  GetSocket().SendTyped(&answer, SocketPacketType::Reply, SDK_PACKET_PLAIN);
}
