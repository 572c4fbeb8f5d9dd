// A sharing endpoint over memory, for the tests and the fuzz targets of the
// packets: it receives the bytes it was given, in pieces of at most a set
// size, and keeps what is sent. Once its bytes are used up it answers as a
// peer that closed. Nothing here depends on a test framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "include/sdk.h"
#include "include/sdksocket.h"

namespace zeftest {

class MemorySocket : public CSDKSocketBase {
 public:
  explicit MemorySocket(std::vector<uint8_t> incoming = {}, size_t piece = std::numeric_limits<size_t>::max())
      : incoming_(std::move(incoming)), piece_(piece) {}

  void Close() override { closed_ = true; }
  void SendBytes(std::span<const uint8_t> bytes) override {
    sent_.insert(sent_.end(), bytes.begin(), bytes.end());
    ++sends_;
  }
  uint32_t ReceiveBytes(std::span<uint8_t> buffer, uint32_t) override {
    if (next_ == incoming_.size()) SDKThrow(SDK_ERR_NET_CLOSED);
    const size_t count = std::min({buffer.size(), piece_, incoming_.size() - next_});
    std::copy_n(incoming_.begin() + static_cast<long>(next_), count, buffer.begin());
    next_ += count;
    return static_cast<uint32_t>(count);
  }

  // More bytes to receive after those given so far.
  void Feed(const std::vector<uint8_t>& bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }
  const std::vector<uint8_t>& Sent() const { return sent_; }
  // How many sends the bytes took.
  size_t Sends() const { return sends_; }
  // How many of the given bytes were received.
  size_t Received() const { return next_; }
  bool IsClosed() const { return closed_; }

 private:
  std::vector<uint8_t> incoming_;
  size_t piece_;
  size_t next_ = 0;
  std::vector<uint8_t> sent_;
  size_t sends_ = 0;
  bool closed_ = false;
};

}  // namespace zeftest
