// Arbitrary bytes as a run-length coded item: the decoder never reads past
// them and never grows past its limit, and what it gives back is coded and
// decoded again unchanged.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "include/sdkrle.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<std::vector<uint8_t>> plain = SDKRunLengthDecode(std::span<const uint8_t>(data, size), kLimit);
  if (!plain) return 0;
  Require(plain->size() <= kLimit);
  const std::vector<uint8_t> coded = SDKRunLengthEncode(*plain);
  Require(coded.size() <= 2 * plain->size() + 512);
  Require(SDKRunLengthDecode(coded, plain->size()) == plain);
  return 0;
}
