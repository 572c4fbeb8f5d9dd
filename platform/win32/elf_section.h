// Reads one section of an ELF32 file from disk: how a module's resources are
// found, whether or not the module is mapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zefwin {

enum class ElfSectionRead {
  kFound,
  kNoSection,   // a well-formed ELF32 file without that section
  kNotElf,      // not a little-endian ELF32 file, or its headers point outside it
  kUnreadable,  // the file cannot be opened or read
};

ElfSectionRead ReadElfSection(const std::string& hostPath, const std::string& name, std::vector<uint8_t>& bytes);

}  // namespace zefwin
