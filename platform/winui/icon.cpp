/*
 * Turns icon resources into handles and keeps track of which handles are live. LoadIconA and
 * LoadImageA both go through Load, which answers a null module from a fixed set of system icons
 * and otherwise has ReadIcon pick one entry of the icon group and find its image. A handle is the
 * address of an Icon object, owned by the table for module icons and by a permanent array for
 * system ones. IconImageSize and DestroyIcon recognise a handle by looking that address up under
 * the table's lock, so an unknown or destroyed handle is never dereferenced.
 */
#include "winui/icon.h"

#include "gdi/gdi.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>

#include "win32/bytes.h"
#include "win32/resource.h"
#include "winui/user_errors.h"

namespace zefwin {
namespace {

constexpr WORD kSystemIconIds[] = {32512, 32513, 32514, 32515, 32516, 32517};
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr uint16_t kIconType = 1;

// Deriving from HICON__ lets a pointer to an Icon serve directly as an HICON. `image` is a view
// that does not own the resource bytes.
struct Icon : HICON__ {
  SIZE size{};
  std::span<const uint8_t> image;
  bool shared = false;
};

// Icons are loaded and destroyed from any thread: the live icons and the
// shared ones are kept under one lock.
struct IconTable {
  std::mutex lock;
  // Owns the module icons; erasing an entry is what ends a handle.
  std::map<HICON, std::unique_ptr<Icon>> icons;
  // Holds plain handles into `icons`. They do not dangle, because DestroyIcon returns before
  // erasing a shared icon.
  std::map<std::pair<HMODULE, std::string>, HICON> shared;
};

IconTable& Table() {
  static IconTable* table = new IconTable;  // never destroyed: icons may be used at exit
  return *table;
}

Icon* SystemIcons() {
  // The static's initializer runs once even when several threads arrive together, so the addresses
  // used as system handles stay fixed.
  static Icon* icons = [] {
    auto* made = new Icon[std::size(kSystemIconIds)];  // never destroyed, like the screen
    for (size_t i = 0; i < std::size(kSystemIconIds); ++i) {
      made[i].size = SIZE{kSystemIconSize, kSystemIconSize};
      // DestroyIcon relies on this mark: system icons are not in the table, so it has to return
      // before its lookup there.
      made[i].shared = true;
    }
    return made;
  }();
  return icons;
}

HICON SystemIcon(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  for (size_t i = 0; i < std::size(kSystemIconIds); ++i) {
    if (kSystemIconIds[i] == id) return &SystemIcons()[i];
  }
  return nullptr;
}

std::string NameKey(LPCSTR name) {
  // A numeric name is not a pointer to text and must not be read as one, so 101 becomes "#101".
  return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name);
}

struct GroupEntry {
  int width = 0, height = 0;
  uint16_t bitCount = 0;
  uint16_t id = 0;
};

// The entry of the group nearest to `wanted` (0: the largest); false for a
// damaged group.
bool ChooseEntry(std::span<const uint8_t> group, int wanted, GroupEntry& chosen) {
  const ByteReader reader(group.data(), group.size());
  uint16_t type = 0, count = 0;
  // Checks the whole entry array against the group's size at once; the reads in the loop below
  // then stay in bounds, which is why their results are not tested.
  if (!reader.U16(2, type) || !reader.U16(4, count) || type != kIconType || count == 0 ||
      !reader.Has(kGroupHeaderSize, count * kGroupEntrySize)) {
    return false;
  }
  // Smaller is better. With `wanted` 0 the negated width makes the widest entry win: -48 beats
  // -32.
  auto distance = [&](const GroupEntry& entry) { return wanted ? std::abs(entry.width - wanted) : -entry.width; };
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kGroupHeaderSize + i * kGroupEntrySize;
    uint8_t width = 0, height = 0;
    GroupEntry entry;
    reader.U8(at, width);
    reader.U8(at + 1, height);
    reader.U16(at + 6, entry.bitCount);
    reader.U16(at + 12, entry.id);
    // The width and height are single bytes, in which 0 stands for 256.
    entry.width = width ? width : 256;
    entry.height = height ? height : 256;
    // The first entry is taken unconditionally, since `chosen` holds no real entry yet. For a
    // wanted width of 32, entries of 16 and 48 are both 16 away, so the one with more bits per
    // pixel wins, and on a full tie the earlier one stays.
    const bool better = i == 0 || distance(entry) < distance(chosen) ||
                        (distance(entry) == distance(chosen) && entry.bitCount > chosen.bitCount);
    if (better) chosen = entry;
  }
  return true;
}

// Null with the last error set.
std::unique_ptr<Icon> ReadIcon(HMODULE module, LPCSTR name, int wanted) {
  const std::span<const uint8_t> group = ResourceBytes(module, RT_GROUP_ICON, name);
  if (group.empty()) return nullptr;
  GroupEntry entry;
  if (!ChooseEntry(group, wanted, entry)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const std::span<const uint8_t> image = ResourceBytes(module, RT_ICON, MAKEINTRESOURCEA(entry.id));
  if (image.empty()) return nullptr;
  auto icon = std::make_unique<Icon>();
  icon->size = SIZE{entry.width, entry.height};
  icon->image = image;
  return icon;
}

HICON Load(HMODULE module, LPCSTR name, int wanted, bool shared) {
  if (!module) {
    if (HICON system = SystemIcon(name)) return system;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    IconTable& table = Table();
    // The wanted size is part of the key, so one name asked for at 16 and at 32 gives separate
    // shared icons, for example "#101/16" and "#101/32".
    const auto key = std::make_pair(module, NameKey(name) + "/" + std::to_string(wanted));
    if (shared) {
      std::lock_guard<std::mutex> guard(table.lock);
      const auto found = table.shared.find(key);
      if (found != table.shared.end()) return found->second;
    }
    // The resource is read without the lock, which is taken again only to register the result.
    std::unique_ptr<Icon> icon = ReadIcon(module, name, wanted);
    if (!icon) return nullptr;
    icon->shared = shared;
    std::lock_guard<std::mutex> guard(table.lock);
    // The raw pointer must be taken before the move, which leaves `icon` empty.
    const HICON handle = icon.get();
    table.icons.emplace(handle, std::move(icon));
    if (shared) table.shared.emplace(key, handle);
    return handle;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// The caller must hold the table's lock, and must keep it for as long as it uses the result, since
// another thread could otherwise destroy the icon. Compares addresses only, so any handle value
// may be passed.
const Icon* FindIcon(HICON handle) {
  Icon* system = SystemIcons();
  for (size_t i = 0; i < std::size(kSystemIconIds); ++i) {
    if (handle == &system[i]) return &system[i];
  }
  const auto found = Table().icons.find(handle);
  return found != Table().icons.end() ? found->second.get() : nullptr;
}

}  // namespace

bool IconImageSize(HICON icon, SIZE& size) {
  std::lock_guard<std::mutex> guard(Table().lock);
  const Icon* found = FindIcon(icon);
  if (found) size = found->size;
  return found != nullptr;
}

}  // namespace zefwin

HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name) {
  return zefwin::Load(module, name, zefwin::kSystemIconSize, true);
}

HANDLE WINAPI LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) return LoadBitmapA(module, name);
  if (type != IMAGE_ICON) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  // One number stands for the requested size and is compared with entry widths: 16 by 24 looks for
  // 24. Zero for both, without LR_DEFAULTSIZE, reaches ChooseEntry as 0 and selects the widest.
  const int wanted = (flags & LR_DEFAULTSIZE) && cx == 0 ? zefwin::kSystemIconSize : std::max(cx, cy);
  return zefwin::Load(module, name, wanted, (flags & LR_SHARED) != 0);
}

BOOL WINAPI DestroyIcon(HICON icon) {
  zefwin::IconTable& table = zefwin::Table();
  std::unique_ptr<zefwin::Icon> gone;  // destroyed after the lock is let go
  std::lock_guard<std::mutex> guard(table.lock);
  const zefwin::Icon* found = zefwin::FindIcon(icon);
  if (!found) {
    SetLastError(ERROR_INVALID_ICON_HANDLE);
    return FALSE;
  }
  // Shared icons report success but stay alive, as other callers may hold the same handle.
  if (found->shared) return TRUE;
  const auto entry = table.icons.find(icon);
  // Ownership moves to `gone` before the erase, so the erase removes an empty entry. `gone` is
  // declared ahead of the guard and is therefore destroyed after it.
  gone = std::move(entry->second);
  table.icons.erase(entry);
  return TRUE;
}
