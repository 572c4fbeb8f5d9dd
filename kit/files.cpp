// Files that the module reads through the runtime (its gamma and dither
// tables), by handle.
#include <memory>

#include "handle_table.h"
#include "kit_file.h"
#include "lk1.h"

namespace {

constexpr long kNotSupported = -4501;
constexpr long kFileFailed = -4515;  // the file cannot be opened or read

lk::HandleTable<lk::KitFile>& OpenFiles() {
  static lk::HandleTable<lk::KitFile> files;
  return files;
}

}  // namespace

// The four words after the path are the open mode's, always 0 for reading.
LK1_API long LkFileOpenRead(const char* path, long /*a*/, long /*b*/, long /*c*/, long /*d*/) {
  std::unique_ptr<lk::KitFile> file = lk::KitFile::OpenRead(path);
  return file ? OpenFiles().Add(std::move(file)) : kFileFailed;
}

LK1_API long LkFileRead(long handle, void* buffer, long count) {
  if (count < 0 || (count > 0 && !buffer)) return kNotSupported;
  std::shared_ptr<lk::KitFile> file = OpenFiles().Find(handle);
  if (!file) return kNotSupported;
  const long got = file->Read(buffer, count);
  return got < 0 ? kFileFailed : got;
}

LK1_API long LkFileClose(long handle) { return OpenFiles().Remove(handle) ? 0 : kNotSupported; }
