// Arbitrary bytes as a gamma table file: the count is never larger than a
// setting holds, and the entries are read without running past the bytes.
#include <cstdint>
#include <cstdlib>

#include "framework/readgd.h"
#include "include/sdk.h"
#include "include/sdktags.h"
#include "table_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTableBytes bytes(data, size);
  SDKGammaFileReaderC reader(bytes);
  try {
    const long n = reader.ReadCount();
    if (n < 0 || n > SDK_MAX_VALUE_COUNT) std::abort();
    for (long i = 0; i < n; ++i) reader.ReadEntry();
  } catch (const SDKErrorC&) {
  }
  return 0;
}
