/*
 * Keeps finished resources in the order they were added; string blocks are built and appended only
 * when Items is called, so strings may be added until then.
 */
#include "rc/resource_set.h"

namespace zefrc {

void ResourceSet::Add(zefwin::ResourceItem item, const SourcePos& pos) {
  for (const zefwin::ResourceItem& existing : items_) {
    if (existing.type == item.type && existing.name == item.name && existing.language == item.language) {
      const std::string name = item.name.id ? std::to_string(item.name.id) : item.name.text;
      throw ScriptError(pos, "resource " + name + " defined twice");
    }
  }
  items_.push_back(std::move(item));
}

std::vector<zefwin::ResourceItem> ResourceSet::Items() const {
  std::vector<zefwin::ResourceItem> items = items_;
  for (zefwin::ResourceItem& block : strings_.Blocks()) items.push_back(std::move(block));
  return items;
}

uint16_t ResourceSet::Next(uint32_t& counter, const SourcePos& pos) {
  // The counter is wider than an id: after 65535 it holds 65536, and the next call throws instead
  // of wrapping to 0.
  if (counter > 0xFFFF) throw ScriptError(pos, "too many icon or cursor images");
  return static_cast<uint16_t>(counter++);
}

}  // namespace zefrc
