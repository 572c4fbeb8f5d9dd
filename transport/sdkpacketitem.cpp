// One item of a sharing packet: its plain bytes, the run-length copy made
// when the item is sent compressed, and its numbers and texts.
#include <algorithm>

#include "include/sdk.h"
#include "include/sdkpacket.h"
#include "include/sdkrle.h"

namespace {

// Low byte first whatever the host's order: 0x12345678 is written as 78 56 34 12.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

// Encodes on first use and keeps the result. Whatever changes plain_ must therefore reset
// compressed_, as SetData does, or stale bytes would be sent.
const std::vector<uint8_t>& CPacketItem::Compressed() {
  if (!compressed_) compressed_ = SDKRunLengthEncode(plain_);
  return *compressed_;
}

uint32_t CPacketItem::GetWireSize(bool useCompression) {
  const size_t length = SendsCompressed(useCompression) ? Compressed().size() : plain_.size();
  return SDK_PACKET_LENGTH_SIZE + static_cast<uint32_t>(length);
}

// The length written and returned is that of the form sent, so the compressed size for a
// compressed item. The return value leaves out the length prefix.
uint32_t CPacketItem::WriteTo(std::vector<uint8_t>& out, bool useCompression) {
  const std::vector<uint8_t>& form = SendsCompressed(useCompression) ? Compressed() : plain_;
  const auto length = static_cast<uint32_t>(form.size());
  AppendU32(out, length);
  out.insert(out.end(), form.begin(), form.end());
  return length;
}

// With plain false in run-length mode, the bytes are already coded: they are decoded into plain_
// and kept as the compressed copy. Null bytes stand for length zeros.
void CPacketItem::SetData(const uint8_t* bytes, uint32_t length, bool plain) {
  compressed_.reset();
  if (!plain && mode_ == SDK_PACKET_RUN_LENGTH) {
    std::vector<uint8_t> coded = bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>(length);
    std::optional<std::vector<uint8_t>> decoded = SDKRunLengthDecode(coded, SDK_PACKET_MAX_ITEM);
    // The decoder gives no value only when the result would exceed the item limit. plain_ then
    // keeps its former content.
    if (!decoded) SDKThrow(SDK_ERR_NET_BAD_LENGTH);
    plain_ = std::move(*decoded);
    compressed_ = std::move(coded);
    return;
  }
  if (bytes)
    plain_.assign(bytes, bytes + length);
  else
    plain_.assign(length, 0);
}

void CPacketItem::SetString(const char* text) {
  const std::string_view view(text);
  // The terminator is sent too: "ABC" takes 4 bytes. The text must not be null.
  SetData(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(view.size() + 1), true);
}

void CPacketItem::SetSize(uint32_t length) { SetData(nullptr, length, true); }

void CPacketItem::SetCompression(uint32_t mode) {
  mode_ = mode;
  compressed_.reset();
}

void CPacketItem::SetU32(uint32_t value) {
  std::vector<uint8_t> bytes;
  AppendU32(bytes, value);
  SetData(bytes.data(), SDK_PACKET_LENGTH_SIZE, true);
}

// Each byte is widened before its shift, so a high byte of 0x80 or more does not overflow a signed
// int.
uint32_t CPacketItem::GetU32() const {
  if (plain_.size() != 4) SDKThrow(SDK_ERR_NET_BAD_LENGTH);
  return uint32_t{plain_[0]} | uint32_t{plain_[1]} << 8 | uint32_t{plain_[2]} << 16 | uint32_t{plain_[3]} << 24;
}

void CPacketItem::SetU8(uint8_t value) { SetData(&value, 1, true); }

uint8_t CPacketItem::GetU8() const {
  if (plain_.size() != 1) SDKThrow(SDK_ERR_NET_BAD_LENGTH);
  return plain_[0];
}

// Stops at the first zero, or at the item's end when a received text has none.
std::string CPacketItem::GetText() const {
  const auto end = std::find(plain_.begin(), plain_.end(), uint8_t{0});
  return std::string(plain_.begin(), end);
}
