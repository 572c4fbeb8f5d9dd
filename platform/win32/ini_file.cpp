#include "win32/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "win32/error.h"

namespace zefwin {
namespace {

// The Windows code of an errno value: a missing folder on the way is
// ERROR_PATH_NOT_FOUND; `otherwise` for the faults that have no name.
DWORD WindowsErrorOf(int error, DWORD otherwise) {
  return error == ENOENT ? ERROR_PATH_NOT_FOUND : WindowsErrorOfErrno(error, otherwise);
}

bool WriteAll(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// A name beside the target that no other writer of this process or another uses.
std::string AsideName(const std::string& hostPath) {
  static std::atomic<unsigned> counter{0};  // atomic: writers of several threads
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  char unique[32];
  std::snprintf(unique, sizeof unique, ".%ld.%u", static_cast<long>(getpid()), counter.fetch_add(1));
  return folder + "/." + name + unique;
}

}  // namespace

DWORD ReadWholeFile(const std::string& hostPath, std::string& contents) {
  contents.clear();
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : WindowsErrorOf(errno, ERROR_READ_FAULT);
  struct stat info;
  int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  if (error == 0) contents.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  while (error == 0) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno != EINTR) error = errno;
    if (got == 0) break;
    if (got > 0) contents.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  if (error != 0) contents.clear();
  return error == 0 ? ERROR_SUCCESS : WindowsErrorOf(error, ERROR_READ_FAULT);
}

DWORD ReplaceWholeFile(const std::string& hostPath, const std::string& contents) {
  const std::string aside = AsideName(hostPath);
  // Created with the usual 0666 less the umask, like any new file.
  const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return WindowsErrorOf(errno, ERROR_WRITE_FAULT);
  struct stat old;
  int error = 0;
  if (stat(hostPath.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) {
    error = errno;
  } else if (!WriteAll(fd, contents) || fsync(fd) != 0) {
    error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(aside.c_str(), hostPath.c_str()) != 0) error = errno;
  if (error == 0) return ERROR_SUCCESS;
  unlink(aside.c_str());
  return WindowsErrorOf(error, ERROR_WRITE_FAULT);
}

}  // namespace zefwin
