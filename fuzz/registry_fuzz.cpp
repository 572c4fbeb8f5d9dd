// Arbitrary bytes as the registry's file: what is read from it is written
// again, and that rewrite reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win32/ini_hive.h"

using zefwin::RegistryHive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RegistryHive hive = RegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = hive.Serialize();
  const std::string again = RegistryHive::Parse(written).Serialize();
  if (again != written) std::abort();
  return 0;
}
