/*
 * Reads a file through one Win32 handle that the object owns. OpenRead builds the object only
 * around a valid handle, so the other methods and the destructor use it untested.
 */
#include "kit_file.h"

#include "win32/error.h"
#include "win32/file.h"
#include "win32/sync.h"

namespace lk {

std::unique_ptr<KitFile> KitFile::OpenRead(const char* windowsPath) {
  if (!windowsPath || !*windowsPath) return nullptr;
  HANDLE handle = CreateFileA(windowsPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<KitFile>(new KitFile(handle));
}

KitFile::~KitFile() { CloseHandle(handle_); }

long KitFile::Read(void* buffer, long count) {
  DWORD got = 0;
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
  return static_cast<long>(got);
}

long long KitFile::Size() const {
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);  // a size of 0xFFFFFFFF leaves it so
  const DWORD low = GetFileSize(handle_, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  // The high half is widened before the shift, or its bits would be lost: high 1 and low 5 give
  // 4294967301.
  return static_cast<long long>(high) << 32 | low;
}

}  // namespace lk
