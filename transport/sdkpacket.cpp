// The packets of the sharing protocol and the items each one carries.
#include "include/sdkpacket.h"

#include <algorithm>

#include "include/sdk.h"

namespace {

// A MainHeader and a Header are three u32 items each.
constexpr uint32_t kThreeNumbersWireSize = 3 * (SDK_PACKET_LENGTH_SIZE + 4);

}  // namespace

// The items go out in index order, which is the order the receiver reads them in.
void CSocketPacketBase::WriteAll(std::vector<uint8_t>& out, bool useCompression) {
  for (CPacketItem& item : items_) item.WriteTo(out, useCompression);
}

// Measuring first may encode items, but each item keeps its encoded copy, so WriteAll does not
// encode them again.
std::vector<uint8_t> CSocketPacketBase::Serialise(bool useCompression) {
  std::vector<uint8_t> out;
  out.reserve(GetTotalSize(useCompression));
  WriteAll(out, useCompression);
  return out;
}

// Not const, because the size of a compressed item is known only after encoding it.
uint32_t CSocketPacketBase::GetTotalSize(bool useCompression) {
  uint32_t total = 0;
  for (CPacketItem& item : items_) total += item.GetWireSize(useCompression);
  return total;
}

void CSocketPacketBase::SetCompression(uint32_t mode) {
  for (CPacketItem& item : items_) item.SetCompression(mode);
}

// Once this holds, GetU32 cannot throw on these items. ServeClient relies on it before it reads
// the type and body size of a received header.
bool CSocketPacketBase::HoldsNumbers() const {
  return std::all_of(items_.begin(), items_.end(), [](const CPacketItem& item) { return item.GetSize() == 4; });
}

void CSocketPacketData::SetBytes(std::span<const uint8_t> bytes) {
  Item(0).SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

CSocketPacketHeader::CSocketPacketHeader(uint32_t bodySize, SocketPacketType type, uint32_t flags)
    : CSocketPacketBase(3) {
  Item(0).SetU32(bodySize);
  Item(1).SetU32(static_cast<uint32_t>(type));
  Item(2).SetU32(flags);
}

CSocketPacketMainHeader::CSocketPacketMainHeader() : CSocketPacketBase(3) {
  // The first two items announce the wire sizes of this packet and of the header: with four length
  // bytes before each number, 3 * (4 + 4) = 24.
  Item(0).SetU32(kThreeNumbersWireSize);
  Item(1).SetU32(kThreeNumbersWireSize);
  Item(2).SetU32(SDK_PROTOCOL_VERSION);
}

CSocketPacketResponse::CSocketPacketResponse(int32_t result) : CSocketPacketBase(1) {
  Item(0).SetU32(static_cast<uint32_t>(result));
}

// A negative result is the other side's error code and is thrown here unchanged, such as the one
// ServeLock sends back. A positive one is no error code and counts as a protocol error.
void CSocketPacketResponse::RaiseRefusal() const {
  const int32_t result = GetResult();
  if (result < 0) SDKThrow(result);
  if (result > 0) SDKThrow(SDK_ERR_NET_PROTOCOL);
}

CSocketPacketConnection::CSocketPacketConnection(const char* share, const char* user) : CSocketPacketBase(2) {
  Item(0).SetString(share);
  Item(1).SetString(user);
}

CSocketPacketExec::CSocketPacketExec() : CSocketPacketBase(5) {}

// A 6-byte command that reads 36 bytes becomes 6, the command, 36, a u32 zero and the direction.
// The length 36 still travels, so the server knows how much to return. An absent command or data
// block is sent as a four-byte zero, not as an empty item.
CSocketPacketExec::CSocketPacketExec(std::span<const uint8_t> command, std::span<const uint8_t> data,
                                     uint8_t direction)
    : CSocketPacketBase(5) {
  Item(0).SetU32(static_cast<uint32_t>(command.size()));
  if (command.empty())
    Item(1).SetU32(0);
  else
    Item(1).SetData(command.data(), static_cast<uint32_t>(command.size()), true);
  Item(2).SetU32(static_cast<uint32_t>(data.size()));
  Item(4).SetU8(direction);
  // CarriesData reads items 2 and 4, so both must be set before this test.
  if (CarriesData())
    Item(3).SetData(data.data(), static_cast<uint32_t>(data.size()), true);
  else
    Item(3).SetU32(0);
}

// The size tests come first so that a malformed received packet gives false instead of making
// GetU32 or GetU8 throw.
bool CSocketPacketExec::CarriesData() const {
  return Item(2).GetSize() == 4 && Item(2).GetU32() != 0 && Item(4).GetSize() == 1 &&
         Item(4).GetU8() != SDK_EXEC_DATA_IN;
}

// Compares the announced lengths with the items that arrived, counting 4 for a placeholder. In the
// 36-byte read above, item 3 must have 4 bytes, not 36.
bool CSocketPacketExec::IsWellFormed() const {
  if (Item(0).GetSize() != 4 || Item(2).GetSize() != 4 || Item(4).GetSize() != 1) return false;
  const uint32_t commandSize = CarriesCommand() ? Item(0).GetU32() : 4;
  const uint32_t dataSize = CarriesData() ? Item(2).GetU32() : 4;
  return Item(1).GetSize() == commandSize && Item(3).GetSize() == dataSize;
}

std::span<const uint8_t> CSocketPacketExec::GetCommand() const {
  if (!CarriesCommand()) return {};
  return Item(1).GetData();
}

// Returns an empty span when no data travels, so the placeholder zero is never taken for data.
std::span<const uint8_t> CSocketPacketExec::GetData() const {
  if (!CarriesData()) return {};
  return Item(3).GetData();
}

CSocketPacketExecResult::CSocketPacketExecResult(uint32_t result) : CSocketPacketBase(1) { Item(0).SetU32(result); }

CSocketPacketLockControl::CSocketPacketLockControl(bool lock) : CSocketPacketBase(1) { Item(0).SetU32(lock ? 1 : 0); }
