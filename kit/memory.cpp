// Memory blocks (1 and 3) and buffers (2 and 4): fixed, zero-filled global
// memory blocks of the Windows stand-in, so the flag (1: zero-filled) needs
// nothing more, either release takes either, and the stand-in's allocation
// failure switch holds for them. A failed allocation answers null, which
// every caller tests.
#include "lk1.h"
#include "win32/memory.h"

namespace {

void* Allocate(long size) {
  if (size < 0) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(size));
}

}  // namespace

LK1_API void* LkAllocBlock(long size, long /*flag*/) { return Allocate(size); }
LK1_API void* LkAllocBuffer(long size, long /*flag*/) { return Allocate(size); }
LK1_API void LkFreeBlock(void* block) { GlobalFree(block); }
LK1_API void LkFreeBuffer(void* buffer) { GlobalFree(buffer); }
