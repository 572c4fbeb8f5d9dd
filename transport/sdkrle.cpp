// The run-length code of the sharing protocol.
#include "include/sdkrle.h"

#include <array>

namespace {

// A value must repeat its predecessor at least this often to be a run byte.
constexpr uint32_t kMinimumRepeats = 11;
// The list holds at most this many run bytes: its length is one byte.
constexpr size_t kMaximumRunBytes = 255;
// The longest run one count carries.
constexpr uint32_t kMaximumRun = 0xFFFF;
// The largest count that fits in one byte; larger ones follow the escape 0.
constexpr uint32_t kShortCountLimit = 0xFF;
constexpr uint8_t kLongCountEscape = 0;

using RunByteTable = std::array<bool, 256>;

RunByteTable ChooseRunBytes(std::span<const uint8_t> plain) {
  std::array<uint32_t, 256> occurrences{};
  std::array<uint32_t, 256> repeats{};
  uint8_t previous = 0;
  for (const uint8_t byte : plain) {
    ++occurrences[byte];
    if (byte == previous) ++repeats[byte];
    previous = byte;
  }
  RunByteTable runBytes{};
  size_t count = 0;
  for (size_t v = 0; v < runBytes.size() && count < kMaximumRunBytes; ++v) {
    runBytes[v] = repeats[v] >= kMinimumRepeats && repeats[v] > occurrences[v] / 2;
    if (runBytes[v]) ++count;
  }
  return runBytes;
}

}  // namespace

std::vector<uint8_t> SDKRunLengthEncode(std::span<const uint8_t> plain) {
  const RunByteTable runBytes = ChooseRunBytes(plain);
  std::vector<uint8_t> coded;
  coded.reserve(2 * plain.size() + 512);
  coded.push_back(0);
  for (size_t v = 0; v < runBytes.size(); ++v) {
    if (runBytes[v]) coded.push_back(static_cast<uint8_t>(v));
  }
  coded[0] = static_cast<uint8_t>(coded.size() - 1);
  for (size_t i = 0; i < plain.size();) {
    const uint8_t byte = plain[i];
    if (!runBytes[byte]) {
      coded.push_back(byte);
      ++i;
      continue;
    }
    uint32_t run = 1;
    while (run < kMaximumRun && i + run < plain.size() && plain[i + run] == byte) ++run;
    coded.push_back(byte);
    if (run <= kShortCountLimit) {
      coded.push_back(static_cast<uint8_t>(run));
    } else {
      coded.push_back(kLongCountEscape);
      coded.push_back(static_cast<uint8_t>(run));
      coded.push_back(static_cast<uint8_t>(run >> 8));
    }
    i += run;
  }
  return coded;
}

std::optional<std::vector<uint8_t>> SDKRunLengthDecode(std::span<const uint8_t> coded, size_t limit) {
  std::vector<uint8_t> plain;
  if (coded.empty()) return plain;
  const size_t listEnd = 1 + size_t{coded[0]};
  if (listEnd > coded.size()) return plain;
  RunByteTable runBytes{};
  for (size_t i = 1; i < listEnd; ++i) runBytes[coded[i]] = true;
  for (size_t i = listEnd; i < coded.size();) {
    const uint8_t byte = coded[i];
    if (!runBytes[byte]) {
      if (plain.size() >= limit) return std::nullopt;
      plain.push_back(byte);
      ++i;
      continue;
    }
    if (i + 1 == coded.size()) break;
    uint32_t run = coded[i + 1];
    i += 2;
    if (run == kLongCountEscape && i + 2 <= coded.size()) {
      run = uint32_t{coded[i]} | uint32_t{coded[i + 1]} << 8;
      i += 2;
    }
    if (run > limit - plain.size()) return std::nullopt;
    plain.insert(plain.end(), run, byte);
  }
  return plain;
}
