#include "kit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "win32/path.h"

namespace lk {

std::unique_ptr<KitFile> KitFile::OpenRead(const char* windowsPath) {
  const std::string host = zefwin::MapPath(windowsPath);
  if (host.empty()) return nullptr;
  const int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<KitFile>(new KitFile(descriptor, info.st_size));
}

KitFile::~KitFile() { close(descriptor_); }

long KitFile::Read(void* buffer, long count) {
  char* bytes = static_cast<char*>(buffer);
  long total = 0;
  while (total < count) {
    const ssize_t got = read(descriptor_, bytes + total, static_cast<size_t>(count - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<long>(got);
  }
  return total;
}

}  // namespace lk
