// Arbitrary bytes as a module's resource section: a table that parses must
// answer every lookup from within its own bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "win32/resource_table.h"

using zefwin::ResourceName;
using zefwin::ResourceTable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ResourceTable> table = ResourceTable::Parse(std::vector<uint8_t>(data, data + size));
  if (!table) return 0;
  const ResourceName types[] = {ResourceName::Id(6), ResourceName::Id(5), ResourceName::Id(16), ResourceName::Text("PNG")};
  const ResourceName names[] = {ResourceName::Id(1), ResourceName::Id(7), ResourceName::Text("CONFIGUREDIALOG")};
  const uint16_t languages[] = {0x0000, 0x0409, 0x0407};
  for (const ResourceName& type : types) {
    for (const ResourceName& name : names) {
      for (uint16_t language : languages) {
        ResourceTable::Miss miss;
        const ResourceTable::Entry* entry = table->Find(type, name, language, miss);
        if (!entry) continue;
        if (!table->Owns(entry)) std::abort();
        // Touch every byte: an entry that points outside the table is a fault.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < entry->size; ++i) sum = static_cast<uint8_t>(sum + entry->data[i]);
      }
    }
  }
  return 0;
}
