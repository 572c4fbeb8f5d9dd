/*
 * Finds resources in a module's table and hands out pointers into that table instead of copies.
 * Lookup turns the type and name arguments into ResourceName values and searches under the module
 * table's lock; the address of the entry found serves as the HRSRC. LoadResource and
 * SizeofResource pass that handle back through EntryOf, which checks it before it is used.
 * LoadStringA does its own lookup of a string block and picks one string out of it.
 */
#include "win32/resource.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "win32/bytes.h"
#include "win32/error.h"
#include "win32/module_table.h"
#include "win32/resource_table.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr UINT kStringsPerBlock = 16;

DWORD MissError(ResourceTable::Miss miss) {
  switch (miss) {
    case ResourceTable::Miss::kType: return ERROR_RESOURCE_TYPE_NOT_FOUND;
    case ResourceTable::Miss::kName: return ERROR_RESOURCE_NAME_NOT_FOUND;
    case ResourceTable::Miss::kLanguage: break;
  }
  return ERROR_RESOURCE_LANG_NOT_FOUND;
}

const ResourceTable::Entry* Lookup(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
  ResourceName typeName, resourceName;
  if (!ResourceName::FromArgument(type, typeName)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!ResourceName::FromArgument(name, resourceName)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  ModuleTable& modules = ModuleTable::Instance();
  // The lock covers getting the table and searching it, but the entry returned is used after its
  // release. Callers therefore rely on the module staying loaded.
  auto lock = modules.Lock();
  DWORD error = ERROR_SUCCESS;
  const ResourceTable* table = modules.Resources(module, error);
  if (!table) {
    SetLastError(error);
    return nullptr;
  }
  ResourceTable::Miss miss = ResourceTable::Miss::kType;
  const ResourceTable::Entry* entry = table->Find(typeName, resourceName, language, miss);
  if (!entry) SetLastError(MissError(miss));
  return entry;
}

// The entry behind a handle, when `module`'s table holds it.
const ResourceTable::Entry* EntryOf(HMODULE module, HRSRC resource) {
  ModuleTable& modules = ModuleTable::Instance();
  auto lock = modules.Lock();
  DWORD error = ERROR_SUCCESS;
  const ResourceTable* table = modules.Resources(module, error);
  const auto* entry = static_cast<const ResourceTable::Entry*>(resource);
  // Owns compares addresses alone, so a handle from elsewhere is refused without being read
  // through.
  if (table && table->Owns(entry)) return entry;
  SetLastError(table ? ERROR_INVALID_HANDLE : error);
  return nullptr;
}

// String `index` of a string block; false when the block ends before it.
bool StringOfBlock(const ResourceTable::Entry& block, UINT index, std::u16string& text) {
  const ByteReader reader(block.data, block.size);
  size_t at = 0;
  for (UINT i = 0;; ++i) {
    uint16_t length = 0;
    // Each string is a 16-bit length followed by that many 16-bit units, with no closing zero, so
    // earlier strings must be stepped over. With lengths 2, 0 and 3 the strings start at bytes 0,
    // 6 and 8. The loop has no bound of its own: it ends at the index or when a string does not
    // fit in the block.
    if (!reader.U16(at, length) || !reader.Has(at + 2, size_t{length} * 2)) return false;
    if (i == index) {
      text.resize(length);
      for (uint16_t unit = 0; unit < length; ++unit) {
        uint16_t value = 0;
        // The result needs no test, since Has covered the whole string above.
        reader.U16(at + 2 + unit * 2u, value);
        text[unit] = static_cast<char16_t>(value);
      }
      return true;
    }
    at += 2 + size_t{length} * 2;
  }
}

}  // namespace

std::span<const uint8_t> ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name) {
  const ResourceTable::Entry* entry = Lookup(module, type, name, kNeutral);
  return entry ? std::span<const uint8_t>(entry->data, entry->size) : std::span<const uint8_t>();
}

}  // namespace zefwin

using zefwin::ResourceTable;

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  // The two calls take type and name in opposite order, hence the swap.
  return FindResourceExA(module, type, name, zefwin::kNeutral);
}

HRSRC WINAPI FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
  return const_cast<ResourceTable::Entry*>(zefwin::Lookup(module, type, name, language));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  const ResourceTable::Entry* entry = zefwin::EntryOf(module, resource);
  return entry ? const_cast<uint8_t*>(entry->data) : nullptr;
}

// LoadResource already answers the address of the bytes, so there is nothing left to lock.
LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  const ResourceTable::Entry* entry = zefwin::EntryOf(module, resource);
  // 0 can also be the size of an empty resource; the last error is set here only on failure.
  return entry ? entry->size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  // Ids end at 0xFFFF, so the block number below is at most 4096 and fits a resource id.
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Blocks count from 1 and hold 16 strings each: id 35 is in block 35 / 16 + 1 = 3, at index 35 %
  // 16 = 3.
  const ResourceTable::Entry* block =
      zefwin::Lookup(instance, RT_STRING, MAKEINTRESOURCEA(id / zefwin::kStringsPerBlock + 1), zefwin::kNeutral);
  if (!block) return 0;
  std::u16string text;
  if (!zefwin::StringOfBlock(*block, id % zefwin::kStringsPerBlock, text)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  // An unused place in a block has length 0, so an empty string counts as not found.
  if (text.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const std::string narrow = zefwin::NarrowToWindows1252(text);
  // The cut is made after the conversion, so it counts Windows-1252 bytes. A size of 1 leaves an
  // empty text and answers 0 without setting an error.
  const size_t count = std::min(narrow.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, narrow.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}
