// Arbitrary bytes as what the scanner sends over the network link, read
// with a sequence of read lengths taken from the input's first bytes: no
// read delivers more than asked, a refused read leaves its buffer alone,
// and the link never reads past what arrived.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "device/krv400link.h"
#include "device/krv400tokens.h"
#include "include/sdk.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A socket that gives the input's bytes in pieces and then is closed.
class InputLink : public DeviceNetSocketC {
 public:
  explicit InputLink(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  long SendRaw(std::span<const uint8_t> bytes) override { return static_cast<long>(bytes.size()); }
  long RecvRaw(std::span<uint8_t> buffer) override {
    if (bytes_.empty()) SDKThrow(KRV_ERR_NOT_RESPONDING);
    const size_t count = std::min({buffer.size(), bytes_.size(), size_t{1} + bytes_.size() % 7});
    std::copy_n(bytes_.begin(), count, buffer.begin());
    bytes_ = bytes_.subspan(count);
    return static_cast<long>(count);
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kReads = 8;
  if (size < kReads) return 0;
  InputLink link(std::span<const uint8_t>(data + kReads, size - kReads));
  for (size_t i = 0; i < kReads; ++i) {
    // Lengths 0 to 127, with the header and data sizes of the protocol among them.
    const size_t length = data[i] & 0x7F;
    std::vector<uint8_t> buffer(length, 0xEE);
    long result;
    try {
      result = link.Read(buffer);
    } catch (const SDKErrorC& error) {
      Require(error.code == KRV_ERR_NOT_RESPONDING || error.code == SDK_ERR_OUT_OF_ORDER);
      return 0;
    }
    if (result == NETLINK_FAILED) {
      Require(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    } else if (result == KRV_ERR_SHORT_REPLY) {
      Require(length > 0 && buffer[0] == 0x03);
    } else {
      // An empty message answers any read with 0.
      Require(result == SDK_ERR_OUT_OF_ORDER || result == 0 || static_cast<size_t>(result) == length);
    }
  }
  return 0;
}
