// The opening of a sharing conversation, from either side: greetings, the
// protocol's sizes and version, and the share the client asks for.
#include <cstring>

#include "include/sdk.h"
#include "include/sdksocket.h"

bool CSDKSocketBase::ReceiveGreeting(const char* expected) {
  CSocketPacketData greeting;
  ReceivePacket(greeting);
  const std::span<const uint8_t> text = greeting.GetBytes();
  const size_t length = std::strlen(expected);
  return text.size() == length + 1 && std::memcmp(text.data(), expected, length + 1) == 0;
}

void CSDKSocketBase::ClientHandshake(const char* share, const char* user) {
  SendString(SDK_SHARING_CLIENT_HELLO);
  if (!ReceiveGreeting(SDK_SHARING_SERVER_HELLO)) SDKThrow(SDK_ERR_NET_HELLO);
  CSocketPacketMainHeader mainHeader;
  SendPacket(mainHeader);
  CSocketPacketResponse accepted;
  ReceivePacket(accepted);
  accepted.RaiseRefusal();
  CSocketPacketConnection connection(share, user);
  SendTyped(&connection, SocketPacketType::Connection, SDK_PACKET_PLAIN);
  CSocketPacketResponse connected;
  ReceiveTyped(connected);
  connected.RaiseRefusal();
}

void CSDKSocketBase::ServerHandshake() {
  if (!ReceiveGreeting(SDK_SHARING_CLIENT_HELLO)) {
    SendString(SDK_SHARING_REFUSAL);
    SDKThrow(SDK_ERR_NET_HELLO);
  }
  SendString(SDK_SHARING_SERVER_HELLO);
  CSocketPacketMainHeader mainHeader;
  ReceivePacket(mainHeader);
  // The first item, the MainHeader's own size, is not examined.
  const bool matches = mainHeader.Item(1).GetSize() == 4 && mainHeader.Item(2).GetSize() == 4 &&
                       mainHeader.GetVersion() == protocolVersion_ && mainHeader.GetHeaderSize() == headerSize_;
  CSocketPacketResponse answer(matches ? 0 : static_cast<int32_t>(SDK_ERR_NET_PROTOCOL));
  SendPacket(answer);
  if (!matches) SDKThrow(SDK_ERR_NET_PROTOCOL);
}
