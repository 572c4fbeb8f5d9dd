// Any bytes as a localisation file: parsed without a fault, and every entry
// it keeps is one the format allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "loc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<lk::LocEntry> entries =
      lk::ParseLocFile(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const lk::LocEntry& entry : entries) {
    if (entry.original.empty() || entry.translation.empty() || entry.translation.size() > lk::kMaxTranslation) {
      std::abort();
    }
  }
  return 0;
}
