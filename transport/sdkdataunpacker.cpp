/*
 * Add() has two states told apart by expected_: at zero it looks for a length word, otherwise it
 * collects pieces until the message is full. A full message stays until Take() or Reset(), and
 * further non-empty pieces are dropped meanwhile.
 */
#include "transport/sdkdataunpacker.h"

#include <utility>

uint32_t SDKCitrixLengthOf(std::span<const uint8_t, SDK_CITRIX_LENGTH_SIZE> word) {
  // The lowest byte comes first: 10 27 00 00 in hex is 0x2710, or 10000.
  return uint32_t{word[0]} | uint32_t{word[1]} << 8 | uint32_t{word[2]} << 16 | uint32_t{word[3]} << 24;
}

bool CDataUnpacker::Add(std::span<const uint8_t> piece) {
  if (expected_ == 0) {
    if (piece.size() != SDK_CITRIX_LENGTH_SIZE) return false;
    const uint32_t length = SDKCitrixLengthOf(piece.first<SDK_CITRIX_LENGTH_SIZE>());
    if (length == 0 || length > SDK_CITRIX_MAX_MESSAGE) return false;
    expected_ = length;
    message_.clear();
    return false;
  }
  // message_ never outgrows expected_, so the subtraction cannot wrap.
  if (piece.size() > expected_ - message_.size()) return false;
  message_.insert(message_.end(), piece.begin(), piece.end());
  return message_.size() == expected_;
}

std::vector<uint8_t> CDataUnpacker::Take() {
  std::vector<uint8_t> message = std::move(message_);
  Reset();
  return message;
}

void CDataUnpacker::Reset() {
  message_.clear();
  expected_ = 0;
}
