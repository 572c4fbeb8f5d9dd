// A file that the runtime reads, opened by its Windows path through the
// Windows stand-in (names matched without regard to case).
#pragma once

#include <memory>

#include "win32/types.h"

namespace lk {

class KitFile {
 public:
  // Opens an existing file for reading; null when it cannot be.
  static std::unique_ptr<KitFile> OpenRead(const char* windowsPath);
  ~KitFile();
  KitFile(const KitFile&) = delete;
  KitFile& operator=(const KitFile&) = delete;

  // Reads up to count bytes: the number read, 0 at the end, -1 on failure.
  long Read(void* buffer, long count);
  // The file's size in bytes; -1 when it cannot be had.
  long long Size() const;

 private:
  explicit KitFile(HANDLE handle) : handle_(handle) {}
  HANDLE handle_;
};

}  // namespace lk
