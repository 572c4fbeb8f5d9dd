/*
 * Serves the Win32 file calls on top of host system calls. A caller's path is first mapped to a
 * host path, the host call is made, and a failure is turned into a last error by ErrorOfErrno and
 * Fail. Open files and searches live behind handles as FileObject and FindSearch, which later
 * calls look up by type. The read-only attribute is the absence of the owner's write bit, and
 * several calls test it themselves because the host would not refuse in the same cases. CopyFileA
 * and a MoveFileA between file systems share CopyHostFile.
 */
#include "win32/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "win32/environment.h"
#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/path.h"
#include "win32/shell.h"

namespace zefwin {
namespace {

// Owns the descriptor and closes it when destroyed. Copying is deleted because two owners would
// close the same number twice, the second time perhaps after another open had reused it.
class FileObject : public KernelObject {
 public:
  FileObject(int fd, DWORD access) : fd_(fd), access_(access) {}
  ~FileObject() override { close(fd_); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int Fd() const { return fd_; }
  // True when at least one of the given bits was asked for at opening; Transfer passes a single
  // right. A handle opened with neither read nor write still has a readable descriptor, so this
  // test is what keeps ReadFile from using it.
  bool Allows(DWORD access) const { return (access_ & access) != 0; }

 private:
  int fd_;
  DWORD access_;
};

// A search's entries, taken when it began; one thread walks a search.
class FindSearch : public KernelObject {
 public:
  explicit FindSearch(std::vector<WIN32_FIND_DATAA> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAA& data) {
    if (next_ >= entries_.size()) return false;
    data = entries_[next_++];
    return true;
  }

 private:
  // A snapshot: files made or deleted after the search began do not change what it returns.
  std::vector<WIN32_FIND_DATAA> entries_;
  size_t next_ = 0;
};

// Lets a check record its error and leave in one statement. An error computed from errno is worked
// out before SetLastError runs.
template <class Result>
Result Fail(DWORD error, Result result) {
  SetLastError(error);
  return result;
}

// stat follows links, so a link is judged by its target and a dangling one counts as missing. On
// failure errno is left for the caller.
bool StatHost(const std::string& hostPath, struct stat& info) { return stat(hostPath.c_str(), &info) == 0; }

bool IsFolder(const std::string& hostPath) {
  struct stat info;
  return StatHost(hostPath, info) && S_ISDIR(info.st_mode);
}

// "/a/b" gives "/a"; "/a" and a path without a slash give "/".
std::string HostParent(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : hostPath.substr(0, slash);
}

// A missing file in an existing folder, or a missing folder on the way.
DWORD MissingError(const std::string& hostPath) {
  return IsFolder(HostParent(hostPath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// ENOENT does not say which part of the path is missing, so the parent folder is looked at. The
// error comes in as a value because that look may itself change errno.
DWORD ErrorOfErrno(int error, const std::string& hostPath) {
  return error == ENOENT ? MissingError(hostPath) : WindowsErrorOfErrno(error, ERROR_GEN_FAILURE);
}

// The host path of a caller's Windows path; false (with the last error set)
// for a null or empty one.
bool HostOf(LPCSTR windowsPath, std::string& hostPath) {
  if (!windowsPath) return Fail(ERROR_INVALID_PARAMETER, false);
  hostPath = MapPath(windowsPath);
  // Fail returns false, so an empty mapping sets the last error and makes the whole expression
  // false.
  return !hostPath.empty() || Fail(ERROR_PATH_NOT_FOUND, false);
}

// Avoids a doubled separator: "C:\" and "Temp" give "C:\Temp", as "C:" does. Only a closing
// backslash counts, not a "/".
std::string JoinWindows(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// A full path of three characters, such as "C:\", has no room for a folder name.
bool IsDriveRoot(const std::string& windowsPath) { return FullWindowsPath(windowsPath.c_str()).size() == 3; }

// Answers exactly one attribute, which is why callers may compare it with ==. A folder is not
// reported as read-only, and only the owner's write bit counts, whatever rights the process really
// has.
DWORD AttributesOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// The start of 1970 plus 250 nanoseconds gives 116444736000000002 steps. A time before 1970 works
// too: -1 second becomes a huge unsigned number, and the addition wraps it back to 11644473599.
FILETIME FileTimeOf(const timespec& time) {
  // 100-nanosecond steps since 1601-01-01.
  const uint64_t steps = (static_cast<uint64_t>(time.tv_sec) + 11644473600ull) * 10000000ull +
                         static_cast<uint64_t>(time.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
}

// The name must be shorter than MAX_PATH, since it is copied without a check; FolderEntries
// filters longer ones out.
WIN32_FIND_DATAA FindDataOf(const std::string& name, const struct stat& info) {
  WIN32_FIND_DATAA data;
  // Clearing first leaves the fields not set below at zero, among them the size of a folder.
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOf(info);
  // struct stat holds no creation time, so the last write time stands in for it.
  data.ftCreationTime = FileTimeOf(info.st_mtim);
  data.ftLastAccessTime = FileTimeOf(info.st_atim);
  data.ftLastWriteTime = FileTimeOf(info.st_mtim);
  if (!S_ISDIR(info.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    // A file of 5368709120 bytes gives 1 in the high half and 1073741824 in the low half.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return data;
}

std::string Upper(const std::string& text) {
  std::string upper = text;
  // The cast matters: toupper is undefined for negative values, which bytes above 0x7F are where
  // char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The entries of a host folder but "." and "..", sorted without regard to case.
std::vector<WIN32_FIND_DATAA> FolderEntries(const std::string& hostFolder) {
  std::vector<WIN32_FIND_DATAA> entries;
  DIR* dir = opendir(hostFolder.c_str());
  // A folder that cannot be opened looks the same as an empty one to the caller.
  if (!dir) return entries;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info;
    // An entry that vanished after it was listed, or a dangling link, fails StatHost and is left
    // out, as is a name too long for cFileName.
    if (name == "." || name == ".." || name.size() >= MAX_PATH || !StatHost(hostFolder + "/" + name, info)) continue;
    entries.push_back(FindDataOf(name, info));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return Upper(a.cFileName) < Upper(b.cFileName);
  });
  return entries;
}

// Matches without recursion by remembering the latest star. For "*.txt" and "a.b.txt" the star
// first takes nothing, then one more character after each mismatch, until it covers "a.b" and
// ".txt" fits the rest.
bool WildcardMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* retry = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      retry = name;
    } else if (*pattern && (*pattern == '?' || std::toupper(static_cast<unsigned char>(*pattern)) ==
                                                   std::toupper(static_cast<unsigned char>(*name)))) {
      ++pattern;
      ++name;
    } else if (star) {
      // Lets the star take one more character and tries again behind it. Going back to an earlier
      // star is not needed, because the latest one can absorb whatever that would have.
      pattern = star + 1;
      name = ++retry;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // Stars left over match nothing, so "a*" takes "a". Anything else left means the name was too
  // short.
  return *pattern == '\0';
}

// Copies one host file onto another; 0 or the Windows error. A destination
// that was begun and could not be finished is removed again.
DWORD CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return ErrorOfErrno(errno, from);
  struct stat sourceInfo;
  struct stat targetInfo;
  DWORD error = 0;
  // The host lets a folder be opened for reading, so it has to be turned away here. Asking the
  // descriptor rather than the path describes the very file that will be read.
  if (fstat(source, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else if (StatHost(to, targetInfo)) {
    if (failIfExists) {
      error = ERROR_FILE_EXISTS;
    } else if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
      error = ERROR_SHARING_VIOLATION;  // truncating the target would destroy the source
    } else if (S_ISDIR(targetInfo.st_mode) || !(targetInfo.st_mode & S_IWUSR)) {
      error = ERROR_ACCESS_DENIED;
    }
  }
  // O_EXCL makes the host refuse a target that appeared after the check above, which a plain open
  // would overwrite. With an error already set nothing is opened, the steps below are skipped and
  // only the source is closed.
  const int target =
      error ? -1 : open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0666);
  if (!error && target < 0) error = ErrorOfErrno(errno, to);
  std::vector<char> buffer(65536);
  while (!error) {
    const ssize_t got = read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = ERROR_READ_FAULT;
    if (got <= 0) break;
    // write may take fewer bytes than offered, so the rest of the block is offered again from
    // where it stopped.
    for (ssize_t done = 0; !error && done < got;) {
      const ssize_t put = write(target, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) error = ErrorOfErrno(errno, to);
      if (put > 0) done += put;
    }
  }
  if (target >= 0) {
    // The copy keeps the source's attributes and last write time.
    const timespec times[2] = {{0, UTIME_NOW}, sourceInfo.st_mtim};
    // Times are set after the last write, which would change them again. The mode is set through
    // the open descriptor, so a read-only source can be copied; the mask leaves out the file type
    // bits.
    if (!error && (futimens(target, times) != 0 || fchmod(target, sourceInfo.st_mode & 07777) != 0)) {
      error = ErrorOfErrno(errno, to);
    }
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // error is kept because it is closer to the cause.
    if (close(target) != 0 && !error) error = ErrorOfErrno(errno, to);
    if (error) unlink(to.c_str());
  }
  close(source);
  return error;
}

// ReadFile and WriteFile: moves `size` bytes with `step` (fd, bytes done,
// bytes left) until all are moved or a read meets the end of the file.
template <class Step>
BOOL Transfer(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped, DWORD access,
              DWORD fault, Step step) {
  // Cleared before any check, so a call that fails early reports 0 bytes and not an old value.
  if (done) *done = 0;
  auto file = LookupHandleAs<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  // Overlapped requests are refused. A null buffer is accepted for a size of 0, where step does
  // not run.
  if (overlapped || (!buffer && size)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!file->Allows(access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD moved = 0;
  while (moved < size) {
    // A short count is not the end: step is called again with the bytes done as its offset. A
    // failure on a later round still returns FALSE, while `done` keeps the number of bytes moved
    // before it.
    const ssize_t count = step(file->Fd(), moved, size - moved);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Fail(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : fault, FALSE);
    if (count == 0) break;  // end of file: success with fewer bytes
    moved += static_cast<DWORD>(count);
    if (done) *done = moved;
  }
  return TRUE;
}

std::atomic<uint32_t>& NextTempNumber() {
  // Shared by all threads: atomic. Starts where another process is unlikely
  // to be.
  static std::atomic<uint32_t> next{static_cast<uint32_t>(getpid()) * 7919u ^ static_cast<uint32_t>(time(nullptr))};
  return next;
}

// The caller's buffer must hold MAX_PATH characters. A name of exactly that length is refused
// because the NUL would not fit.
bool CopyName(const std::string& name, LPSTR out) {
  if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW, false);
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (WildcardMatch(pattern.c_str(), name.c_str())) return true;
  const size_t n = pattern.size();
  // A closing ".*" also matches a name without an extension: "*.*" is tried again as "*" and so
  // takes "README". The length test comes first because n - 2 would wrap for a shorter pattern.
  return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && WildcardMatch(pattern.substr(0, n - 2).c_str(), name.c_str());
}

// False for a missing path and for a folder.
bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat info;
  return StatHost(hostPath, info) && AttributesOf(info) == FILE_ATTRIBUTE_READONLY;
}

// Makes the folder when needed and returns its Windows path without a closing backslash.
std::string TempFolder() {
  const std::string folder = JoinWindows(StandardFolder(CSIDL_LOCAL_APPDATA), "Temp");
  std::error_code ignored;  // a folder that cannot be made fails the caller's next step
  std::filesystem::create_directories(MapPath(folder.c_str()), ignored);
  return folder;
}

}  // namespace zefwin

using zefwin::ErrorOfErrno;
using zefwin::Fail;
using zefwin::HostOf;

// The share mode, security attributes, flags and template are not read, so no sharing rule is
// enforced between handles.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
  // Relies on the dispositions being consecutive numbers from CREATE_NEW to TRUNCATE_EXISTING.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE))) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  std::string host;
  if (!HostOf(lpFileName, host)) return INVALID_HANDLE_VALUE;
  struct stat info;
  // Looked up before open, which may create the file; afterwards a new file could not be told from
  // an old one.
  const bool existed = zefwin::StatHost(host, info);
  const bool reads = dwDesiredAccess & GENERIC_READ;
  const bool writes = dwDesiredAccess & GENERIC_WRITE;
  if (existed && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  const bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
  // Tested here because the host lets a privileged user write to a file without a write bit.
  // Truncating counts as writing even when only reading was asked for.
  if (existed && (writes || truncates) && !(info.st_mode & S_IWUSR)) {
    return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      flags |= O_TRUNC;
      break;
    // OPEN_EXISTING adds no flag, so open itself fails when the file is missing.
    default:
      break;
  }
  const int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return Fail(ErrorOfErrno(errno, host), INVALID_HANDLE_VALUE);
  HANDLE handle = zefwin::InsertHandle(std::make_shared<zefwin::FileObject>(fd, dwDesiredAccess));
  const bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Success sets the last error too, and as the final step so that no earlier call overwrites it.
  // It is how a caller of CREATE_ALWAYS or OPEN_ALWAYS learns that the file was there before.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  char* bytes = static_cast<char*>(lpBuffer);
  return zefwin::Transfer(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped, GENERIC_READ,
                          ERROR_READ_FAULT, [bytes](int fd, DWORD done, DWORD left) { return read(fd, bytes + done, left); });
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  const char* bytes = static_cast<const char*>(lpBuffer);
  return zefwin::Transfer(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped,
                          GENERIC_WRITE, ERROR_WRITE_FAULT,
                          [bytes](int fd, DWORD done, DWORD left) { return write(fd, bytes + done, left); });
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = zefwin::LookupHandleAs<zefwin::FileObject>(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  // With a high half the two make one signed 64-bit distance: high -1 and low -10 give -10. The
  // low half goes through uint32_t so that its sign does not spread over the high half. Without a
  // high half the low one is signed by itself.
  const int64_t distance =
      lpDistanceToMoveHigh
          ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                 static_cast<uint32_t>(lDistanceToMove))
          : static_cast<int64_t>(lDistanceToMove);
  int64_t base = 0;
  struct stat info;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      // lseek fails on something without a position, such as a pipe; the -1 is caught below as an
      // invalid handle.
      base = lseek(file->Fd(), 0, SEEK_CUR);
      break;
    case FILE_END:
      base = fstat(file->Fd(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  }
  if (base < 0) return Fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  int64_t target = 0;
  // The checks from here on come before the real seek, so a refused move leaves the position where
  // it was.
  if (__builtin_add_overflow(base, distance, &target)) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
  // Without the high half the answer must fit the low half and not be the
  // failure value.
  if (!lpDistanceToMoveHigh && target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER)) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  }
  if (lseek(file->Fd(), target, SEEK_SET) < 0) return Fail(ErrorOfErrno(errno, ""), INVALID_SET_FILE_POINTER);
  // Written only after the seek succeeded, since the same variable brought the distance in.
  // Position 5368709120 answers 1 here and 1073741824 as the result.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  // The low half may be 0xFFFFFFFF on success: the cleared last error says so.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(target) & 0xFFFFFFFFu);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = zefwin::LookupHandleAs<zefwin::FileObject>(hFile);
  struct stat info;
  if (!file || fstat(file->Fd(), &info) != 0) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF looks like INVALID_FILE_SIZE; a last error of ERROR_SUCCESS tells the
  // two apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::string host;
  if (!HostOf(lpFileName, host)) return FALSE;
  struct stat info;
  if (!zefwin::StatHost(host, info)) return Fail(ErrorOfErrno(errno, host), FALSE);
  // Windows deletes neither folders nor read-only files here.
  if (zefwin::AttributesOf(info) != FILE_ATTRIBUTE_NORMAL) return Fail(ERROR_ACCESS_DENIED, FALSE);
  // unlink needs write permission on the folder, not on the file, so without the test above it
  // would remove read-only files.
  if (unlink(host.c_str()) != 0) return Fail(ErrorOfErrno(errno, host), FALSE);
  return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from;
  std::string to;
  // The first path that fails sets the last error, and the second is then not looked at.
  if (!HostOf(lpExistingFileName, from) || !HostOf(lpNewFileName, to)) return FALSE;
  const DWORD error = zefwin::CopyHostFile(from, to, bFailIfExists);
  return error ? Fail(error, FALSE) : TRUE;
}

// Tries three ways in turn: a rename in place when both names mean the same file, a rename that
// refuses to replace, and for a file on another file system a copy followed by a delete.
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  std::string from;
  std::string to;
  if (!HostOf(lpExistingFileName, from) || !HostOf(lpNewFileName, to)) return FALSE;
  struct stat info;
  if (!zefwin::StatHost(from, info)) return Fail(ErrorOfErrno(errno, from), FALSE);
  if (to == from) {
    // The target names the source itself: at most its letter case changes.
    const std::string full = zefwin::FullWindowsPath(lpNewFileName);
    // Takes the last component as the caller spelled it: from "/x/readme.txt" and "C:\README.TXT"
    // comes "/x/README.TXT".
    to = zefwin::HostParent(from) + "/" + full.substr(full.find_last_of('\\') + 1);
    if (to == from || zefwin::IsDriveRoot(full)) return TRUE;
    return rename(from.c_str(), to.c_str()) == 0 ? TRUE : Fail(ErrorOfErrno(errno, to), FALSE);
  }
  // RENAME_NOREPLACE makes the check and the move one step, so a target made by another process in
  // between is not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EINVAL) {
    // A file system that cannot refuse to replace: ask first, then move.
    struct stat existing;
    if (zefwin::StatHost(to, existing)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  }
  // errno belongs to the last rename tried: when the plain rename above fails, it replaces the
  // EINVAL.
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  // Only a file goes on to be copied. A folder on another file system ends here with
  // ERROR_NOT_SAME_DEVICE.
  if (errno != EXDEV || S_ISDIR(info.st_mode)) return Fail(ErrorOfErrno(errno, to), FALSE);
  // Another drive on another host file system: a file is copied and deleted.
  const DWORD error = zefwin::CopyHostFile(from, to, true);
  // CopyHostFile reports an existing target as ERROR_FILE_EXISTS, which suits CopyFileA; a move
  // reports it under the other code.
  if (error) return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error, FALSE);
  // Reached only when the copy is complete, so a failed copy leaves the source in place.
  unlink(from.c_str());
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string host;
  if (!HostOf(lpPathName, host)) return FALSE;
  if (mkdir(host.c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  // mkdir answers ENOENT when a folder on the way is missing, not the new one, so the parent need
  // not be looked at.
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorOfErrno(errno, host), FALSE);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  std::string host;
  if (!HostOf(lpPathName, host)) return FALSE;
  struct stat info;
  if (!zefwin::StatHost(host, info)) return Fail(ErrorOfErrno(errno, host), FALSE);
  if (!S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  // HostOf has already refused a null path, so it can be used directly here.
  if (zefwin::IsDriveRoot(lpPathName)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (rmdir(host.c_str()) == 0) return TRUE;
  // A host may report a folder with entries as EEXIST or as ENOTEMPTY; ErrorOfErrno already maps
  // the second to the same code.
  return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorOfErrno(errno, host), FALSE);
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::string host;
  if (!HostOf(lpFileName, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat info;
  if (!zefwin::StatHost(host, info)) return Fail(ErrorOfErrno(errno, host), INVALID_FILE_ATTRIBUTES);
  return zefwin::AttributesOf(info);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  const std::string spec = lpFileName;
  const size_t cut = spec.find_last_of("\\/");
  std::string folder;
  std::string pattern;
  if (cut != std::string::npos) {
    // The separator stays with the folder, so "C:\*" searches "C:\" and not "C:". A path ending in
    // a separator leaves an empty pattern, which matches nothing and ends in ERROR_FILE_NOT_FOUND.
    folder = spec.substr(0, cut + 1);
    pattern = spec.substr(cut + 1);
  } else if (spec.size() >= 2 && spec[1] == ':') {
    // "C:*.txt" splits into "C:" and "*.txt", though it has no separator.
    folder = spec.substr(0, 2);
    pattern = spec.substr(2);
  } else {
    folder = ".";
    pattern = spec;
  }
  const std::string host = zefwin::MapPath(folder.c_str());
  struct stat info;
  if (!zefwin::StatHost(host, info) || !S_ISDIR(info.st_mode)) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  std::vector<WIN32_FIND_DATAA> listed;
  // A drive root has no "." and ".." entries. Elsewhere they come first and pass the same filter
  // as the rest, so "*.txt" drops them.
  if (!zefwin::IsDriveRoot(folder)) {
    struct stat parent;
    // When the parent cannot be read, ".." gets the folder's own data rather than none.
    if (!zefwin::StatHost(zefwin::HostParent(host), parent)) parent = info;
    listed.push_back(zefwin::FindDataOf(".", info));
    listed.push_back(zefwin::FindDataOf("..", parent));
  }
  for (const WIN32_FIND_DATAA& entry : zefwin::FolderEntries(host)) listed.push_back(entry);
  std::vector<WIN32_FIND_DATAA> found;
  std::copy_if(listed.begin(), listed.end(), std::back_inserter(found), [&pattern](const WIN32_FIND_DATAA& entry) {
    return zefwin::MatchesWildcard(pattern, entry.cFileName);
  });
  if (found.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  auto search = std::make_shared<zefwin::FindSearch>(std::move(found));
  // Cannot fail, as an empty result has already been answered above. FindNextFileA goes on from
  // the second entry.
  search->Next(*lpFindFileData);
  return zefwin::InsertHandle(std::move(search));
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto search = zefwin::LookupHandleAs<zefwin::FindSearch>(hFindFile);
  if (!search) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return search->Next(*lpFindFileData) ? TRUE : Fail(ERROR_NO_MORE_FILES, FALSE);
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  // The lookup by type comes first so that a file's handle passed here by mistake is refused and
  // stays open.
  if (!zefwin::LookupHandleAs<zefwin::FindSearch>(hFindFile)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  zefwin::RemoveHandle(hFindFile);
  return TRUE;
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return zefwin::AnswerText(zefwin::TempFolder() + "\\", lpBuffer, nBufferLength);
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER, 0u);
  if (!zefwin::IsFolder(zefwin::MapPath(lpPathName))) return Fail(ERROR_DIRECTORY, 0u);
  // At most three characters of the prefix are used: "report" and the number 0x1A2B give
  // "rep1A2B.tmp".
  const std::string head =
      zefwin::JoinWindows(lpPathName, std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3));
  auto nameOf = [&head](UINT number) {
    char hex[16];
    // Only the low 16 bits reach the name, so 0x12345 gives "2345.tmp".
    std::snprintf(hex, sizeof hex, "%X.tmp", number & 0xFFFFu);
    return head + hex;
  };
  // With a number from the caller the name is only put together: no file is made, and an existing
  // one is not noticed. The number comes back whole, not cut to 16 bits.
  if (uUnique != 0) return zefwin::CopyName(nameOf(uUnique), lpTempFileName) ? uUnique : 0u;
  // Numbers 1 to 0xFFFF, each tried once, from where the last call stopped.
  for (UINT tries = 0; tries < 0xFFFFu; ++tries) {
    // A counter of 65534 gives 65535 and 65535 gives 1. 0 does not occur, as it is the failure
    // answer.
    const UINT number = zefwin::NextTempNumber().fetch_add(1) % 0xFFFFu + 1;
    const std::string name = nameOf(number);
    // Checked before the file is made, so CopyName below cannot fail and leave a stray file
    // behind.
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW, 0u);
    const std::string host = zefwin::MapPath(name.c_str());
    // Creating the file claims the name: with O_EXCL two callers cannot both get it. The empty
    // file stays for the caller to use and delete.
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return zefwin::CopyName(name, lpTempFileName) ? number : 0u;
    }
    // Only a taken name is worth another number; a missing right or a full disk would fail the
    // same way again.
    if (errno != EEXIST) return Fail(ErrorOfErrno(errno, host), 0u);
  }
  return Fail(ERROR_FILE_EXISTS, 0u);
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return zefwin::AnswerText(zefwin::WindowsFolder(), lpBuffer, uSize);
}

UINT WINAPI GetSystemWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return GetWindowsDirectoryA(lpBuffer, uSize); }

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return zefwin::AnswerText(zefwin::JoinWindows(zefwin::WindowsFolder(), "System32"), lpBuffer, uSize);
}
