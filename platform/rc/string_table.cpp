/*
 * Sorts strings into blocks of 16 as they are added and later writes one resource for each block,
 * ordered by language and then block name.
 */
#include "rc/string_table.h"

#include "win32/bytes.h"
#include "win32/resource.h"
#include "win32/windows1252.h"

namespace zefrc {

void StringTable::Add(uint16_t language, uint32_t id, const std::string& text, const SourcePos& pos) {
  if (id > 0xFFFF) throw ScriptError(pos, "string id out of range (0 to 65535)");
  // Id 40 goes to block 40 / 16 + 1 = 3, slot 40 % 16 = 8. The first use of a block creates it
  // with empty slots.
  std::optional<std::u16string>& slot = blocks_[{language, static_cast<uint16_t>(id / 16 + 1)}][id % 16];
  if (slot) throw ScriptError(pos, "string id " + std::to_string(id) + " defined twice");
  std::u16string wide = zefwin::WidenWindows1252(text);
  // The length has to fit the u16 written before the string.
  if (wide.size() > 0xFFFF) throw ScriptError(pos, "string too long");
  slot = std::move(wide);
}

std::vector<zefwin::ResourceItem> StringTable::Blocks() const {
  std::vector<zefwin::ResourceItem> items;
  for (const auto& [key, block] : blocks_) {
    zefwin::ByteWriter out;
    for (const std::optional<std::u16string>& text : block) {
      out.U16(static_cast<uint16_t>(text ? text->size() : 0));
      if (text) {
        for (char16_t unit : *text) out.U16(unit);
      }
    }
    items.push_back({zefwin::ResourceName::Of(RT_STRING), zefwin::ResourceName::Id(key.second), key.first, out.Take()});
  }
  return items;
}

}  // namespace zefrc
