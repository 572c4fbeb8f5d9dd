/*
 * Translates between Windows paths and host paths, on top of two lazily filled strings: the root
 * folder and the current directory, the latter kept in Windows form. Split turns a Windows path
 * into a drive and resolved parts; FullWindowsPath joins these back with backslashes, while
 * MapPath walks them down the host tree, matching each against what exists. The exported functions
 * take the state lock, and the helpers ending in Locked, as well as Split, expect it to be held
 * already. The mutex is not recursive, so code holding it must not call an exported function.
 */
#include "win32/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "win32/environment.h"

namespace zefwin {
namespace {

// Root and current directory are process-wide, as on Windows; both are
// read and changed under this lock.
std::mutex& StateLock() {
  static std::mutex lock;
  return lock;
}
// Empty means not worked out yet; RootLocked fills it on the next use.
std::string& CachedRoot() {
  static std::string root;
  return root;
}
std::string& CurrentDir() {
  static std::string current;
  return current;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void MakeFolders(const std::string& path) {
  // Makes each prefix in turn, parents first: "/r/C" gives "/r", then "/r/C". Starting at 1 skips
  // the leading slash, and a folder that already exists just makes mkdir fail harmlessly.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
  }
}

std::string RootLocked() {
  std::string& root = CachedRoot();
  if (root.empty()) {
    const char* configured = std::getenv("ZEF_ROOT");
    const char* home = std::getenv("HOME");
    root = configured && *configured ? std::string(configured)
                                     : std::string(home && *home ? home : "/tmp") + "/.local/share/krv400";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    MakeFolders(root + "/C");
  }
  return root;
}

std::string WindowsPathOfLocked(const std::string& hostPath) {
  const std::string root = RootLocked();
  std::string windows = "Z:";
  std::string rest = hostPath;
  const size_t n = root.size();
  // The slash test at n keeps a sibling such as "/r2" from matching root "/r", and the last test
  // demands a one-letter folder. With root "/r", "/r/c/x" becomes drive C and rest "/x", so
  // "C:\x".
  if (hostPath.size() >= n + 2 && hostPath.compare(0, n, root) == 0 && hostPath[n] == '/' &&
      std::isalpha(static_cast<unsigned char>(hostPath[n + 1])) &&
      (hostPath.size() == n + 2 || hostPath[n + 2] == '/')) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath[n + 1])));
    // Z always means the host's own file system, so a folder named Z under the root keeps its full
    // host path.
    if (drive != 'Z') {
      windows = std::string(1, drive) + ":";
      rest = hostPath.substr(n + 2);
    }
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  while (rest.size() > 1 && rest.back() == '\\') rest.pop_back();
  if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
  return windows + rest;
}

std::string CurrentLocked() {
  std::string& current = CurrentDir();
  // The host's working directory is read once and cached; a later chdir is not noticed until the
  // cache is cleared.
  if (current.empty()) {
    char buffer[4096];
    current = getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
    current = WindowsPathOfLocked(current);
  }
  return current;
}

struct SplitPath {
  char drive = 'C';
  std::vector<std::string> parts;
};

// Splits a Windows path into its drive and resolved components.
SplitPath Split(const std::string& path) {
  SplitPath split;
  std::string rest = path;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    split.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest = rest.substr(2);
    if (rest.empty() || !IsSeparator(rest[0])) {
      // "C:file" is relative to the current directory when it is on that drive.
      std::string current = CurrentLocked();
      // With current directory "C:\a", "C:b" becomes "\a\b"; when the current directory is on
      // another drive, the path starts at the root of its own drive.
      if (std::toupper(static_cast<unsigned char>(current[0])) == split.drive) {
        rest = current.substr(2) + "\\" + rest;
      }
    }
  } else if (rest.empty() || !IsSeparator(rest[0])) {
    rest = CurrentLocked() + "\\" + rest;
    // The current directory begins with a drive and a backslash, so this recursion takes the first
    // branch and goes no deeper.
    return Split(rest);
  } else {
    std::string current = CurrentLocked();
    split.drive = current[0];
  }
  size_t i = 0;
  while (i <= rest.size()) {
    size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string part = rest.substr(i, end - i);
    if (part == "..") {
      if (!split.parts.empty()) split.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      split.parts.push_back(part);
    }
    i = end + 1;
  }
  return split;
}

// The existing entry of a folder whose name equals `name` without regard to
// case; `name` itself when there is none.
std::string MatchEntry(const std::string& folder, const std::string& name) {
  struct stat info;
  std::string exact = folder + "/" + name;
  // An exact spelling wins over entries differing only in case; lstat also accepts a dangling
  // link.
  if (lstat(exact.c_str(), &info) == 0) return name;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string RootFolder() {
  std::lock_guard<std::mutex> guard(StateLock());
  return RootLocked();
}

void ResetRootFolder() {
  std::lock_guard<std::mutex> guard(StateLock());
  CachedRoot().clear();
  // The current directory was expressed relative to the old root, so it is forgotten too.
  CurrentDir().clear();
}

std::string FullWindowsPath(const char* windowsPath) {
  if (!windowsPath || !*windowsPath) return std::string();
  std::lock_guard<std::mutex> guard(StateLock());
  SplitPath split = Split(windowsPath);
  std::string full(1, split.drive);
  full += ":";
  if (split.parts.empty()) return full + "\\";
  for (const std::string& part : split.parts) full += "\\" + part;
  return full;
}

std::string MapPath(const char* windowsPath) {
  if (!windowsPath || !*windowsPath) return std::string();
  std::lock_guard<std::mutex> guard(StateLock());
  SplitPath split = Split(windowsPath);
  std::string host = split.drive == 'Z' ? std::string() : RootLocked() + "/" + split.drive;
  if (split.drive != 'Z') MakeFolders(host);
  for (const std::string& part : split.parts) {
    // Parts that do not exist keep the caller's spelling, so the result can name a file yet to be
    // created.
    const std::string entry = MatchEntry(host.empty() ? "/" : host, part);
    host += '/';
    host += entry;
  }
  return host.empty() ? std::string("/") : host;
}

std::string WindowsPathOf(const std::string& hostPath) {
  std::lock_guard<std::mutex> guard(StateLock());
  return WindowsPathOfLocked(hostPath);
}

std::string WindowsFolder() {
  // Environment names match without regard to case: "WINDIR" counts too.
  std::string windir;
  return FullWindowsPath(EnvironmentValue("windir", windir) && !windir.empty() ? windir.c_str() : "C:\\Windows");
}

std::string CurrentDirectory() {
  std::lock_guard<std::mutex> guard(StateLock());
  return CurrentLocked();
}

void SetCurrentWindowsDirectory(const std::string& windowsPath) {
  // Must run before the guard below, because it takes the same lock.
  std::string full = FullWindowsPath(windowsPath.c_str());
  std::lock_guard<std::mutex> guard(StateLock());
  CurrentDir() = full;
}

}  // namespace zefwin
