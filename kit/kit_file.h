// A file that the runtime reads, opened by its Windows path through the C:
// root mapping (names matched without regard to case).
#pragma once

#include <memory>

namespace lk {

class KitFile {
 public:
  // Opens an existing regular file for reading; null when it cannot be.
  static std::unique_ptr<KitFile> OpenRead(const char* windowsPath);
  ~KitFile();
  KitFile(const KitFile&) = delete;
  KitFile& operator=(const KitFile&) = delete;

  // Reads up to count bytes: the number read, 0 at the end, -1 on failure.
  long Read(void* buffer, long count);
  // The file's size in bytes when it was opened.
  long long Size() const { return size_; }

 private:
  KitFile(int descriptor, long long size) : descriptor_(descriptor), size_(size) {}
  int descriptor_;
  long long size_;
};

}  // namespace lk
