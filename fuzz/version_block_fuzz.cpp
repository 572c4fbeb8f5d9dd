// Arbitrary bytes as a version block: every lookup and every text value must
// lie within the block.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "win32/version_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::vector<std::u16string>> paths = {
      {},
      {u"VarFileInfo", u"Translation"},
      {u"StringFileInfo", u"040904b0", u"FileVersion"},
      {u"StringFileInfo", u"040904E4", u"ProductName"},
  };
  auto inside = [size](const zefwin::VersionValue& value) {
    if (value.offset > size || value.size > size - value.offset) std::abort();
  };
  for (const auto& path : paths) {
    if (const auto value = zefwin::FindVersionValue(data, size, path)) inside(*value);
  }
  zefwin::ForEachVersionText(data, size, inside);
  return 0;
}
