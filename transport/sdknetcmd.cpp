// The remote device's commands, status and lock: each a request to the
// serving computer and its answer, as one exchange.
#include <algorithm>

#include "include/sdkcmd.h"
#include "include/sdknetdev.h"

template <class Steps>
void SDKNetworkDevC::Exchange(Steps&& steps) {
  std::lock_guard<std::mutex> exchange(exchange_);
  try {
    steps(GetSocket());
  } catch (...) {
    // Whatever was left unread would be taken for the next answer.
    GetSocket().Close();
    throw;
  }
}

void SDKNetworkDevC::ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                             uint32_t direction) {
  if (network_)
    ExecuteRemoteCommand(cdb, cdbLength, data, direction);
  else
    SDKSTIPassthroughC::ExecSti(cdb, cdbLength, data, direction);
}

void SDKNetworkDevC::ExecuteRemoteCommand(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                                          uint32_t direction) {
  // The serving end runs the bytes it is sent: a length left to the group
  // code is settled here.
  if (cdbLength == 0 && !cdb.empty()) cdbLength = SDKCdbLengthOfGroup(cdb[0]);
  if (cdbLength == 0 || cdbLength > cdb.size() || data.size() > SDK_PACKET_MAX_ITEM) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const auto way = static_cast<uint8_t>(direction);
  CSocketPacketExec exec(cdb.first(cdbLength), data, way);
  CSocketPacketExecResult result;
  Exchange([&](CSDKSocketBase& socket) {
    socket.SendTyped(&exec, SocketPacketType::Exec, SDK_PACKET_PLAIN);
    if (way == SDK_EXEC_DATA_IN) {
      CSocketPacketData reply;
      socket.ReceiveTyped(reply);
      if (reply.GetBytes().size() != data.size()) SDKThrow(SDK_ERR_NET_BAD_LENGTH);
      std::copy(reply.GetBytes().begin(), reply.GetBytes().end(), data.begin());
    }
    socket.ReceiveTyped(result);
  });
  // The serving end's status, judged as a Still Image status would be; the
  // driver's own status check gives the final code.
  const uint32_t status = result.GetResult();
  CheckStatus(status == SDK_STI_STATUS_GOOD ? 0 : SDKFailedRequestCode(status), nullptr);
}

void SDKNetworkDevC::FetchRemoteStatus(SDKCmdC& block) {
  CSocketPacketData reply;
  Exchange([&](CSDKSocketBase& socket) {
    socket.SendTyped(nullptr, SocketPacketType::Status, SDK_PACKET_PLAIN);
    socket.ReceiveTyped(reply);
  });
  block.Assign(reply.GetBytes());
}

long SDKNetworkDevC::LockRemote(bool lock) {
  if (!network_) return 0;
  CSocketPacketLockControl request(lock);
  CSocketPacketResponse answer;
  Exchange([&](CSDKSocketBase& socket) {
    socket.SendTyped(&request, SocketPacketType::LockControl, SDK_PACKET_PLAIN);
    socket.ReceiveTyped(answer);
  });
  answer.RaiseRefusal();
  return 0;
}
