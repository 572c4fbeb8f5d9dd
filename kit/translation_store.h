// The translations of the localisation files that the runtime has loaded, one
// table per module, and the module whose resources and localisation are
// selected. A lookup uses the selected module's table or, while no module is
// selected, the table loaded last.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "loc_file.h"

namespace lk {

class TranslationStore {
 public:
  static TranslationStore& Instance();

  // Replaces the table of a module (by its base name, in any case).
  void Load(const std::string& module, const std::vector<LocEntry>& entries);
  // Selects a module by its base name; null clears the selection.
  void Select(const char* module);
  // The translation of text; null when there is none. It stays valid until
  // Clear, however often tables are loaded again.
  const std::string* Lookup(const char* text) const;
  // Forgets every table, the selection and every translation.
  void Clear();

 private:
  TranslationStore() = default;
  using Table = std::unordered_map<std::string, const std::string*>;

  // Host threads and stage threads translate at the same time; everything
  // below is locked.
  mutable std::mutex lock_;
  std::map<std::string, Table> tables_;  // by upper-case module name
  std::string last_loaded_;
  std::string selected_;
  std::set<std::string> translations_;  // every translation handed out, once
};

}  // namespace lk
