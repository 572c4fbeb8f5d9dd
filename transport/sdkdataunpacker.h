// Reassembles the framed messages of the Citrix virtual channel from the
// pieces in which they arrive: a piece of exactly 4 bytes announces the
// length of the next message (a little-endian u32 of 1 to
// SDK_CITRIX_MAX_MESSAGE), then pieces fill it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The longest message either end of the channel takes.
constexpr uint32_t SDK_CITRIX_MAX_MESSAGE = 0x10000000;
// The length word that goes ahead of each message, on its own.
constexpr uint32_t SDK_CITRIX_LENGTH_SIZE = 4;

uint32_t SDKCitrixLengthOf(std::span<const uint8_t, SDK_CITRIX_LENGTH_SIZE> word);

class CDataUnpacker {
 public:
  // Takes one piece; answers whether a message is complete. Without a
  // message begun, anything but a length word of an acceptable length is
  // passed over; a piece that would run past the announced length is
  // dropped. The message grows with what arrives, not with what was
  // announced.
  bool Add(std::span<const uint8_t> piece);
  // The complete message, handed over; the unpacker starts afresh.
  std::vector<uint8_t> Take();
  void Reset();
  // Whether a message has been announced and is not yet complete.
  bool InMessage() const { return expected_ != 0; }

 private:
  std::vector<uint8_t> message_;
  uint32_t expected_ = 0;
};
