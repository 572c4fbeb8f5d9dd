// Files that the module reads through the runtime (its gamma and dither
// tables), by handle.
#include <memory>

#include "handle_table.h"
#include "include/sdk.h"
#include "kit_file.h"
#include "lk1.h"

namespace {

lk::HandleTable<lk::KitFile>& OpenFiles() {
  static lk::HandleTable<lk::KitFile> files;
  return files;
}

}  // namespace

// The four words after the path are the open mode's, always 0 for reading.
LK1_API long LkFileOpenRead(const char* path, long /*a*/, long /*b*/, long /*c*/, long /*d*/) {
  std::unique_ptr<lk::KitFile> file = lk::KitFile::OpenRead(path);
  return file ? OpenFiles().Add(std::move(file)) : SDK_ERR_FILE_OPEN;
}

LK1_API long LkFileRead(long handle, void* buffer, long count) {
  if (count < 0 || (count > 0 && !buffer)) return SDK_ERR_NOT_SUPPORTED;
  std::shared_ptr<lk::KitFile> file = OpenFiles().Find(handle);
  if (!file) return SDK_ERR_NOT_SUPPORTED;
  const long got = file->Read(buffer, count);
  return got < 0 ? SDK_ERR_FILE_OPEN : got;
}

LK1_API long LkFileClose(long handle) { return OpenFiles().Remove(handle) ? 0 : SDK_ERR_NOT_SUPPORTED; }
