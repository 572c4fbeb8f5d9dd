// Packets bare and behind a Header, over whatever carries an endpoint's
// bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "include/sdk.h"
#include "include/sdksocket.h"

namespace {

// An item's bytes are received in pieces of at most this size, so that what
// is held grows with what arrived and never with what was only announced.
constexpr size_t kReceivePiece = 0x10000;

}  // namespace

CSDKSocketBase::CSDKSocketBase() : headerSize_(CSocketPacketHeader().GetTotalSize(false)) {}

// The compression is set before the size is taken, because the header goes out first and has to
// announce the body as it will be serialised. Without a packet the header travels alone with a
// body size of 0.
void CSDKSocketBase::SendTyped(CSocketPacketBase* packet, SocketPacketType type, uint32_t flags) {
  uint32_t bodySize = 0;
  if (packet) {
    packet->SetCompression(flags);
    bodySize = packet->GetTotalSize(true);
  }
  CSocketPacketHeader header(bodySize, type, flags);
  SendPacket(header);
  if (packet) SendPacket(*packet);
}

void CSDKSocketBase::SendBuffer(std::span<const uint8_t> bytes, SocketPacketType type, uint32_t flags) {
  CSocketPacketData data;
  data.SetBytes(bytes);
  SendTyped(&data, type, flags);
}

void CSDKSocketBase::SendPacket(CSocketPacketBase& packet) { SendBytes(packet.Serialise(true)); }

void CSDKSocketBase::SendData(std::span<const uint8_t> bytes) {
  CSocketPacketData data;
  data.SetBytes(bytes);
  SendPacket(data);
}

// The terminator travels with the text, so "abc" is sent as 4 bytes. The text must not be null.
void CSDKSocketBase::SendString(const char* text) {
  SendData({reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1});
}

// The header is always read plain, as its flags are what tell how the body is packed. The caller's
// time-out covers the header only.
void CSDKSocketBase::ReceiveTyped(CSocketPacketBase& packet, uint32_t timeoutSeconds) {
  CSocketPacketHeader header;
  ReceivePacket(header, SDK_PACKET_PLAIN, timeoutSeconds);
  ReceivePacket(packet, header.GetFlags());
}

uint32_t CSDKSocketBase::ReceivePacket(CSocketPacketBase& packet, uint32_t mode, uint32_t timeoutSeconds) {
  if (mode != SDK_PACKET_PLAIN && mode != SDK_PACKET_RUN_LENGTH) SDKThrow(SDK_ERR_NET_PROTOCOL);
  packet.SetCompression(mode);
  uint32_t received = 0;
  for (size_t i = 0; i < packet.GetItemCount(); ++i) {
    uint8_t word[SDK_PACKET_LENGTH_SIZE];
    ReceiveExact(word, timeoutSeconds);
    // The length arrives low byte first: 10 01 00 00 (hex) is 0x110, or 272 bytes.
    const uint32_t length = uint32_t{word[0]} | uint32_t{word[1]} << 8 | uint32_t{word[2]} << 16 |
                            uint32_t{word[3]} << 24;
    if (length > SDK_PACKET_MAX_ITEM) SDKThrow(SDK_ERR_NET_BAD_LENGTH);
    std::vector<uint8_t> bytes;
    // A length of 150000 is taken as 65536, 65536 and 18928 bytes; a length of 0 skips the loop
    // and stores an empty item.
    while (bytes.size() < length) {
      const size_t have = bytes.size();
      bytes.resize(have + std::min(kReceivePiece, length - have));
      ReceiveExact(std::span<uint8_t>(bytes).subspan(have), 0);
    }
    packet.Item(i).SetData(bytes.data(), length, mode == SDK_PACKET_PLAIN);
    received += SDK_PACKET_LENGTH_SIZE + length;
  }
  return received;
}

// One receive may bring fewer bytes than asked for, so the rest is asked for again, with the full
// time-out each time. A count of 0 would loop forever and one beyond the buffer would break
// subspan, so both raise.
void CSDKSocketBase::ReceiveExact(std::span<uint8_t> buffer, uint32_t timeoutSeconds) {
  while (!buffer.empty()) {
    const uint32_t got = ReceiveBytes(buffer, timeoutSeconds);
    if (got == 0 || got > buffer.size()) SDKThrow(SDK_ERR_NET_RECEIVE);
    buffer = buffer.subspan(got);
  }
}
