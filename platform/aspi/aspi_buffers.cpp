/*
 * Hands out page-aligned memory blocks to ASPI callers and takes them back, through one
 * process-wide object. GetASPI32Buffer and FreeASPI32Buffer unpack the caller's structure and turn
 * the result into TRUE or FALSE. One mutex covers the size limit and the set of granted blocks,
 * and that set decides what may be freed.
 */
#include "aspi/aspi_buffers.h"

#include <cstring>
#include <new>

#include "win32/memory.h"

namespace zefwin {
namespace {

constexpr std::align_val_t kPage{4096};

}  // namespace

AspiBuffers& AspiBuffers::Instance() {
  // Never destroyed: a module may give its buffer back while the process exits.
  static AspiBuffers& buffers = *new AspiBuffers;
  return buffers;
}

BYTE* AspiBuffers::Allocate(uint32_t bytes, bool zeroFill) {
  std::lock_guard guard(lock_);
  if (bytes == 0 || bytes > limit_ || AllocationMustFail()) return nullptr;
  auto* block = static_cast<BYTE*>(::operator new(bytes, kPage, std::nothrow));
  if (!block) return nullptr;
  try {
    // The insert may itself run out of memory; the block is then released, since an unrecorded one
    // could never be freed.
    granted_.insert(block);
  } catch (const std::bad_alloc&) {
    ::operator delete(block, kPage);
    return nullptr;
  }
  if (zeroFill) std::memset(block, 0, bytes);
  return block;
}

bool AspiBuffers::Free(BYTE* block) {
  std::lock_guard guard(lock_);
  // Erasing first makes a null, foreign or repeated pointer return false before the delete is
  // reached.
  if (granted_.erase(block) == 0) return false;
  ::operator delete(block, kPage);
  return true;
}

void AspiBuffers::SetLimit(uint32_t bytes) {
  std::lock_guard guard(lock_);
  limit_ = bytes;
}

void AspiBuffers::ResetLimit() { SetLimit(kDefaultAspiBufferLimit); }

void SetAspiBufferLimit(uint32_t bytes) { AspiBuffers::Instance().SetLimit(bytes); }

}  // namespace zefwin

BOOL WINAPI GetASPI32Buffer(PASPI32BUFF buffer) {
  if (!buffer) return FALSE;
  BYTE* block = zefwin::AspiBuffers::Instance().Allocate(buffer->AB_BufLen, buffer->AB_ZeroFill != 0);
  if (!block) return FALSE;
  buffer->AB_BufPointer = block;
  return TRUE;
}

BOOL WINAPI FreeASPI32Buffer(PASPI32BUFF buffer) {
  return buffer && zefwin::AspiBuffers::Instance().Free(buffer->AB_BufPointer) ? TRUE : FALSE;
}
