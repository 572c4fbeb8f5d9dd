// Files that the module reads through the runtime (its gamma and dither
// tables), by handle.
#include <map>
#include <memory>
#include <mutex>

#include "kit_file.h"
#include "lk1.h"

namespace {

constexpr long kNotSupported = -4501;
constexpr long kFileFailed = -4515;  // the file cannot be opened or read

class OpenFiles {
 public:
  static OpenFiles& Instance() {
    static OpenFiles files;
    return files;
  }

  long Add(std::unique_ptr<lk::KitFile> file) {
    std::lock_guard<std::mutex> guard(lock_);
    // Handles are positive and not reused while the count lasts.
    if (next_ <= 0) next_ = 1;
    while (files_.count(next_)) ++next_;
    const long handle = next_++;
    files_.emplace(handle, std::move(file));
    return handle;
  }

  std::shared_ptr<lk::KitFile> Find(long handle) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = files_.find(handle);
    return found == files_.end() ? nullptr : found->second;
  }

  bool Remove(long handle) {
    std::shared_ptr<lk::KitFile> closed;  // closed outside the lock
    std::lock_guard<std::mutex> guard(lock_);
    auto found = files_.find(handle);
    if (found == files_.end()) return false;
    closed = std::move(found->second);
    files_.erase(found);
    return true;
  }

 private:
  // Any thread may open, read and close; the table is locked, and a read
  // keeps its file alive while another thread closes the handle.
  std::mutex lock_;
  std::map<long, std::shared_ptr<lk::KitFile>> files_;
  long next_ = 1;
};

}  // namespace

// The four words after the path are the open mode's, always 0 for reading.
LK1_API long LkFileOpenRead(const char* path, long /*a*/, long /*b*/, long /*c*/, long /*d*/) {
  std::unique_ptr<lk::KitFile> file = lk::KitFile::OpenRead(path);
  return file ? OpenFiles::Instance().Add(std::move(file)) : kFileFailed;
}

LK1_API long LkFileRead(long handle, void* buffer, long count) {
  if (count < 0 || (count > 0 && !buffer)) return kNotSupported;
  std::shared_ptr<lk::KitFile> file = OpenFiles::Instance().Find(handle);
  if (!file) return kNotSupported;
  const long got = file->Read(buffer, count);
  return got < 0 ? kFileFailed : got;
}

LK1_API long LkFileClose(long handle) { return OpenFiles::Instance().Remove(handle) ? 0 : kNotSupported; }
