/*
 * Looks a section up by name in the section header table of a file on disk and copies its bytes
 * out. The ELF header is checked first, then the name table is loaded, then the headers are walked
 * until one name matches. Offsets and sizes taken from the file pass Inside before they lead to a
 * read or an allocation, so a damaged file answers kNotElf.
 */
#include "win32/elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace zefwin {
namespace {

// Subtracting instead of adding keeps a huge count from wrapping round: with fileSize 100 and
// offset 90, a count of 10 passes and 11 fails.
bool Inside(uint64_t fileSize, uint64_t offset, uint64_t count) { return offset <= fileSize && count <= fileSize - offset; }

// Reads `count` bytes at `offset`, only when they lie inside the file.
bool ReadAt(std::ifstream& file, uint64_t fileSize, uint64_t offset, uint64_t count, void* into) {
  if (!Inside(fileSize, offset, count)) return false;
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(static_cast<char*>(into), static_cast<std::streamsize>(count));
  return static_cast<uint64_t>(file.gcount()) == count;
}

}  // namespace

ElfSectionRead ReadElfSection(const std::string& hostPath, const std::string& name, std::vector<uint8_t>& bytes) {
  std::ifstream file(hostPath, std::ios::binary | std::ios::ate);
  if (!file) return ElfSectionRead::kUnreadable;
  const auto end = file.tellg();
  if (end < 0) return ElfSectionRead::kUnreadable;
  const auto fileSize = static_cast<uint64_t>(end);

  Elf32_Ehdr header;
  if (!ReadAt(file, fileSize, 0, sizeof header, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS32 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_shentsize < sizeof(Elf32_Shdr) || header.e_shstrndx >= header.e_shnum) {
    return ElfSectionRead::kNotElf;
  }
  auto sectionHeader = [&](uint32_t index, Elf32_Shdr& section) {
    return ReadAt(file, fileSize, uint64_t{header.e_shoff} + uint64_t{index} * header.e_shentsize, sizeof section,
                  &section);
  };
  Elf32_Shdr names;
  if (!sectionHeader(header.e_shstrndx, names) || names.sh_type != SHT_STRTAB ||
      !Inside(fileSize, names.sh_offset, names.sh_size)) {
    return ElfSectionRead::kNotElf;
  }
  // The extra NUL ends the last name even when the table in the file does not, so the comparison
  // below stays inside the buffer.
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (!ReadAt(file, fileSize, names.sh_offset, names.sh_size, nameTable.data())) return ElfSectionRead::kNotElf;

  for (uint32_t i = 0; i < header.e_shnum; ++i) {
    Elf32_Shdr section;
    if (!sectionHeader(i, section)) return ElfSectionRead::kNotElf;
    if (section.sh_name >= names.sh_size || name != &nameTable[section.sh_name]) continue;
    // A NOBITS section takes no room in the file, so it has no bytes to give.
    if (section.sh_type == SHT_NOBITS) return ElfSectionRead::kNoSection;
    if (!Inside(fileSize, section.sh_offset, section.sh_size)) return ElfSectionRead::kNotElf;
    bytes.assign(section.sh_size, 0);
    if (!ReadAt(file, fileSize, section.sh_offset, section.sh_size, bytes.data())) return ElfSectionRead::kNotElf;
    return ElfSectionRead::kFound;
  }
  return ElfSectionRead::kNoSection;
}

}  // namespace zefwin
