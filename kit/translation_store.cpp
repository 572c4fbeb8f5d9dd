/*
 * Looks up translations by module and original text, under one lock. Load replaces a module's
 * whole table and Select chooses the module that Lookup searches. Both put module names in upper
 * case, so their case does not matter.
 */
#include "translation_store.h"

#include <cctype>

namespace lk {
namespace {

std::string UpperCase(std::string text) {
  // toupper is undefined for negative values, hence the unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TranslationStore& TranslationStore::Instance() {
  static TranslationStore store;
  return store;
}

void TranslationStore::Load(const std::string& module, const std::vector<LocEntry>& entries) {
  const std::string key = UpperCase(module);
  std::lock_guard<std::mutex> guard(lock_);
  Table table;
  for (const LocEntry& entry : entries) {
    // Tables point at strings kept in translations_, so a pointer from Lookup outlives a reload of
    // its module, but not Clear.
    const std::string& kept = *translations_.insert(entry.translation).first;
    table.emplace(entry.original, &kept);
  }
  tables_[key] = std::move(table);
  last_loaded_ = key;
}

void TranslationStore::Select(const char* module) {
  std::string key = module ? UpperCase(module) : std::string();
  std::lock_guard<std::mutex> guard(lock_);
  selected_ = std::move(key);
}

const std::string* TranslationStore::Lookup(const char* text) const {
  std::lock_guard<std::mutex> guard(lock_);
  // The last loaded module serves only while none is selected; a selected module without a table
  // gives null.
  auto table = tables_.find(selected_.empty() ? last_loaded_ : selected_);
  if (table == tables_.end()) return nullptr;
  auto found = table->second.find(text);
  return found == table->second.end() ? nullptr : found->second;
}

void TranslationStore::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  tables_.clear();
  last_loaded_.clear();
  selected_.clear();
  translations_.clear();
}

}  // namespace lk
