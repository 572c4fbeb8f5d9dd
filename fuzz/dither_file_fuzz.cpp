// Arbitrary bytes as a dither pattern file: the pattern always fits the
// reader's buffer, and the rows are read without running past the bytes or
// the lines.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "framework/readgd.h"
#include "include/sdk.h"
#include "table_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTableBytes bytes(data, size);
  SDKDitherFileReaderC reader(bytes);
  std::array<uint16_t, SDKDitherFileReaderC::kMaxValues> values{};
  try {
    const auto [w, h] = reader.ReadSize();
    if (w < 0 || h < 0 || w * h > SDKDitherFileReaderC::kMaxValues) std::abort();
    for (long r = 0; r < h; ++r) reader.ReadRow(w, &values[static_cast<size_t>(r * w)]);
  } catch (const SDKErrorC&) {
  }
  return 0;
}
