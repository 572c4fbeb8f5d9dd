// Arbitrary bytes as a module file: reading its resource section must never
// read outside the file, whatever its headers say.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win32/elf_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zef-elf-fuzz-" + std::to_string(getpid());
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  std::vector<uint8_t> bytes;
  if (zefwin::ReadElfSection(path, ".rsrc", bytes) == zefwin::ElfSectionRead::kFound && bytes.size() > size) {
    std::abort();
  }
  return 0;
}
