/*
 * Implements the Global and Local memory calls over one process-wide table of blocks. Allocate and
 * Free do the work for both families, and the other calls find a block by its handle under the
 * table lock. A fixed block's handle is its data address, while a moveable block's handle is the
 * address of its Block record, so callers need GlobalLock to reach the bytes. The same table holds
 * a switch that makes chosen allocations fail.
 */
#include "win32/memory.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "win32/error.h"

namespace zefwin {
namespace {

constexpr SIZE_T kLargestBlock = 0x80000000u;

struct FreeBytes {
  void operator()(void* bytes) const { std::free(bytes); }
};

struct Block {
  std::unique_ptr<void, FreeBytes> data;
  SIZE_T size = 0;
  bool moveable = false;
  LONG locks = 0;
};

// Every block of the process and the failure switch; any thread allocates
// and frees, so all of it is guarded by `lock`. Never destroyed: threads
// that are never joined may free blocks while the process exits.
struct BlockTable {
  std::mutex lock;
  // Keyed by handle: a fixed block's address, or a moveable block's record.
  std::unordered_map<uintptr_t, std::unique_ptr<Block>> blocks;
  int successesBeforeFailing = 0;
  int failuresLeft = 0;  // kEveryLaterAllocation: no end
};

BlockTable& Table() {
  static BlockTable& table = *new BlockTable;
  return table;
}

uintptr_t Key(HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }

// With the table lock held; null and ERROR_INVALID_HANDLE when unknown.
Block* FindLocked(BlockTable& table, HANDLE handle) {
  auto found = table.blocks.find(Key(handle));
  if (found != table.blocks.end()) return found->second.get();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// With the table lock held.
bool MustFailLocked(BlockTable& table) {
  // With 2 successes and 1 failure set, two calls pass, the third fails and later ones pass again.
  // A negative failuresLeft is never counted down, so the failures do not end.
  if (table.failuresLeft == 0) return false;
  if (table.successesBeforeFailing > 0) {
    --table.successesBeforeFailing;
    return false;
  }
  if (table.failuresLeft > 0) --table.failuresLeft;
  return true;
}

HANDLE Allocate(UINT flags, SIZE_T bytes) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // An oversized request fails before MustFailLocked runs and so uses up none of its counts.
  if (bytes > kLargestBlock || MustFailLocked(table)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    auto block = std::make_unique<Block>();
    // A request for 0 bytes still gets one, since malloc(0) may return null, which would look like
    // a failure. The recorded size stays 0.
    const SIZE_T room = bytes ? bytes : 1;
    block->data.reset((flags & GMEM_ZEROINIT) ? std::calloc(1, room) : std::malloc(room));
    if (!block->data) throw std::bad_alloc();
    block->size = bytes;
    block->moveable = (flags & GMEM_MOVEABLE) != 0;
    // Taken before the block is moved into the table. The move hands over the pointer and leaves
    // the record where it is, so the key stays right.
    const uintptr_t key = reinterpret_cast<uintptr_t>(block->moveable ? static_cast<void*>(block.get()) : block->data.get());
    table.blocks.emplace(key, std::move(block));
    return reinterpret_cast<HANDLE>(key);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HANDLE Free(HANDLE handle) {
  if (!handle) return nullptr;
  // Declared before `guard`: locals are destroyed in reverse order, so the lock is released first.
  std::unique_ptr<Block> released;  // freed outside the table lock
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.blocks.find(Key(handle));
  if (found == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    // Handing the handle back signals the failure; null means success.
    return handle;
  }
  released = std::move(found->second);
  table.blocks.erase(found);
  return nullptr;
}

}  // namespace

void FailAllocationsAfter(int successes, int failures) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.successesBeforeFailing = successes > 0 ? successes : 0;
  table.failuresLeft = failures;
}

void StopFailingAllocations() { FailAllocationsAfter(0, 0); }

// Uses up one count of the same switch as Allocate, so each call counts as an allocation.
bool AllocationMustFail() {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return MustFailLocked(table);
}

}  // namespace zefwin

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return zefwin::Allocate(flags, bytes); }

LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  zefwin::BlockTable& table = zefwin::Table();
  std::lock_guard<std::mutex> guard(table.lock);
  zefwin::Block* block = zefwin::FindLocked(table, handle);
  if (!block) return nullptr;
  if (block->moveable) ++block->locks;
  // For a fixed block this is the handle's own address.
  return block->data.get();
}

// After two locks the first unlock answers TRUE, the second FALSE with ERROR_SUCCESS, and a third
// FALSE with ERROR_NOT_LOCKED. Callers need the last error to tell the FALSE cases apart.
BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  zefwin::BlockTable& table = zefwin::Table();
  std::lock_guard<std::mutex> guard(table.lock);
  zefwin::Block* block = zefwin::FindLocked(table, handle);
  if (!block) return FALSE;
  if (block->moveable && block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // A fixed block has no lock count: it is always unlocked.
  if (block->moveable && --block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL handle) { return zefwin::Free(handle); }

// 0 also stands for an unknown handle, and only then is ERROR_INVALID_HANDLE set.
SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  zefwin::BlockTable& table = zefwin::Table();
  std::lock_guard<std::mutex> guard(table.lock);
  zefwin::Block* block = zefwin::FindLocked(table, handle);
  return block ? block->size : 0;
}

// Shares the table with GlobalAlloc, and the LMEM flags for zeroed and moveable memory have the
// same values as the GMEM ones tested in Allocate.
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return zefwin::Allocate(flags, bytes); }

HLOCAL WINAPI LocalFree(HLOCAL handle) { return zefwin::Free(handle); }
