// STRINGTABLE entries, kept as Windows keeps them: one RT_STRING resource
// per language and block of 16 ids, named id / 16 + 1, holding the 16
// strings of the block in order, each a u16 length and that many UTF-16
// units without a NUL (length 0 for an id without a string).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rc/diagnostic.h"
#include "win32/resource_table.h"

namespace zefrc {

class StringTable {
 public:
  // `text` is Windows-1252. Throws on an id outside 0 to 65535 or an id that
  // already has a string in that language.
  void Add(uint16_t language, uint32_t id, const std::string& text, const SourcePos& pos);
  std::vector<zefwin::ResourceItem> Blocks() const;

 private:
  using Block = std::array<std::optional<std::u16string>, 16>;
  std::map<std::pair<uint16_t, uint16_t>, Block> blocks_;  // by language and block name
};

}  // namespace zefrc
