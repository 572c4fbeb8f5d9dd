// The resource table of a module: the container that the resource compiler
// writes into a module's ".rsrc" section, and the lookups that FindResourceA
// and its siblings make in it.
//
// Container layout, all fields little-endian:
//   header (16 bytes): magic "ZRSC", u16 format (1), u16 0, u32 entry count,
//                      u32 total size of the container
//   entries (20 bytes each): u32 type, u32 name, u16 language, u16 0,
//                            u32 data offset, u32 data size
//   then the name texts (NUL-terminated, upper case) and the data of each
//   entry on an 8-byte boundary; offsets count from the container start.
// A type or name field with bit 31 clear is a numeric id (1 to 65535); with
// bit 31 set, its low 31 bits are the offset of the name text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace zefwin {

// A resource type or name: a numeric id or a text, kept in upper case as
// Windows keeps resource names.
struct ZEFWIN_EXPORT ResourceName {
  uint16_t id = 0;   // not 0: the numeric id
  std::string text;  // otherwise the name

  static ResourceName Id(uint16_t id);
  // Upper-cases the text; "#12" stands for id 12.
  static ResourceName Text(std::string_view text);
  // From a Windows argument: MAKEINTRESOURCEA(id) or a text. False for a
  // null pointer, id 0 or an empty text.
  static bool FromArgument(LPCSTR argument, ResourceName& name);
  // The same for an argument known to be valid, such as RT_DIALOG.
  static ResourceName Of(LPCSTR argument);

  bool operator==(const ResourceName& other) const { return id == other.id && text == other.text; }
};

// One resource as the compiler collects it.
struct ResourceItem {
  ResourceName type;
  ResourceName name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

ZEFWIN_EXPORT std::vector<uint8_t> WriteResourceTable(const std::vector<ResourceItem>& items);

class ZEFWIN_EXPORT ResourceTable {
 public:
  struct Entry {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
  };
  // What a failed lookup lacked.
  enum class Miss { kType, kName, kLanguage };

  ResourceTable() = default;
  // Null when the bytes are not a well-formed container.
  static std::unique_ptr<ResourceTable> Parse(std::vector<uint8_t> bytes);

  // The entry of that type and name in `language`. A request whose primary
  // language is neutral takes, in this order: that exact language, the
  // user's language (English, United States), English with a neutral
  // sublanguage, the neutral languages, and then any language the resource
  // has. A request for a specific language takes only that language, its
  // primary language with a neutral sublanguage, or the neutral language.
  const Entry* Find(const ResourceName& type, const ResourceName& name, uint16_t language, Miss& miss) const;
  // Whether `entry` points into this table.
  bool Owns(const Entry* entry) const;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
};

}  // namespace zefwin
