/*
 * Keeps one map of module names for the whole process, seeded with fixed ids and the kit elements,
 * which Find and Set reach under a lock.
 */
#include "module_names.h"

#include "elements.h"
#include "lk1.h"

namespace lk {

ModuleNames& ModuleNames::Instance() {
  static ModuleNames names;
  return names;
}

ModuleNames::ModuleNames() : names_{{1, "KRV400"}, {2, "LK1"}} {
  for (const ElementName& element : ElementNames()) names_[element.id] = element.name;
}

std::string ModuleNames::Find(long id) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = names_.find(id);
  // Copied while the lock is held, so a later Set cannot invalidate the answer.
  return found == names_.end() ? std::string() : found->second;
}

void ModuleNames::Set(long id, const char* name) {
  if (id < 0 || id > 0xFFFF) return;  // a request carries 16 bits of id
  std::lock_guard<std::mutex> guard(lock_);
  if (name) {
    names_[id] = name;
  } else {
    names_.erase(id);
  }
}

}  // namespace lk

LK1_API void LkSetModuleName(long id, const char* name) { lk::ModuleNames::Instance().Set(id, name); }
